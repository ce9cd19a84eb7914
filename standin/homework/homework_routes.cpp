// Homework: what staff set, publish, close and delete; the students' hand-ins with marks and
// suggested marks; the student's own list and a guardian's view of each child; the section
// summary; and the assistant's drafting answer. Statuses, lateness and who may still hand in
// are decided here, from the school's today.
#include "college/college_desk.h"
#include "home/audit_trail.h"
#include "home/bell.h"
#include "service/paging.h"
#include "records/desk_rows.h"
#include "ai/ai_plan.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

using Row = DeskRow;

// The school id scopes the reads and writes below. It is dereferenced without a test, so a caller
// tied to a school is a precondition for every handler that reaches it.
QString schoolHomework(const Request &r) { return *r.who().schoolId; }

// With no owner given, the whole kind is read for the school. With one, only the rows filed under
// that owner come back, which is how a homework's hand-ins are found.
std::vector<Row> rowsOf(Service &s, const Request &r, const char *kind, const QVariant &owner = QVariant()) {
  return deskRows(s.db, schoolHomework(r), kind, owner);
}
std::optional<Row> rowById(Service &s, const Request &r, const char *kind, const QString &id) {
  return deskRowById(s.db, schoolHomework(r), kind, id);
}
void save(Service &s, const Request &r, const QString &id, const Json &data) { saveDeskRow(s.db, schoolHomework(r), id, data); }
// Owner means a different thing for each kind: a homework is filed under its teacher's id, a
// hand-in under its homework's id. submissionsOf and remove depend on the second.
void insert(Service &s, const Request &r, const char *kind, const QString &owner, const Json &data) {
  insertDeskRow(s.db, schoolHomework(r), kind, owner, data);
}

// A missing key and a null both read as empty text, so callers test isEmpty() for either. Other
// kinds come back as their JSON form: a grade of 18 reads as "18", true as "true".
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// The server's local calendar day, used for every due-date comparison here. The stored time stamps
// are taken in UTC instead, so the two can name different days around midnight.
QDate today() { return QDate::currentDate(); }

// The handlers' common way to a homework. Dereferencing the row relies on fail not returning.
Row homeworkOr404(Service &s, const Request &r, const QString &id) {
  auto row = rowById(s, r, "homework", id);
  if (!row) fail(404, u"No such homework."_s);
  return *row;
}

std::vector<Row> submissionsOf(Service &s, const Request &r, const QString &homeworkId) {
  return rowsOf(s, r, "hw_submission", homeworkId);
}

// Counts the pupils the college desk places in the section, the same source that settles a pupil's
// own section in mine and childHomework.
qint64 sectionSize(Service &s, const Request &r, const QString &section) {
  return qint64(college::sectionPupils(s.db, schoolHomework(r), section).size());
}

// The last day work is accepted: last_submission_date where it is set, otherwise due_date. Cutting
// to ten characters keeps just the day if a time follows it. Empty when neither is set, which
// callers treat as no deadline.
QString dueOf(const Json &hw) {
  const QString last = text(hw, "last_submission_date");
  return (last.isEmpty() ? text(hw, "due_date") : last).left(10);
}

// The staff view: counts from the hand-ins and the time status.
Json forStaff(Service &s, const Request &r, Json hw) {
  // hw is a copy, so the counts and status written below go into the reply and never into the
  // stored row. Its id field must equal the row's id, since the hand-ins are looked up by it.
  const std::vector<Row> subs = submissionsOf(s, r, text(hw, "id"));
  qint64 reviewed = 0;
  for (const Row &sub : subs)
    if (text(sub.data, "status") == u"reviewed" || !text(sub.data, "grade").isEmpty()) ++reviewed;
  hw["submissions_count"] = qint64(subs.size());
  hw["reviewed_count"] = reviewed;
  // A total stored with the homework wins over the section's live size, so the section is counted
  // only when none was given.
  if (!hw.contains("total_students") || hw["total_students"].is_null()) hw["total_students"] = sectionSize(s, r, text(hw, "section_id"));
  const QString due = text(hw, "due_date").left(10);
  const qint64 total = hw.value("total_students", qint64(0));
  // Worked case with due_date 10 June: up to 7 June it is active, from 8 to 10 June due_soon. From
  // 11 June it is completed if all 30 of 30 have handed in and overdue at 29. Without a valid date
  // it stays active.
  QString status = u"active"_s;
  if (!due.isEmpty()) {
    const QDate d = QDate::fromString(due, Qt::ISODate);
    // The total > 0 test matters for an empty section: 0 hand-ins of 0 pupils would otherwise
    // count as completed.
    if (d.isValid() && d < today()) status = total > 0 && qint64(subs.size()) >= total ? u"completed"_s : u"overdue"_s;
    else if (d.isValid() && d <= today().addDays(2)) status = u"due_soon"_s;
  }
  hw["status"] = str(status);
  return hw;
}

