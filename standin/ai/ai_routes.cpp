// The AI assistant and tutor as the demo school sees them: an allowance of credits per user,
// conversations kept per user with their messages, short answers worked out from the school's
// own rows, call-back enquiries, and the school's online classes.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "ai/ai_plan.h"
#include "service/routes.h"

#include <QSet>

#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Applies only where the plan has AI; a trial brings its own limit. The count it is held against
// looks at no dates, so it does not start again by day or month.
constexpr qint64 creditLimit = 50;

QString school(const Request &r) { return r.who().schoolId.value_or(QString()); }
QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// A missing key, a null value and a row that is no object all read as empty text, so callers can
// compare or test for emptiness without checking first.
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (!row.is_object() || it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

// Holds assistant and tutor conversations alike, but only the signed-in user's. The count of
// questions, the search in keepTurn and the ownership test in conversation all rest on that limit.
std::vector<DeskRow> conversationsOf(Service &s, const Request &r) {
  return deskRows(s.db, school(r), "ai_conversation", r.who().userId);
}

// The count is worked out from the stored messages, with no separate counter to keep in step. A
// turn stores one user and one assistant message, so an assistant conversation of 6 messages adds
// 3, and a tutor conversation adds none.
qint64 questionsAsked(Service &s, const Request &r) {
  qint64 n = 0;
  for (const DeskRow &c : conversationsOf(s, r))
    if (c.data.contains("messages"))
      for (const Json &m : c.data["messages"])
        if (text(m, "role") == u"user" && text(c.data, "mode") == u"assistant") ++n;
  return n;
}

// A member's allowance: on a plan without AI, the plan's trial; else the credits of each member.
Json quotaOf(Service &s, const Request &r) {
  const ai::PlanAi plan = ai::planAi(s.db, school(r));
  const qint64 limit = plan.onTrial() ? plan.trialChats : creditLimit;
  // Held at zero because the limit can fall below what was already asked: 30 questions asked and
  // then a trial of 20 gives 0 remaining, not -10, and locked is true.
  const qint64 remaining = std::max<qint64>(0, limit - questionsAsked(s, r));
  return Json{{"limit", limit}, {"remaining", remaining}, {"locked", remaining < 1}, {"unlimited", false}};
}

// Binds the school's id as the only value, so the SQL passed in must have exactly one placeholder.
qint64 count(Service &s, const QString &sql, const QString &schoolId) { return s.db.scalar(sql, {schoolId}).toLongLong(); }

// A short answer in Markdown from the school's own figures where the question names them.
QString answerFor(Service &s, const Request &r, const QString &question, bool tutor) {
  // Plain keyword matching on the lowered text, where the first branch that fits wins: "Attendance
  // of teachers" gets the staff figure because that test comes before attendance. A tutor question
  // skips all the school's figures.
  const QString q = question.toLower();
  const QString id = school(r);
  if (!tutor && (q.contains(u"enrol") || q.contains(u"how many students"))) {
    qint64 active = count(s, u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'"_s, id);
    qint64 classes = count(s, u"SELECT COUNT(*) FROM sections WHERE school_id = ?"_s, id);
    // a college's roll is its running batches' students
    if (const auto batches = college::deskSections(s.db, r)) {
      // Both figures are replaced, not added to: the count starts again from 0 and sums the pupils
      // of each batch, and the batches stand in for the sections.
      active = 0;
      classes = qint64(batches->body["items"].size());
      for (const Json &b : batches->body["items"]) active += qint64(college::sectionPupils(s.db, id, text(b, "id")).size());
    }
    return u"**%1** students are active across **%2** sections this year."_s.arg(active).arg(classes);
  }
  if (!tutor && (q.contains(u"staff") || q.contains(u"teacher"))) {
    const qint64 staff = count(s, u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND status = 'active'"_s, id);
    return u"The school has **%1** active staff members on its rolls."_s.arg(staff);
  }
  if (!tutor && q.contains(u"attendance")) {
    // today's marks as the registers hold them; a day nothing is marked says so
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Each SUM adds 1 for a row whose comparison holds. Over no rows SUM gives NULL, which
    // COALESCE turns into 0. The distinct section ids tell how many sections have marked anything
    // today.
    QSqlQuery m = s.db.run(u"SELECT COUNT(*), COALESCE(SUM(status = 'present'), 0), COALESCE(SUM(status = 'absent'), 0), "
                           "COALESCE(SUM(status = 'late'), 0), COUNT(DISTINCT section_id) FROM attendance "
                           "WHERE school_id = ? AND person_type = 'student' AND date = ?"_s,
                           {id, today});
    // An aggregate without GROUP BY returns one row even when nothing matches, but the query must
    // be moved onto it before its values can be read.
    m.next();
    if (m.value(0).toLongLong() == 0)
      return u"### Today's attendance\n\nNo attendance has been marked today yet."_s;
    const qint64 sections = count(s, u"SELECT COUNT(*) FROM sections WHERE school_id = ?"_s, id);
    return u"### Today's attendance\n\n- Marked present: **%1**\n- Absent today: **%2**\n- Late: **%3**\n\n%4 of %5 sections have marked today."_s
        .arg(m.value(1).toLongLong())
        .arg(m.value(2).toLongLong())
        .arg(m.value(3).toLongLong())
        .arg(m.value(4).toLongLong())
        .arg(sections);
  }
  // The question is cut to 80 characters for the heading. It goes in by a single arg call, so a
  // "%1" typed by the user stays as typed.
  if (tutor)
    return u"### %1\n\nStart with the idea in one line, then work one example by hand:\n\n1. Write down what you know.\n2. Pick the rule that links it to what you want.\n3. Check the answer makes sense.\n\nAsk me for a worked example whenever you like."_s
        .arg(question.left(80));
  return u"Here is a short note on that: the school's records answer it best from the **Reports** section, and I can draft a summary for you."_s;
}

// One question and its answer, kept in the user's conversation (a new one when none is named).
Json keepTurn(Service &s, const Request &r, const QString &conversationId, const QString &question, const QString &answer,
              const char *mode) {
  std::optional<DeskRow> row;
  // The id is looked up among the user's own conversations only. One that is unknown or belongs to
  // another user leaves row empty, and the turn starts a new conversation instead of failing.
  if (!conversationId.isEmpty())
    for (const DeskRow &c : conversationsOf(s, r))
      if (c.id == conversationId) row = c;
  const QString now = nowIso();
  if (!row) {
    Json data{{"id", str(newId())}, {"title", str(question.left(60))}, {"mode", mode}, {"created_at", str(now)},
              {"updated_at", str(now)}, {"messages", Json::array()}};
    insertDeskRow(s.db, school(r), "ai_conversation", r.who().userId, data);
    // The row takes its id from the JSON just inserted, so the save at the end updates that same
    // record. A new conversation is thus written twice: first without messages, then with its
    // first turn.
    row = DeskRow{text(data, "id"), data};
  }
  // Question and answer go in as a pair, in this order, under one time. questionsAsked relies on
  // the "user" role here, and conversation returns the messages in stored order.
  row->data["messages"].push_back(Json{{"role", "user"}, {"content", str(question)}, {"created_at", str(now)}});
  row->data["messages"].push_back(Json{{"role", "assistant"}, {"content", str(answer)}, {"created_at", str(now)}});
  row->data["updated_at"] = str(now);
  saveDeskRow(s.db, school(r), row->id, row->data);
  return Json(str(row->id));
}

Reply quota(Service &s, const Request &r) { return {200, quotaOf(s, r)}; }

Reply lead(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  for (const char *key : {"intent", "name", "phone", "persona"}) requiredText(body, key);
  if (text(body, "intent") != u"demo" && text(body, "intent") != u"plus") invalid(422, u"intent must be demo or plus."_s, u"invalid_intent"_s);
  Json data = body;
  // Set after the body is copied, so an id or created_at sent by the client is overwritten. Other
  // fields of the body are kept as sent.
  data["id"] = str(newId());
  data["created_at"] = str(nowIso());
  insertDeskRow(s.db, school(r), "ai_lead", r.who().userId, data);
  return {201, Json{{"id", data["id"]}, {"status", "received"}}};
}

Reply tutorAsk(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString question = requiredText(body, "question").trimmed();
  // Comes before the answer and the saved turn, so a refused call leaves nothing in the
  // conversation. The trial does not help here, as it covers only the "assistant" tool.
  ai::use(s.db, r, u"tutor"_s);
  const QString answer = answerFor(s, r, question, true);
  const Json id = keepTurn(s, r, text(body, "conversation_id"), question, answer, "tutor");
  return {200, Json{{"answer", str(answer)}, {"conversation_id", id}}};
}

Reply conversations(Service &s, const Request &r) {
  std::vector<DeskRow> rows = conversationsOf(s, r);
  std::reverse(rows.begin(), rows.end()); // newest first
  const Page page = pageOf(r);
  Json items = Json::array();
  // Both bounds are needed, since the last page may be short: with 25 rows, offset 20 and limit
  // 10, it gives rows 20 to 24. The total sent with the page is still 25.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) {
    const Json &c = rows[size_t(i)].data;
    // The id is read without a default because keepTurn writes one into each conversation; a const
    // lookup of a missing key would be undefined. The messages are left out of the list.
    items.push_back(Json{{"id", c["id"]}, {"title", c.value("title", Json(""))}, {"updated_at", c.value("updated_at", Json())},
                         {"created_at", c.value("created_at", Json())}});
  }
  return {200, pagedReply(items, qint64(rows.size()), page)};
}

Reply conversation(Service &s, const Request &r) {
  const std::optional<DeskRow> row = deskRowById(s.db, school(r), "ai_conversation", r.params.value(0));
  bool mine = false;
  // The lookup above is by school, not by user, so this pass decides whether the conversation is
  // the caller's. Another member's conversation gets the same 404 as one that does not exist.
  for (const DeskRow &c : conversationsOf(s, r)) mine = mine || c.id == r.params.value(0);
  if (!row || !mine) fail(404, u"No such conversation."_s);
  const Page page = pageOf(r);
  const Json all = row->data.value("messages", Json::array());
  Json items = Json::array();
  for (qint64 i = page.offset; i < qint64(all.size()) && i < page.offset + page.limit; ++i) items.push_back(all[size_t(i)]);
  return {200, pagedReply(items, qint64(all.size()), page)};
}

// ---- online classes -------------------------------------------------------------------------

bool isStaff(const Request &r) { return r.who().role != u"student" && r.who().role != u"parent"; }

// The signed-in student's section, a college student's batch; empty when in none.
QString ownSection(Service &s, const Request &r) {
  // Goes from the login to the student's record and from there to the section. A login with no
  // student record stops with empty text, which listClasses treats as no classes.
  const QString student =
      s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ? LIMIT 1"_s, {school(r), r.who().userId}).toString();
  return student.isEmpty() ? QString() : college::pupilSection(s.db, school(r), student);
}

// Expects the complete class, not just the changed fields: createClass passes the body,
// updateClass the stored row with the changes merged in. It returns quietly when all is well and
// otherwise refuses with 422.
void checkClass(Service &s, const Request &r, const Json &b) {
  static const QRegularExpression clock(u"^\\d{2}:\\d{2}(:\\d{2})?$"_s);
  // a college's batch stands above no class
  const auto at = college::sectionNames(s.db, school(r), text(b, "section_id"));
  // True only when the section is found and has no class. Then class_id alone may be blank; an
  // unknown section still needs it.
  const bool classless = at && at->classId.isEmpty();
  for (const char *key : {"title", "class_id", "section_id", "class_date", "start_time", "end_time"})
    if (text(b, key).trimmed().isEmpty() && !(classless && qstrcmp(key, "class_id") == 0))
      invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s);
  if (!QDate::fromString(text(b, "class_date"), Qt::ISODate).isValid()) invalid(422, u"class_date must be a date."_s, u"invalid_date"_s);
  for (const char *key : {"start_time", "end_time"})
    if (!clock.match(text(b, key)).hasMatch()) invalid(422, QString::fromLatin1(key) + u" must be HH:MM."_s, u"invalid_time"_s);
  // Compared as text, which follows clock order because the pattern above demands two digits:
  // "09:30" sorts before "10:00", while "9:30" would not. Equal times are refused, and so is a
  // class running past midnight, such as 23:00 to 00:30.
  if (text(b, "end_time") <= text(b, "start_time")) invalid(422, u"The end time must be after the start time."_s, u"invalid_time"_s);
}

// A parent sees the classes of their children's sections, each with where it stands now.
Reply parentClasses(Service &s, const Request &r) {
  // A set, so two children in the same section do not make its classes appear twice.
  QSet<QString> sections;
  QSqlQuery q = s.db.run(u"SELECT DISTINCT st.id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "JOIN students st ON st.id = sg.student_id WHERE g.school_id = ? AND g.user_id = ?"_s,
                         {school(r), r.who().userId});
  while (q.next())
    if (const QString at = college::pupilSection(s.db, school(r), q.value(0).toString()); !at.isEmpty()) sections.insert(at);
  const QDateTime now = QDateTime::currentDateTime();
  Json items = Json::array();
  for (const DeskRow &c : deskRows(s.db, school(r), "online_class")) {
    if (!sections.contains(text(c.data, "section_id"))) continue;
    Json row = c.data;
    const QDate day = QDate::fromString(text(row, "class_date"), Qt::ISODate);
    // Only the first five characters are read, as a stored time may carry seconds: "09:30:00"
    // becomes "09:30", which fits the format.
    const QDateTime start(day, QTime::fromString(text(row, "start_time").left(5), u"HH:mm"_s));
    const QDateTime end(day, QTime::fromString(text(row, "end_time").left(5), u"HH:mm"_s));
    // Worked out for the reply and not saved, and only when the row has no status of its own. For
    // a class from 10:00 to 11:00, 09:59 gives "scheduled", 10:00 gives "live" and 11:00 gives
    // "ended". The times are taken in the server's local zone.
    if (!row.contains("status")) row["status"] = now >= end ? "ended" : (now >= start ? "live" : "scheduled");
    // Changed on the copy only; the stored row keeps "builtin", the value createClass writes.
    if (text(row, "platform") == u"builtin"_s) row["platform"] = "classroom";
    items.push_back(row);
  }
  return {200, Json{{"items", items}}};
}

Reply listClasses(Service &s, const Request &r) {
  // Parents leave here, before the section lookup, which would search for a student record under
  // their own login. Their list comes whole, without paging.
  if (r.who().role == u"parent") return parentClasses(s, r);
  const bool staff = isStaff(r);
  const QString section = staff ? QString() : ownSection(s, r);
  if (!staff && r.who().role != u"student") fail(403, u"Online classes are listed for staff and students."_s);
  std::vector<Json> rows;
  // a student in no section has no class of its own to join
  for (const DeskRow &c : deskRows(s.db, school(r), "online_class"))
    if (staff || (!section.isEmpty() && text(c.data, "section_id") == section)) rows.push_back(c.data);
  // Paging follows the filter, so the total counts only the classes this person may see.
  const Page page = pageOf(r);
  Json items = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) items.push_back(rows[size_t(i)]);
  return {200, pagedReply(items, qint64(rows.size()), page)};
}

