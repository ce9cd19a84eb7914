// Online papers: what staff author (the paper, its multiple-choice questions, its status) and
// what a student sits: the paper without its answers, one attempt per student that is resumed
// on every opening with the answers saved so far, and a hand-in scored here once (handing in
// again gives the first result back).
#include "college/college_desk.h"
#include "home/bell.h"
#include "records/desk_rows.h"
#include "service/routes.h"
#include "service/paging.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

using Row = DeskRow;

QString schoolOnlineExam(const Request &r) { return *r.who().schoolId; }

// Missing and null both read as empty text, so a comparison such as status with "submitted" needs
// no check for the key first.
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Staff is defined by exclusion: a role other than student or parent counts as staff, so a new
// role passes staffOnly unless it is named here.
bool isStaff(const Request &r) { return r.who().role != u"student" && r.who().role != u"parent"; }
void staffOnly(const Request &r) {
  if (!isStaff(r)) fail(403, u"Only staff can manage online papers."_s);
}

// Hands out a copy of the stored row. A caller that changes it has to save it again, as update
// does.
Row paperOr404(Service &s, const Request &r, const QString &id) {
  auto row = deskRowById(s.db, schoolOnlineExam(r), "online_exam", id);
  if (!row) fail(404, u"No such online paper."_s);
  return *row;
}

// Questions and attempts are both stored with the paper's id as their owner. The lookups here and
// the clean-up in remove rest on that, so an insert must pass the paper's id.
std::vector<Row> questionsOf(Service &s, const Request &r, const QString &paperId) { return deskRows(s.db, schoolOnlineExam(r), "online_question", paperId); }
std::vector<Row> attemptsOf(Service &s, const Request &r, const QString &paperId) { return deskRows(s.db, schoolOnlineExam(r), "online_attempt", paperId); }

qint64 marksOf(const Json &q) {
  const auto n = valueNumber(q.value("marks", Json()));
  return n && *n > 0 ? qint64(*n) : 1;
}

// The paper as listed: its counts worked out from its questions, attempts and section.
Json listed(Service &s, const Request &r, const Row &p) {
  // The counts are set on a copy for the reply and are not written back to the stored paper.
  Json out = p.data;
  const std::vector<Row> qs = questionsOf(s, r, p.id);
  // A paper without questions keeps the counts stored in it, which create sets to 0.
  if (!qs.empty()) {
    qint64 total = 0;
    for (const Row &q : qs) total += marksOf(q.data);
    out["num_questions"] = qint64(qs.size());
    out["total_marks"] = total;
  }
  qint64 sat = 0;
  // An attempt still in progress does not count as a participant.
  for (const Row &a : attemptsOf(s, r, p.id))
    if (text(a.data, "status") == u"submitted") ++sat;
  out["participants"] = sat;
  out["total_students"] = qint64(college::sectionPupils(s.db, schoolOnlineExam(r), text(p.data, "section_id")).size());
  return out;
}

struct Me {
  QString id, sectionId, name, rollNo;
};

// The student is found by the login and not by an id in the request, so a pupil cannot act as
// another one. A login without a student record, such as a parent's, stops here with 403.
Me ownStudent(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, section_id, first_name, last_name, roll_no FROM students WHERE school_id = ? AND user_id = ? LIMIT 1"_s,
                         {schoolOnlineExam(r), r.who().userId});
  if (!q.next()) fail(403, u"Only a student can sit an online paper."_s);
  Me me{q.value(0).toString(), q.value(1).toString(),
        QString(q.value(2).toString() + u' ' + q.value(3).toString()).trimmed(), q.value(4).toString()};
  // a college student sits the papers set for their batch
  me.sectionId = college::pupilSection(s.db, schoolOnlineExam(r), me.id);
  return me;
}

// The paper of the student's own section, or 404: nobody sits another class's paper.
Row ownPaper(Service &s, const Request &r, const Me &me, const QString &id) {
  Row p = paperOr404(s, r, id);
  // The reply is the same as for an unknown id, so it does not tell that another section has such
  // a paper.
  if (text(p.data, "section_id") != me.sectionId) fail(404, u"No such online paper."_s);
  return p;
}

std::optional<Row> attemptOf(Service &s, const Request &r, const QString &paperId, const QString &studentId) {
  for (Row &a : attemptsOf(s, r, paperId))
    if (text(a.data, "student_id") == studentId) return a;
  return std::nullopt;
}