// The statement must take the school id as its one bound value and give the id in column 0 and the
// name in column 1. Trimming removes the trailing space left when a last name is missing.
QHash<QString, QString> namesOf(Service &s, const Request &r, const QString &sql) {
  QHash<QString, QString> out;
  QSqlQuery q = s.db.run(sql, {schoolHomework(r)});
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString().trimmed());
  return out;
}

// The family view: the subject and teacher by name, the one student's hand-in, and what the
// student may still do.
Json forStudent(Service &s, const Request &r, Json hw, const QString &studentId, const QHash<QString, QString> &subjects,
                const QHash<QString, QString> &teachers) {
  // a college's course is its subject
  const QString subject = text(hw, "subject_id");
  // The subjects table is tried first, and an id it does not hold is taken as a college course.
  // submit passes empty maps because it reads only can_submit from the result.
  hw["subject"] = str(subjects.contains(subject) ? subjects.value(subject) : college::subjectTitle(s.db, schoolHomework(r), subject));
  hw["teacher"] = str(teachers.value(text(hw, "teacher_id")));
  // If several rows exist for one student, the last one read is used; submit and recordLine pick
  // theirs the same way, so all three agree on the row.
  std::optional<Json> mine;
  for (const Row &sub : submissionsOf(s, r, text(hw, "id")))
    if (text(sub.data, "student_id") == studentId) mine = sub.data;
  // Families are measured against the last day of acceptance, while forStaff uses due_date. With
  // due_date 10 June and last_submission_date 12 June, on 11 June staff may see overdue while the
  // student's copy is still due_soon.
  const QString due = dueOf(hw);
  const QDate d = QDate::fromString(due, Qt::ISODate);
  const bool passed = d.isValid() && d < today();
  QString status = u"active"_s;
  // A hand-in settles the status whatever the date, so the deadline is looked at only when there
  // is none.
  if (mine) status = u"completed"_s;
  else if (passed) status = u"overdue"_s;
  else if (d.isValid() && d <= today().addDays(2)) status = u"due_soon"_s;
  hw["status"] = str(status);
  // Either sign counts as marked, a reviewed status or a grade, because feedback without a grade
  // also sets reviewed. forStaff counts reviewed work by the same test, so keep the two in step.
  const bool checked = mine && (text(*mine, "status") == u"reviewed" || !text(*mine, "grade").isEmpty());
  const bool closed = text(hw, "publish_status") == u"closed";
  // Having handed in does not lock the work: until it is marked, passes its last day or is closed,
  // the student may replace the answer even though the status reads completed.
  hw["can_submit"] = !checked && !passed && !closed;
  // Marked takes precedence over the date as the reason given, and closed work reports due_passed
  // like expired work. The key is not written here while the work is open.
  if (checked) hw["locked_reason"] = "checked";
  else if (passed || closed) hw["locked_reason"] = "due_passed";
  hw["my_submission"] = mine ? *mine : Json(nullptr);
  return hw;
}

// Anything but an explicit draft is visible, so a row with no publish_status shows to families,
// and closed work stays in their lists.
bool visibleToFamilies(const Json &hw) { return text(hw, "publish_status") != u"draft"; }

QHash<QString, QString> subjectNames(Service &s, const Request &r) {
  return namesOf(s, r, u"SELECT id, name FROM subjects WHERE school_id = ?"_s);
}
QHash<QString, QString> teacherNames(Service &s, const Request &r) {
  return namesOf(s, r, u"SELECT id, first_name || ' ' || COALESCE(last_name, '') FROM staff WHERE school_id = ?"_s);
}

// ---- staff: the list, create, change, delete ------------------------------------------------

Reply list(Service &s, const Request &r) {
  requireStaff(r.who());
  const auto section = r.arg(u"section_id"_s), subject = r.arg(u"subject_id"_s), year = r.arg(u"academic_year_id"_s);
  // a teacher's list is the work it set or looks after; a member with no staff record, like the
  // principal's office, reads every teacher's (its desk offers changes only on what it made)
  const std::optional<QString> mine = heldToOwnWork(s, r.who()) ? ownStaffId(s, r) : std::nullopt;
  // The filters read the fields inside each row's data, not the owner it was filed under. update
  // rewrites only the data, so teacher_id there is the current one after a handover.
  Json rows = Json::array();
  for (const Row &row : rowsOf(s, r, "homework")) {
    if (mine && !madeByCaller(row.data, r.who()) && text(row.data, "teacher_id") != *mine &&
        text(row.data, "looked_after_by") != *mine)
      continue;
    if (section && text(row.data, "section_id") != *section) continue;
    if (subject && text(row.data, "subject_id") != *subject) continue;
    if (year && text(row.data, "academic_year_id") != *year) continue;
    rows.push_back(forStaff(s, r, row.data));
  }
  // latest first, as a list of work set
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "due_date") > text(b, "due_date"); });
  const Page page = pageOf(r);
  Json slice = Json::array();
  // The page is cut after filtering and sorting, so the total in the reply counts all matching
  // work. An offset past the end gives an empty page.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

