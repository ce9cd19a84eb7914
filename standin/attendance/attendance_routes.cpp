// Daily attendance marks: the bulk write, the marks of a day or a span of days, a day's
// counts, the last marked day, and the school's holidays.
#include "attendance/period_marks.h"
#include "college/college_desk.h"
#include "home/bell.h"
#include "records/desk_rows.h"
#include "service/list_query.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDate>
#include <QSqlQuery>
#include <QDateTime>
#include <algorithm>
#include <functional>
#include <cmath>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Marks are checked, stored and read back by school, person and day. bulk turns each record into a
// Mark through readMark before it opens a transaction, and storeMark keeps one row per person and
// day. Colleges take other paths: bulk hands their students' marks to the college desk, and onDay,
// mine and childDays ask it before reading the attendance table. Dates travel as yyyy-MM-dd text,
// so comparing them as text orders them as days. The functions after the unnamed namespace settle
// which students a family login may reach.
constexpr qsizetype maxRecords = 5000;
// Counts days with both ends included; range compares it with the difference between the two
// dates.
constexpr qint64 maxSpanDays = 400;

// One checked record of a bulk request. sectionId is set for a student sent with a section and
// stays empty for staff.
struct Mark {
  QString personType, personId, date, status;
  std::optional<QString> sectionId;
};

// The message counts records from 1 for people, the JSON detail from 0 for the program: index 4
// reads "Record 5". Callers use the checked value straight after the test, so this must not
// return.
[[noreturn]] void badRecord(qsizetype index, const char *field, const QString &message) {
  invalid(422, u"Record "_s + QString::number(index + 1) + u": "_s + message, u"invalid_record"_s,
          Json{{"index", index}, {"field", field}});
}

// Takes non-empty strings and nothing else; a number, a null or "" is reported as a missing field.
QString recordText(const Json &rec, qsizetype index, const char *key) {
  const auto it = rec.find(key);
  if (it == rec.end() || !it->is_string() || it->get<std::string>().empty())
    badRecord(index, key, QString::fromLatin1(key) + u" is required."_s);
  return qstr(it->get<std::string>());
}

