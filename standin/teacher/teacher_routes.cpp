// The teacher desk: timetable and teaching assignments, homework and student leave to review,
// notices and notifications, own attendance, parent-teacher meetings, own leave and payslips,
// exams and their papers, the school calendar, the content context and syllabus bank, courses.
#include "college/college_desk.h"
#include "home/audit_trail.h"
#include "payroll/leaver_pay.h"
#include "records/desk_rows.h"
#include "records/meeting_store.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// A null value that still has the type QString, for an owner column to be left NULL. It is not the
// invalid QVariant that rowsOf takes as "no owner given": isValid() is true for this one.
QVariant noText() { return QVariant(QMetaType::fromType<QString>()); }

// id is the desk_rows column that save() finds the row by; data is the parsed JSON, which carries
// the same id for rows written by insert().
struct Row {
  QString id;
  Json data;
};

// Rows of a kind in the order they were added; an owner narrows them (an invalid variant: all).
std::vector<Row> rowsOf(Service &s, const Request &r, const QString &kind, const QVariant &owner = QVariant()) {
  // The test is isValid(), not isNull(): a null but typed owner would take the first query, where
  // owner = NULL matches no row in SQL. Both queries bind the caller's school, so schoolId must be
  // set before any of these helpers run.
  QSqlQuery q = owner.isValid()
                    ? s.db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = ? AND owner = ? ORDER BY seq"_s,
                               {*r.who().schoolId, kind, owner})
                    : s.db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = ? ORDER BY seq"_s,
                               {*r.who().schoolId, kind});
  std::vector<Row> out;
  while (q.next()) out.push_back({q.value(0).toString(), jsonColumn(q.value(1))});
  return out;
}

// Starts from an array, so no rows gives [] and not null.
Json listOf(const std::vector<Row> &rows) {
  Json out = Json::array();
  for (const Row &row : rows) out.push_back(row.data);
  return out;
}

// One page of already filtered rows.
Json paged(const Request &r, const Json &rows) {
  // The total in the reply counts all the rows, not the slice. With 45 rows, offset 40 and limit
  // 20, the slice holds rows 40 to 44 and the total is 45; an offset past the end gives an empty
  // slice with the same total. Callers must therefore filter and sort before they come here.
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return pagedReply(slice, qint64(rows.size()), page);
}

// A missing key and a null both read as empty text, so callers can't tell them apart. A string
// comes back without quotes and anything else as its JSON form: 7 gives "7", true gives "true".
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// For requests that write in the member's own name. The reading handlers call ownStaffId
// themselves and answer with an empty list instead of this 403. The dereference below relies on
// fail() not returning.
QString requireStaffRecord(Service &s, const Request &r) {
  const auto id = ownStaffId(s, r);
  if (!id) fail(403, u"Your login is not linked to a staff record."_s);
  return *id;
}

// Replaces the whole JSON column, so data must be the full row and not just the changed keys. The
// owner, kind and seq columns stay as they were, so the row keeps its place in rowsOf's order.
void save(Service &s, const Request &r, const QString &id, const Json &data) {
  s.db.run(u"UPDATE desk_rows SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), *r.who().schoolId, id});
}

// data must already hold a string "id", which becomes the row's key. owner is what rowsOf narrows
// by later, so it has to be the id the readers ask with: the staff member for leave, the course
// for lessons, the assignment for submissions.
void insert(Service &s, const Request &r, const char *kind, const QVariant &owner, const Json &data) {
  // One sequence runs through all kinds of a school: if the highest seq is 41, the next row of
  // whatever kind gets 42. A school with no rows starts at 1.
  const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {*r.who().schoolId}).toLongLong();
  s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {qstr(data["id"].get<std::string>()), *r.who().schoolId, QString::fromLatin1(kind), owner, jsonText(data), seq});
}

// The pattern fixes the width and the parse rejects days that don't exist, such as 2025-02-30. The
// fixed width is also what lets applyLeave compare two dates as plain text.
bool isIsoDay(const QString &t) {
  static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  return shape.match(t).hasMatch() && QDate::fromString(t, Qt::ISODate).isValid();
}

// ---- timetable, assignments, homework, student leave ----

Reply timetable(Service &s, const Request &r) {
  // Both filters are optional; when both are given a period must match both.
  const auto teacher = r.arg(u"teacher_id"_s);
  const auto section = r.arg(u"section_id"_s);
  Json rows = Json::array();
  for (const Row &row : rowsOf(s, r, u"timetable"_s)) {
    // A break is kept whatever the filters say, as it has no teacher or section to match. A row
    // without is_break counts as a period.
    const bool isBreak = row.data.value("is_break", false);
    if (teacher && !isBreak && text(row.data, "teacher_id") != *teacher) continue;
    if (section && !isBreak && text(row.data, "section_id") != *section) continue;
    rows.push_back(row.data);
  }
  // the school's breaks belong to every day's list; a period's place is its day and number
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    // The day compares as a number but the start time as text, which follows the clock only while
    // hours have two digits: "08:30" sorts before "10:00", "8:30" would sort after it. Rows equal
    // in both keep the order they were added in.
    return std::pair(a.value("day_of_week", 0), text(a, "start_time")) < std::pair(b.value("day_of_week", 0), text(b, "start_time"));
  });
  return {200, paged(r, rows)};
}