bool isIsoDay(const QString &t) {
  // Both tests are needed: the pattern holds the text to exactly a day with no time after it, and
  // the parse refuses days that do not exist, such as 2023-02-30.
  static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  return shape.match(t).hasMatch() && QDate::fromString(t, Qt::ISODate).isValid();
}

void checkDates(const Json &body) {
  // Null passes and is how a date is cleared; an empty string does not match the pattern and is
  // refused.
  for (const char *key : {"due_date", "last_submission_date", "assigned_date"})
    if (body.contains(key) && !body[key].is_null() && !isIsoDay(text(body, key)))
      fail(422, u"Dates are written as YYYY-MM-DD."_s);
}

// The homework's own fields each hold their kind, on the create and on every change: a wrong one
// answers 422 before anything is stored, so no edit drops the work out of its section's list.
void checkFields(Service &s, const Request &r, const Json &body) {
  // Fields are tested only when present, which lets create and the partial bodies of update share
  // this. create demands section_id and title itself beforehand.
  if (body.contains("section_id")) {
    const QString section = requiredText(body, "section_id").trimmed();
    if (!college::sectionNames(s.db, schoolHomework(r), section))
      fail(422, u"That class is not in this school."_s);
  }
  if (body.contains("title") && requiredText(body, "title").trimmed().isEmpty()) fail(422, u"A title is needed."_s);
  // The returned values are dropped; the calls are made only to refuse a value of the wrong kind.
  for (const char *key : {"description", "task_type", "subject_id", "teacher_id", "academic_year_id", "publish_status", "marking_guide"})
    optionalText(body, key);
  for (const char *key : {"allow_upload", "notify"}) optionalFlag(body, key, false);
  for (const char *key : {"max_marks", "total_students"}) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) continue;
    // A class size must be whole, marks need not be: 12.5 is accepted for max_marks but not for
    // total_students, while 30.0 passes as whole. forStaff reads the total as an integer, so a
    // value of another kind must not reach the store.
    const bool whole = qstrcmp(key, "total_students") == 0;
    if (!it->is_number() || it->get<double>() < 0 || !std::isfinite(it->get<double>()) ||
        (whole && it->get<double>() != std::floor(it->get<double>())))
      invalid(422, QString::fromLatin1(key) + (whole ? u" must be a whole number of 0 or more."_s : u" must be a number of 0 or more."_s),
              u"invalid_field"_s, Json{{"field", key}});
  }
  if (body.contains("attachments") && !body["attachments"].is_null() && !body["attachments"].is_array())
    invalid(422, u"attachments must be a list."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
  checkDates(body);
}

// Attachments are data links of at most 5 MB each; anything else is not kept.
Json keptAttachments(const Json &list, qint64 maxBytes) {
  // Entries that do not qualify are left out silently and the request goes on, so callers must
  // look at the result, not the input, to know what was kept. Input that is not a list gives an
  // empty list.
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const Json &a : list) {
    if (!a.is_object()) continue;
    const QString url = text(a, "url");
    const qsizetype comma = url.indexOf(u',');
    // Only data links are decoded and measured. Links beginning with http are kept as they are,
    // with no size to test; a data link without a comma has no payload and is dropped.
    if (!url.startsWith(u"data:") || comma < 0) {
      if (url.startsWith(u"http")) out.push_back(a);
      continue;
    }
    const QByteArray bytes = QByteArray::fromBase64(url.mid(comma + 1).toLatin1());
    // The limit applies to the decoded bytes, not the longer base64 text: every 4 characters stand
    // for up to 3 bytes. Staff files may reach 5 << 20 = 5,242,880 bytes, students' files 2 << 20
    // = 2,097,152.
    if (bytes.size() > maxBytes) continue;
    out.push_back(a);
  }
  return out;
}

// The section's class teacher looks after the homework another sets there; no body sets it.
void lookAfter(Service &s, const Request &r, Json &hw) {
  // Erased first, so a value from the body or from an earlier class or teacher cannot survive. The
  // field is then set only if the section has a class teacher other than the setter; its absence
  // means nobody else looks after the work.
  hw.erase("looked_after_by");
  const QString lead = s.db.scalar(u"SELECT COALESCE(class_teacher_id, '') FROM sections WHERE school_id = ? AND id = ?"_s,
                                   {schoolHomework(r), text(hw, "section_id")})
                           .toString();
  if (!lead.isEmpty() && lead != text(hw, "teacher_id")) hw["looked_after_by"] = str(lead);
}

// The mark work keeps once its class has been told of it, so publishing it again (after setting
// it back to draft) tells nobody a second time. No body sets it.
constexpr const char *kToldAt = "section_told_at";

