// Formal exams: the exam list and summary, date sheets, paper mark sheets, result publication
// and the grading scheme that grades the marks.
#include "exams/exam_pass.h"
#include "exams/exam_roll.h"
#include "exams/grading.h"
#include "exams/paper_marks.h"
#include "college/college_desk.h"
#include "home/audit_trail.h"
#include "home/bell.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QDateTime>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Answers the exam and grading-scheme requests of one school, reading and writing SQLite rows
// whose details sit in a JSON data column. addExamRoutes binds each path to a handler, which takes
// the school from the signed-in user, loads rows through helpers such as examRow and papersOfExam,
// checks the request and then writes. An exam's result_status, marks_locked_at and
// schedule_published_at are the state the handlers share: they decide whether papers, marks and
// placing members may still change, and whether families are told. Checks come before the writes,
// and a store of the exam comes before its bell.
QString schoolExam(const Request &r) { return *r.who().schoolId; }
// The time is UTC text to the second, so created_at sorts in time order as plain text. Two exams
// made within one second tie, which is why the list query also orders by id.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

QString textOf(const Json &v) { return valueText(v); }
std::optional<double> numberOf(const Json &v) { return valueNumber(v); }

// A mark kept as it was sent, so the editor reopens on "50", not "50.0": a number as it stands,
// numeric text as a whole number when it is one.
Json markAsSent(const Json &sent, double value) {
  // A number goes back untouched. Otherwise the parsed value decides: "50" gives 50 and "47.5"
  // gives 47.5. The bound of 1e15 keeps the cast to qint64 in range and inside the whole numbers a
  // double holds exactly.
  if (sent.is_number()) return sent;
  if (value == std::floor(value) && std::abs(value) < 1e15) return Json(qint64(value));
  return Json(value);
}

// The scale is asked by percentage, not by raw marks: 45 of 60 is looked up as 75. A maximum of
// zero or less would break the division, so it is looked up as 0 percent.
QString gradeOf(const grading::Scale &scale, double marks, double max) { return scale.letterFor(max > 0 ? marks * 100.0 / max : 0); }

// Builds the exam the handlers work on: the stored JSON plus its id from the column and a
// paper_count taken fresh from exam_papers. An id that belongs to another school answers 404,
// because the query asks for both.
Json examRow(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) fail(404, u"Exam not found."_s);
  Json exam = jsonColumn(q.value(0));
  exam["id"] = str(id);
  exam["paper_count"] =
      s.db.scalar(u"SELECT COUNT(*) FROM exam_papers WHERE school_id = ? AND exam_id = ?"_s, {schoolId, id}).toLongLong();
  return exam;
}

// Takes back what examRow added, so neither id nor paper_count is frozen into the JSON. The
// section_id column is written from the JSON in the same statement; examsOf filters on that
// column, and a store that left it behind would list the exam under its old section.
void storeExam(Service &s, const QString &schoolId, const QString &id, Json exam) {
  exam.erase("id");
  exam.erase("paper_count");
  s.db.run(u"UPDATE exams SET data = ?, section_id = ? WHERE school_id = ? AND id = ?"_s,
           {jsonText(exam), textOf(exam.value("section_id", Json())), schoolId, id});
}