// Both tests are needed: "2025-02-30" has the right shape but is no day, and the shape keeps the
// text at a fixed width, which the text comparisons in SQL and childDays rely on.
bool isIsoDate(const QString &text) {
  static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

// The section a pupil's record names (a college student's batch; empty for none), or none for an
// id that is no pupil of the school.
using PupilSection = std::function<std::optional<QString>(const QString &id)>;

// Chooses the lookup once per request. The college version owns its table, moved into the closure,
// and answers from memory; the other queries the database for each pupil and holds the Service by
// reference, so it must not outlive it. Both keep "no such pupil" (nullopt) apart from "in no
// section" (empty text).
PupilSection pupilSections(Service &s, const QString &school) {
  // a college's roll is read once for the whole register
  if (auto batches = college::deskStudentBatches(s.db, school))
    return [batches = std::move(*batches)](const QString &id) -> std::optional<QString> {
      const auto it = batches.constFind(id);
      if (it == batches.cend()) return std::nullopt;
      return *it;
    };
  return [&s, school](const QString &id) -> std::optional<QString> {
    const auto pupil = college::pupilOf(s.db, school, id);
    if (!pupil) return std::nullopt;
    return pupil->section;
  };
}

// Checks one record and returns it as a Mark, or ends the request at the first fault found. It
// writes nothing, which lets bulk check the whole list before storing.
Mark readMark(Service &s, const QString &school, const PupilSection &sectionOf, const Json &rec, qsizetype index) {
  // The shape is tested, not a list of marks: "half_day" passes, "Present" with its capital does
  // not. Such other marks count in totals but not as present, absent or late.
  static const QRegularExpression statusShape(u"^[a-z_]{1,32}$"_s);
  if (!rec.is_object()) badRecord(index, "record", u"each record must be an object."_s);
  // A braced list is evaluated from left to right, so with several fields missing the first one in
  // this order is reported.
  Mark m{recordText(rec, index, "person_type"), recordText(rec, index, "person_id"), recordText(rec, index, "date"),
         recordText(rec, index, "status"), std::nullopt};
  if (m.personType != u"student"_s && m.personType != u"staff"_s)
    badRecord(index, "person_type", u"person_type must be \"student\" or \"staff\"."_s);
  if (!isIsoDate(m.date)) badRecord(index, "date", u"date must be a date written yyyy-MM-dd."_s);
  if (!statusShape.match(m.status).hasMatch()) badRecord(index, "status", u"status is not a known mark."_s);
  if (m.personType == u"student"_s) {
    // a student without a section of the register is sent with a null section
    const auto section = rec.find("section_id");
    // A missing section_id and a null both leave sectionId empty, while an empty string is refused
    // by recordText.
    if (section != rec.end() && !section->is_null()) {
      m.sectionId = recordText(rec, index, "section_id");
      // a college's register lists its running batches as its sections
      if (!s.db.scalar(u"SELECT 1 FROM sections WHERE id = ? AND school_id = ?"_s, {*m.sectionId, school}).isValid() &&
          !college::deskHasSection(s.db, school, *m.sectionId))
        badRecord(index, "section_id", u"the section is not one of this school's."_s);
    }
    // a mark lists with the school's pupils only, under the section the pupil's record names
    const std::optional<QString> own = sectionOf(m.personId);
    if (!own) badRecord(index, "person_id", m.personId + u" is not a student of this school."_s);
    // An empty sectionId is compared as empty text, so a pupil in no section matches a record
    // without one. A pupil in section A fails when the record names B and also when it names none.
    if (*own != m.sectionId.value_or(QString()))
      badRecord(index, "section_id",
                own->isEmpty() ? m.personId + u" is in no section, so no section's register marks them."_s
                               : m.personId + u" is not in this section: their record names another."_s);
  } else if (!s.db.scalar(u"SELECT 1 FROM staff WHERE id = ? AND school_id = ?"_s, {m.personId, school}).isValid()) {
    badRecord(index, "person_id", u"the staff member is not one of this school's."_s);
  }
  return m;
}

// A pupil newly marked absent sends the parents the school's active "Absent" alert, logged with
// the school's other messages; without an active rule nothing is sent.
void alertAbsence(Service &s, const QString &school, const Mark &m) {
  QSqlQuery rules = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'attendance-notifications' ORDER BY created_at"_s,
                             {school});
  std::optional<Json> rule;
  // The oldest rule that is both "Absent" and "Active" wins; the loop stops there, so later ones
  // have no effect.
  while (!rule && rules.next()) {
    const Json r = jsonColumn(rules.value(0));
    if (r.is_object() && r.value("event", "") == "Absent" && r.value("status", "") == "Active") rule = r;
  }
  if (!rule) return;
  QSqlQuery st = s.db.run(u"SELECT first_name || coalesce(' ' || last_name, ''), profile FROM students WHERE id = ? AND school_id = ?"_s,
                          {m.personId, school});
  if (!st.next()) return;
  const QString name = st.value(0).toString();
  const Json profile = jsonColumn(st.value(1));
  const QString parent = profile.is_object() && profile.value("parent", Json()).is_string() ? qstr(profile["parent"].get<std::string>())
                                                                                           : u"Parent"_s;
  // The stored message may carry the {student} placeholder, replaced by the full name; a rule
  // without a message uses the default text.
  QString body = qstr(rule->value("message", std::string("Dear parent, {student} is absent today.")));
  body.replace(u"{student}"_s, name);
  const QString channel = qstr(rule->value("channel", std::string("SMS"))).toLower();
  // Three spellings of the app's own channel are logged as "push"; other channels are logged in
  // lower case as written.
  const bool push = channel == u"app push"_s || channel == u"push"_s || channel == u"app"_s;
  // no SMS, e-mail or WhatsApp provider is connected here: the guardians are told on their bells in
  // the app, and the log says the provider was not there; the app's own push reads as sent
  const qint64 guardians = s.db.scalar(u"SELECT COUNT(*) FROM student_guardians WHERE student_id = ?"_s, {m.personId}).toLongLong();
  const qint64 delivered = bell::ring(s.db, school, bell::guardianLogins(s.db, school, m.personId),
                                      {u"attendance"_s, name + u" was marked absent"_s, body + u" ("_s + dayInWords(m.date) + u")"_s, m.personId});
  const QString id = newId();
  // provider_status depends on the channel first: anything but push is "not_configured" even when
  // bells rang, and push is "sent" with at least one delivery, otherwise "failed".
  insertDeskRow(s.db, school, "outbound", QString(),
                Json{{"id", str(id)},
                     {"template", "student_absent"},
                     {"audience_label", str(parent + u" (parent of "_s + name + u")"_s)},
                     {"body", str(body + u" ("_s + dayInWords(m.date) + u")"_s)},
                     {"channel", str(push ? u"push"_s : channel)},
                     {"recipient_count", guardians},
                     {"delivered_count", delivered},
                     {"provider_status", !push ? "not_configured" : delivered > 0 ? "sent" : "failed"},
                     {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}});
}