// Work published with the bell ticked tells the class and their guardians, once; a draft tells
// nobody until it is published.
void ringHomework(Service &s, const Request &r, Json &hw) {
  // Only a literal true in notify rings; missing or null does not. The stamp goes into hw itself,
  // so callers must run this before storing the row, or the mark of having told the class is lost.
  if (text(hw, "publish_status") != u"published" || hw.value("notify", Json(false)) != Json(true) || hw.contains(kToldAt))
    return;
  hw[kToldAt] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // Families are told the last day of acceptance, the date that also decides whether they can hand
  // in.
  const QString due = dueOf(hw);
  QString subject = subjectNames(s, r).value(text(hw, "subject_id"));
  if (subject.isEmpty()) subject = college::subjectTitle(s.db, schoolHomework(r), text(hw, "subject_id"));
  bell::ring(s.db, schoolHomework(r), bell::sectionFamilies(s.db, schoolHomework(r), text(hw, "section_id")),
             bell::homeworkSet(subject, text(hw, "title"), due, text(hw, "id")), r.who().userId);
}

Reply create(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString section = requiredText(body, "section_id").trimmed();
  const QString title = requiredText(body, "title").trimmed();
  if (section.isEmpty()) fail(422, u"Pick a class for the homework."_s);
  if (title.isEmpty()) fail(422, u"A title is needed."_s);
  checkFields(s, r, body);
  Json hw = body;
  // Fields set from here on replace whatever the body carried, so a caller cannot choose the id or
  // the maker. The id must exist before ringHomework, which passes it to the notice.
  hw["id"] = str(newId());
  hw["title"] = str(title);
  // A teacher named in the body is kept. Otherwise it is the caller's own staff record, and with
  // no such record the work has no teacher and only created_by ties it to its maker.
  if (!hw.contains("teacher_id") || hw["teacher_id"].is_null())
    if (const auto me = ownStaffId(s, r)) hw["teacher_id"] = str(*me);
  if (!hw.contains("publish_status")) hw["publish_status"] = "published";
  // its maker keeps it, with a staff record or without
  hw["created_by"] = str(r.who().userId);
  hw["attachments"] = keptAttachments(body.value("attachments", Json::array()), 5 << 20);
  hw["created_at"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // The body was copied whole, so a told mark sent with it has to go before ringHomework, which
  // would take it as proof that the class already knows.
  hw.erase(kToldAt);
  // The order counts: lookAfter compares with teacher_id, so that must be settled first, and both
  // calls change hw, so the insert comes last.
  lookAfter(s, r, hw);
  ringHomework(s, r, hw);
  insert(s, r, "homework", text(hw, "teacher_id"), hw);
  return {201, forStaff(s, r, hw)};
}

Reply update(Service &s, const Request &r) {
  requireStaff(r.who());
  Row row = homeworkOr404(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  checkFields(s, r, body);
  if (body.contains("publish_status")) {
    const QString ps = text(body, "publish_status");
    if (ps != u"draft" && ps != u"published" && ps != u"closed") fail(422, u"Unknown homework status."_s);
  }
  // Taken before the merge, since the loop overwrites these fields and the later steps need to
  // know what changed.
  const QString section = text(row.data, "section_id"), setter = text(row.data, "teacher_id");
  const bool wasDraft = text(row.data, "publish_status") == u"draft";
  for (auto it = body.begin(); it != body.end(); ++it) {
    // These keys belong to the server. Changing id would break the link to the hand-ins, and
    // dropping the told mark would ring the class again. Other keys replace the stored value
    // whole, and keys not sent stay as they are.
    if (it.key() == "id" || it.key() == "looked_after_by" || it.key() == "created_by" || it.key() == kToldAt) continue;
    row.data[it.key()] = it.key() == "attachments" ? keptAttachments(it.value(), 5 << 20) : it.value();
  }
  // handed to another class or teacher: who looks after it follows
  if (text(row.data, "section_id") != section || text(row.data, "teacher_id") != setter) lookAfter(s, r, row.data);
  // a draft rings when it is published, and only the first time
  if (wasDraft) ringHomework(s, r, row.data);
  save(s, r, row.id, row.data);
  return {200, forStaff(s, r, row.data)};
}

Reply remove(Service &s, const Request &r) {
  requireStaff(r.who());
  const Row row = homeworkOr404(s, r, r.params[0]);
  const QString teacher = text(row.data, "teacher_id");
  const std::optional<QString> me = ownStaffId(s, r);
  // Either tie is enough: having created the record, or being its named teacher. Work without a
  // teacher_id can match only through its maker.
  requireOwnerOrPrincipal(r, madeByCaller(row.data, r.who()) || (me && !teacher.isEmpty() && teacher == *me),
                          u"Only the teacher who set this homework or the principal can delete it."_s);
  // Hand-ins are found by their owner, the homework's id, and are removed with it so that none is
  // left pointing at nothing. The notice is withdrawn last, under the same id.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'hw_submission' AND owner = ?"_s, {schoolHomework(r), row.id});
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolHomework(r), row.id});
  bell::withdraw(s.db, schoolHomework(r), u"homework"_s, row.id);
  return {200, Json{{"ok", true}}};
}