// The section's class; a college's batch stands above no class.
Json sectionClass(Service &s, const QString &schoolId, const QString &sectionId) {
  // An unknown section stops the request with 422, so callers also use this as a check that the
  // section belongs to the school. A section without a class gives JSON null, not an empty text.
  const auto names = college::sectionNames(s.db, schoolId, sectionId);
  if (!names) invalid(422, u"That section is not in this school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  return names->classId.isEmpty() ? Json() : Json(str(names->classId));
}

qint64 sectionHeadCount(Service &s, const QString &schoolId, const QString &sectionId) {
  return qint64(college::sectionPupils(s.db, schoolId, sectionId).size());
}

// The section is filtered in SQL because it has its own column; class, class year and academic
// year live in the JSON and are compared after each row is loaded. An argument that is missing or
// empty does not filter. The list, the summary and the publishing all choose their exams here, so
// a change to a filter reaches all three.
std::vector<Json> examsOf(Service &s, const Request &r) {
  const QString schoolId = schoolExam(r);
  const QString section = r.arg(u"section_id"_s).value_or(QString());
  const QString classId = r.arg(u"class_id"_s).value_or(QString());
  const QString classYear = r.arg(u"class_year_detail_id"_s).value_or(QString());
  const QString year = r.arg(u"academic_year_id"_s).value_or(QString());
  QSqlQuery q = section.isEmpty()
                    ? s.db.run(u"SELECT id FROM exams WHERE school_id = ? ORDER BY created_at, id"_s, {schoolId})
                    : s.db.run(u"SELECT id FROM exams WHERE school_id = ? AND section_id = ? ORDER BY created_at, id"_s,
                               {schoolId, section});
  // The ids are gathered first and the rows loaded afterwards, since examRow runs two more queries
  // for each exam.
  QStringList ids;
  while (q.next()) ids << q.value(0).toString();
  std::vector<Json> out;
  for (const QString &id : ids) {
    Json exam = examRow(s, schoolId, id);
    if (!classId.isEmpty() && textOf(exam.value("class_id", Json())) != classId) continue;
    if (!classYear.isEmpty() && textOf(exam.value("class_year_detail_id", Json())) != classYear) continue;
    if (!year.isEmpty() && textOf(exam.value("academic_year_id", Json())) != year) continue;
    out.push_back(std::move(exam));
  }
  return out;
}

Reply listExams(Service &s, const Request &r) {
  std::vector<Json> exams = examsOf(s, r);
  // No limit means 100. The number is held between 1 and 500, so "9999" gives 500, while "0" and
  // text that is no number (read as 0) give 1.
  const qsizetype limit = std::clamp(r.arg(u"limit"_s).value_or(u"100"_s).toLongLong(), 1LL, 500LL);
  if (qsizetype(exams.size()) > limit) exams.resize(size_t(limit));
  const qint64 total = qint64(exams.size());
  return {200, Json{{"items", exams}, {"total", total}}};
}

// Starts from the body as sent, then overwrites the members the server decides. Members it does
// not know are stored as they came, so anything a client must not set has to be overwritten or
// erased before the insert.
Reply createExam(Service &s, const Request &r) {
  requireStaff(r.who());
  Json body = requiredObject(r.body);
  const QString name = requiredText(body, "name").trimmed();
  if (name.isEmpty()) invalid(422, u"Give the exam a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  const QString schoolId = schoolExam(r);
  const QString section = textOf(body.value("section_id", Json()));
  if (!section.isEmpty()) {
    // The class follows from the section and replaces any class_id sent, so the two can't
    // disagree. total_students is the head count at this moment.
    body["class_id"] = sectionClass(s, schoolId, section);
    body["total_students"] = sectionHeadCount(s, schoolId, section);
  }
  // The dates are compared as text, which matches their order in time as long as both are written
  // year first, as in 2030-03-09 and 2030-03-10. With either one empty there is nothing to
  // compare.
  const QString start = textOf(body.value("start_date", Json())), end = textOf(body.value("end_date", Json()));
  if (!start.isEmpty() && !end.isEmpty() && end < start)
    invalid(422, u"The end date can't be before the start date."_s, u"invalid_field"_s, Json{{"field", "end_date"}});
  body["name"] = str(name);
  if (textOf(body.value("subject_scope", Json())).isEmpty()) body["subject_scope"] = "All Subjects";
  if (!body.contains("marks_include")) body["marks_include"] = true;
  if (!body.contains("is_enabled")) body["is_enabled"] = true;
  // an exam belongs to a year: the current one unless the form named another
  if (textOf(body.value("academic_year_id", Json())).isEmpty()) {
    // A school with no current year leaves the exam without one; that is no error.
    const QVariant current =
        s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND is_current = 1"_s, {schoolId});
    if (current.isValid()) body["academic_year_id"] = str(current.toString());
  }
  // These are set whatever the body holds, so a new exam starts with no results out, no lock and
  // no public date sheet. Publishing then has to pass through the handlers that check marks or
  // ring the families.
  body["result_status"] = "upcoming";
  body["results_published"] = false;
  body["marks_status"] = "scheduled";
  body["marks_locked_at"] = nullptr;
  body["schedule_published_at"] = nullptr;
  body["pass_pct"] = nullptr;
  const QString id = newId();
  const QString created = now();
  body["created_at"] = str(created);
  // its maker keeps it, with a staff record or without
  body["created_by"] = str(r.who().userId);
  // The id lives in its own column. A results_told_at sent along, say from a copied exam, would
  // make ringResults believe the families were told already, and the new exam's results would come
  // out in silence.
  body.erase("id");
  body.erase("results_told_at");
  s.db.run(u"INSERT INTO exams (id, school_id, section_id, data, created_at) VALUES (?, ?, ?, ?, ?)"_s,
           {id, schoolId, section, jsonText(body), created});
  return {201, examRow(s, schoolId, id)};
}

// Marks are locked once the exam's results are published or its marks were locked: neither
// editing nor removing the exam changes them then.
bool marksLocked(const Json &exam) {
  // Either state is enough: a draft with marks_locked_at set is as closed as a published exam. A
  // member that is absent reads as null, so an exam without marks_locked_at is not locked by it.
  return !exam.value("marks_locked_at", Json()).is_null() || exam.value("result_status", Json()) == Json("published");
}

// Who the exam's sheets and results list (examRoll).
std::vector<college::SectionPupil> rollOf(Service &s, const QString &schoolId, const QString &examId, const Json &exam) {
  return examRoll(s.db, schoolId, examId, textOf(exam.value("section_id", Json())),
                  exam.value("result_status", Json()) == Json("published"));
}

// A stored member and a sent one: a member left out reads as none, 25 as 25.0.
bool sameMember(const Json &stored, const Json &sent) {
  // Null matches only null or a member left out. An empty text sent where nothing is stored
  // therefore counts as a change.
  if (stored.is_null() || sent.is_null()) return stored.is_null() && sent.is_null();
  return stored == sent;
}

// What places an exam's results: its class and section, year, term, type, subjects, grading and
// days. A published or locked exam keeps them, as it keeps its papers. Switching it off or on
// ("is_enabled") moves no result: it only hides the exam from families, and stays open.
constexpr const char *kPlacingMembers[] = {"section_id", "class_id",          "class_year_detail_id", "academic_year_id",
                                           "exam_term",  "exam_type",         "subject_scope",        "grading_scheme_id",
                                           "start_date", "end_date",          "marks_include"};

// Results coming out tell the exam's roll and their parents, when families see the exam (it is
// switched on and its date sheet is out), once: results held back and published again tell nobody
// a second time (the exam keeps a mark).
void ringResults(Service &s, const Request &r, const QString &examId, const Json &exam) {
  // Leaving here sets no told mark, so an exam published while switched off or without a public
  // date sheet can still ring if its results are held back and published again later.
  if (exam.value("is_enabled", Json(true)) == Json(false) || exam.value("schedule_published_at", Json()).is_null()) return;
  const QString school = schoolExam(r), name = textOf(exam.value("name", Json()));
  // The mark is read from the database and not from the exam passed in, which is the caller's
  // copy.
  if (s.db.scalar(u"SELECT 1 FROM exams WHERE school_id = ? AND id = ? AND json_extract(data, '$.results_told_at') IS NOT NULL"_s,
                  {school, examId})
          .isValid())
    return;
  // json_set changes this one member of the stored JSON and leaves the rest as the caller has just
  // stored it. The mark is written before the bells go out.
  s.db.run(u"UPDATE exams SET data = json_set(data, '$.results_told_at', ?) WHERE school_id = ? AND id = ?"_s,
           {QDateTime::currentDateTimeUtc().toString(Qt::ISODate), school, examId});
  QStringList to;
  // The true asks for the roll of a published exam. By ownSectionExamIsHers, a pupil of the
  // section with no mark or absence on it is then not on it, so her family hears nothing about
  // results she has no part in.
  for (const college::SectionPupil &p : examRoll(s.db, school, examId, textOf(exam.value("section_id", Json())), true))
    to << bell::pupilFamily(s.db, school, p.id);
  bell::ring(s.db, school, to, {u"result"_s, u"Results are out: "_s + name, u"The results of "_s + name + u" are published."_s, examId},
             r.who().userId);
}

// Merges the sent members into the stored exam and answers with the row read back. Order matters:
// the lock is judged on the exam as stored, then the kinds are checked, then the merge, the store
// and last the bell.
Reply updateExam(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  Json exam = examRow(s, schoolExam(r), r.params[0]);
  // The stored state decides, not the one being sent: a request that brings a new result_status
  // together with a new class is still judged by the old status. Sending a placing member with its
  // present value is no change, so an editor may send its whole form back.
  if (marksLocked(exam))
    for (const char *key : kPlacingMembers)
      if (body.contains(key) && !sameMember(exam.value(key, Json()), body[key]))
        fail(409, u"The results of "_s + textOf(exam.value("name", Json())) +
                      u" are published or locked: its class, term, days and the rest stay as they are until the principal "
                      "holds the results back on the Publish Results page."_s);
  // the exam's own fields keep their kinds, as the create gives them
  if (body.contains("name") && requiredText(body, "name").trimmed().isEmpty())
    invalid(422, u"Give the exam a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  // Called for its 422 on a section of another school; the class it returns is not used here. An
  // empty section_id skips the check and takes the exam out of its section.
  if (const auto section = optionalText(body, "section_id"); section && !section->isEmpty()) sectionClass(s, schoolExam(r), *section);
  // The return values here and in the flag loop below are dropped on purpose: the calls are made
  // only to check the members before the merge copies them unread.
  for (const char *key : {"class_id", "class_year_detail_id", "academic_year_id", "exam_term", "exam_type", "subject_scope",
                          "grading_scheme_id", "coordinator_id", "start_date", "end_date"})
    optionalText(body, key);
  for (const char *key : {"is_enabled", "marks_include"}) optionalFlag(body, key, false);
  // Has to be read before the merge overwrites result_status, or the step from not published to
  // published could not be seen below.
  const bool wasOut = exam.value("result_status", Json()) == Json("published");
  // A member that is sent replaces the stored one, null included, and one left out stays. The
  // members skipped are the exam's identity, its maker and its told mark, which a client may send
  // back from a list but not change.
  for (auto it = body.begin(); it != body.end(); ++it) {
    if (it.key() == "id" || it.key() == "created_at" || it.key() == "created_by" || it.key() == "results_told_at") continue;
    exam[it.key()] = it.value();
  }
  // True only on the step into published. Saving an exam that was published already rings nobody.
  const bool outNow = !wasOut && exam.value("result_status", Json()) == Json("published");
  // results_published mirrors result_status and is worked out after the merge, so a differing
  // value in the same request loses.
  if (body.contains("result_status")) exam["results_published"] = body["result_status"] == Json("published");
  // The store must come before the ring. ringResults adds results_told_at to the stored row, and
  // this copy lacks it; storing afterwards would wipe the mark and let a later publishing tell the
  // families again.
  storeExam(s, schoolExam(r), r.params[0], exam);
  if (outNow) ringResults(s, r, r.params[0], exam);
  return {200, examRow(s, schoolExam(r), r.params[0])};
}

void refuseLockedMarks(const Json &exam) {
  if (marksLocked(exam)) fail(409, u"The marks of this exam are locked."_s);
}

// Three people may remove an exam: its maker, its coordinator and the principal. The coordinator
// is matched by staff id, so a caller without a staff record can't pass by that way, and an exam
// without a coordinator matches nobody.
Reply deleteExam(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString schoolId = schoolExam(r);
  const Json exam = examRow(s, schoolId, r.params[0]);
  const QString coordinator = textOf(exam.value("coordinator_id", Json()));
  const std::optional<QString> me = ownStaffId(s, r);
  requireOwnerOrPrincipal(r, madeByCaller(exam, r.who()) || (me && !coordinator.isEmpty() && coordinator == *me),
                          u"Only the exam's coordinator or the principal can remove this exam."_s);
  // Being allowed to remove exams does not lift the lock: the principal too gets 409 while marks
  // are locked.
  refuseLockedMarks(exam);
  s.db.atomically([&] {
    // The marks go first because they are found through exam_papers. With the papers deleted
    // before them, the inner SELECT would find nothing and the marks would stay behind without a
    // paper. The transaction keeps a failure from leaving half an exam.
    s.db.run(u"DELETE FROM paper_marks WHERE school_id = ? AND paper_id IN (SELECT id FROM exam_papers WHERE exam_id = ?)"_s,
             {schoolId, r.params[0]});
    s.db.run(u"DELETE FROM exam_papers WHERE school_id = ? AND exam_id = ?"_s, {schoolId, r.params[0]});
    s.db.run(u"DELETE FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, r.params[0]});
  });
  return {200, Json{{"ok", true}}};
}

// Counts the exams the same filters would list, but without the list's limit. The figures overlap:
// a draft whose marks are in progress counts under pending_review, pending_marks and ongoing at
// once, so they do not add up to total.
Reply summary(Service &s, const Request &r) {
  const std::vector<Json> exams = examsOf(s, r);
  qint64 published = 0, pending = 0, scheduled = 0, ongoing = 0, review = 0, passCount = 0;
  double passSum = 0;
  QHash<QString, qint64> byStatus;
  for (const Json &e : exams) {
    const QString status = textOf(e.value("result_status", Json()));
    byStatus[status] += 1;
    if (status == u"published"_s) ++published;
    if (status == u"upcoming"_s) ++scheduled;
    if (status == u"draft"_s) ++review;
    const QString marks = textOf(e.value("marks_status", Json()));
    // Marks are pending until they are completed or the results are out; a published exam is not
    // pending whatever its marks_status says.
    if (marks != u"completed"_s && status != u"published"_s) ++pending;
    if (marks == u"in_progress"_s) ++ongoing;
  }
  // the pass rate of each class's exam with results, worked out from its marks and pass marks as
  // its analysis gives it, averaged over those exams
  QSet<QString> classExams;
  // A family gets an empty list here, so no rate is worked out and avg_pass_rate comes back null.
  for (const Json &e : isFamily(r.who()) ? std::vector<Json>() : exams) {
    const QString classId = textOf(e.value("class_id", Json()));
    // classExamPassPct already takes in the same exam of the class's other sections. Keying by
    // class and name counts it once: a class with sections A, B and C sitting "Midterm" adds one
    // rate to the average, not three. An exam without a class stands alone under its own id.
    const QString key = classId.isEmpty() ? textOf(e.value("id", Json())) : classId + u'|' + textOf(e.value("name", Json()));
    if (classExams.contains(key)) continue;
    classExams.insert(key);
    if (const auto pct = classExamPassPct(s, r, textOf(e.value("id", Json())))) {
      passSum += *pct;
      ++passCount;
    }
  }
  Json results = Json::array();
  for (const char *st : {"upcoming", "draft", "not_published", "published"})
    results.push_back(Json{{"status", st}, {"value", byStatus.value(QString::fromLatin1(st))}});
  // The average has one decimal: rates of 81.25 and 90 average 85.625 and are sent as 85.6. With
  // no rate to average it is null, which keeps "no results yet" apart from a rate of 0.
  return {200, Json{{"total", qint64(exams.size())},
                    {"results_published", published},
                    {"pending_marks", pending},
                    {"scheduled", scheduled},
                    {"ongoing", ongoing},
                    {"published", published},
                    {"pending_review", review},
                    {"avg_pass_rate", passCount ? Json(std::round(passSum / double(passCount) * 10) / 10) : Json()},
                    {"results", results}}};
}

// ---- date sheets ----------------------------------------------------------------------------

std::vector<Json> papersOfExam(Service &s, const QString &schoolId, const QString &examId) {
  // Papers come in the order of the date sheet. The id and exam_id are put in from the table,
  // since savePapers strips both from the JSON it stores.
  QSqlQuery q = s.db.run(u"SELECT id, data FROM exam_papers WHERE school_id = ? AND exam_id = ? ORDER BY position, id"_s,
                         {schoolId, examId});
  std::vector<Json> out;
  while (q.next()) {
    Json p = jsonColumn(q.value(1));
    p["id"] = str(q.value(0).toString());
    p["exam_id"] = str(examId);
    out.push_back(std::move(p));
  }
  return out;
}

// The best mark entered on each paper of the exam that holds marks (0 when only absences are).
QHash<QString, double> bestMarks(Service &s, const QString &schoolId, const QString &examId) {
  // MAX skips null marks, and a paper with nothing but null marks gives null, read here as 0. Such
  // a paper is still in the hash, so callers must tell "holds rows" by the key being there and not
  // by a value above 0.
  QSqlQuery q = s.db.run(u"SELECT m.paper_id, MAX(m.marks_obtained) FROM paper_marks m JOIN exam_papers p "
                         "ON p.id = m.paper_id AND p.school_id = m.school_id WHERE m.school_id = ? AND p.exam_id = ? "
                         "GROUP BY m.paper_id"_s,
                         {schoolId, examId});
  QHash<QString, double> out;
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).isNull() ? 0.0 : q.value(1).toDouble());
  return out;
}

// The papers as the date sheet reads them: whether marks are entered on each, and the best one,
// so the editor shows what stays.
Json papersWithMarks(Service &s, const QString &schoolId, const QString &examId) {
  // The two members added here are for reading only; savePapers drops them when the editor sends
  // the list back. A best mark of 38.0 goes out as 38, since markAsSent gets no number as sent and
  // makes it whole.
  const QHash<QString, double> best = bestMarks(s, schoolId, examId);
  Json items = Json::array();
  for (Json p : papersOfExam(s, schoolId, examId)) {
    const auto it = best.constFind(textOf(p["id"]));
    p["has_marks"] = it != best.cend();
    p["highest_mark"] = it != best.cend() ? markAsSent(Json(), *it) : Json();
    items.push_back(std::move(p));
  }
  return items;
}

Reply listPapers(Service &s, const Request &r) {
  // Called for its 404 only. Without it an unknown exam would answer with an empty list.
  examRow(s, schoolExam(r), r.params[0]);
  return {200, Json{{"items", papersWithMarks(s, schoolExam(r), r.params[0])}}};
}

// The members an editor of the date sheet sets: one it leaves out is cleared. Every other
// member of a stored paper (its subject's name, the reporting time) is kept when not sent.
constexpr const char *kPaperEdits[] = {"paper_date", "start_time", "end_time", "room", "max_marks", "pass_marks", "position"};

// The maximum and pass marks as they are read, not as they are written: none stored and the
// editor's 33 are one pass mark.
bool sameMarks(const Json &stored, const Json &sent) {
  return paperMaxMarks(stored) == paperMaxMarks(sent) && paperPassMarks(stored) == paperPassMarks(sent);
}

// What a save may change. A published or locked exam's papers stay whole until the principal
// holds its results back on the publication page: a card already released is read from them.
// Once marks are entered on a paper, its maximum and pass marks are the principal's alone, and
// never below the best mark entered.
void refuseFixedPapers(Service &, const Request &r, const Json &exam, const QHash<QString, Json> &storedById,
                       const std::vector<std::pair<QString, Json>> &rows, const QHash<QString, double> &best) {
  // Compares the rows about to be saved with the stored papers. A differing count is a change, and
  // so is a row whose id is not stored, which catches one subject swapped for another with the
  // count unchanged.
  bool changed = rows.size() != size_t(storedById.size());
  for (const auto &[id, p] : rows) {
    const auto stored = storedById.constFind(id);
    if (stored == storedById.cend()) {
      changed = true;
      continue;
    }
    for (const char *key : kPaperEdits) {
      // Made a string_view so that the comparisons below are by content; on the bare pointers they
      // would compare addresses. Position is passed over, so reordering the papers of a locked
      // exam is allowed. The two marks are compared by sameMarks instead.
      const std::string_view k(key);
      if (k == "position" || k == "max_marks" || k == "pass_marks") continue;
      if (!sameMember(stored->value(key, Json()), p.value(key, Json()))) changed = true;
    }
    if (!sameMarks(*stored, p)) changed = true;
  }
  if (changed && marksLocked(exam))
    fail(409, u"The results of "_s + textOf(exam.value("name", Json())) +
                  u" are published or locked: its papers, their dates and marks stay as they are until the principal "
                  "holds the results back on the Publish Results page."_s);
  // From here on the exam's lock no longer matters: these rules hold for each paper with marks,
  // even on an open exam. Papers without marks are skipped and stay free to change.
  const bool principal = actsAsPrincipal(r.who());
  for (const auto &[id, p] : rows) {
    const auto top = best.constFind(id);
    if (top == best.cend()) continue;
    const Json &stored = storedById[id];
    const QString name = textOf(p.value("subject_name", Json())).isEmpty() ? u"A paper"_s
                                                                            : textOf(p.value("subject_name", Json()));
    if (!principal && !sameMarks(stored, p))
      fail(409, name + u" holds marks already: its maximum and pass marks stay as they are. Only the principal "
                       "changes them."_s);
    // This one binds the principal as well. With 42 as the best mark, a maximum of 42 passes and
    // 40 is refused, for otherwise a pupil would stand above 100 percent. Each row must already
    // carry a numeric max_marks, as savePapers sets it.
    if (p["max_marks"].get<double>() < *top)
      invalid(422, name + u": the maximum can't be below the highest mark entered, "_s + QString::number(*top) + u"."_s,
              u"invalid_field"_s, Json{{"field", "max_marks"}});
  }
}

QString subjectNameOf(Service &s, const QString &schoolId, const QString &subjectId) {
  return college::subjectTitle(s.db, schoolId, subjectId);
}

// The whole list replaces the date sheet; a paper whose subject stays keeps its id and marks.
Reply savePapers(Service &s, const Request &r) {
  // Works in two halves: first the whole list is read, checked and turned into rows, then the rows
  // are written in one transaction. A refusal anywhere in the first half leaves the date sheet as
  // it was.
  requireStaff(r.who());
  const QString schoolId = schoolExam(r), examId = r.params[0];
  Json exam = examRow(s, schoolId, examId);
  if (!r.body.is_array()) invalid(422, u"The date sheet must be a list of papers."_s, u"invalid_body"_s);
  QHash<QString, QString> idBySubject;
  QHash<QString, Json> storedBySubject;
  for (const Json &p : papersOfExam(s, schoolId, examId)) {
    // The stored papers are keyed by subject, because the subject is what ties a sent paper to its
    // stored one; an id sent along is dropped further down.
    const QString subject = textOf(p.value("subject_id", Json()));
    idBySubject.insert(subject, textOf(p["id"]));
    storedBySubject.insert(subject, p);
  }
  QSet<QString> seen;
  QString first, last;
  std::vector<std::pair<QString, Json>> rows;
  int position = 0;
  for (const Json &in : r.body) {
    if (!in.is_object()) invalid(422, u"Each paper must be an object."_s, u"invalid_body"_s);
    const QString subject = textOf(in.value("subject_id", Json()));
    QString subjectName = textOf(in.value("subject_name", Json())).trimmed();
    Json p = in;
    // a save that names the subject by its id only (the section's editor) keeps its name
    if (subjectName.isEmpty()) subjectName = subjectNameOf(s, schoolId, subject);
    if (!subjectName.isEmpty()) p["subject_name"] = str(subjectName);
    // Stored members that the sent paper lacks are carried over, except those in kPaperEdits,
    // where leaving one out means clearing it. A paper without a subject id carries nothing over.
    const Json stored = subject.isEmpty() ? Json::object() : storedBySubject.value(subject, Json::object());
    for (const auto &[k, v] : stored.items())
      if (!p.contains(k) && std::find_if(std::begin(kPaperEdits), std::end(kPaperEdits),
                                         [&](const char *e) { return k == e; }) == std::end(kPaperEdits))
        p[k] = v;
    // read-only members of the list read: never stored
    for (const char *k : {"exam_id", "has_marks", "highest_mark"}) p.erase(k);
    if (subject.isEmpty() && subjectName.isEmpty()) invalid(422, u"Every paper needs a subject."_s, u"invalid_field"_s);
    // A subject typed by name is compared without regard to case, so "Art" and "art" clash. The
    // prefix keeps typed names from meeting a subject id.
    const QString key = subject.isEmpty() ? u"name:"_s + subjectName.toLower() : subject;
    if (seen.contains(key)) invalid(422, subjectName + u" is on the datesheet twice."_s, u"invalid_field"_s);
    seen.insert(key);
    const auto max = numberOf(in.value("max_marks", Json()));
    const auto pass = numberOf(in.value("pass_marks", Json()));
    // A maximum that is missing, unreadable, zero or negative becomes 100.
    p["max_marks"] = max && *max > 0 ? markAsSent(in["max_marks"], *max) : Json(100);
    // Measured against the maximum just settled, not the one sent: pass marks of 120 with no
    // maximum are refused, as they exceed the 100 filled in.
    if (pass && *pass > p["max_marks"].get<double>())
      invalid(422, subjectName + u": pass marks can't exceed max marks."_s, u"invalid_field"_s);
    // No pass mark is stored as null, not as a number, so paperPassMarks can go on reading it as
    // one not set.
    p["pass_marks"] = pass ? markAsSent(in["pass_marks"], *pass) : Json();
    // The order of the list decides the position, and any number sent is overwritten.
    p["position"] = position;
    p.erase("id");
    // Only the first ten characters count, so a date with a time behind it is reduced to the day
    // before it is compared as text. Papers without a date leave the exam's first and last day
    // alone.
    const QString day = textOf(in.value("paper_date", Json())).left(10);
    if (!day.isEmpty()) {
      if (first.isEmpty() || day < first) first = day;
      if (last.isEmpty() || day > last) last = day;
    }
    // Taking the stored id for a subject that stays is what keeps its marks, for they point to the
    // paper by id. A subject new to the sheet gets a fresh id and starts without marks.
    rows.emplace_back(idBySubject.value(subject, newId()), p);
    ++position;
  }
  QHash<QString, Json> storedById;
  for (const Json &p : storedBySubject) storedById.insert(textOf(p["id"]), p);
  // Runs before the transaction, with the best marks as they stand now, so a refused save has
  // deleted nothing.
  refuseFixedPapers(s, r, exam, storedById, rows, bestMarks(s, schoolId, examId));
  QStringList kept;
  for (const auto &[id, p] : rows) kept << id;
  s.db.atomically([&] {
    // A subject dropped from the sheet loses its paper and the marks entered on it. The marks are
    // deleted by paper id first, then the paper.
    for (const auto &[subject, id] : idBySubject.asKeyValueRange())
      if (!kept.contains(id)) {
        s.db.run(u"DELETE FROM paper_marks WHERE school_id = ? AND paper_id = ?"_s, {schoolId, id});
        s.db.run(u"DELETE FROM exam_papers WHERE school_id = ? AND id = ?"_s, {schoolId, id});
      }
    for (const auto &[id, p] : rows)
      s.db.run(u"INSERT OR REPLACE INTO exam_papers (id, school_id, exam_id, position, data) VALUES (?, ?, ?, ?, ?)"_s,
               {id, schoolId, examId, p["position"].get<int>(), jsonText(p)});
    // The exam's days follow its papers: the earliest and the latest paper date. When no paper has
    // a date, both become null and the days typed into the exam form are gone.
    exam["start_date"] = first.isEmpty() ? Json() : Json(str(first));
    exam["end_date"] = last.isEmpty() ? Json() : Json(str(last));
    storeExam(s, schoolId, examId, exam);
  });
  return {200, Json{{"items", papersWithMarks(s, schoolId, examId)}}};
}

// The public date sheet is a timestamp: set means families may see it, null means hidden.
// Publishing again just renews the time. Hiding is refused only while results are out.
Reply scheduleSwitch(Service &s, const Request &r, bool publish) {
  requireStaff(r.who());
  Json exam = examRow(s, schoolExam(r), r.params[0]);
  // families read a published result through its date sheet
  if (!publish && exam.value("result_status", Json()) == Json("published"))
    fail(409, u"Results are out — the schedule stays public."_s);
  exam["schedule_published_at"] = publish ? Json(str(now())) : Json();
  storeExam(s, schoolExam(r), r.params[0], exam);
  return {200, examRow(s, schoolExam(r), r.params[0])};
}

// ---- mark sheets ----------------------------------------------------------------------------

struct PaperRef {
  // Kept beside the exam because the paper's own JSON does not hold its exam id; sheetOf puts it
  // back for the reader.
  QString examId;
  Json paper;
  Json exam;
};

// Finds the paper within the school and then its exam, so either one missing answers 404. The mark
// handlers start here because their path names only the paper, while the lock and the roll belong
// to the exam.
PaperRef paperRef(Service &s, const QString &schoolId, const QString &paperId) {
  QSqlQuery q = s.db.run(u"SELECT exam_id, data FROM exam_papers WHERE school_id = ? AND id = ?"_s, {schoolId, paperId});
  if (!q.next()) fail(404, u"Paper not found."_s);
  PaperRef ref{q.value(0).toString(), jsonColumn(q.value(1)), {}};
  ref.paper["id"] = str(paperId);
  ref.exam = examRow(s, schoolId, ref.examId);
  return ref;
}


// Gives one row for each pupil on the roll, whether or not a mark is saved for her. Blank rows are
// what lets a teacher fill a fresh sheet.
Reply sheetOf(Service &s, const QString &schoolId, const QString &paperId) {
  const PaperRef ref = paperRef(s, schoolId, paperId);
  const double max = paperMaxMarks(ref.paper);
  Json rows = Json::array();
  const grading::Scale scale = grading::examScale(s.db, schoolId, ref.exam);
  for (const college::SectionPupil &p : rollOf(s, schoolId, ref.examId, ref.exam)) {
    QSqlQuery q = s.db.run(u"SELECT marks_obtained, is_absent, remarks FROM paper_marks WHERE school_id = ? AND paper_id = ? AND student_id = ?"_s,
                           {schoolId, paperId, p.id});
    // The register is asked only when the sheet itself says nothing: no row, or a row with neither
    // a mark nor an absence. A saved 0 is a mark, so it outweighs an absence in the register.
    const bool marked = q.next();
    // the exam-day register's absence stands on a sheet that holds no mark of hers
    const bool heldAbsent = (!marked || (q.value(0).isNull() && q.value(1).toInt() != 1)) &&
                            s.db.scalar(u"SELECT 1 FROM exam_attendance WHERE school_id = ? AND paper_id = ? AND student_id = ? "
                                        "AND status = 'absent'"_s,
                                        {schoolId, paperId, p.id})
                                .isValid();
    Json row{{"student_id", str(p.id)},
             {"admission_no", str(p.admission)},
             {"student_name", str(p.name())},
             {"roll_no", p.roll.isEmpty() ? Json() : Json(str(p.roll))},
             {"is_absent", (marked && q.value(1).toInt() == 1) || heldAbsent},
             {"remarks", !marked || q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()))}};
    // No mark means no grade either. Grading a blank as 0 would show a letter for a paper nobody
    // has marked yet.
    if (!marked || q.value(0).isNull()) {
      row["marks_obtained"] = nullptr;
      row["grade_letter"] = nullptr;
    } else {
      const double m = q.value(0).toDouble();
      row["marks_obtained"] = m;
      row["grade_letter"] = str(gradeOf(scale, m, max));
    }
    rows.push_back(std::move(row));
  }
  Json paper = ref.paper;
  paper["exam_id"] = str(ref.examId);
  return {200, Json{{"paper", paper}, {"rows", rows}}};
}