Row ownAttempt(Service &s, const Request &r, const Me &me, const QString &attemptId) {
  auto a = deskRowById(s.db, schoolOnlineExam(r), "online_attempt", attemptId);
  if (!a || text(a->data, "student_id") != me.id) fail(404, u"No such attempt."_s);
  return *a;
}

// Question id → option place, from a body's `answers`; values that are not whole numbers are left out.
Json answersFrom(const Json &body) {
  // Without an `answers` key the result is an empty object, the same as for an empty one; submit
  // therefore looks for the key itself. A place outside the options is kept, and simply matches no
  // right answer when scored. With 2 for one question and 1.5 for another, the first alone is
  // kept.
  Json out = Json::object();
  if (!body.is_object() || !body.contains("answers")) return out;
  const Json &answers = body["answers"];
  if (!answers.is_object()) invalid(422, u"answers must be an object."_s, u"invalid_answers"_s);
  for (auto it = answers.begin(); it != answers.end(); ++it)
    if (auto n = valueNumber(it.value()); n && *n == double(qint64(*n))) out[it.key()] = qint64(*n);
  return out;
}

// Score and pass are taken out of the reply until the attempt is handed in, whatever the stored
// row holds.
Json attemptOut(const Row &a) {
  Json out = a.data;
  if (text(a.data, "status") != u"submitted") {
    out.erase("score");
    out.erase("passed");
  }
  return out;
}

// ---- staff ----------------------------------------------------------------------------------

Reply list(Service &s, const Request &r) {
  staffOnly(r);
  // the AI studio's quiz list asks for its own quizzes only
  const bool mineOnly = r.arg(u"mine_only"_s).value_or(QString()) == u"true";
  const std::optional<QString> type = r.arg(u"exam_type"_s);
  // These pointers point into `rows`, which must stay alive and unchanged until the page is built.
  // Filtering first means listed, with its several reads per paper, runs for the papers of one
  // page and not for the whole list.
  std::vector<const Row *> kept;
  const auto rows = deskRows(s.db, schoolOnlineExam(r), "online_exam");
  for (const Row &p : rows) {
    if (mineOnly && text(p.data, "created_by") != r.who().userId) continue;
    if (type && text(p.data, "exam_type") != *type) continue;
    kept.push_back(&p);
  }
  const Page page = pageOf(r);
  Json items = Json::array();
  for (qint64 i = page.offset; i < qint64(kept.size()) && i < page.offset + page.limit; ++i)
    items.push_back(listed(s, r, *kept[size_t(i)]));
  return {200, pagedReply(items, qint64(kept.size()), page)};
}

Reply summaryOnlineExam(Service &s, const Request &r) {
  staffOnly(r);
  qint64 total = 0, live = 0, completed = 0, scheduled = 0, draft = 0;
  for (const Row &p : deskRows(s.db, schoolOnlineExam(r), "online_exam")) {
    ++total;
    // A status outside these four, such as cancelled, counts in the total alone, so the four
    // figures may add up to less than it.
    const QString st = text(p.data, "status").toLower();
    if (st == u"live") ++live;
    else if (st == u"completed") ++completed;
    else if (st == u"scheduled") ++scheduled;
    else if (st == u"draft") ++draft;
  }
  return {200, Json{{"total", total}, {"live", live}, {"completed", completed}, {"scheduled", scheduled}, {"draft", draft}}};
}