Reply summary(Service &s, const Request &r) {
  requireStaff(r.who());
  const auto section = r.arg(u"section_id"_s);
  qint64 activeHw = 0, activeAs = 0, pendingSubs = 0, overdue = 0, submitted = 0, pending = 0, late = 0, reviewed = 0;
  for (const Row &row : rowsOf(s, r, "homework")) {
    if (section && text(row.data, "section_id") != *section) continue;
    const Json hw = forStaff(s, r, row.data);
    const QString status = text(hw, "status");
    const bool open = status == u"active" || status == u"due_soon";
    // Only the task type "assignment" counts as an assignment; any other or missing type adds to
    // the homework figure.
    if (open) (text(hw, "task_type") == u"assignment" ? activeAs : activeHw) += 1;
    if (status == u"overdue") ++overdue;
    const qint64 subs = hw.value("submissions_count", qint64(0)), total = hw.value("total_students", qint64(0));
    // Held at zero for each piece of work. With 30 pupils, one task with 32 hand-ins and one with
    // 20 give 0 + 10 = 10 pending; without the floor the surplus would hide two missing ones. The
    // reply carries this sum under both pending_submissions and pending.
    pendingSubs += std::max<qint64>(0, total - subs);
    submitted += subs;
    pending += std::max<qint64>(0, total - subs);
    reviewed += hw.value("reviewed_count", qint64(0));
    for (const Row &sub : submissionsOf(s, r, row.id))
      if (sub.data.value("is_late", false)) ++late;
  }
  return {200, Json{{"active_homework", activeHw}, {"active_assignments", activeAs}, {"pending_submissions", pendingSubs},
                    {"overdue_tasks", overdue}, {"submitted", submitted}, {"pending", pending}, {"late", late},
                    {"reviewed", reviewed}}};
}

// ---- hand-ins ------------------------------------------------------------------------------

Reply submissions(Service &s, const Request &r) {
  requireStaff(r.who());
  const Row hw = homeworkOr404(s, r, r.params[0]);
  Json rows = Json::array();
  for (const Row &sub : submissionsOf(s, r, hw.id)) rows.push_back(sub.data);
  return {200, Json{{"items", rows}}};
}

QString studentName(Service &s, const Request &r, const QString &studentId) {
  // The college desk's record is preferred and the students table is the fallback, so both kinds
  // of student get a name. The name is copied into the hand-in when it is made.
  if (const auto college = college::deskStudent(s.db, schoolHomework(r), studentId))
    return QString(text(*college, "first_name") + u' ' + text(*college, "last_name")).trimmed();
  return s.db.scalar(u"SELECT first_name || ' ' || COALESCE(last_name, '') FROM students WHERE school_id = ? AND id = ?"_s,
                     {schoolHomework(r), studentId})
      .toString()
      .trimmed();
}