void storeMark(Service &s, const QString &school, const Mark &m, const QString &markedBy) {
  // The conflict target is the key of a mark: school, person type, person and date. Saving the
  // same day again replaces status, section and marker, so resending a register adds no rows, and
  // of two records for one person and day the later one stays. The four columns need a unique
  // index for this statement to run.
  s.db.run(u"INSERT INTO attendance (school_id, person_type, person_id, date, status, section_id, marked_by) "
           "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (school_id, person_type, person_id, date) "
           "DO UPDATE SET status = excluded.status, section_id = excluded.section_id, marked_by = excluded.marked_by"_s,
           {school, m.personType, m.personId, m.date, m.status, nullable(m.sectionId), markedBy});
}

// Works in a fixed order: the caller's role, the shape and size of the list, every record, then
// the writes. A school's marks also pass the filter for pupils who left and the absence alerts;
// the college branch returns before either.
Reply bulk(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const auto records = body.find("records");
  if (records == body.end() || !records->is_array())
    invalid(422, u"records must be a list."_s, u"missing_field"_s, Json{{"field", "records"}});
  if (qsizetype(records->size()) > maxRecords)
    invalid(422, u"At most 5000 records go in one request."_s, u"too_many_records"_s);
  std::vector<Mark> marks;
  // Built once before the loop, so a college's roll is not read again for each record.
  const PupilSection sectionOf = pupilSections(s, school);
  for (qsizetype i = 0; i < qsizetype(records->size()); ++i) marks.push_back(readMark(s, school, sectionOf, (*records)[i], i));
  // a college keeps its students' attendance on its classes, where its own pages read it
  if (college::isCollegeSchool(s.db, school)) {
    std::vector<college::RegisterMark> register_;
    std::vector<const Mark *> staffMarks;
    for (const Mark &m : marks) {
      // This must come before the next line, which dereferences sectionId.
      if (m.personType == u"student"_s && !m.sectionId)
        invalid(422, u"A college student is marked in the register of their batch."_s, u"invalid_record"_s);
      if (m.personType == u"student"_s) register_.push_back({m.personId, m.date, m.status, *m.sectionId});
      else staffMarks.push_back(&m);
    }
    college::RegisterSaved kept;
    // Students' and staff marks go to different places but in one transaction, so a failure that
    // throws in either keeps neither.
    s.db.atomically([&] {
      if (!register_.empty()) kept = *college::deskSaveRegister(s.db, school, register_);
      for (const Mark *m : staffMarks) storeMark(s, school, *m, r.who().userId);
    });
    // With 28 student marks kept by the college desk and 2 staff marks, saved is 30; the ones it
    // skipped are counted apart.
    Json reply{{"saved", kept.saved + qint64(staffMarks.size())}};
    // the reply names each mark not kept, as the school's register does
    if (kept.skipped > 0) {
      reply["skipped"] = kept.skipped;
      Json names = Json::array();
      for (const QString &n : kept.skippedNames) names.push_back(str(n));
      reply["skipped_names"] = std::move(names);
      reply["skipped_reason"] = "is not registered for this semester's courses";
    }
    return {200, reply};
  }
  // a pupil who left is off the register: a new mark for them is not kept, while the marks saved
  // when they still attended stay as they were
  QHash<QString, QString> left; // id -> name
  // Reads the pupils who left in one query, whatever the size of the request; the query object
  // lives in the loop header and ends with it.
  for (QSqlQuery q = s.db.run(u"SELECT id, first_name || coalesce(' ' || last_name, '') FROM students "
                              "WHERE school_id = ? AND lower(status) = 'inactive'"_s,
                              {school});
       q.next();)
    left.insert(q.value(0).toString(), q.value(1).toString());
  // the reply names each mark left out, so no screen reports a save that did not happen
  Json skippedRecords = Json::array(), skippedNames = Json::array();
  for (const Mark &m : marks) {
    // Staff are passed over by type, since a staff id could equal a student id and `left` holds
    // students.
    if (m.personType != u"student"_s || !left.contains(m.personId)) continue;
    const std::string name = str(left.value(m.personId));
    skippedRecords.push_back(Json{{"person_id", str(m.personId)}, {"name", name}, {"date", str(m.date)}, {"reason", "left"}});
    // Names are listed once, records one by one: a pupil who left and is sent for three dates
    // gives three skipped records and one name.
    if (std::find(skippedNames.begin(), skippedNames.end(), Json(name)) == skippedNames.end()) skippedNames.push_back(name);
  }
  // Runs after the skipped marks are reported and before the transaction, which keeps pointers
  // into this vector; removing elements later would leave them pointing at the wrong marks.
  std::erase_if(marks, [&left](const Mark &m) { return m.personType == u"student"_s && left.contains(m.personId); });
  // every mark is checked before any is stored, so a bad record leaves the day as it was
  s.db.atomically([&] {
    // The earlier status has to be read before storeMark overwrites it. A pupil already stored as
    // absent sends no second alert when the register is saved again, while a change from present
    // to absent does.
    std::vector<const Mark *> newlyAbsent;
    for (const Mark &m : marks)
      if (m.personType == u"student"_s && m.status == u"absent"_s &&
          s.db.scalar(u"SELECT status FROM attendance WHERE school_id = ? AND person_type = 'student' AND person_id = ? AND date = ?"_s,
                      {school, m.personId, m.date})
                  .toString() != u"absent"_s)
        newlyAbsent.push_back(&m);
    for (const Mark &m : marks) storeMark(s, school, m, r.who().userId);
    // Alerts follow the writes but stay in the same transaction, so an error thrown here also
    // undoes the marks.
    for (const Mark *m : newlyAbsent) alertAbsence(s, school, *m);
  });
  // The marks of pupils who left are gone from the vector by now, so saved and skipped add up to
  // the records sent.
  Json reply{{"saved", marks.size()}};
  if (!skippedRecords.empty()) {
    reply["skipped"] = skippedRecords.size();
    reply["skipped_names"] = std::move(skippedNames);
    reply["skipped_records"] = std::move(skippedRecords);
    reply["skipped_reason"] = "has left the school";
  }
  return {200, reply};
}