// On creation the title and the section must be there; on an update they are checked if sent. The
// function refuses or lets pass and changes nothing, so callers trim and store the values
// themselves.
void checkPaperBody(Service &s, const Request &r, const Json &b, bool creating) {
  if (creating || b.contains("title"))
    if (requiredText(b, "title").trimmed().isEmpty()) invalid(422, u"Give the paper a title."_s, u"title_required"_s);
  if (creating || b.contains("section_id")) {
    const QString section = requiredText(b, "section_id");
    if (!college::sectionNames(s.db, schoolOnlineExam(r), section))
      invalid(422, u"That section is not in this school."_s, u"unknown_section"_s);
  }
  if (b.contains("exam_type") && text(b, "exam_type") != u"quiz" && text(b, "exam_type") != u"exam")
    invalid(422, u"The type is quiz or exam."_s, u"invalid_exam_type"_s);
  if (b.contains("duration_mins")) {
    const auto d = valueNumber(b["duration_mins"]);
    // Both ends are allowed: 1 and 600 pass, 0 and 601 are refused.
    if (!d || *d < 1 || *d > 600) invalid(422, u"The duration is 1 to 600 minutes."_s, u"invalid_duration"_s);
  }
  // Null is accepted and stands for a paper without an opening time; text that does not parse as a
  // date and time, the empty text included, is refused.
  if (b.contains("scheduled_at") && !b["scheduled_at"].is_null() &&
      !QDateTime::fromString(text(b, "scheduled_at"), Qt::ISODateWithMs).isValid())
    invalid(422, u"The opening time is not a date and time."_s, u"invalid_scheduled_at"_s);
  if (b.contains("status")) {
    static const QStringList statuses{u"draft"_s, u"scheduled"_s, u"live"_s, u"completed"_s, u"cancelled"_s};
    if (!statuses.contains(text(b, "status"))) invalid(422, u"Unknown status."_s, u"invalid_status"_s);
  }
}

// The mark a paper keeps once its section has been told of it, so no way back to it (a draft
// cancelled and reactivated, a paper set back to draft) tells them twice.
constexpr const char *kToldAt = "section_told_at";

// A paper reaching its section tells it (the pupils and their parents) once: the first time it is
// scheduled or live, whatever it was before.
void ringPublished(Service &s, const Request &r, Json &paper) {
  const QString status = text(paper, "status");
  if ((status != u"scheduled" && status != u"live") || paper.contains(kToldAt)) return;
  // The mark is written into the caller's paper, not into the database. Both callers therefore
  // ring before they insert or save; saving first would lose the mark, and the next change would
  // ring again.
  paper[kToldAt] = str(nowIso());
  const QString school = schoolOnlineExam(r);
  const bool quiz = text(paper, "exam_type") != u"exam";
  const QString opens = bell::onSchoolClock(s.db, school, text(paper, "scheduled_at"));
  // Starts with a space because it follows the minutes: "30 minutes. It opens on ...". Without a
  // duration it stands alone, and the space is trimmed off below.
  const QString when = opens.isEmpty() ? QString() : u" It opens on "_s + opens + u'.';
  bell::ring(s.db, school, bell::sectionFamilies(s.db, school, text(paper, "section_id")),
             {u"exam"_s, (quiz ? u"New quiz: "_s : u"New online exam: "_s) + text(paper, "title"),
              text(paper, "duration_mins").isEmpty() ? when.trimmed() : text(paper, "duration_mins") + u" minutes."_s + when, text(paper, "id")},
             r.who().userId);
}

Reply create(Service &s, const Request &r) {
  staffOnly(r);
  const Json &b = requiredObject(r.body);
  checkPaperBody(s, r, b, true);
  // The paper is built key by key, so other keys in the body are not stored on creation, unlike in
  // update.
  Json p{{"id", str(newId())},
         {"title", str(text(b, "title").trimmed())},
         {"status", "draft"},
         {"exam_type", b.contains("exam_type") ? str(text(b, "exam_type")) : "quiz"},
         {"section_id", str(text(b, "section_id"))},
         {"subject_id", b.value("subject_id", Json())},
         {"scheduled_at", b.value("scheduled_at", Json())},
         {"duration_mins", b.value("duration_mins", Json(30))},
         {"pass_marks", b.value("pass_marks", Json())},
         {"instructions", b.value("instructions", Json())},
         {"total_marks", 0},
         {"num_questions", 0},
         {"created_at", str(nowIso())},
         {"created_by", str(r.who().userId)}};
  // the quiz builder saves straight to "scheduled" when it publishes
  if (text(b, "status") == u"scheduled") p["status"] = "scheduled";
  ringPublished(s, r, p);
  insertDeskRow(s.db, schoolOnlineExam(r), "online_exam", text(p, "section_id"), p);
  return {201, listed(s, r, {text(p, "id"), p})};
}