// A student hands in (again): the answer and the files replace the earlier ones, and any mark
// is cleared so the work is marked afresh.
Reply submit(Service &s, const Request &r) {
  if (r.who().role != u"student") fail(403, u"Only students hand in homework."_s);
  const Row hw = homeworkOr404(s, r, r.params[0]);
  const QVariant me = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {schoolHomework(r), r.who().userId});
  if (!me.isValid()) fail(404, u"No student record for this account."_s);
  const QString studentId = me.toString();
  // The rule shown to the student is the one enforced here: marked, expired or closed work is
  // refused with 409, so a change to can_submit in forStudent changes what this accepts.
  const Json view = forStudent(s, r, hw.data, studentId, {}, {});
  if (!view.value("can_submit", true)) fail(409, u"This homework can no longer be handed in."_s);
  const Json &body = requiredObject(r.body);
  const QString content = body.contains("content") && !body["content"].is_null() ? text(body, "content") : QString();
  const Json files = keptAttachments(body.value("attachments", Json::array()), 2 << 20);
  // Tested on the files that were kept: a lone file over the limit has been dropped by now, so
  // without text the hand-in is refused, not stored empty.
  if (content.trimmed().isEmpty() && files.empty()) fail(422, u"Type an answer or attach a file."_s);
  std::optional<Row> earlier;
  for (const Row &sub : submissionsOf(s, r, hw.id))
    if (text(sub.data, "student_id") == studentId) earlier = sub;
  // Lateness goes by due_date, acceptance by the last day. Due 10 June with last day 12 June: work
  // on the 11th is accepted as late, on the 13th it is refused. With no separate last day, nothing
  // accepted here is late.
  const QDate due = QDate::fromString(text(hw.data, "due_date").left(10), Qt::ISODate);
  // Built from nothing except the earlier id, so suggested marks and remarks on the old answer
  // fall away. Keeping the id means the row is replaced, not doubled.
  Json sub{{"id", earlier ? str(earlier->id) : str(newId())},
           {"homework_id", str(hw.id)},
           {"student_id", str(studentId)},
           {"student_name", str(studentName(s, r, studentId))},
           {"content", str(content)},
           {"attachments", files},
           {"status", "submitted"},
           {"grade", nullptr},
           {"feedback", nullptr},
           {"is_late", due.isValid() && today() > due},
           {"submitted_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  if (earlier) save(s, r, earlier->id, sub);
  else insert(s, r, "hw_submission", hw.id, sub);
  return {earlier ? 200 : 201, sub};
}

// The class report's line for one student: handed in or not, late, grade and remark.
Reply recordLine(Service &s, const Request &r) {
  requireStaff(r.who());
  const Row hw = homeworkOr404(s, r, r.params[0]);
  const QString studentId = r.params[1];
  // The student may be known to either source, as in studentName; only when both lack the id is it
  // refused.
  if (!s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {schoolHomework(r), studentId}).isValid() &&
      !college::deskStudent(s.db, schoolHomework(r), studentId))
    fail(404, u"No such student."_s);
  const Json &body = requiredObject(r.body);
  std::optional<Row> earlier;
  for (const Row &sub : submissionsOf(s, r, hw.id))
    if (text(sub.data, "student_id") == studentId) earlier = sub;
  // Not handed in is stored as no row at all, so unticking deletes the hand-in with its answer and
  // files. If there was none, nothing happens and the reply is still ok.
  if (!optionalFlag(body, "submitted", false)) {
    if (earlier) s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolHomework(r), earlier->id});
    return {200, Json{{"ok", true}}};
  }
  // Starting from the earlier data keeps the student's own answer and files while staff change the
  // line. No deadline is tested here, so staff can record work after it has closed.
  Json sub = earlier ? earlier->data
                     : Json{{"id", str(newId())}, {"homework_id", str(hw.id)}, {"student_id", str(studentId)},
                            {"student_name", str(studentName(s, r, studentId))}, {"content", ""}, {"attachments", Json::array()},
                            {"submitted_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  // Late is what staff say, not worked out from dates as in submit. The next fields are rewritten
  // on each call too, so a grade or remark left out of the body is cleared.
  sub["is_late"] = optionalFlag(body, "is_late", false);
  sub["grade"] = body.contains("grade") ? body["grade"] : Json(nullptr);
  sub["feedback"] = body.contains("feedback") ? body["feedback"] : Json(nullptr);
  sub["status"] = body.contains("grade") ? "reviewed" : "submitted";
  if (earlier) save(s, r, earlier->id, sub);
  else insert(s, r, "hw_submission", hw.id, sub);
  return {200, sub};
}

std::optional<Row> submissionById(Service &s, const Request &r, const QString &id) { return rowById(s, r, "hw_submission", id); }

Reply review(Service &s, const Request &r) {
  requireStaff(r.who());
  auto sub = submissionById(s, r, r.params[0]);
  if (!sub) fail(404, u"No such hand-in."_s);
  const Json &body = requiredObject(r.body);
  // Read before the overwrite, so that saving the same grade again adds no second audit entry.
  const QString gradeBefore = text(sub->data, "grade");
  sub->data["grade"] = str(text(body, "grade").trimmed());
  sub->data["feedback"] = str(text(body, "feedback").trimmed());
  // Set even when only feedback is given, and that alone stops the student from handing in again.
  // The grade is kept as text, so a number sent as 18 is stored as "18".
  sub->data["status"] = "reviewed";
  save(s, r, sub->id, sub->data);
  // the teacher's mark is a grade recorded; feedback alone is not
  if (const QString grade = text(sub->data, "grade"); !grade.isEmpty() && grade != gradeBefore) {
    const QString title = text(homeworkOr404(s, r, text(sub->data, "homework_id")).data, "title");
    audit::record(s.db, schoolHomework(r), r.who(),
                  {u"grade.record"_s, title + u" marked "_s + grade + (text(sub->data, "student_name").isEmpty() ? QString() : u" for "_s + text(sub->data, "student_name")),
                   u"homework_submission"_s, sub->id});
  }
  return {200, sub->data};
}

// The marker's suggestion: the same answer always earns the same mark.
void suggest(Json &sub, const Json &hw) {
  // Without a numeric max_marks the suggestion is out of 100.
  const double max = hw.contains("max_marks") && hw["max_marks"].is_number() ? hw["max_marks"].get<double>() : 100.0;
  // The hash covers the hand-in's id and its text, not the files. Since submit keeps the id, the
  // same text handed in again gets the same suggestion, while two students with equal text may
  // differ.
  const QByteArray h = QCryptographicHash::hash((text(sub, "id") + text(sub, "content")).toUtf8(), QCryptographicHash::Sha1);
  // The remainder runs from 0 to 40, so the share lies between 0.55 and 0.95. A first byte of 100
  // leaves 18, a share of 0.73 and medium confidence.
  const double share = 0.55 + double(quint8(h[0]) % 41) / 100.0;
  sub["ai_status"] = "graded";
  // Rounded to the nearest half mark: out of 20 at a share of 0.73, 14.6 doubles to 29.2, rounds
  // to 29 and gives 14.5. Only ai_ fields are written, so grade and status stay the teacher's.
  sub["ai_marks"] = std::round(max * share * 2.0) / 2.0;
  sub["ai_max_marks"] = max;
  sub["ai_confidence"] = share > 0.8 ? "high" : share > 0.65 ? "medium" : "low";
  sub["ai_feedback"] = share > 0.8 ? "Clear, complete answers." : "Mostly right; show the working on the longer answers.";
}

Reply aiCheck(Service &s, const Request &r) {
  requireStaff(r.who());
  const Row hw = homeworkOr404(s, r, r.params[0]);
  // Called once for the whole batch, and after the homework is found, so an unknown id answers 404
  // before any use is registered.
  ai::use(s.db, r, u"grading"_s);
  qint64 queued = 0;
  for (Row &sub : submissionsOf(s, r, hw.id)) {
    if (!text(sub.data, "grade").isEmpty()) continue; // a teacher's mark stands
    suggest(sub.data, hw.data);
    save(s, r, sub.id, sub.data);
    ++queued;
  }
  // The suggestions are already saved when this answers; queued is the number of hand-ins marked
  // in this call.
  return {200, Json{{"queued", queued}}};
}

Reply aiGrade(Service &s, const Request &r) {
  requireStaff(r.who());
  auto sub = submissionById(s, r, r.params[0]);
  if (!sub) fail(404, u"No such hand-in."_s);
  // The homework is needed for its max_marks. Unlike aiCheck, this also runs on work that has a
  // grade, placing the suggestion beside it.
  const Row hw = homeworkOr404(s, r, text(sub->data, "homework_id"));
  ai::use(s.db, r, u"grading"_s);
  suggest(sub->data, hw.data);
  save(s, r, sub->id, sub->data);
  return {200, Json{{"queued", 1}}};
}

// ---- the student and the guardian ----------------------------------------------------------

// The homework a pupil's lists hold: her section's, and what she handed in to a section she was
// in before a move (with its grade and feedback); what she did not hand in there is not hers.
bool pupilsHomework(const Json &hw, const QString &section, const QSet<QString> &handedIn) {
  // The draft test comes first and covers both cases: work set back to draft disappears even for a
  // pupil who handed it in.
  return visibleToFamilies(hw) && (text(hw, "section_id") == section || handedIn.contains(text(hw, "id")));
}

QSet<QString> handedInBy(Service &s, const Request &r, const QString &studentId) {
  QSet<QString> out;
  // Hand-ins are filed by homework, not by student, so the school's whole set is read and sifted.
  // Callers do this once before their loop, not once per homework.
  for (const Row &sub : rowsOf(s, r, "hw_submission"))
    if (text(sub.data, "student_id") == studentId) out.insert(text(sub.data, "homework_id"));
  return out;
}

Reply mine(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, section_id FROM students WHERE school_id = ? AND user_id = ?"_s, {schoolHomework(r), r.who().userId});
  if (!q.next()) fail(404, u"No student record for this account."_s);
  // The section comes from the college desk's lookup, which pupilsHomework then compares with each
  // homework's section_id.
  const QString id = q.value(0).toString(), section = college::pupilSection(s.db, schoolHomework(r), id);
  const auto subjects = subjectNames(s, r);
  const auto teachers = teacherNames(s, r);
  const QSet<QString> handedIn = handedInBy(s, r, id);
  Json rows = Json::array();
  for (const Row &row : rowsOf(s, r, "homework"))
    if (pupilsHomework(row.data, section, handedIn)) rows.push_back(forStudent(s, r, row.data, id, subjects, teachers));
  return {200, Json{{"items", rows}}};
}

Reply childHomework(Service &s, const Request &r) {
  // The join is the access check: the child must be linked to a guardian record of this user in
  // this school. An unlinked child and an unknown one both answer 404.
  QSqlQuery q = s.db.run(u"SELECT st.id, st.section_id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "JOIN students st ON st.id = sg.student_id WHERE g.school_id = ? AND g.user_id = ? AND st.id = ? LIMIT 1"_s,
                         {schoolHomework(r), r.who().userId, r.params[0]});
  if (!q.next()) fail(404, u"Child not found."_s);
  const QString id = q.value(0).toString(), section = college::pupilSection(s.db, schoolHomework(r), id);
  const auto subjects = subjectNames(s, r);
  const auto teachers = teacherNames(s, r);
  const QSet<QString> handedIn = handedInBy(s, r, id);
  Json rows = Json::array();
  for (const Row &row : rowsOf(s, r, "homework")) {
    if (!pupilsHomework(row.data, section, handedIn)) continue;
    Json hw = forStudent(s, r, row.data, id, subjects, teachers);
    // A copy, so its values stay usable after my_submission is erased from hw below.
    const Json sub = hw["my_submission"];
    // Guardians get a simpler set of statuses: closed work that was not handed in reads closed,
    // not overdue or active, and due_soon reads active. Work that was handed in keeps completed.
    if (!sub.is_object() && text(hw, "publish_status") == u"closed") hw["status"] = "closed";
    else if (text(hw, "status") == u"due_soon") hw["status"] = "active";
    if (sub.is_object()) {
      // The hand-in is laid flat on the homework. Without one, these keys are not added, so a
      // reader must allow for their absence.
      hw["submitted_at"] = sub.value("submitted_at", Json(nullptr));
      hw["grade"] = sub.value("grade", Json(nullptr));
      hw["is_late"] = sub.value("is_late", false);
      hw["reviewed"] = text(sub, "status") == u"reviewed";
      hw["feedback"] = sub.value("feedback", Json(nullptr));
      hw["submitted_attachments"] = sub.value("attachments", Json::array());
    }
    // What the student may still do is of no use in the guardian's view, so the fields forStudent
    // added for it are taken out.
    hw.erase("my_submission");
    hw.erase("can_submit");
    hw.erase("locked_reason");
    rows.push_back(hw);
  }
  return {200, Json{{"items", rows}}};
}

// ---- the assistant -------------------------------------------------------------------------

// A drafting answer built from the question itself, the same for the same question.
Reply ask(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString question = requiredText(body, "question");
  QString topic = u"the lesson"_s;
  int count = 5;
  // The question may carry its settings on lines of their own; if one repeats, the last counts.
  // "Topic: Fractions" and "Write 8 numbered questions" give eight questions on Fractions; without
  // them it is 5 on the lesson.
  for (const QString &line : question.split(u'\n')) {
    if (line.startsWith(u"Topic: ")) topic = line.mid(7).trimmed();
    static const QRegularExpression write(u"^Write (\\d+) numbered questions"_s);
    if (const auto m = write.match(line); m.hasMatch()) count = m.captured(1).toInt();
  }
  // A draft needs both the teacher persona and the word JSON in the question; everything else is
  // chat.
  const bool chat = text(body, "persona") != u"teacher" || !question.contains(u"JSON");
  // Only chat can be stopped here, and the wall's reply goes out before ai::use is reached.
  if (chat)
    if (std::optional<Json> wall = assistantWall(s, r, text(body, "conversation_id"))) return {200, *wall};
  ai::use(s.db, r, chat ? u"assistant"_s : u"assignment"_s);
  if (chat) {
    // a chat question: answered and kept in the asker's conversation, with the credits left
    const QString answer = assistantAnswer(s, r, question);
    Json reply = assistantTurn(s, r, text(body, "conversation_id"), question, answer);
    reply["answer"] = str(answer);
    return {200, reply};
  }
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines << QString::number(i) + u". Explain one idea of "_s + topic + u" with an example of your own. (2 marks)"_s;
  // Each question is worth 2 marks, so eight make max_marks 16. The draft is sent as JSON text
  // after a short lead-in, under a new conversation id, and is not saved as homework.
  const Json draft{{"title", str(topic + u" — practice questions"_s)}, {"description", str(lines.join(u'\n'))},
                   {"max_marks", 2 * count}};
  return {200, Json{{"answer", "Here is a draft: " + draft.dump()}, {"conversation_id", str(newId())}}};
}

} // namespace