// A missing parameter becomes empty text, fails the date test and gives the same 422 as a
// malformed one.
QString isoArg(const Request &r, const QString &name) {
  const QString value = r.arg(name).value_or(QString());
  if (!isIsoDate(value))
    invalid(422, name + u" must be a date written yyyy-MM-dd."_s, u"invalid_query"_s, Json{{"field", str(name)}});
  return value;
}

// Leaving person_type out means students; an empty value is refused.
QString personType(const Request &r) {
  const QString type = r.arg(u"person_type"_s).value_or(u"student"_s);
  if (type != u"student"_s && type != u"staff"_s)
    invalid(422, u"person_type must be \"student\" or \"staff\"."_s, u"invalid_query"_s, Json{{"field", "person_type"}});
  return type;
}

// Every mark of the span in one reply: a register or a month grid reads them all at once.
Json markRows(Service &s, const QString &school, const QString &type, const QString &first, const QString &last) {
  // BETWEEN includes both ends, so onDay passes the same date twice to get one day.
  QSqlQuery q = s.db.run(u"SELECT person_type, person_id, date, status, section_id, marked_by FROM attendance "
                         "WHERE school_id = ? AND person_type = ? AND date BETWEEN ? AND ? ORDER BY date, person_id"_s,
                         {school, type, first, last});
  Json rows = Json::array();
  while (q.next()) {
    Json row = Json::object();
    row["person_type"] = str(q.value(0).toString());
    row["person_id"] = str(q.value(1).toString());
    row["date"] = str(q.value(2).toString());
    row["status"] = str(q.value(3).toString());
    row["section_id"] = textOrNull(q.value(4));
    row["marked_by"] = textOrNull(q.value(5));
    rows.push_back(std::move(row));
  }
  // Taken before the move below, since the order in which a call's arguments are evaluated is not
  // fixed and rows could already be empty. The page size must not be 0, hence the 1 for an empty
  // list.
  const qint64 total = qint64(rows.size());
  return pagedReply(std::move(rows), total, Page{std::max<qint64>(total, 1), 0});
}