Reply paperMarks(Service &s, const Request &r) { return sheetOf(s, schoolExam(r), r.params[0]); }

// Checks each entry before it writes any, so one bad mark rejects the sheet and leaves the saved
// marks alone. Pupils left out of the list keep what they have. The row, the register, the exam's
// status and the audit entry are then written together or not at all.
Reply savePaperMarks(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString schoolId = schoolExam(r), paperId = r.params[0];
  const PaperRef ref = paperRef(s, schoolId, paperId);
  refuseLockedMarks(ref.exam);
  const Json &body = requiredObject(r.body);
  const auto list = body.find("marks");
  if (list == body.end() || !list->is_array()) invalid(422, u"marks must be a list."_s, u"invalid_field"_s);
  const double max = paperMaxMarks(ref.paper);
  QSet<QString> roll;
  // Built from the same roll the sheet shows, so a pupil who moved away but holds a mark here can
  // still be saved, while an id from outside is refused.
  for (const college::SectionPupil &p : rollOf(s, schoolId, ref.examId, ref.exam)) roll.insert(p.id);
  QList<QVariantList> rows;
  qint64 changed = 0;
  for (const Json &e : *list) {
    if (!e.is_object()) invalid(422, u"Each mark must be an object."_s, u"invalid_field"_s);
    const QString student = textOf(e.value("student_id", Json()));
    if (!roll.contains(student))
      invalid(422, u"A student on that list is not in the exam's section."_s, u"invalid_field"_s);
    // Only a JSON true marks an absence; the text "true" or the number 1 does not.
    const bool absent = e.value("is_absent", Json(false)) == Json(true);
    const Json mark = e.value("marks_obtained", Json());
    // Starts as a null of type double and stays so for an absence or a blank. An absence wins over
    // a mark sent with it: the mark is neither checked nor stored.
    QVariant stored(QMetaType::fromType<double>());
    if (!absent && !mark.is_null()) {
      if (!mark.is_number()) invalid(422, u"Marks must be numbers."_s, u"invalid_field"_s);
      const double m = mark.get<double>();
      // Both ends are allowed: on a paper of 50, marks of 0 and 50 pass and 50.5 is refused.
      if (m < 0 || m > max)
        invalid(422, u"Marks must be between 0 and "_s + QString::number(max) + u"."_s, u"invalid_field"_s);
      stored = m;
    }
    const Json remark = e.value("remarks", Json());
    // A remark that is left out or is no text becomes null, and since the whole row is replaced,
    // the remark saved before is cleared.
    const QVariant note = remark.is_string() ? QVariant(qstr(remark.get<std::string>())) : QVariant(QMetaType::fromType<QString>());
    // a mark saved as it stands is no grade recorded
    QSqlQuery was = s.db.run(u"SELECT marks_obtained, is_absent, remarks FROM paper_marks WHERE paper_id = ? AND student_id = ?"_s,
                             {paperId, student});
    // The order of the tests matters: was.next() moves to the row, and the values are read only
    // when there is one. A pupil with no earlier row counts as changed. Nulls are compared first,
    // because a null mark would otherwise read as 0 and equal a real 0.
    if (!was.next() || was.value(1).toInt() != (absent ? 1 : 0) || was.value(0).isNull() != stored.isNull() ||
        (!stored.isNull() && was.value(0).toDouble() != stored.toDouble()) || was.value(2).isNull() != note.isNull() ||
        was.value(2).toString() != note.toString())
      ++changed;
    // Unchanged rows are written too; only the count differs. The order of the values must fit the
    // INSERT below, and the register update picks the pupil as row[2] and the mark as row[3].
    rows.push_back({schoolId, paperId, student, stored, absent ? 1 : 0, note});
  }
  s.db.atomically([&] {
    s.db.runMany(u"INSERT OR REPLACE INTO paper_marks (school_id, paper_id, student_id, marks_obtained, is_absent, remarks) "
                 "VALUES (?, ?, ?, ?, ?, ?)"_s,
                 rows);
    // a mark given to a pupil the exam-day register held absent says she sat the paper
    QList<QVariantList> sat;
    // Only rows with a mark go on to the register. An absence or a blank leaves its entry there as
    // it is.
    for (const QVariantList &row : rows)
      if (!row[3].isNull()) sat.push_back({schoolId, paperId, row[2]});
    s.db.runMany(u"UPDATE exam_attendance SET status = 'present' WHERE school_id = ? AND paper_id = ? AND student_id = ? "
                 "AND status = 'absent'"_s,
                 sat);
    noteMarksEntered(s.db, schoolId, ref.examId);
    // Saving the same sheet twice writes no second audit entry. The reply's saved figure, in
    // contrast, counts the rows sent.
    if (changed > 0)
      audit::record(s.db, schoolId, r.who(),
                    {u"grade.record"_s,
                     textOf(ref.exam.value("name", Json())) + u" marks, "_s + textOf(ref.paper.value("subject_name", Json())) + u": "_s +
                         QString::number(changed) + (changed == 1 ? u" student"_s : u" students"_s),
                     u"exam_paper"_s, paperId});
  });
  return {200, Json{{"ok", true}, {"saved", qint64(rows.size())}}};
}