Reply myAssignments(Service &s, const Request &r) {
  // A college's answer replaces the desk rows altogether; the code below runs only when the call
  // returns nothing.
  if (auto college = college::deskTeachingAssignments(s.db, r)) return *college;
  const auto staff = ownStaffId(s, r);
  if (!staff) return {200, Json{{"items", Json::array()}}};
  return {200, Json{{"items", listOf(rowsOf(s, r, u"assignment"_s, *staff))}}};
}

Reply studentLeave(Service &s, const Request &r) {
  // Without a status every request is listed; with one, the match is exact, letter case included.
  const auto status = r.arg(u"status"_s);
  Json rows = Json::array();
  for (const Row &row : rowsOf(s, r, u"student_leave"_s))
    if (!status || text(row.data, "status") == *status) rows.push_back(row.data);
  return {200, paged(r, rows)};
}

// ---- notices ----





// ---- own attendance ----

// The office's late/early log of one employee, oldest first, as their own page reads it.
Json lateEarlyOf(Service &s, const QString &school, const QString &staff) {
  // The person and date are inside the JSON, hence json_extract. created_at and rowid settle ties,
  // so two entries of one day stay in the order they were recorded.
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'attendance-late-early' "
                         "AND json_extract(data, '$.person_id') = ? ORDER BY json_extract(data, '$.date'), created_at, rowid"_s,
                         {school, staff});
  Json out = Json::array();
  while (q.next()) {
    const Json d = jsonColumn(q.value(1));
    Json entry{{"id", str(q.value(0).toString())}};
    // Each of the five keys is written even when the record lacks it, as null, so readers find the
    // same shape in every entry. Other fields of the office's record are not passed on. The
    // is_object test is needed because value() throws on anything but an object.
    for (const char *key : {"date", "time", "type", "reason", "marked"}) entry[key] = d.is_object() ? d.value(key, Json()) : Json();
    out.push_back(std::move(entry));
  }
  return out;
}

// A member with no staff record has kept no register, leave or pay: its own lists read empty,
// as its home and pages read them; only a request of its own needs the record.
Reply myStaffAttendance(Service &s, const Request &r) {
  const auto own = ownStaffId(s, r);
  if (!own) return {200, Json{{"days", Json::array()}, {"late_early", Json::array()}}};
  const QString staff = *own;
  // The attendance table is shared between kinds of people, so person_type has to be matched along
  // with the id.
  QSqlQuery q = s.db.run(u"SELECT date, status FROM attendance WHERE school_id = ? AND person_type = 'staff' AND person_id = ? "
                         "ORDER BY date"_s,
                         {*r.who().schoolId, staff});
  Json days = Json::array();
  while (q.next()) days.push_back(Json{{"date", str(q.value(0).toString())}, {"status", str(q.value(1).toString())}});
  return {200, Json{{"days", days}, {"late_early", lateEarlyOf(s, *r.who().schoolId, staff)}}};
}

// ---- parent-teacher meetings ----

QString checkedUrl(const Json &value) {
  if (value.is_null()) return {};
  if (!value.is_string()) invalid(422, u"meeting_url must be text."_s, u"invalid_field"_s, Json{{"field", "meeting_url"}});
  const QString t = qstr(value.get<std::string>()).trimmed();
  if (t.isEmpty()) return {};
  const QUrl url(t, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
    invalid(422, u"The meeting link must be an http or https address."_s, u"invalid_field"_s, Json{{"field", "meeting_url"}});
  return t;
}

// Stores every instant in one form, UTC with milliseconds: "2025-03-10T15:30:00+05:30" becomes
// "2025-03-10T10:00:00.000Z". The meetings list sorts on this text, so another form would break
// its order. Input without an offset is read in the server's local time zone.
QString checkedInstant(const Json &value) {
  // A missing, null or non-text value becomes empty text, which fails to parse and so gets the
  // same 422 as a bad date.
  const QString t = value.is_string() ? qstr(value.get<std::string>()) : QString();
  const QDateTime when = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!when.isValid())
    invalid(422, u"scheduled_at must be an ISO 8601 date-time."_s, u"invalid_field"_s, Json{{"field", "scheduled_at"}});
  return when.toUTC().toString(Qt::ISODateWithMs);
}