Reply onDay(Service &s, const Request &r) {
  // The college desk sees the whole request first; an answer from it goes out before the date is
  // checked here.
  if (auto college = college::deskAttendanceOn(s.db, r)) return *college;
  const QString date = isoArg(r, u"date"_s);
  return {200, markRows(s, *r.who().schoolId, personType(r), date, date)};
}

Reply range(Service &s, const Request &r) {
  const QString first = isoArg(r, u"start"_s), last = isoArg(r, u"end"_s);
  const qint64 days = QDate::fromString(first, Qt::ISODate).daysTo(QDate::fromString(last, Qt::ISODate));
  if (days < 0) invalid(422, u"end must not be before start."_s, u"invalid_query"_s, Json{{"field", "end"}});
  // daysTo leaves out the first day, so a difference of 399 is a span of 400 days and passes,
  // while 400 is refused.
  if (days >= maxSpanDays) invalid(422, u"A span of at most 400 days is read at once."_s, u"invalid_query"_s, Json{{"field", "end"}});
  return {200, markRows(s, *r.who().schoolId, personType(r), first, last)};
}

Reply summary(Service &s, const Request &r) {
  const QString date = isoArg(r, u"date"_s);
  // A comparison gives 1 or 0 in SQLite, so SUM counts the matches. On a day without marks the
  // sums are NULL and read as 0 below.
  QSqlQuery q = s.db.run(u"SELECT COUNT(*), SUM(status = 'present'), SUM(status = 'absent'), SUM(status = 'late') "
                         "FROM attendance WHERE school_id = ? AND person_type = ? AND date = ?"_s,
                         {*r.who().schoolId, personType(r), date});
  q.next();
  const qint64 total = q.value(0).toLongLong(), present = q.value(1).toLongLong();
  // Multiplying by 10000 before rounding keeps two decimals: 17 present of 23 gives 7391.3,
  // rounded to 7391, so 73.91. Late pupils are not in this share, unlike the percent of childDays.
  // A day without marks gives 0.
  const double pct = total ? std::round(present * 10000.0 / double(total)) / 100.0 : 0.0;
  return {200, Json{{"date", str(date)},
                    {"total", total},
                    {"present", present},
                    {"absent", q.value(2).toLongLong()},
                    {"late", q.value(3).toLongLong()},
                    {"present_pct", pct}}};
}

Reply latestDate(Service &s, const Request &r) {
  // ISO dates sort as text, so MAX finds the latest day; with no marks it yields NULL.
  const QVariant last = s.db.scalar(u"SELECT MAX(date) FROM attendance WHERE school_id = ? AND person_type = ?"_s,
                                    {*r.who().schoolId, personType(r)});
  return {200, Json{{"date", textOrNull(last)}}};
}