void addHomeworkRoutes(Router &router, Service &s) {
  // Every route takes the school rule unless another is named; those that students or guardians
  // call pass members. The stored handler holds the Service by reference, so it must outlive the
  // router, and copies fn because the parameter ends with this call.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/homework", list);
  on("POST", "/api/erp/homework", create);
  on("GET", "/api/erp/homework/mine", mine, members);
  on("GET", "/api/erp/homework/summary", summary);
  // Each {} fills r.params in order from the left. The handlers index it without a test, so a path
  // and its handler must change together.
  on("PATCH", "/api/erp/homework/{}", update);
  on("DELETE", "/api/erp/homework/{}", remove);
  on("GET", "/api/erp/homework/{}/submissions", submissions);
  on("POST", "/api/erp/homework/{}/submissions", submit, members);
  // The one path with two parameters: recordLine reads the homework from params[0] and the
  // student, not a hand-in, from params[1].
  on("POST", "/api/erp/homework/{}/submissions/{}", recordLine);
  on("POST", "/api/erp/homework/{}/ai-check", aiCheck);
  on("POST", "/api/erp/homework/submissions/{}/review", review);
  on("POST", "/api/erp/homework/submissions/{}/ai-grade", aiGrade);
  on("GET", "/api/erp/guardians/me/children/{}/homework", childHomework, members);
  on("POST", "/api/ai/assistant/ask", ask, members);
}

} // namespace kavrel::standin