// Each student on the exam's roll with the marks of every paper and the share of the marks of
// the papers marked, an absence counting 0 of its paper's maximum.
Reply examResults(Service &s, const Request &r) {
  const QString schoolId = schoolExam(r);
  const Json exam = examRow(s, schoolId, r.params[0]);
  const std::vector<Json> papers = papersOfExam(s, schoolId, r.params[0]);
  Json items = Json::array();
  const grading::Scale scale = grading::examScale(s.db, schoolId, exam);
  for (const college::SectionPupil &pupil : rollOf(s, schoolId, r.params[0], exam)) {
    const QString student = pupil.id;
    Json subjects = Json::array();
    // The percentage covers only papers that are marked or missed. Someone with 40 of 50, an
    // absence on a paper of 100 and a third paper still blank has 40 of 150, which gives 26.7.
    // Counting the blank paper would pull down pupils whose marking is not finished.
    double got = 0, out = 0;
    for (const Json &p : papers) {
      const double max = paperMaxMarks(p);
      Json line{{"paper_id", p.value("id", Json())}, {"subject", p.value("subject_name", Json())},
                {"marks_obtained", nullptr}, {"max_marks", max},
                {"is_absent", false}, {"grade_letter", nullptr}};
      QSqlQuery m = s.db.run(u"SELECT marks_obtained, is_absent FROM paper_marks WHERE school_id = ? AND paper_id = ? AND student_id = ?"_s,
                             {schoolId, textOf(p["id"]), student});
      // Without a saved row the line keeps its nulls and the paper adds nothing to either sum. The
      // exam-day register is not read here, so an absence counts only once it is saved on the
      // sheet.
      if (m.next()) {
        const bool absent = m.value(1).toInt() == 1;
        line["is_absent"] = absent;
        if (!m.value(0).isNull()) {
          const double v = m.value(0).toDouble();
          line["marks_obtained"] = v;
          line["grade_letter"] = str(gradeOf(scale, v, max));
          got += v;
          out += max;
        } else if (absent) {
          // a paper missed is 0 of its maximum, as the merit list and the report cards count it
          out += max;
        }
      }
      subjects.push_back(std::move(line));
    }
    // With nothing marked the percentage is null, which also avoids dividing by zero.
    items.push_back(Json{{"student_id", str(student)},
                         {"student_name", str(pupil.name())},
                         {"roll_no", pupil.roll.isEmpty() ? Json() : Json(str(pupil.roll))},
                         {"admission_no", str(pupil.admission)},
                         {"percentage", out > 0 ? Json(std::round(got * 1000.0 / out) / 10.0) : Json()},
                         {"subjects", std::move(subjects)}});
  }
  return {200, Json{{"items", items}}};
}