// The list of fields a client may set. Others, such as id, platform or created_by, are dropped
// from the body. A key sent as null is still copied, so an update can blank manual_link that way.
Json classFields(const Json &b) {
  Json out = Json::object();
  for (const char *key : {"title", "academic_year_id", "session_name", "class_id", "class_name", "section_id", "section_name",
                          "class_date", "teacher_id", "teacher_name", "subject_id", "subject_name", "start_time", "end_time",
                          "manual_link"})
    if (b.contains(key)) out[key] = b[key];
  return out;
}

Reply createClass(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  checkClass(s, r, body);
  Json data = classFields(body);
  // This and the fields below are the server's own and never come from the body. No status is
  // stored, which leaves parentClasses to work it out from the clock.
  data["id"] = str(newId());
  data["platform"] = "builtin";
  data["zoom_status"] = "none";
  data["created_at"] = str(nowIso());
  data["created_by"] = str(r.who().userId);
  insertDeskRow(s.db, school(r), "online_class", r.who().userId, data);
  return {201, data};
}

Reply updateClass(Service &s, const Request &r) {
  requireStaff(r.who());
  std::optional<DeskRow> row = deskRowById(s.db, school(r), "online_class", r.params.value(0));
  if (!row) fail(404, u"No such online class."_s);
  const Json &body = requiredObject(r.body);
  Json data = row->data;
  // the fields held by name: a loop over items() of the call's result would outlive it
  const Json fields = classFields(body);
  for (const auto &[key, value] : fields.items()) data[key] = value;
  // Checked after the merge and before the save, because a change can clash with a stored field:
  // moving only end_time to 09:00 on a class that starts at 10:00 is refused, and the stored row
  // stays as it was.
  checkClass(s, r, data);
  saveDeskRow(s.db, school(r), row->id, data);
  return {200, data};
}