Reply holidays(Service &s, const Request &r) {
  // The list binds the school alone, so the values for LIMIT and OFFSET come from pagedRows.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM holidays WHERE school_id = ?"_s,
                          u"SELECT "_s + holidayColumns + u" FROM holidays WHERE school_id = ? ORDER BY sort_order LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId}},
                         [](QSqlQuery &q) { return holidayOf(q); })};
}

// The signed-in student's own marks, newest first.
Reply mine(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QVariant student =
      s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {school, r.who().userId});
  if (!student.isValid()) fail(404, u"No student record for this account."_s);
  // A college student's list comes from class hours, and the attendance table is not read for
  // them.
  if (auto hours = college::studentClassHours(s.db, school, student.toString()))
    return {200, pagedReply(*hours, qint64(hours->size()), Page{std::max<qint64>(qint64(hours->size()), 1), 0})};
  // The LEFT JOIN keeps a mark whose marker has no user row; an inner join would drop that day
  // from the list.
  QSqlQuery q = s.db.run(u"SELECT a.date, a.status, u.full_name FROM attendance a LEFT JOIN users u ON u.id = a.marked_by "
                         "WHERE a.school_id = ? AND a.person_type = 'student' AND a.person_id = ? ORDER BY a.date DESC"_s,
                         {school, student});
  Json rows = Json::array();
  while (q.next())
    rows.push_back(Json{{"date", str(q.value(0).toString())},
                        {"status", str(q.value(1).toString())},
                        {"remarks", nullptr},
                        {"marked_by_name", textOrNull(q.value(2))}});
  const qint64 total = qint64(rows.size());
  return {200, pagedReply(std::move(rows), total, Page{std::max<qint64>(total, 1), 0})};
}