// Sets the student's id, name and parent name together, so they can't disagree; null clears all
// three. The names are copied into the meeting as they are at this moment. The student is looked
// up before any field is touched.
void applyStudent(Service &s, const Request &r, Json &meeting, const Json &value) {
  if (value.is_null()) {
    meeting["student_id"] = nullptr;
    meeting["student_name"] = nullptr;
    meeting["parent_name"] = nullptr;
    return;
  }
  const QString id = value.is_string() ? qstr(value.get<std::string>()) : QString();
  // a college student is on the college's roll, with or without a login
  const auto pupil = college::pupilOf(s.db, *r.who().schoolId, id);
  if (!pupil) invalid(422, u"No such student."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  meeting["student_id"] = str(id);
  meeting["student_name"] = str(pupil->first + u' ' + pupil->last);
  // "user_id IS NULL" is 0 for a guardian with a login and 1 for one without, so a guardian who
  // can sign in comes first. Only the first row is used; with no guardian the parent name is null.
  QSqlQuery g = s.db.run(u"SELECT g.first_name, g.last_name FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "WHERE sg.student_id = ? ORDER BY g.user_id IS NULL"_s,
                         {id});
  meeting["parent_name"] = g.next() ? Json(str(g.value(0).toString() + u' ' + g.value(1).toString())) : Json(nullptr);
}

// An explicit null is refused here, as it reads as empty text. A mode left out of the body never
// arrives: createMeeting puts in_person in its place and updateMeeting skips the check.
void checkMode(const Json &value) {
  const QString mode = value.is_string() ? qstr(value.get<std::string>()) : QString();
  if (mode != u"in_person" && mode != u"online" && mode != u"phone")
    invalid(422, u"mode must be in_person, online or phone."_s, u"invalid_field"_s, Json{{"field", "mode"}});
}

// The meetings of the school's one store that this teacher holds.
std::vector<Json> meetingsOf(Service &s, const Request &r, const QString &staff) {
  // The teacher filter also decides who may edit: updateMeeting searches this list alone, so a
  // colleague's meeting is not found there.
  std::vector<Json> out;
  for (Json &m : schoolMeetings(s.db, *r.who().schoolId))
    if (text(m, "teacher_id") == staff) out.push_back(std::move(m));
  return out;
}

Reply meetings(Service &s, const Request &r) {
  const auto staff = ownStaffId(s, r);
  Json rows = Json::array();
  if (staff)
    for (Json &m : meetingsOf(s, r, *staff)) rows.push_back(std::move(m));
  // Latest first. Comparing text works because checkedInstant writes each time in the same UTC
  // form; a meeting with no time reads as empty and goes last.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "scheduled_at") > text(b, "scheduled_at"); });
  return {200, paged(r, rows)};
}

// Every check comes before insertMeeting, so a refused request stores nothing and tells nobody.
Reply createMeeting(Service &s, const Request &r) {
  const QString staff = requireStaffRecord(s, r);
  const Json &body = requiredObject(r.body);
  const QString title = requiredText(body, "title").trimmed();
  if (title.isEmpty()) invalid(422, u"Please enter a title."_s, u"missing_field"_s, Json{{"field", "title"}});
  Json meeting{{"teacher_id", str(staff)}, {"title", str(title)}};
  meeting["topic"] = body.contains("topic") && body["topic"].is_string() ? body["topic"] : Json(nullptr);
  // The three student fields are present even for a meeting about no one in particular;
  // applyStudent overwrites them when the body names a student.
  meeting["student_id"] = nullptr;
  meeting["student_name"] = nullptr;
  meeting["parent_name"] = nullptr;
  if (body.contains("student_id")) applyStudent(s, r, meeting, body["student_id"]);
  meeting["scheduled_at"] = str(checkedInstant(body.value("scheduled_at", Json())));
  meeting["duration_mins"] = 30;
  checkMode(body.value("mode", Json("in_person")));
  meeting["mode"] = body.value("mode", Json("in_person"));
  const QString url = checkedUrl(body.value("meeting_url", Json()));
  meeting["meeting_url"] = url.isEmpty() ? Json(nullptr) : Json(str(url));
  meeting["status"] = "scheduled";
  meeting["cancelled_reason"] = nullptr;
  // No id is set above, so the reply and the notice use the row that insertMeeting returns, not
  // the one built here.
  const Json made = insertMeeting(s.db, *r.who().schoolId, meeting);
  // nullopt stands where updateMeeting passes the meeting as it was: a new one has no earlier
  // state.
  tellMeeting(s.db, *r.who().schoolId, std::nullopt, made, r.who().userId);
  return {201, made};
}

// Changes only the keys the body contains. The edits go to a copy, so a check that fails halfway
// leaves the stored meeting untouched, and the old row is still there to hand to tellMeeting next
// to the saved one.
Reply updateMeeting(Service &s, const Request &r) {
  const QString staff = requireStaffRecord(s, r);
  const Json &body = requiredObject(r.body);
  for (const Json &row : meetingsOf(s, r, staff)) {
    if (text(row, "id") != r.params[0]) continue;
    Json m = row;
    if (body.contains("title")) {
      const QString title = requiredText(body, "title").trimmed();
      if (title.isEmpty()) invalid(422, u"Please enter a title."_s, u"missing_field"_s, Json{{"field", "title"}});
      m["title"] = str(title);
    }
    if (body.contains("scheduled_at")) m["scheduled_at"] = str(checkedInstant(body["scheduled_at"]));
    if (body.contains("mode")) {
      checkMode(body["mode"]);
      m["mode"] = body["mode"];
    }
    // A topic that is not text clears the field, whereas a bad title, time, mode or link is
    // refused.
    if (body.contains("topic")) m["topic"] = body["topic"].is_string() ? body["topic"] : Json(nullptr);
    if (body.contains("meeting_url")) {
      const QString url = checkedUrl(body["meeting_url"]);
      m["meeting_url"] = url.isEmpty() ? Json(nullptr) : Json(str(url));
    }
    if (body.contains("student_id")) applyStudent(s, r, m, body["student_id"]);
    if (body.contains("status")) {
      const QString status = body["status"].is_string() ? qstr(body["status"].get<std::string>()) : QString();
      if (status != u"scheduled" && status != u"completed" && status != u"cancelled")
        invalid(422, u"status must be scheduled, completed or cancelled."_s, u"invalid_field"_s, Json{{"field", "status"}});
      // m still holds the stored status here, so this asks what the meeting was, not what it is to
      // become. Completed and cancelled are final: cancelling a cancelled meeting again is a 409
      // as well, while sending scheduled for a scheduled one passes.
      if (text(m, "status") == u"cancelled" || text(m, "status") == u"completed")
        invalid(409, u"This meeting is already closed."_s, u"closed"_s);
      m["status"] = str(status);
      // The reason is taken only together with a cancellation, and a missing one is stored as
      // null; sent with another status it is ignored.
      if (status == u"cancelled")
        m["cancelled_reason"] = body.contains("cancelled_reason") && body["cancelled_reason"].is_string() ? body["cancelled_reason"] : Json(nullptr);
    }
    const Json saved = saveMeeting(s.db, *r.who().schoolId, r.params[0], m);
    tellMeeting(s.db, *r.who().schoolId, row, saved, r.who().userId);
    return {200, saved};
  }
  // Reached for an unknown id and for another teacher's meeting alike, so the answer doesn't show
  // which it was.
  fail(404, u"No such meeting."_s);
}

// ---- own leave ----

Reply myLeave(Service &s, const Request &r) {
  const auto own = ownStaffId(s, r);
  if (!own) return {200, Json{{"items", Json::array()}}};
  const QString staff = *own;
  Json rows = listOf(rowsOf(s, r, u"staff_leave"_s, staff));
  // Latest start first; ISO dates sort correctly as text, and requests that start on the same day
  // keep the order they were made in.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "from_date") > text(b, "from_date"); });
  return {200, Json{{"items", rows}}};
}

Reply applyLeave(Service &s, const Request &r) {
  const QString staff = requireStaffRecord(s, r);
  const Json &body = requiredObject(r.body);
  const QString type = requiredText(body, "leave_type").trimmed();
  const QString from = requiredText(body, "from_date"), to = requiredText(body, "to_date");
  const QString reason = requiredText(body, "reason").trimmed();
  if (!isIsoDay(from)) invalid(422, u"from_date must be a date."_s, u"invalid_field"_s, Json{{"field", "from_date"}});
  if (!isIsoDay(to)) invalid(422, u"to_date must be a date."_s, u"invalid_field"_s, Json{{"field", "to_date"}});
  // Text comparison is enough because both dates have passed isIsoDay. Equal dates are allowed and
  // make a one-day leave.
  if (to < from) invalid(422, u"End date can't be before start date."_s, u"invalid_field"_s, Json{{"field", "to_date"}});
  if (reason.isEmpty()) invalid(422, u"Say briefly why you need the leave."_s, u"missing_field"_s, Json{{"field", "reason"}});
  if (type.isEmpty()) invalid(422, u"leave_type is required."_s, u"missing_field"_s, Json{{"field", "leave_type"}});
  // the same days are not asked for twice: each request takes its days off the balance
  if (const auto standing = standingLeaveOver(s.db, *r.who().schoolId, "staff_leave", "staff_id", staff, from, to))
    invalid(422,
            u"You already have leave "_s + (text(standing->data, "status").toLower() == u"approved" ? u"approved"_s : u"requested"_s) +
                u" for "_s + leaveDaysText(standing->data) + u", which overlaps these days. Choose days that are not already on leave."_s,
            u"leave_overlap"_s, Json{{"field", "from_date"}});
  // The name is copied into the request, so the lists can show it without a join.
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE id = ?"_s, {staff});
  q.next();
  // Both ends count: 2025-03-10 to 2025-03-12 is 2 days apart, plus 1 makes 3. These are calendar
  // days, with weekends and holidays included.
  Json row{{"id", str(newId())}, {"staff_id", str(staff)}, {"staff_name", str(q.value(0).toString() + u' ' + q.value(1).toString())},
           {"leave_type", str(type)}, {"from_date", str(from)}, {"to_date", str(to)},
           {"days", QDate::fromString(from, Qt::ISODate).daysTo(QDate::fromString(to, Qt::ISODate)) + 1},
           {"reason", str(reason)}, {"status", "pending"}};
  // The staff id goes in as the owner, which is how myLeave finds the request again.
  insert(s, r, "staff_leave", staff, row);
  return {201, row};
}

// Newest month first: the screens take the first as the latest, whatever order the months were run in.
Reply myPayslips(Service &s, const Request &r) {
  const auto staff = ownStaffId(s, r);
  // Without a staff record the list is empty, so the loop below never runs and never dereferences
  // the missing id.
  std::vector<Row> slips = staff ? rowsOf(s, r, u"payslip"_s, *staff) : std::vector<Row>{};
  // Months compare as text, which is newest first as long as they are written year first with a
  // two-digit month.
  std::stable_sort(slips.begin(), slips.end(), [](const Row &a, const Row &b) { return text(a.data, "month") > text(b.data, "month"); });
  // a payslip payroll holds reads so, as the office's list says: settled in the full and final
  // settlement, or held for a month after the last working day
  std::map<QString, QHash<QString, LeaverHold>> heldOf;
  for (Row &slip : slips) {
    const QString month = text(slip.data, "month");
    auto held = heldOf.find(month);
    // heldLeavers answers for a whole month, so its result is kept and asked for once per month,
    // not once per payslip.
    if (held == heldOf.end()) held = heldOf.emplace(month, heldLeavers(s.db, *r.who().schoolId, month)).first;
    if (!heldSlip(held->second, *staff, slip.data)) continue;
    const LeaverHold why = held->second.value(*staff);
    // Only the copy going into the reply changes; the stored payslip keeps its own status.
    slip.data["status"] = why.settled ? "settled" : "held";
    slip.data["held"] = str(why.sentence);
  }
  return {200, Json{{"items", listOf(slips)}}};
}

// The school's payroll runs, one per month of payslips, newest first.
Reply payrollRuns(Service &s, const Request &r) {
  // Totals for one month. allPaid starts true and a single payslip that is not paid turns it false
  // for good.
  struct Run {
    qint64 staff = 0;
    double net = 0;
    bool allPaid = true;
  };
  std::map<QString, Run> byMonth;
  const QString school = *r.who().schoolId;
  std::map<QString, QHash<QString, LeaverHold>> heldOf;
  // Read directly and not through rowsOf, because the hold check needs the owner of each payslip
  // and Row doesn't carry it.
  QSqlQuery q = s.db.run(u"SELECT owner, data FROM desk_rows WHERE school_id = ? AND kind = 'payslip' ORDER BY seq"_s, {school});
  while (q.next()) {
    const QString owner = q.value(0).toString();
    const Json data = jsonColumn(q.value(1));
    const QString month = text(data, "month");
    auto held = heldOf.find(month);
    if (held == heldOf.end()) held = heldOf.emplace(month, heldLeavers(s.db, school, month)).first;
    // The month's entry is made before the hold check, so a month whose payslips are all held is
    // still listed, with 0 staff, a net of 0.00 and, as allPaid starts true, the status paid.
    Run &run = byMonth[month];
    // a leaver's held payslip is neither waiting nor paid out
    if (heldSlip(held->second, owner, data)) continue;
    ++run.staff;
    run.net += data.value("net", 0.0);
    // With two payslips paid and one pending, the run counts 3 staff and reads pending_approval.
    run.allPaid = run.allPaid && text(data, "status") == u"paid";
  }
  Json items = Json::array();
  // std::map keeps its months in ascending order, so walking it backwards gives the newest first
  // with no extra sort. The net total leaves as text with two decimals.
  for (auto it = byMonth.rbegin(); it != byMonth.rend(); ++it)
    items.push_back(Json{{"month", str(it->first)},
                         {"status", it->second.allPaid ? "paid" : "pending_approval"},
                         {"staff_count", it->second.staff},
                         {"total_net", str(QString::number(it->second.net, 'f', 2))}});
  return {200, Json{{"items", items}}};
}

// ---- calendar and exams ----

Json byDate(Json rows) {
  // The sort is stable, so on a shared date a holiday stays ahead of an event, in the order
  // academicCalendar adds them. rows is taken by value, so the caller's array is not reordered.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "date") < text(b, "date"); });
  return rows;
}


// The office's Events, as the calendar reads them: a one-day event ends on its date.
std::vector<Json> schoolEvents(Service &s, const QString &school) {
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'events' ORDER BY created_at, rowid"_s, {school});
  std::vector<Json> out;
  while (q.next()) {
    const Json d = jsonColumn(q.value(1));
    if (!d.is_object()) continue;
    const QString date = text(d, "date");
    // An event without a date has no place in a calendar and is left out.
    if (date.isEmpty()) continue;
    // An event on 2025-03-10 with no end_date gets that same day as its end, so readers can treat
    // each event as a range.
    const QString end = text(d, "end_date");
    Json e{{"id", str(q.value(0).toString())}, {"title", d.value("title", Json())}, {"name", d.value("title", Json())},
           {"date", str(date)}, {"end_date", str(end.isEmpty() ? date : end)}, {"venue", d.value("venue", Json())},
           {"description", d.value("description", Json())}};
    // Unlike the venue or description, a missing type leaves the key out altogether and is not
    // sent as null.
    if (d.contains("type")) e["type"] = d["type"];
    out.push_back(std::move(e));
  }
  return out;
}

// The office's holidays, as its holiday list and planner show them, and the school's events.
Reply academicCalendar(Service &s, const Request &r) {
  // Each row is tagged with its source, since after the sort by date nothing else here marks which
  // list it came from.
  Json rows = Json::array();
  for (Json h : schoolHolidays(s, *r.who().schoolId)) {
    h["source"] = "holiday";
    rows.push_back(std::move(h));
  }
  for (Json e : schoolEvents(s, *r.who().schoolId)) {
    e["source"] = "event";
    rows.push_back(std::move(e));
  }
  return {200, Json{{"items", byDate(rows)}}};
}



// ---- content context, syllabus bank, courses ----

QString offeringFor(int grade, const QString &subject) {
  // Only grades 6 to 10 and these two exact subject names have an offering: grade 8 with Science
  // gives "cbse-8-science", while grade 11 or a subject called "Maths" gives empty text, which
  // contentContext sends as null.
  if (grade < 6 || grade > 10) return {};
  if (subject == u"Mathematics") return u"cbse-"_s + QString::number(grade) + u"-mathematics"_s;
  if (subject == u"Science") return u"cbse-"_s + QString::number(grade) + u"-science"_s;
  return {};
}

// Turns the teacher's flat assignments into classes, their subjects and the sections of each. Rows
// for class 7 Mathematics A, 7 Mathematics B and 7 Science A give one class with two subjects, the
// first with sections A and B. The order is that in which each class and subject first appears.
Reply contentContext(Service &s, const Request &r) {
  const auto staff = ownStaffId(s, r);
  const std::vector<Row> mine = staff ? rowsOf(s, r, u"assignment"_s, *staff) : std::vector<Row>{};
  Json classes = Json::array();
  QStringList seen;
  for (const Row &a : mine) {
    const QString classId = text(a.data, "class_id");
    if (seen.contains(classId)) continue;
    // Marked before the lookup, so a class that is no longer in the table is queried once and then
    // skipped for its other assignments.
    seen << classId;
    QSqlQuery c = s.db.run(u"SELECT name, sort_order FROM classes WHERE id = ?"_s, {classId});
    if (!c.next()) continue;
    // The class's sort_order serves as its grade, both for class_level and for picking the
    // offering, so renumbering the classes changes which content they get.
    const int grade = c.value(1).toInt();
    Json subjects = Json::array();
    QStringList subjectSeen;
    // Goes through all the assignments again, not just the ones after a, so rows of one class need
    // not stand together.
    for (const Row &b : mine) {
      if (text(b.data, "class_id") != classId || subjectSeen.contains(text(b.data, "subject_id"))) continue;
      subjectSeen << text(b.data, "subject_id");
      Json sections = Json::array();
      // Adds one section per matching assignment without removing repeats. The rows must hold
      // section, subject_id and subject, as [] on a const JSON object has no fallback for a
      // missing key.
      for (const Row &x : mine)
        if (text(x.data, "class_id") == classId && text(x.data, "subject_id") == text(b.data, "subject_id"))
          sections.push_back(Json{{"name", x.data["section"]}});
      const QString offering = offeringFor(grade, text(b.data, "subject"));
      subjects.push_back(Json{{"id", b.data["subject_id"]}, {"name", b.data["subject"]},
                              {"offering", offering.isEmpty() ? Json(nullptr) : Json(str(offering))}, {"sections", sections}});
    }
    classes.push_back(Json{{"id", str(classId)}, {"name", str(c.value(0).toString())}, {"class_level", grade}, {"subjects", subjects}});
  }
  const QString board = contentBoardOf(s, *r.who().schoolId);
  return {200, Json{{"board", board.isEmpty() ? Json(nullptr) : Json(str(board.toUpper()))}, {"classes", classes}}};
}

// The courses a member's list shows: the staff every course (the office looks after them all, a
// teacher its own and its colleagues'); a pupil and a family those of their class (a college's
// student the ones of this semester it is registered for). The list and every read of one course
// ask this, so no course is read by someone its list does not show it to.
std::vector<Json> coursesShownTo(Service &s, const Request &r) {
  std::vector<Json> rows;
  // The college's list replaces the desk rows even when it is empty; what counts is whether the
  // call returned a list at all.
  if (auto college = college::deskCoursesShown(s.db, r)) rows = std::move(*college);
  else
    for (const Row &row : rowsOf(s, r, u"course"_s)) rows.push_back(row.data);
  // No value means the caller is not limited to certain pupils and sees the list as it is. A set
  // that is present but empty is the opposite: no sections are gathered, so every course is
  // dropped.
  const std::optional<QSet<QString>> family = familyStudents(s, r);
  if (!family) return rows;
  QSet<QString> sections;
  for (const QString &pupil : *family) sections.insert(college::pupilSection(s.db, *r.who().schoolId, pupil));
  // A pupil without a section yields empty text, and text() reads a course without a section as
  // empty too. Left in the set, the empty entry would show such a pupil every course that has no
  // section.
  sections.remove(QString());
  std::erase_if(rows, [&](const Json &row) { return !sections.contains(text(row, "section_id")); });
  return rows;
}

// One course as the member's list shows it; 404 for one it does not show them.
Json courseShown(Service &s, const Request &r, const QString &id) {
  for (Json &row : coursesShownTo(s, r))
    if (text(row, "id") == id) return std::move(row);
  fail(404, u"No such course."_s);
}

// An assignment of a course the member's list shows; 404 for any other.
void requireAssignmentShown(Service &s, const Request &r, const QString &id) {
  // Finds the assignment first to learn its course, then lets courseShown decide. Its result is
  // not used: it either returns, and the assignment may be read, or ends the request with a 404.
  for (const Row &row : rowsOf(s, r, u"course_assignment"_s))
    if (row.id == id) {
      courseShown(s, r, text(row.data, "course_id"));
      return;
    }
  fail(404, u"No such assignment."_s);
}

Reply courses(Service &s, const Request &r) {
  const auto teacher = r.arg(u"teacher_id"_s), section = r.arg(u"section_id"_s);
  Json rows = Json::array();
  // The query filters work on what the member may already see, so asking for another teacher or
  // section can narrow the list but never widen it.
  for (Json &row : coursesShownTo(s, r)) {
    // a college's course names all its teachers, the first its own
    const Json teachers = row.value("teacher_ids", Json::array());
    // A match on either the course's own teacher_id or an entry in teacher_ids is enough, so a
    // co-teacher's filter finds the course as well.
    const bool taught = !teacher || text(row, "teacher_id") == *teacher ||
                        std::find(teachers.begin(), teachers.end(), Json(str(*teacher))) != teachers.end();
    if (taught && (!section || text(row, "section_id") == *section)) rows.push_back(std::move(row));
  }
  return {200, paged(r, rows)};
}

Reply createCourse(Service &s, const Request &r) {
  // The route itself is open to the default school rule, so the staff check is made here, before
  // the body is read.
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString title = requiredText(body, "title").trimmed();
  if (title.isEmpty()) invalid(422, u"Enter a course title."_s, u"missing_field"_s, Json{{"field", "title"}});
  Json row{{"id", str(newId())}, {"title", str(title)}};
  // These fields are optional, and one that is not text becomes null without an error. The ids are
  // stored as given, without a lookup.
  for (const char *key : {"description", "subject_id", "section_id", "teacher_id"})
    row[key] = body.contains(key) && body[key].is_string() ? body[key] : Json(nullptr);
  row["status"] = "draft";
  row["created_by"] = str(r.who().userId);
  // The owner column repeats teacher_id, or is NULL when the course has no teacher yet.
  insert(s, r, "course", row["teacher_id"].is_string() ? QVariant(qstr(row["teacher_id"].get<std::string>())) : noText(), row);
  return {201, row};
}

Reply oneCourse(Service &s, const Request &r) { return {200, courseShown(s, r, r.params[0])}; }

// Called for its 404 alone. It reads the first path parameter as a course id, so it fits only the
// routes under /courses/{}.
void requireCourse(Service &s, const Request &r) { (void)courseShown(s, r, r.params[0]); }

Reply courseLessons(Service &s, const Request &r) {
  // Must come before the read: a course the member can't see has to answer 404, not a page of its
  // lessons.
  requireCourse(s, r);
  return {200, paged(r, listOf(rowsOf(s, r, u"lesson"_s, r.params[0])))};
}

Reply courseAssignments(Service &s, const Request &r) {
  requireCourse(s, r);
  return {200, paged(r, listOf(rowsOf(s, r, u"course_assignment"_s, r.params[0])))};
}

Reply addLesson(Service &s, const Request &r) {
  requireStaff(r.who());
  requireCourse(s, r);
  const Json &body = requiredObject(r.body);
  const QString title = requiredText(body, "title").trimmed();
  if (title.isEmpty()) invalid(422, u"A lesson needs a title."_s, u"missing_field"_s, Json{{"field", "title"}});
  // A lesson is published unless the body says otherwise. insert() takes the course id as owner,
  // which is what courseLessons asks for.
  Json row{{"id", str(newId())}, {"course_id", str(r.params[0])}, {"title", str(title)},
           {"body", body.contains("body") && body["body"].is_string() ? body["body"] : Json(nullptr)},
           {"is_published", optionalFlag(body, "is_published", true)}, {"content_type", "text"}};
  insert(s, r, "lesson", r.params[0], row);
  return {201, row};
}

Reply addAssignment(Service &s, const Request &r) {
  requireStaff(r.who());
  requireCourse(s, r);
  const Json &body = requiredObject(r.body);
  const QString title = requiredText(body, "title").trimmed();
  if (title.isEmpty()) invalid(422, u"An assignment needs a title."_s, u"missing_field"_s, Json{{"field", "title"}});
  // The default of 100 applies only when the key is absent; an explicit null is kept by value()
  // and then refused as not a number.
  const Json points = body.value("max_points", Json(100));
  if (!points.is_number()) invalid(422, u"max_points must be a number."_s, u"invalid_field"_s, Json{{"field", "max_points"}});
  Json row{{"id", str(newId())}, {"course_id", str(r.params[0])}, {"title", str(title)}, {"max_points", points},
           {"description", nullptr}, {"due_date", nullptr}};
  insert(s, r, "course_assignment", r.params[0], row);
  return {201, row};
}

Reply assignmentSubmissions(Service &s, const Request &r) {
  requireAssignmentShown(s, r, r.params[0]);
  // Submissions are owned by their assignment, so this reads just the ones handed in for it. They
  // are narrowed to the family before paging, so the total doesn't reveal how many classmates have
  // handed in.
  std::vector<Row> rows = rowsOf(s, r, u"submission"_s, r.params[0]);
  // a pupil or a family reads its own hand-ins, never a classmate's work or marks
  if (const std::optional<QSet<QString>> family = familyStudents(s, r))
    std::erase_if(rows, [&](const Row &row) { return !family->contains(text(row.data, "student_id")); });
  return {200, paged(r, listOf(rows))};
}

// A student's hand-in, only ever their own; a second one for the same assignment replaces the
// first until the teacher grades it. A graded hand-in stays as it was marked: the grade stands
// on that work, and the family reads it.
Reply handIn(Service &s, const Request &r) {
  requireAssignmentShown(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString student = requiredText(body, "student_id").trimmed();
  const QString content = requiredText(body, "content").trimmed();
  if (content.isEmpty()) invalid(422, u"Write an answer or paste a link first."_s, u"missing_field"_s, Json{{"field", "content"}});
  // The student is found from the login and the body's student_id must equal it. A parent or
  // teacher, whose login belongs to no student, is refused as well.
  const QVariant own = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {*r.who().schoolId, r.who().userId});
  if (!own.isValid() || own.toString() != student) fail(403, u"You can only hand in your own work."_s);
  for (const Row &row : rowsOf(s, r, u"submission"_s, r.params[0]))
    if (text(row.data, "student_id") == student) {
      if (text(row.data, "status") == u"graded")
        fail(409, u"Your teacher has already graded this work, so it can't be handed in again."_s);
      // Works on a copy of the stored row, so the submission keeps its id and its place in the
      // list. A replaced hand-in answers 200, a first one 201.
      Json data = row.data;
      data["content"] = str(content);
      data["status"] = "submitted";
      data.erase("points");
      save(s, r, row.id, data);
      return {200, data};
    }
  Json row{{"id", str(newId())}, {"assignment_id", str(r.params[0])}, {"student_id", str(student)},
           {"content", str(content)}, {"status", "submitted"}};
  insert(s, r, "submission", r.params[0], row);
  return {201, row};
}

Reply gradeSubmission(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const Json points = body.value("points", Json());
  // is_number() has to come first, since get<double>() throws on text or null. A missing points
  // key reads as null and is refused here too.
  if (!points.is_number() || points.get<double>() < 0)
    invalid(422, u"The points must be a number of at least 0."_s, u"invalid_field"_s, Json{{"field", "points"}});
  // The path carries only the submission's id, so the school's submissions are searched without an
  // owner.
  for (const Row &row : rowsOf(s, r, u"submission"_s)) {
    if (row.id != r.params[0]) continue;
    QString title;
    // Looks up the assignment for its title and its maximum. If it is not found, the points have
    // no upper limit and the audit line says "Assignment" in place of the title.
    for (const Row &a : rowsOf(s, r, u"course_assignment"_s)) {
      if (a.id != text(row.data, "assignment_id")) continue;
      title = text(a.data, "title");
      // The maximum itself is allowed: out of 100, 100 passes and 100.5 is refused. An assignment
      // without a numeric maximum skips the check.
      if (a.data.value("max_points", Json()).is_number() && points.get<double>() > a.data["max_points"].get<double>())
        invalid(422, u"Points are above the assignment's maximum."_s, u"invalid_field"_s, Json{{"field", "points"}});
    }
    Json data = row.data;
    data["points"] = points;
    // Grading again without feedback sets it to null, so earlier feedback has to be sent again to
    // be kept.
    data["feedback"] = body.value("feedback", Json(nullptr));
    data["status"] = "graded";
    save(s, r, row.id, data);
    // Sending the same grade and feedback twice leaves one audit entry, as the second time nothing
    // differs from the stored row.
    if (!audit::same(data, row.data))
      audit::record(s.db, *r.who().schoolId, r.who(),
                  {u"grade.record"_s,
                   (title.isEmpty() ? u"Assignment"_s : title) + u" graded: "_s + QString::number(points.get<double>()) + u" points"_s +
                       (text(row.data, "student_name").isEmpty() ? QString() : u" for "_s + text(row.data, "student_name")),
                   u"submission"_s, row.id});
    return {200, data};
  }
  fail(404, u"No such submission."_s);
}

} // namespace