// Publishes the section's draft results that have marks; the count published comes back.
Reply publishResults(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString schoolId = schoolExam(r);
  const QString section = r.arg(u"section_id"_s).value_or(QString());
  qint64 published = 0;
  Json skipped = Json::array();
  // The request's filters choose the exams; with none given, each draft of the school is taken.
  // Exams in another status are passed over without being counted as skipped.
  for (Json exam : examsOf(s, r)) {
    if (exam.value("result_status", Json()) != Json("draft")) continue;
    const QString id = textOf(exam["id"]);
    // One saved row on any paper is enough, an absence included. An exam with none is not
    // published but named in the reply, so the caller can see what was held back.
    const bool marked = s.db
                            .scalar(u"SELECT 1 FROM paper_marks m JOIN exam_papers p ON p.id = m.paper_id "
                                    "WHERE p.school_id = ? AND p.exam_id = ? LIMIT 1"_s,
                                    {schoolId, id})
                            .isValid();
    if (!marked) {
      skipped.push_back(exam["name"]);
      continue;
    }
    exam["result_status"] = "published";
    exam["results_published"] = true;
    // Stored before the ring, as in updateExam: this copy does not hold the told mark that
    // ringResults writes to the row.
    storeExam(s, schoolId, id, exam);
    ringResults(s, r, id, exam);
    ++published;
  }
  Q_UNUSED(section);
  return {200, Json{{"published", published}, {"skipped", qint64(skipped.size())}, {"skipped_names", skipped}}};
}