// One month of a child's school days: each day's mark, or the holiday, or not marked.
Reply childDays(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QString child = ownChild(s, r, r.params[0]);
  const QString month = r.arg(u"month"_s).value_or(QString());
  const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
  // The length test matters beside the date test, as it pins the text to the seven characters of
  // yyyy-MM.
  if (month.size() != 7 || !first.isValid())
    invalid(422, u"month must be written yyyy-MM."_s, u"invalid_query"_s, Json{{"field", "month"}});
  // Days to come are left out, so they do not count as not marked. For a future month this lies
  // before first: the loop does not run, the list is empty and both percentages are null.
  const QDate last = std::min(first.addMonths(1).addDays(-1), QDate::currentDate());
  const QString from = first.toString(Qt::ISODate), to = last.toString(Qt::ISODate);
  QHash<QString, QString> marks;
  // the child's marks in the periods the teachers took this month
  QHash<QString, Json> periodsOn;
  qint64 periodsHeld = 0, periodsAttended = 0;
  // Adds one period to its day and to the month's totals; late counts as attended. Both branches
  // below go through it, so schools and colleges count alike.
  const auto period = [&](const QString &date, const Json &no, const Json &subject, const QString &status) {
    if (!periodsOn.contains(date)) periodsOn.insert(date, Json::array());
    periodsOn[date].push_back(Json{{"period_no", no}, {"subject", subject}, {"status", str(status)}});
    ++periodsHeld;
    periodsAttended += status == u"present"_s || status == u"late"_s;
  };
  if (const auto hours = college::studentClassHours(s.db, school, child)) {
    // a college keeps its attendance by the hours of its classes, the ones its student's own page
    // lists: a day with one is marked, present when any of its hours was attended
    for (auto h = hours->rbegin(); h != hours->rend(); ++h) {
      const QString date = qstr(h->value("date", std::string())), status = qstr(h->value("status", std::string()));
      if (date < from || date > to) continue;
      // The hours are numbered as they come up on a date: a date not seen yet has an empty value
      // of size 0, so its first hour gets 1, the next 2.
      period(date, Json(qint64(periodsOn.value(date).size() + 1)), h->value("subject", Json("")), status);
      // A present hour replaces what the day holds, any other status fills an empty day and no
      // more: absent, present, absent ends as present.
      if (status == u"present"_s || !marks.contains(date)) marks.insert(date, status);
    }
  } else {
    QSqlQuery q = s.db.run(u"SELECT date, status FROM attendance WHERE school_id = ? AND person_type = 'student' "
                           "AND person_id = ? AND date BETWEEN ? AND ?"_s,
                           {school, child, from, to});
    while (q.next()) marks.insert(q.value(0).toString(), q.value(1).toString());
    // every section's sheets that hold a mark of hers, as the office's subject attendance counts them
    for (const attendance::PeriodMark &p : attendance::pupilPeriodMarks(s.db, school, child))
      if (p.date >= from && p.date <= to) period(p.date, p.periodNo, p.subject, p.status);
  }
  QHash<QString, QString> closed;
  QSqlQuery h = s.db.run(u"SELECT date, end_date, name FROM holidays WHERE school_id = ?"_s, {school});
  while (h.next()) {
    const QDate from = QDate::fromString(h.value(0).toString(), Qt::ISODate);
    // A holiday without an end date lasts one day. These two names hide the month's own from and
    // to inside the loop.
    const QDate to = h.value(1).isNull() ? from : QDate::fromString(h.value(1).toString(), Qt::ISODate);
    forEachDayWithin(from, to, first, last, [&](const QDate &d) { closed.insert(d.toString(Qt::ISODate), h.value(2).toString()); });
  }
  qint64 missedDays = 0;
  // Counts days, not periods: three absent periods on one date add 1.
  for (const Json &list : std::as_const(periodsOn))
    missedDays += std::any_of(list.begin(), list.end(), [](const Json &p) { return p["status"] == "absent"; });
  Json days = Json::array();
  qint64 schoolDays = 0, marked = 0, attended = 0, absent = 0, notMarked = 0;
  for (QDate d = first; d <= last; d = d.addDays(1)) {
    const QString key = d.toString(Qt::ISODate);
    Json day{{"date", str(key)}, {"holiday", nullptr}, {"extra", nullptr}, {"periods", periodsOn.value(key, Json::array())}};
    // The order of the cases is the rule: a mark beats a holiday and a holiday beats a Sunday. A
    // child marked on a holiday therefore has a school day, a Sunday holiday is listed, and a
    // plain Sunday is left out of the reply.
    if (marks.contains(key)) {
      day["status"] = str(marks.value(key));
      ++schoolDays;
      ++marked;
      const QString st = marks.value(key);
      // A mark that is neither present, late nor absent raises marked alone, so it lowers the
      // percent without adding an absence.
      attended += st == u"present"_s || st == u"late"_s;
      absent += st == u"absent"_s;
    } else if (closed.contains(key)) {
      day["status"] = "holiday";
      day["holiday"] = str(closed.value(key));
    } else if (d.dayOfWeek() == Qt::Sunday) {
      continue;
    } else {
      day["status"] = "not_marked";
      // Holidays and plain Sundays do not reach this count, so school_days equals marked plus
      // not_marked.
      ++schoolDays;
      ++notMarked;
    }
    days.push_back(std::move(day));
  }
  Json reply{{"month", str(month)}, {"days", std::move(days)}};
  // One decimal: 19 attended of 21 marked gives 904.8, rounded to 905, so 90.5. Null tells
  // "nothing marked yet" apart from a real 0, and unmarked days do not lower the figure.
  reply["percent"] = marked ? Json(std::round(attended * 1000.0 / double(marked)) / 10.0) : Json(nullptr);
  reply["periods_percent"] = periodsHeld ? Json(std::round(periodsAttended * 1000.0 / double(periodsHeld)) / 10.0) : Json(nullptr);
  reply["absent"] = absent;
  reply["not_marked"] = notMarked;
  reply["marked"] = marked;
  reply["school_days"] = schoolDays;
  reply["periods_held"] = periodsHeld;
  reply["periods_attended"] = periodsAttended;
  reply["days_with_missed_periods"] = missedDays;
  return {200, reply};
}

} // namespace