Reply update(Service &s, const Request &r) {
  staffOnly(r);
  Row p = paperOr404(s, r, r.params[0]);
  const Json &b = requiredObject(r.body);
  checkPaperBody(s, r, b, false);
  if (text(b, "status") == u"live" && questionsOf(s, r, p.id).empty())
    invalid(422, u"Add a question before opening the paper."_s, u"no_questions"_s);
  // a pupil's result stands on the pass mark she sat under, as her marks stand on the questions
  if (b.contains("pass_marks") && valueNumber(b["pass_marks"]) != valueNumber(p.data.value("pass_marks", Json())))
    for (const Row &a : attemptsOf(s, r, p.id))
      if (text(a.data, "status") == u"submitted")
        fail(409, u"Pupils have already handed this paper in: its pass mark stays as it was."_s);
  // The id is held back because the row is found by it, and the mark because a body that cleared
  // it would have the section told twice.
  for (auto it = b.begin(); it != b.end(); ++it)
    if (it.key() != "id" && it.key() != kToldAt) p.data[it.key()] = it.value();
  ringPublished(s, r, p.data);
  saveDeskRow(s.db, schoolOnlineExam(r), p.id, p.data);
  // The owner column has to follow the section in the paper's data: mine finds a section's papers
  // by owner, and would otherwise go on listing this one for the old section.
  if (b.contains("section_id"))
    s.db.run(u"UPDATE desk_rows SET owner = ? WHERE school_id = ? AND id = ?"_s, {text(b, "section_id"), schoolOnlineExam(r), p.id});
  return {200, listed(s, r, p)};
}

Reply remove(Service &s, const Request &r) {
  staffOnly(r);
  const Row p = paperOr404(s, r, r.params[0]);
  // A paper without a recorded creator has no owner: the test for empty text keeps an empty user
  // id from matching it.
  const QString owner = text(p.data, "created_by");
  requireOwnerOrPrincipal(r, !owner.isEmpty() && owner == r.who().userId,
                          u"Only the teacher who set this paper or the principal can delete it."_s);
  // Questions and attempts hang on the paper by their owner alone, so they are deleted by it;
  // removing just the paper would leave them behind with nothing pointing to them.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind IN ('online_question', 'online_attempt') AND owner = ?"_s,
           {schoolOnlineExam(r), p.id});
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolOnlineExam(r), p.id});
  // the builder takes back a quiz whose questions did not save: its bell goes with it
  bell::withdraw(s.db, schoolOnlineExam(r), u"exam"_s, p.id);
  return {200, Json{{"deleted", true}}};
}

Reply questions(Service &s, const Request &r) {
  staffOnly(r);
  paperOr404(s, r, r.params[0]);
  Json items = Json::array();
  for (const Row &q : questionsOf(s, r, r.params[0])) items.push_back(q.data);
  return {200, Json{{"items", items}}};
}

// A question of the paper from a body, refused with the sentence of its first fault.
Json questionFrom(const Row &p, const Json &b, qint64 position) {
  const QString question = requiredText(b, "text").trimmed();
  if (question.isEmpty()) invalid(422, u"Write the question."_s, u"text_required"_s);
  const Json options = b.value("options", Json());
  if (!options.is_array() || options.size() < 2 || options.size() > 4)
    invalid(422, u"A question has two to four options."_s, u"invalid_options"_s);
  for (const Json &o : options)
    if (!o.is_string() || qstr(o.get<std::string>()).trimmed().isEmpty())
      invalid(422, u"Every option needs its text."_s, u"invalid_options"_s);
  // The place counts from 0: with three options 0, 1 and 2 are right, while 3 and 1.5 are refused.
  // The bounds are tested before the cast to a whole number.
  const auto correct = valueNumber(b.value("correct_index", Json()));
  if (!correct || *correct < 0 || *correct >= double(options.size()) || *correct != double(qint64(*correct)))
    invalid(422, u"Mark one of the options as the right one."_s, u"invalid_correct_index"_s);
  // Marks may be left out and are then 1; marks that are sent must be a whole number, so 0 and 2.5
  // are refused and not adjusted as in marksOf.
  const auto marks = valueNumber(b.value("marks", Json(1)));
  if (!marks || *marks < 1 || *marks != double(qint64(*marks))) invalid(422, u"Marks are a whole number from 1."_s, u"invalid_marks"_s);
  return Json{{"id", str(newId())}, {"exam_id", str(p.id)},          {"text", str(question)},          {"options", options},
              {"correct_index", qint64(*correct)},                   {"marks", qint64(*marks)},
              {"position", b.value("position", Json(position))}};
}