// ---- grading schemes -------------------------------------------------------------------------

std::vector<Json> schemesOf(Service &s, const QString &schoolId) {
  // seq keeps the schemes in the order they were added.
  QSqlQuery q = s.db.run(u"SELECT id, data FROM grading_schemes WHERE school_id = ? ORDER BY seq, id"_s, {schoolId});
  std::vector<Json> out;
  while (q.next()) {
    Json scheme = Json{{"id", str(q.value(0).toString())}};
    const Json data = jsonColumn(q.value(1));
    for (auto it = data.begin(); it != data.end(); ++it) scheme[it.key()] = it.value();
    out.push_back(std::move(scheme));
  }
  return out;
}

// Name and bands as the school may keep them: every band a grade with a range inside 0-100.
Json checkedScheme(const Json &in, Json base) {
  // Copies only these members from the request, so others are ignored. The base supplies what is
  // not sent: the defaults on a create, the stored scheme on an update. The checks below then run
  // on the merged result, so an update of the description alone passes on the stored name and
  // bands.
  for (const char *key : {"name", "description", "is_default", "is_enabled", "bands"})
    if (in.contains(key)) base[key] = in[key];
  if (textOf(base.value("name", Json())).trimmed().isEmpty())
    invalid(422, u"Give the scheme a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  // A scheme without bands passes as an empty list, but bands sent as null are present and no
  // list, so they are refused.
  const Json bands = base.value("bands", Json::array());
  if (!bands.is_array()) invalid(422, u"bands must be a list."_s, u"invalid_field"_s, Json{{"field", "bands"}});
  for (const Json &b : bands) {
    // The range is read only from an object; for anything else both ends stay empty and the test
    // below refuses the band.
    const auto from = b.is_object() ? numberOf(b.value("min_pct", Json())) : std::nullopt;
    const auto to = b.is_object() ? numberOf(b.value("max_pct", Json())) : std::nullopt;
    // Both ends are inclusive and may be equal: 80 to 100 and 50 to 50 pass, 80 to 79 does not.
    // The tests from >= 0, to <= 100 and from <= to together hold both ends inside 0-100. Each
    // band is judged by itself.
    if (!b.is_object() || textOf(b.value("grade", Json())).trimmed().isEmpty() || !from || !to || *from < 0 || *to > 100 ||
        *from > *to)
      invalid(422, u"Every band needs a grade and a range inside 0-100."_s, u"invalid_field"_s, Json{{"field", "bands"}});
  }
  for (const char *flag : {"is_default", "is_enabled"})
    if (base.contains(flag) && !base[flag].is_boolean())
      invalid(422, QString::fromLatin1(flag) + u" must be true or false."_s, u"invalid_field"_s, Json{{"field", flag}});
  // The id belongs to its column. Left in the JSON, it would overwrite the column's id when the
  // readers copy the members over it.
  base.erase("id");
  return base;
}

Reply gradingSchemes(Service &s, const Request &r) { return {200, Json{{"items", schemesOf(s, schoolExam(r))}}}; }

Reply createGradingScheme(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json scheme = checkedScheme(requiredObject(r.body), Json{{"description", ""}, {"is_default", false}, {"is_enabled", true}});
  const QString id = newId();
  // One above the highest number in the school, so a new scheme is listed last; the first one gets
  // 1.
  const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM grading_schemes WHERE school_id = ?"_s, {schoolExam(r)}).toLongLong();
  s.db.run(u"INSERT INTO grading_schemes (id, school_id, data, seq) VALUES (?, ?, ?, ?)"_s, {id, schoolExam(r), jsonText(scheme), seq});
  Json out{{"id", str(id)}};
  for (auto it = scheme.begin(); it != scheme.end(); ++it) out[it.key()] = it.value();
  return {201, out};
}

Json storedScheme(Service &s, const QString &schoolId, const QString &id) {
  const QVariant data = s.db.scalar(u"SELECT data FROM grading_schemes WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!data.isValid()) fail(404, u"Grading scheme not found."_s);
  return jsonColumn(data);
}

Reply updateGradingScheme(Service &s, const Request &r) {
  requireStaff(r.who());
  // storedScheme answers 404 before anything is checked or written, since its result is needed as
  // the base to merge into.
  const Json scheme = checkedScheme(requiredObject(r.body), storedScheme(s, schoolExam(r), r.params[0]));
  s.db.run(u"UPDATE grading_schemes SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(scheme), schoolExam(r), r.params[0]});
  Json out{{"id", str(r.params[0])}};
  for (auto it = scheme.begin(); it != scheme.end(); ++it) out[it.key()] = it.value();
  return {200, out};
}

Reply deleteGradingScheme(Service &s, const Request &r) {
  requireStaff(r.who());
  // Called for its 404 only; the DELETE alone would report success for an id that does not exist.
  storedScheme(s, schoolExam(r), r.params[0]);
  s.db.run(u"DELETE FROM grading_schemes WHERE school_id = ? AND id = ?"_s, {schoolExam(r), r.params[0]});
  return {200, Json{{"ok", true}}};
}

} // namespace

void addExamRoutes(Router &router, Service &service) {
  Service &s = service;
  // Wraps a plain handler function so the router can call it with the request alone. The handler
  // pointer is copied into the stored lambda, but the service is held by reference, so it must
  // outlive the router.
  auto on = [&router, &s](const char *method, const char *path, Reply (*handler)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, handler](const Request &r) { return handler(s, r); });
  };
  on("GET", "/api/erp/exams", listExams);
  on("POST", "/api/erp/exams", createExam);
  on("GET", "/api/erp/exams/summary", summary);
  on("POST", "/api/erp/exams/publish", publishResults);
  on("GET", "/api/erp/exams/papers/{}/marks", paperMarks);
  on("PUT", "/api/erp/exams/papers/{}/marks", savePaperMarks);
  on("PATCH", "/api/erp/exams/{}", updateExam);
  on("DELETE", "/api/erp/exams/{}", deleteExam);
  on("GET", "/api/erp/exams/{}/papers", listPapers);
  on("GET", "/api/erp/exams/{}/results", examResults);
  // the date sheet is sent whole, as the list of its papers
  on("PUT", "/api/erp/exams/{}/papers", savePapers, Rule(Access::school).takingList());
  // The two schedule routes share one handler with an extra flag, which does not fit the signature
  // that on() takes, so they are added directly.
  router.add("POST", u"/api/erp/exams/{}/schedule/publish"_s, Access::school,
             [&s](const Request &r) { return scheduleSwitch(s, r, true); });
  router.add("POST", u"/api/erp/exams/{}/schedule/unpublish"_s, Access::school,
             [&s](const Request &r) { return scheduleSwitch(s, r, false); });
  on("GET", "/api/erp/grading-schemes", gradingSchemes);
  on("POST", "/api/erp/grading-schemes", createGradingScheme);
  on("PATCH", "/api/erp/grading-schemes/{}", updateGradingScheme);
  on("DELETE", "/api/erp/grading-schemes/{}", deleteGradingScheme);
}

} // namespace kavrel::standin