// A child of the signed-in guardian, or 404: no family reads another family's child.
QString ownChild(Service &s, const Request &r, const QString &child) {
  // School, guardian login and child must match together, so an unknown id and another family's
  // child give the same 404 and the reply does not tell which it was.
  const QVariant found = s.db.scalar(
      u"SELECT st.id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
      "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND g.user_id = ? AND st.id = ?"_s,
      {*r.who().schoolId, r.who().userId, child});
  if (!found.isValid()) fail(404, u"No such child on this account."_s);
  return found.toString();
}

// No value means the login is not a family one and needs no narrowing; an empty set means a family
// that reaches no student. Callers must keep the two apart.
std::optional<QSet<QString>> familyStudents(Service &s, const Request &r) {
  const Claims &who = r.who();
  if (!isFamily(who)) return std::nullopt;
  const StudentReach reach = studentReach(r, u"st.id"_s);
  QVariantList binds{*who.schoolId};
  // The school's placeholder comes first in the SQL, so its value must be bound before those of
  // the condition.
  binds << reach.binds;
  QSqlQuery q = s.db.run(u"SELECT st.id FROM students st WHERE st.school_id = ? AND "_s + reach.where, binds);
  QSet<QString> out;
  while (q.next()) out.insert(q.value(0).toString());
  return out;
}

// Returns a condition for a WHERE clause with the values it binds. The column is pasted into the
// SQL as it is, so it must be a name written in the code, not text from a request. The condition
// does not limit the school; the query around it has to, as familyStudents does.
StudentReach studentReach(const Request &r, const QString &column) {
  const Claims &who = r.who();
  if (who.role == u"student"_s)
    return {column + u" IN (SELECT id FROM students WHERE user_id = ?)"_s, {who.userId}};
  if (who.role == u"parent"_s)
    return {column + u" IN (SELECT sg.student_id FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id "
                     "WHERE g.user_id = ?)"_s,
            {who.userId}};
  // A condition that holds for each row lets callers join it with AND whatever the role.
  return {u"1 = 1"_s, {}};
}

// Returns quietly when reading is allowed and fails with 404 otherwise. Roles other than student
// and parent pass without a lookup, so a return does not prove that the student exists.
void mayReadStudent(Service &s, const Request &r, const QString &studentId) {
  const Claims &who = r.who();
  if (who.role == u"student"_s) {
    const QVariant own = s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ? AND user_id = ?"_s,
                                     {*who.schoolId, studentId, who.userId});
    if (!own.isValid()) fail(404, u"Student not found."_s);
  } else if (who.role == u"parent"_s) {
    const QVariant child = s.db.scalar(
        u"SELECT 1 FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
        "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND g.user_id = ? AND st.id = ?"_s,
        {*who.schoolId, who.userId, studentId});
    if (!child.isValid()) fail(404, u"Student not found."_s);
  }
}

// The handlers hold the Service by reference, so it must outlive the router. The bulk handler adds
// its own staff check to the rule given here.
void addAttendanceRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/erp/attendance/bulk"_s, Access::school, [&s](const Request &r) { return bulk(s, r); });
  router.add("GET", u"/api/erp/attendance"_s, Access::school, [&s](const Request &r) { return onDay(s, r); });
  router.add("GET", u"/api/erp/attendance/range"_s, Access::school, [&s](const Request &r) { return range(s, r); });
  router.add("GET", u"/api/erp/attendance/summary"_s, Access::school, [&s](const Request &r) { return summary(s, r); });
  router.add("GET", u"/api/erp/attendance/latest-date"_s, Access::school,
             [&s](const Request &r) { return latestDate(s, r); });
  router.add("GET", u"/api/erp/attendance/mine"_s, members, [&s](const Request &r) { return mine(s, r); });
  // The {} in the path arrives as params[0], which childDays passes to ownChild before it reads
  // anything of the child.
  router.add("GET", u"/api/erp/guardians/me/children/{}/attendance/days"_s, members,
             [&s](const Request &r) { return childDays(s, r); });
  router.add("GET", u"/api/erp/holidays"_s, members, [&s](const Request &r) { return holidays(s, r); });
}

} // namespace kavrel::standin