// A paper pupils have sat keeps the questions they answered: its marks stand on them.
void refuseSatPaper(Service &s, const Request &r, const QString &paperId) {
  // One attempt is enough, even one still in progress. This is stricter than the pass mark in
  // update, which locks at the first hand-in.
  if (!attemptsOf(s, r, paperId).empty())
    fail(409, u"Pupils have already sat this paper: its questions stay as they were."_s);
}

Reply addQuestion(Service &s, const Request &r) {
  staffOnly(r);
  const Row p = paperOr404(s, r, r.params[0]);
  refuseSatPaper(s, r, p.id);
  // The number of questions already there serves as the default position, so the first question
  // gets 0.
  const Json q = questionFrom(p, requiredObject(r.body), qint64(questionsOf(s, r, p.id).size()));
  insertDeskRow(s.db, schoolOnlineExam(r), "online_question", p.id, q);
  return {201, q};
}

// The AI quiz builder's questions, all or none: one faulty question stores nothing.
Reply addQuestionsBulk(Service &s, const Request &r) {
  staffOnly(r);
  const Row p = paperOr404(s, r, r.params[0]);
  refuseSatPaper(s, r, p.id);
  const Json &b = requiredObject(r.body);
  const Json list = b.value("questions", Json());
  if (!list.is_array() || list.empty()) invalid(422, u"Send at least one question."_s, u"questions_required"_s);
  qint64 position = qint64(questionsOf(s, r, p.id).size());
  std::vector<Json> rows;
  // This loop checks and builds the questions, the next one stores them; merging the two would
  // leave the first questions stored when a later one is refused. With three questions already
  // there, two new ones get positions 3 and 4, unless they bring their own.
  for (const Json &q : list) rows.push_back(questionFrom(p, requiredObject(q), position++));
  for (const Json &q : rows) insertDeskRow(s.db, schoolOnlineExam(r), "online_question", p.id, q);
  Json items = Json::array();
  for (const Json &q : rows) items.push_back(q);
  return {201, Json{{"items", items}, {"added", qint64(rows.size())}}};
}

Reply removeQuestion(Service &s, const Request &r) {
  staffOnly(r);
  const auto question = deskRowById(s.db, schoolOnlineExam(r), "online_question", r.params[0]);
  if (!question) fail(404, u"No such question."_s);
  // The route carries the question's id alone; the paper comes from the exam_id that questionFrom
  // wrote into it.
  refuseSatPaper(s, r, text(question->data, "exam_id"));
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolOnlineExam(r), r.params[0]});
  return {200, Json{{"deleted", true}}};
}