Reply deleteClass(Service &s, const Request &r) {
  requireStaff(r.who());
  // Looked up first because a DELETE that matches no row is no error in SQL and would be answered
  // as deleted.
  if (!deskRowById(s.db, school(r), "online_class", r.params.value(0))) fail(404, u"No such online class."_s);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'online_class' AND id = ?"_s, {school(r), r.params.value(0)});
  return {200, Json{{"deleted", true}}};
}

} // namespace

Json assistantTurn(Service &s, const Request &r, const QString &conversationId, const QString &question, const QString &answer) {
  // The turn is kept before the quota is worked out, so the quota returned already includes this
  // question: with a limit of 20 and 4 asked before, it shows 15 remaining.
  const Json id = keepTurn(s, r, conversationId, question, answer, "assistant");
  return Json{{"conversation_id", id}, {"quota", quotaOf(s, r)}};
}

QString assistantAnswer(Service &s, const Request &r, const QString &question) { return answerFor(s, r, question, false); }

// An empty result means the caller may go on and answer; a value is the reply to give in its
// place. A plan with AI passes at once, before its quota is looked at.
std::optional<Json> assistantWall(Service &s, const Request &r, const QString &conversationId) {
  const ai::PlanAi plan = ai::planAi(s.db, school(r));
  if (!plan.onTrial()) return std::nullopt;
  const Json quota = quotaOf(s, r);
  // A trial of 0 questions is locked from the start, since nothing remains of it. That is why
  // there are two sentences below: one for a trial used up, one for a plan that gives none.
  if (quota["locked"] != Json(true)) return std::nullopt;
  // the question is not kept: nothing was answered, and the trial's count stays where it stopped
  const QString said =
      plan.trialChats > 0
          ? u"You have used the %1 free questions of this school's AI trial. Book a demo or ask about the Plus plan below to keep using the assistant."_s
                .arg(plan.trialChats)
          : u"This school's plan has no AI assistant. Book a demo or ask about the Plus plan below to switch it on."_s;
  return Json{{"answer", str(said)}, {"conversation_id", str(conversationId)}, {"quota", quota}};
}

void addAiRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    // The handler outlives this call, so it holds fn by value, a parameter that would otherwise be
    // gone. The service is held by reference and must live as long as the router.
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/ai/assistant/quota", quota, members);
  on("POST", "/api/ai/assistant/lead", lead, members);
  on("POST", "/api/ai/tutor/ask", tutorAsk, members);
  on("GET", "/api/ai/tutor/conversations", conversations, members);
  on("GET", "/api/ai/tutor/conversations/{}", conversation, members);
  on("GET", "/api/erp/online-classes", listClasses, members);
  // These three routes take the default school rule, not members, and their handlers call
  // requireStaff before anything else.
  on("POST", "/api/erp/online-classes", createClass);
  on("PATCH", "/api/erp/online-classes/{}", updateClass);
  on("DELETE", "/api/erp/online-classes/{}", deleteClass);
}

} // namespace kavrel::standin