// These three give the meeting handlers of the unnamed namespace a name that can be linked from
// outside it. addTeacherRoutes registers no meeting route itself.
Reply teacherMeetings(Service &s, const Request &r) { return meetings(s, r); }
Reply teacherCreateMeeting(Service &s, const Request &r) { return createMeeting(s, r); }
Reply teacherUpdateMeeting(Service &s, const Request &r) { return updateMeeting(s, r); }

// Each handler keeps a reference to the service, so it must outlive the router.
void addTeacherRoutes(Router &router, Service &s) {
  // fn is captured by value, because the parameter is gone once this call returns. A route
  // registered without a rule gets Access::school; those that pupils and families use as well name
  // members instead.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/timetable", timetable);
  on("GET", "/api/erp/teaching-assignments/mine", myAssignments);
  on("GET", "/api/erp/student-leave", studentLeave);
  on("GET", "/api/erp/attendance/staff/mine", myStaffAttendance);
  on("GET", "/api/erp/hr/leave/mine", myLeave);
  on("POST", "/api/erp/hr/leave/mine", applyLeave);
  on("GET", "/api/erp/hr/payroll/payslips/mine", myPayslips);
  // Totals for the whole school's pay, not the caller's own, so this route takes an office rule
  // where the payslips above use the default.
  on("GET", "/api/erp/hr/payroll/runs", payrollRuns, office("employee", "/hr"));
  on("GET", "/api/erp/academic-calendar", academicCalendar, members);
  on("GET", "/api/erp/content-context", contentContext);
  on("GET", "/api/lms/courses", courses, members);
  on("POST", "/api/lms/courses", createCourse);
  on("GET", "/api/lms/courses/{}", oneCourse, members);
  on("GET", "/api/lms/courses/{}/lessons", courseLessons, members);
  on("POST", "/api/lms/courses/{}/lessons", addLesson);
  on("GET", "/api/lms/courses/{}/assignments", courseAssignments, members);
  on("POST", "/api/lms/courses/{}/assignments", addAssignment);
  on("GET", "/api/lms/assignments/{}/submissions", assignmentSubmissions, members);
  // Open to members because pupils hand in here; handIn itself limits it to the student's own
  // login. Grading keeps the default rule and adds requireStaff.
  on("POST", "/api/lms/assignments/{}/submissions", handIn, members);
  on("POST", "/api/lms/submissions/{}/grade", gradeSubmission);
}

} // namespace kavrel::standin