Reply results(Service &s, const Request &r) {
  staffOnly(r);
  paperOr404(s, r, r.params[0]);
  Json items = Json::array();
  for (const Row &a : attemptsOf(s, r, r.params[0])) {
    Json out = attemptOut(a);
    // Names are looked up when the results are read and are not kept in the attempt. If the
    // student's record is gone, the attempt is still listed, without name and roll number.
    QSqlQuery q = s.db.run(u"SELECT first_name, last_name, roll_no FROM students WHERE school_id = ? AND id = ?"_s,
                           {schoolOnlineExam(r), text(a.data, "student_id")});
    if (q.next()) {
      out["student_name"] = str(QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed());
      out["roll_no"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
    }
    items.push_back(out);
  }
  return {200, Json{{"items", items}}};
}

// ---- the student ----------------------------------------------------------------------------

// The papers of the student's section, and those they sat in an earlier one, with their attempts.
Reply mine(Service &s, const Request &r) {
  const Me me = ownStudent(s, r);
  std::vector<Row> papers = deskRows(s.db, schoolOnlineExam(r), "online_exam", me.sectionId);
  // Holds the papers already gathered, so that one found both through the section and through an
  // attempt is listed once.
  QSet<QString> shown;
  for (const Row &p : papers) shown.insert(p.id);
  for (const Row &a : deskRows(s.db, schoolOnlineExam(r), "online_attempt")) {
    const QString paper = text(a.data, "exam_id");
    if (text(a.data, "student_id") != me.id || shown.contains(paper)) continue;
    shown.insert(paper);
    // An attempt whose paper no longer exists is passed over.
    if (auto p = deskRowById(s.db, schoolOnlineExam(r), "online_exam", paper)) papers.push_back(std::move(*p));
  }
  Json items = Json::array();
  for (const Row &p : papers) {
    // Drafts stay hidden; the other statuses are listed, completed and cancelled included, so a
    // pupil still finds a past result.
    if (text(p.data, "status") == u"draft") continue;
    Json row{{"exam", listed(s, r, p)}};
    if (auto a = attemptOf(s, r, p.id, me.id)) row["attempt"] = attemptOut(*a);
    items.push_back(row);
  }
  return {200, Json{{"items", items}}};
}

Reply take(Service &s, const Request &r) {
  const Me me = ownStudent(s, r);
  const Row p = ownPaper(s, r, me, r.params[0]);
  if (text(p.data, "status").toLower() != u"live") fail(409, u"This paper is not open."_s);
  Json qs = Json::array();
  // Each question is put together from named fields, never copied whole: the stored row also holds
  // correct_index, which must not reach a pupil before the hand-in.
  for (const Row &q : questionsOf(s, r, p.id))
    qs.push_back(Json{{"id", q.data["id"]}, {"text", q.data.value("text", Json(""))}, {"options", q.data.value("options", Json::array())},
                      {"marks", marksOf(q.data)}});
  return {200, Json{{"id", str(p.id)},
                    {"title", p.data.value("title", Json(""))},
                    {"duration_mins", p.data.value("duration_mins", Json())},
                    {"scheduled_at", p.data.value("scheduled_at", Json())},
                    {"questions", qs}}};
}

// Starting again resumes the open attempt: its start time and saved answers are the server's.
Reply start(Service &s, const Request &r) {
  const Me me = ownStudent(s, r);
  const Row p = ownPaper(s, r, me, r.params[0]);
  // the service's own clock comes with the attempt: the countdown runs from it, not the device's
  if (auto a = attemptOf(s, r, p.id, me.id)) {
    if (text(a->data, "status") == u"submitted") fail(409, u"You have already handed this paper in."_s);
    Json out = attemptOut(*a);
    out["server_time"] = str(nowIso());
    return {200, out};
  }
  // This applies to a new attempt alone. One already open was returned above, so a pupil still
  // gets it back after the paper's status has changed.
  if (text(p.data, "status").toLower() != u"live") fail(409, u"This paper is not open."_s);
  Json a{{"id", str(newId())},       {"exam_id", str(p.id)}, {"student_id", str(me.id)},
         {"started_at", str(nowIso())}, {"answers", Json::object()}, {"status", "in_progress"}};
  // The row is stored before server_time is added, so that the time goes into the reply and not
  // into the saved attempt.
  insertDeskRow(s.db, schoolOnlineExam(r), "online_attempt", p.id, a);
  a["server_time"] = str(nowIso());
  return {201, a};
}

// The attempt's end: its start plus the paper's minutes, or the paper's opening plus them when
// that is earlier; none without minutes. A minute of grace covers a save already on its way.
std::optional<QDateTime> attemptEnds(const Row &paper, const Row &attempt) {
  const auto minutes = valueNumber(paper.data.value("duration_mins", Json()));
  if (!minutes || *minutes <= 0) return std::nullopt;
  std::optional<QDateTime> end;
  // With 30 minutes, an opening at 10:00 and a start at 10:20, the two ends are 10:30 and 10:50;
  // the earlier one wins and the minute of grace makes it 10:31. A late starter thus gets no extra
  // time.
  for (const QString &from : {text(attempt.data, "started_at"), text(paper.data, "scheduled_at")}) {
    const QDateTime at = QDateTime::fromString(from, Qt::ISODateWithMs);
    // A missing or unreadable time is passed over. If neither can be read, there is no end and the
    // attempt is not limited.
    if (!at.isValid()) continue;
    // Multiplied before the cast, so part of a minute counts: 1.5 minutes are 90 seconds.
    const QDateTime candidate = at.addSecs(qint64(*minutes * 60));
    if (!end || candidate < *end) end = candidate;
  }
  if (end) *end = end->addSecs(60);
  return end;
}

bool pastItsTime(Service &s, const Request &r, const Row &attempt) {
  // The end is worked out afresh from the paper as it stands now, so a changed duration or opening
  // time also moves the end of attempts already running.
  const Row p = paperOr404(s, r, text(attempt.data, "exam_id"));
  const auto end = attemptEnds(p, attempt);
  return end && QDateTime::currentDateTimeUtc() > *end;
}

Reply saveAnswers(Service &s, const Request &r) {
  const Me me = ownStudent(s, r);
  Row a = ownAttempt(s, r, me, r.params[0]);
  if (text(a.data, "status") == u"submitted") fail(409, u"This paper has been handed in."_s);
  if (pastItsTime(s, r, a)) fail(409, u"The time for this paper is over; answers can no longer be changed."_s);
  // The saved answers are replaced, not merged: a save has to carry all the answers so far, and a
  // question left out of it loses its answer.
  a.data["answers"] = answersFrom(requiredObject(r.body));
  a.data["saved_at"] = str(nowIso());
  saveDeskRow(s.db, schoolOnlineExam(r), a.id, a.data);
  return {200, Json{{"id", str(a.id)}, {"answers", a.data["answers"]}, {"saved_at", a.data["saved_at"]}}};
}

// Scored once; a second hand-in of the same attempt gives the first result.
Reply submit(Service &s, const Request &r) {
  const Me me = ownStudent(s, r);
  Row a = ownAttempt(s, r, me, r.params[0]);
  // Returns before the body is read, so whatever a repeated hand-in carries can change neither the
  // answers nor the score.
  if (text(a.data, "status") == u"submitted") return {200, attemptOut(a)};
  const Row p = paperOr404(s, r, text(a.data, "exam_id"));
  Json answers = answersFrom(requiredObject(r.body));
  // past its time the paper is scored on what was saved in time
  if (!r.body.contains("answers") || pastItsTime(s, r, a)) answers = a.data.value("answers", Json::object());
  qint64 score = 0, max = 0;
  for (const Row &q : questionsOf(s, r, p.id)) {
    const qint64 marks = marksOf(q.data);
    // Counted for answered and unanswered questions alike: with questions of 2, 1 and 1 marks and
    // the first and third right, the score is 3 of 4. A wrong answer takes nothing off.
    max += marks;
    auto it = answers.find(str(q.id));
    if (it != answers.end() && valueNumber(*it) == valueNumber(q.data.value("correct_index", Json()))) score += marks;
  }
  a.data["answers"] = answers;
  a.data["status"] = "submitted";
  a.data["submitted_at"] = str(nowIso());
  a.data["score"] = score;
  a.data["max_score"] = max;
  const auto pass = valueNumber(p.data.value("pass_marks", Json()));
  // A paper without a pass mark is passed whatever the score. Reaching the mark exactly is enough:
  // 12 passes against 12.
  a.data["passed"] = !pass || double(score) >= *pass;
  saveDeskRow(s.db, schoolOnlineExam(r), a.id, a.data);
  return {200, attemptOut(a)};
}

} // namespace

void addOnlineExamRoutes(Router &router, Service &s) {
  // Routes that name no rule get the school level, and their handlers call staffOnly themselves.
  // The pupil routes are registered with `members`, and their handlers start from ownStudent. A
  // new handler needs one of these two checks. The service is held by reference and must outlive
  // the router.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // the fixed paths first: the router takes the first pattern that matches
  on("GET", "/api/erp/online-exams/summary", summaryOnlineExam);
  on("GET", "/api/erp/online-exams/mine", mine, members);
  on("PATCH", "/api/erp/online-exams/attempts/{}/answers", saveAnswers, members);
  on("POST", "/api/erp/online-exams/attempts/{}/submit", submit, members);
  on("DELETE", "/api/erp/online-exams/questions/{}", removeQuestion);
  on("GET", "/api/erp/online-exams", list);
  on("POST", "/api/erp/online-exams", create);
  on("PATCH", "/api/erp/online-exams/{}", update);
  on("DELETE", "/api/erp/online-exams/{}", remove);
  on("GET", "/api/erp/online-exams/{}/questions", questions);
  on("POST", "/api/erp/online-exams/{}/questions", addQuestion);
  on("POST", "/api/erp/online-exams/{}/questions/bulk", addQuestionsBulk);
  on("GET", "/api/erp/online-exams/{}/results", results);
  on("GET", "/api/erp/online-exams/{}/take", take, members);
  on("POST", "/api/erp/online-exams/{}/attempts", start, members);
}

} // namespace kavrel::standin
