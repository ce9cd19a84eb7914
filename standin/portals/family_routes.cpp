// What the student and family portals read besides the figures: who teaches a class (from the
// sections' class teachers and the teachers' assignments), the ratings a family gives teachers,
// the library's catalogue and a student's loans, and one-to-one conversations.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "home/bell.h"
#include "records/meeting_store.h"
#include "service/paging.h"
#include "service/routes.h"

#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// These are values of the kind column in the shared records table. Rows already stored are found
// by them, so a changed string would hide the earlier rows.
const QString feedbackKind = u"teacher-feedback"_s;
const QString conversationKind = u"conversation"_s;
const QString messageKind = u"message"_s;

// UTC with milliseconds gives a fixed width, so two stamps compare as text in time order. The
// conversation list depends on that.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Reads a member without failing: a missing key and null both give an empty string, and a value
// that isn't a string comes back as its JSON text, so 5 becomes "5". Callers therefore can't tell
// absent from empty.
QString text(const Json &o, const char *key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  return qstr(it->dump());
}

// The section and class members are empty for a pupil who has no section, because the queries
// reach those tables by LEFT JOIN.
struct Pupil {
  QString id, sectionId, classId, className, sectionName, admissionNo;
};

// pupilFrom reads these columns by position, so their order must match the order of Pupil's
// members. A query that continues this text must use the aliases st, se and c.
const QString pupilColumns = u"SELECT st.id, st.section_id, se.class_id, c.name, se.name, st.admission_no "_s;

// A college student stands in their batch, which the college's lists give as the section.
void placeInBatch(Service &s, const Request &r, Pupil &p) {
  // The school is read without a check, here and in the handlers below, so they need a caller who
  // is signed in to a school.
  const QString school = *r.who().schoolId;
  if (!college::isCollegeSchool(s.db, school)) return;
  p.sectionId = college::pupilSection(s.db, school, p.id);
  // A batch has no class behind it, so the class id from the sections join must not linger.
  // teachersOf lists a college's subjects from its courses and doesn't need it.
  p.classId.clear();
  const auto names = college::sectionNames(s.db, school, p.sectionId);
  p.className = names ? names->className : QString();
  p.sectionName = names ? names->name : QString();
}

// Reads the row the query stands on, so the caller must have had a successful next() first. Batch
// placement comes last because it overwrites the section and class found by the join.
Pupil pupilFrom(Service &s, const Request &r, QSqlQuery &q) {
  Pupil p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
  placeInBatch(s, r, p);
  return p;
}

// A child of the signed-in guardian, or 404: nobody reads another family's child.
Pupil linkedPupil(Service &s, const Request &r) {
  // The guardian is matched by login and school as well as by child, so a child who doesn't exist
  // and a child of another family get the same 404. The read after the check relies on fail not
  // returning.
  QSqlQuery q = s.db.run(pupilColumns + u"FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "JOIN students st ON st.id = sg.student_id LEFT JOIN sections se ON se.id = st.section_id "
                         "LEFT JOIN classes c ON c.id = se.class_id WHERE g.school_id = ? AND g.user_id = ? AND st.id = ? LIMIT 1"_s,
                         {*r.who().schoolId, r.who().userId, r.params[0]});
  if (!q.next()) fail(404, u"Child not found."_s);
  return pupilFrom(s, r, q);
}

// The LEFT JOINs keep a student who has no section yet; such a student is found with empty names
// instead of getting the 404.
Pupil ownPupil(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(pupilColumns + u"FROM students st LEFT JOIN sections se ON se.id = st.section_id "
                         "LEFT JOIN classes c ON c.id = se.class_id WHERE st.school_id = ? AND st.user_id = ? LIMIT 1"_s,
                         {*r.who().schoolId, r.who().userId});
  if (!q.next()) fail(404, u"No student record for this account."_s);
  return pupilFrom(s, r, q);
}

// Gives JSON null when the staff id is not in this school, and the callers must allow for that. A
// staff member without a login gets a null user_id.
Json teacherOf(Service &s, const QString &school, const QString &staffId, const char *role) {
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, user_id FROM staff WHERE school_id = ? AND id = ?"_s, {school, staffId});
  if (!q.next()) return nullptr;
  const QString user = q.value(3).toString();
  return Json{{"staff_id", str(q.value(0).toString())},
              {"name", str(QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed())},
              {"role", role},
              {"user_id", user.isEmpty() ? Json(nullptr) : Json(str(user))}};
}

// Builds the answer in three steps: the label and class teacher, then a map of staff and weekly
// periods by subject from the desk rows, then one row for each subject. Colleges and schools
// differ only in the label and in where the list of subjects comes from.
Reply teachersOf(Service &s, const Request &r, const Pupil &p) {
  const QString school = *r.who().schoolId;
  // Without a section there is nothing to look up, so the answer keeps its shape with nulls and an
  // empty list.
  if (p.sectionId.isEmpty()) return {200, Json{{"class_label", nullptr}, {"class_teacher", nullptr}, {"subjects", Json::array()}}};
  const std::vector<college::WeekCourse> courses = college::isCollegeSchool(s.db, school)
                                                       ? college::weekCourses(s.db, school, p.sectionId)
                                                       : std::vector<college::WeekCourse>();
  QString cls = p.className;
  // A class named "7" with section "B" becomes "Class 7-B", while one named "Nursery" stays
  // "Nursery-B".
  if (!cls.isEmpty() && cls[0].isDigit()) cls = u"Class "_s + cls;
  // a batch is named on its own, as the college's lists name it
  const QString label = college::isCollegeSchool(s.db, school) ? p.sectionName : cls + u'-' + p.sectionName;
  Json lead = nullptr;
  QSqlQuery sec = s.db.run(u"SELECT class_teacher_id FROM sections WHERE id = ?"_s, {p.sectionId});
  // The lead stays null both when no class teacher is set and when the id leads to no staff row of
  // the school.
  if (sec.next() && !sec.value(0).toString().isEmpty()) lead = teacherOf(s, school, sec.value(0).toString(), "class");
  // who teaches each subject of the section, and how often, from the desk's assignments and timetable
  QHash<QString, QStringList> bySubject;
  QHash<QString, int> periods;
  // The section id sits inside the JSON, so the query takes the whole school and the loop filters.
  // The order by seq matters: the first teacher assigned to a subject becomes its primary one.
  QSqlQuery rows = s.db.run(u"SELECT kind, data FROM desk_rows WHERE school_id = ? AND kind IN ('assignment', 'timetable') ORDER BY seq"_s,
                            {school});
  while (rows.next()) {
    const Json d = jsonColumn(rows.value(1));
    if (text(d, "section_id") != p.sectionId) continue;
    const QString subject = text(d, "subject_id");
    if (rows.value(0).toString() == u"timetable") {
      // Each timetable row of the section is one period, so five rows for a subject give
      // periods_per_week 5.
      if (!subject.isEmpty()) periods[subject] += 1;
      continue;
    }
    const QString staff = text(d, "staff_id");
    // The same teacher can be assigned to a subject more than once and is listed once, at the
    // first place.
    if (!staff.isEmpty() && !bySubject[subject].contains(staff)) bySubject[subject] << staff;
  }
  Json subjects = Json::array();
  const auto subjectRow = [&](const QString &id, const QString &name, const QStringList &staff) {
    Json teachers = Json::array();
    for (int i = 0; i < staff.size(); ++i) {
      // The role follows the position in the list, not the order of those found. A staff id that
      // leads to no row is left out and the others keep their roles.
      Json t = teacherOf(s, school, staff[i], i == 0 ? "primary" : "co-teacher");
      if (!t.is_null()) teachers.push_back(t);
    }
    // A subject that is not in the timetable gets null periods, not 0, so a reader can tell "not
    // planned" from a count.
    subjects.push_back(Json{{"subject_id", str(id)},
                            {"subject", str(name)},
                            {"periods_per_week", periods.contains(id) ? Json(periods.value(id)) : Json(nullptr)},
                            {"teachers", teachers}});
  };
  // a batch's subjects are its courses of this semester, taught by those the principal named for it
  if (college::isCollegeSchool(s.db, school)) {
    for (const college::WeekCourse &c : courses) {
      // The course's own teachers go first, which makes the first of them the primary one. The
      // desk's assignments add only those not yet listed.
      QStringList staff = c.own;
      for (const QString &t : bySubject.value(c.id))
        if (!staff.contains(t)) staff << t;
      subjectRow(c.id, c.title, staff);
    }
    return {200, Json{{"class_label", str(label)}, {"class_teacher", lead}, {"subjects", subjects}}};
  }
  // A subject without a class belongs to the whole school and is listed for each class. One with
  // no teacher still appears, with an empty teachers list.
  QSqlQuery subs = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND (class_id IS NULL OR class_id = ?) ORDER BY code"_s,
                            {school, p.classId});
  while (subs.next()) subjectRow(subs.value(0).toString(), subs.value(1).toString(), bySubject.value(subs.value(0).toString()));
  return {200, Json{{"class_label", str(label)}, {"class_teacher", lead}, {"subjects", subjects}}};
}

// ---- teacher feedback ----

Reply myFeedback(Service &s, const Request &r) {
  // The author is stored inside the JSON, so the rows are filtered after reading. rowid settles
  // the order of two rows with the same created_at.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s,
                         {*r.who().schoolId, feedbackKind});
  Json items = Json::array();
  while (q.next()) {
    Json d = jsonColumn(q.value(0));
    if (text(d, "submitted_by") == r.who().userId) items.push_back(d);
  }
  return {200, Json{{"items", items}}};
}

// The checks come before the insert, so a rejected rating leaves no row. The stored JSON is also
// the reply.
Reply submitFeedback(Service &s, const Request &r) {
  if (r.who().role != u"parent" && r.who().role != u"student") fail(403, u"Only students and parents rate teachers."_s);
  const Json &body = requiredObject(r.body);
  const QString teacher = requiredText(body, "teacher_id");
  // Kept as JSON so its type can be tested: 4 passes, while 4.5, "4" and a missing rating fail
  // before the range is looked at.
  const Json rating = body.value("rating", Json());
  if (!rating.is_number_integer() || rating.get<qint64>() < 1 || rating.get<qint64>() > 5)
    invalid(422, u"The rating must be a whole number from 1 to 5."_s, u"invalid_field"_s, Json{{"field", "rating"}});
  static const QStringList categories{u"general"_s, u"teaching"_s, u"communication"_s, u"fairness"_s, u"support"_s};
  // A missing category reads as empty and fails here too. Passing this test also proves that body
  // holds the key as a string, which the row built below relies on.
  if (!categories.contains(text(body, "category")))
    invalid(422, u"category is not one of the five."_s, u"invalid_field"_s, Json{{"field", "category"}});
  // Looking within the caller's school keeps a staff id of another school from being rated.
  if (s.db.scalar(u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND id = ?"_s, {*r.who().schoolId, teacher}).toInt() == 0)
    invalid(422, u"No such teacher."_s, u"invalid_field"_s, Json{{"field", "teacher_id"}});
  const QString comment = text(body, "comment");
  if (comment.size() > 2000) invalid(422, u"The comment can be at most 2000 characters."_s, u"invalid_field"_s, Json{{"field", "comment"}});
  const QString id = newId();
  Json row{{"id", str(id)}, {"teacher_id", str(teacher)}, {"rating", rating}, {"category", body["category"]},
           {"submitter_role", str(r.who().role)}, {"submitted_by", str(r.who().userId)},
           {"comment", comment.isEmpty() ? Json(nullptr) : Json(str(comment))}, {"status", "new"}, {"created_at", str(stamp())}};
  // The same id goes into the column and into the JSON: reviewFeedback searches by the column,
  // while clients get it from the data.
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, *r.who().schoolId, feedbackKind, jsonText(row), stamp(), stamp()});
  return {201, row};
}

// The school's feedback is the principal's to read; the teachers rated never see it.
void principalOnly(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal reviews teacher feedback."_s);
}

std::vector<Json> schoolFeedbackRows(Service &s, const Request &r) {
  // Newest first, with rowid to settle equal times, so the pages don't shift between two requests
  // over the same rows.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {*r.who().schoolId, feedbackKind});
  std::vector<Json> rows;
  while (q.next()) {
    Json d = jsonColumn(q.value(0));
    // A row without a status counts as new, so the list and the summary agree on it. The stored
    // row isn't changed.
    if (text(d, "status").isEmpty()) d["status"] = "new";
    rows.push_back(d);
  }
  return rows;
}

Reply schoolFeedback(Service &s, const Request &r) {
  principalOnly(r);
  const std::vector<Json> rows = schoolFeedbackRows(s, r);
  const Page page = pageOf(r);
  Json slice = Json::array();
  // Pages are cut from the full list in memory. An offset past the end gives an empty page, and
  // the total still tells how many rows there are.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

// Counts, the mean rating, and each teacher's mean, lowest first.
Reply feedbackSummary(Service &s, const Request &r) {
  principalOnly(r);
  // Dismissed rows are part of total only, so new_count and reviewed_count need not add up to it.
  qint64 total = 0, fresh = 0, reviewed = 0;
  double sum = 0;
  QMap<QString, std::pair<double, qint64>> byTeacher;
  for (const Json &d : schoolFeedbackRows(s, r)) {
    ++total;
    fresh += text(d, "status") == u"new";
    reviewed += text(d, "status") == u"reviewed";
    // A rating that is missing or not a number counts as 0 and still raises the count, which pulls
    // the mean down.
    const double rating = d.value("rating", Json(0)).is_number() ? d.value("rating", Json(0)).get<double>() : 0;
    sum += rating;
    auto &t = byTeacher[text(d, "teacher_id")];
    t.first += rating;
    ++t.second;
  }
  std::vector<Json> teachers;
  // A teacher is in the map only after a rating was added, so the count is at least 1 and the
  // division holds. Ratings of 5 and 4 give 4.5.
  for (auto it = byTeacher.cbegin(); it != byTeacher.cend(); ++it)
    teachers.push_back(Json{{"teacher_id", str(it.key())}, {"average", it->first / double(it->second)}, {"count", it->second}});
  // The sort is stable, so teachers with equal means stay in the order of their ids, as the map
  // gives them.
  std::stable_sort(teachers.begin(), teachers.end(), [](const Json &a, const Json &b) { return a["average"].get<double>() < b["average"].get<double>(); });
  return {200, Json{{"total", total}, {"new_count", fresh}, {"reviewed_count", reviewed},
                    {"average_rating", total ? sum / double(total) : 0.0}, {"by_teacher", teachers}}};
}

Reply reviewFeedback(Service &s, const Request &r) {
  principalOnly(r);
  const Json &body = requiredObject(r.body);
  // The present status isn't looked at, so a reviewed row can later be dismissed. Each change
  // writes reviewed_at anew.
  const QString status = requiredText(body, "status");
  if (status != u"reviewed" && status != u"dismissed")
    invalid(422, u"status must be reviewed or dismissed."_s, u"invalid_field"_s, Json{{"field", "status"}});
  // The kind and school are part of the search, so the id of another sort of record, or of another
  // school's, ends in the 404. That is why the update below can go by id alone.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {*r.who().schoolId, feedbackKind, r.params[0]});
  if (!q.next()) fail(404, u"Feedback not found."_s);
  Json d = jsonColumn(q.value(0));
  d["status"] = str(status);
  d["reviewed_at"] = str(stamp());
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE id = ?"_s, {jsonText(d), stamp(), r.params[0]});
  return {200, d};
}

// ---- library: a fixed catalogue, and loans laid out from the student's admission number ----

// The school library's own shelf and the student's own loans, as the library desk keeps them.
Reply catalogue(Service &s, const Request &r) { return {200, Json{{"items", libraryShelf(s, *r.who().schoolId)}}}; }

Reply myLoans(Service &s, const Request &r) {
  // The loans hang on the caller's own student record, so an account without one gets ownPupil's
  // 404, not an empty list.
  const Pupil p = ownPupil(s, r);
  return {200, Json{{"items", libraryLoansOf(s, *r.who().schoolId, p.id)}}};
}

// ---- conversations between two people of one school ----

QString nameOf(Service &s, const QString &userId) {
  QSqlQuery q = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {userId});
  return q.next() ? q.value(0).toString() : QString();
}

// Only an active membership counts, so someone who has left the school can't be picked for a new
// conversation.
bool memberOfSchool(Service &s, const QString &school, const QString &userId) {
  return s.db.scalar(u"SELECT COUNT(*) FROM memberships WHERE school_id = ? AND user_id = ? AND status = 'active'"_s, {school, userId}).toInt() > 0;
}

// The gate for the handlers that work on one conversation. A chat of two other people gives the
// same 404 as a missing one, so its existence isn't revealed. It returns the record as stored,
// which is the form setFlags needs.
Json conversationOf(Service &s, const Request &r, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {*r.who().schoolId, conversationKind, id});
  if (!q.next()) fail(404, u"Conversation not found."_s);
  Json c = jsonColumn(q.value(0));
  // only its two people may read or write it
  if (text(c, "user_a") != r.who().userId && text(c, "user_b") != r.who().userId) fail(404, u"Conversation not found."_s);
  return c;
}

QString roleOf(Service &s, const QString &school, const QString &userId) {
  QSqlQuery q = s.db.run(u"SELECT role FROM memberships WHERE school_id = ? AND user_id = ? AND status = 'active'"_s, {school, userId});
  return q.next() ? q.value(0).toString() : QString();
}

// One person's own flags on a conversation: archived, muted, blocked, marked_unread, deleted_at.
Json flagsOf(const Json &c, const QString &userId) {
  // The flags are kept by user id, as in {"flags": {"<user>": {"muted": true}}}. Anything missing
  // or of another type gives an empty object, so callers can read each flag with a default.
  const auto all = c.find("flags");
  if (all == c.end() || !all->is_object()) return Json::object();
  const auto it = all->find(userId.toStdString());
  return it != all->end() && it->is_object() ? *it : Json::object();
}

// Turns a stored conversation into the caller's view of it. It works on its own copy, adds derived
// members and drops the flags, so the result must never be saved back as the record.
Json shown(Service &s, const Request &r, Json c) {
  const QString me = r.who().userId;
  const QString other = text(c, "user_a") == me ? text(c, "user_b") : text(c, "user_a");
  c["participant_a"] = str(text(c, "user_a"));
  c["participant_b"] = str(text(c, "user_b"));
  c["other_user_id"] = str(other);
  c["other_name"] = str(nameOf(s, other));
  c["other_role"] = str(roleOf(s, *r.who().schoolId, other));
  // the newest message and the ones from the other person not read yet
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {*r.who().schoolId, messageKind});
  qint64 unread = 0;
  bool newest = true;
  while (q.next()) {
    const Json m = jsonColumn(q.value(0));
    // Messages of the whole school are read and matched here, because the conversation id is
    // inside the JSON.
    if (text(m, "conversation_id") != text(c, "id")) continue;
    // The rows come newest first, so the first match is the last message. A chat with no messages
    // gets no last_message members at all.
    if (newest) {
      c["last_message"] = str(text(m, "body"));
      c["last_message_at"] = str(text(m, "created_at"));
      c["last_sender_id"] = str(text(m, "sender_user_id"));
      newest = false;
    }
    // Only the other person's messages can be unread for the caller. The comparison adds 1 or 0.
    unread += text(m, "sender_user_id") != me && text(m, "read_at").isEmpty();
  }
  const Json mine = flagsOf(c, me), theirs = flagsOf(c, other);
  // unread is the count of messages, while marked_unread is the flag a person sets by hand; the
  // two are independent.
  c["unread"] = unread;
  c["marked_unread"] = mine.value("marked_unread", false);
  c["archived"] = mine.value("archived", false);
  c["muted"] = mine.value("muted", false);
  c["blocked"] = mine.value("blocked", false);
  // a block by either person closes the chat for both
  c["can_send"] = !mine.value("blocked", false) && !theirs.value("blocked", false);
  // The flags also hold the other person's settings, which the caller isn't to see beyond
  // can_send.
  c.erase("flags");
  return c;
}

// Asking twice for the same person gives the same conversation: 200 with the one that exists, 201
// only when a record is made.
Reply startConversation(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString other = requiredText(body, "recipient_user_id").trimmed();
  const QString school = *r.who().schoolId;
  if (other == r.who().userId) invalid(422, u"You cannot message yourself."_s, u"invalid_field"_s, Json{{"field", "recipient_user_id"}});
  if (!memberOfSchool(s, school, other)) invalid(422, u"No such person at this school."_s, u"invalid_field"_s, Json{{"field", "recipient_user_id"}});
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s, {school, conversationKind});
  while (q.next()) {
    const Json c = jsonColumn(q.value(0));
    const QString a = text(c, "user_a"), b = text(c, "user_b");
    // Either person may have started it, so the pair is compared both ways round.
    if ((a == r.who().userId && b == other) || (b == r.who().userId && a == other)) return {200, shown(s, r, c)};
  }
  const QString id = newId();
  // A new record has no flags member. setFlags creates it at the first change, and flagsOf reads
  // its absence as nothing set.
  Json c{{"id", str(id)}, {"user_a", str(r.who().userId)}, {"user_b", str(other)}, {"created_at", str(stamp())}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, conversationKind, jsonText(c), stamp(), stamp()});
  return {201, shown(s, r, c)};
}

// The signed-in user's conversations, newest message first.
Reply listConversations(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s,
                         {*r.who().schoolId, conversationKind});
  std::vector<Json> rows;
  while (q.next()) {
    const Json c = jsonColumn(q.value(0));
    if (text(c, "user_a") != r.who().userId && text(c, "user_b") != r.who().userId) continue;
    // A deletion hides the chat only until something newer arrives. Deleted at 10:00, it stays
    // away while the last message is from 10:00 or earlier, and returns with one from 10:05.
    const QString gone = text(flagsOf(c, r.who().userId), "deleted_at");
    Json row = shown(s, r, c);
    if (!gone.isEmpty() && text(row, "last_message_at") <= gone) continue;
    rows.push_back(row);
  }
  // The stamps sort as text. A chat with no message has an empty one and goes to the end.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "last_message_at") > text(b, "last_message_at"); });
  const Page page = pageOf(r);
  Json slice = Json::array();
  // The cut comes after the filter and the sort, so the pages and the total count only the chats
  // the caller sees.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

Reply conversationMessages(Service &s, const Request &r) {
  // Called only for its check: it ends the request with 404 unless the caller is one of the two
  // people.
  conversationOf(s, r, r.params[0]);
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {*r.who().schoolId, messageKind});
  // newest first; "before" is the id of the oldest message the caller holds
  Json rows = Json::array();
  const std::optional<QString> before = r.arg(u"before"_s);
  // Without a cursor each message qualifies from the start. With one, rows are skipped up to and
  // including it: for messages 5 to 1 and before = 3, the reply holds 2 and 1.
  bool older = !before;
  qint64 total = 0;
  while (q.next()) {
    Json m = jsonColumn(q.value(0));
    if (text(m, "conversation_id") != r.params[0]) continue;
    // Counted before the cursor test, so total is the size of the whole conversation on each page.
    ++total;
    if (!older) {
      older = text(m, "id") == *before;
      continue;
    }
    // files holds the attachments' contents as base64. The attachments list stays, and the
    // contents are fetched one by one through messageAttachment.
    m.erase("files");
    rows.push_back(m);
  }
  // A cursor that was never met would otherwise look like the end of the conversation.
  if (before && !older) fail(404, u"Message not found."_s);
  const Page page = pageOf(r);
  Json slice = Json::array();
  // Only the limit applies here, since the cursor has already moved the start.
  for (qint64 i = 0; i < qint64(rows.size()) && i < page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, total, page)};
}

// The signed-in user's conversation messages from others that they have not opened yet.
Reply unreadMessages(Service &s, const Request &r) {
  const QString school = *r.who().schoolId, me = r.who().userId;
  // The caller's conversation ids are gathered first, so each message then needs only a set
  // lookup. Flags play no part: messages in muted or archived chats count too.
  QSet<QString> mine;
  QSqlQuery c = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ?"_s, {school, conversationKind});
  while (c.next()) {
    const Json conv = jsonColumn(c.value(0));
    if (text(conv, "user_a") == me || text(conv, "user_b") == me) mine.insert(text(conv, "id"));
  }
  qint64 unread = 0;
  QSqlQuery m = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ?"_s, {school, messageKind});
  while (m.next()) {
    const Json msg = jsonColumn(m.value(0));
    unread += mine.contains(text(msg, "conversation_id")) && text(msg, "sender_user_id") != me && text(msg, "read_at").isEmpty();
  }
  return {200, Json{{"unread", unread}}};
}

Reply sendConversationMessage(Service &s, const Request &r) {
  // The order of checks matters: a stranger gets 404 before learning whether the chat is blocked.
  const Json c = conversationOf(s, r, r.params[0]);
  // can_send is false when either person has blocked, so the one who set the block can't write
  // either.
  if (!shown(s, r, c).value("can_send", true)) fail(403, u"This chat is blocked."_s);
  const Json &body = requiredObject(r.body);
  const auto given = body.find("body");
  if (given == body.end() || !given->is_string()) invalid(422, u"body must be a text."_s, u"invalid_field"_s, Json{{"field", "body"}});
  // From here on this local hides the helper text(), so the members below are read with
  // requiredText or directly.
  const QString text = qstr(given->get<std::string>()).trimmed();
  // Two lists in step: listed carries name and type for display, files the contents at the same
  // index. messageAttachment depends on their matching.
  Json listed = Json::array(), files = Json::array();
  if (const auto a = body.find("attachments"); a != body.end()) {
    if (!a->is_array() || a->size() > 3) invalid(422, u"Up to 3 files a message."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
    static const QStringList types{u"image/jpeg"_s, u"image/png"_s, u"image/webp"_s, u"application/pdf"_s};
    for (const Json &f : *a) {
      if (!f.is_object()) invalid(422, u"Each attachment is an object."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
      const QString type = requiredText(f, "content_type");
      if (!types.contains(type)) invalid(422, u"Only photos (JPG, PNG, WebP) and PDFs can be sent."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
      // Strict decoding makes one stray character an error. By default Qt skips such characters
      // and would give altered bytes.
      const auto bytes = QByteArray::fromBase64Encoding(requiredText(f, "data_b64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!bytes || bytes.decoded.isEmpty()) invalid(422, u"An attachment is not valid base64."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
      // Measured on the decoded bytes, since base64 is about a third longer. The limit is 5 * 1024
      // * 1024, and a file of exactly that size passes.
      if (bytes.decoded.size() > 5'242'880) invalid(422, u"A file can be at most 5 MB."_s, u"invalid_field"_s, Json{{"field", "attachments"}});
      listed.push_back(Json{{"index", qint64(listed.size())}, {"name", str(requiredText(f, "file_name").left(200))}, {"type", str(type)}});
      // Encoded again from the decoded bytes, so what is stored has one regular form.
      files.push_back(str(QString::fromLatin1(bytes.decoded.toBase64())));
    }
  }
  // Tested after the attachments are read, because a message may consist of files alone.
  if (text.isEmpty() && listed.empty()) invalid(422, u"Please write a message."_s, u"missing_field"_s, Json{{"field", "body"}});
  if (text.size() > 5000) invalid(422, u"A message can be at most 5000 characters."_s, u"invalid_field"_s, Json{{"field", "body"}});
  const QString id = newId();
  Json m{{"id", str(id)}, {"conversation_id", str(r.params[0])}, {"sender_id", str(r.who().userId)}, {"sender_user_id", str(r.who().userId)},
         {"sender_name", str(nameOf(s, r.who().userId))}, {"body", str(text)}, {"created_at", str(stamp())}};
  if (!listed.empty()) {
    m["attachments"] = listed;
    m["files"] = files;
  }
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, *r.who().schoolId, messageKind, jsonText(m), stamp(), stamp()});
  // The row was saved with its contents; the reply goes without them, as in the message list.
  m.erase("files");
  return {201, m};
}

// ---- a conversation's own flags, reports, and changing one's messages ----

void saveRecord(Service &s, const QString &id, const Json &data) {
  // Replaces the whole JSON and checks nothing, so the caller must have settled who may write, and
  // must pass the full record: a member left out is lost.
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE id = ?"_s, {jsonText(data), stamp(), id});
}

// Merges the changes into the caller's own flags and leaves the other person's, and the caller's
// other flags, as they were. c must be the record from conversationOf, since the whole of it is
// written back.
void setFlags(Service &s, const Request &r, Json c, const Json &changes) {
  // Indexing creates the missing members as null, and the next line turns that null into an
  // object.
  Json &mine = c["flags"][r.who().userId.toStdString()];
  if (!mine.is_object()) mine = Json::object();
  for (auto it = changes.begin(); it != changes.end(); ++it) mine[it.key()] = it.value();
  saveRecord(s, text(c, "id"), c);
}

Reply markConversationRead(Service &s, const Request &r) {
  const Json c = conversationOf(s, r, r.params[0]);
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ?"_s, {*r.who().schoolId, messageKind});
  // The changed rows are collected and saved after the loop, so the table isn't updated while the
  // query is still reading it.
  std::vector<std::pair<QString, Json>> opened;
  while (q.next()) {
    Json m = jsonColumn(q.value(1));
    // Skips messages already opened, so read_at keeps the time of the first reading and a second
    // call reports 0.
    if (text(m, "conversation_id") != r.params[0] || text(m, "sender_user_id") == r.who().userId || !text(m, "read_at").isEmpty()) continue;
    m["read_at"] = str(stamp());
    opened.emplace_back(q.value(0).toString(), m);
  }
  for (const auto &[id, m] : opened) saveRecord(s, id, m);
  // Opening a chat also lifts the mark set by hand, even when there was no new message.
  setFlags(s, r, c, Json{{"marked_unread", false}});
  return {200, Json{{"read", qint64(opened.size())}}};
}

Reply conversationPrefs(Service &s, const Request &r) {
  const Json c = conversationOf(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  Json changes = Json::object();
  // Other keys in the body are ignored, and each of these is optional. One value that isn't a
  // boolean rejects the request before anything is saved.
  for (const char *key : {"archived", "muted", "unread", "blocked"}) {
    const auto it = body.find(key);
    if (it == body.end()) continue;
    if (!it->is_boolean()) invalid(422, QString::fromLatin1(key) + u" must be true or false."_s, u"invalid_field"_s, Json{{"field", key}});
    // The client says "unread", but the flag is stored as marked_unread, because unread in the
    // reply is the message count.
    changes[std::string(key) == "unread" ? "marked_unread" : key] = *it;
  }
  if (changes.empty()) invalid(422, u"Nothing to change."_s, u"missing_field"_s);
  setFlags(s, r, c, changes);
  // setFlags changed a copy, so c is out of date here and the record is read again.
  return {200, shown(s, r, conversationOf(s, r, r.params[0]))};
}

Reply deleteConversation(Service &s, const Request &r) {
  const Json c = conversationOf(s, r, r.params[0]);
  // Deletes for the caller only: the messages and the other person's list stay. Clearing archived
  // lets the chat come back as an ordinary one when a new message arrives.
  setFlags(s, r, c, Json{{"deleted_at", str(stamp())}, {"archived", false}});
  return {200, Json{{"deleted", true}}};
}

// Stores a report with its own copy of the messages, so a later edit or deletion doesn't change
// what the principal reads. It covers one message if message_id is given, otherwise the chat's
// latest ones.
Reply reportConversation(Service &s, const Request &r) {
  const Json c = conversationOf(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString reason = requiredText(body, "reason");
  if (!QStringList{u"harassment"_s, u"inappropriate"_s, u"spam"_s, u"other"_s}.contains(reason))
    invalid(422, u"Choose a reason."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  const QString note = text(body, "note").trimmed();
  if (note.size() > 1000) invalid(422, u"The note can be at most 1000 characters."_s, u"invalid_field"_s, Json{{"field", "note"}});
  const QString messageId = text(body, "message_id");
  Json kept = Json::array();
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {*r.who().schoolId, messageKind});
  // Without a message id there is nothing to find, so the later check passes even for an empty
  // chat.
  bool found = messageId.isEmpty();
  while (q.next()) {
    Json m = jsonColumn(q.value(0));
    if (text(m, "conversation_id") != r.params[0]) continue;
    m.erase("files");
    if (!messageId.isEmpty()) {
      // Messages of other conversations were skipped above, so an id from elsewhere is never found
      // and ends in the 422.
      if (text(m, "id") != messageId) continue;
      if (text(m, "sender_user_id") == r.who().userId) invalid(422, u"You cannot report your own message."_s, u"invalid_field"_s, Json{{"field", "message_id"}});
      found = true;
      kept.push_back(m);
      break;
    }
    // The rows come newest first, so these are the latest 20.
    if (kept.size() < 20) kept.push_back(m);
  }
  if (!found) invalid(422, u"That message is not in this chat."_s, u"invalid_field"_s, Json{{"field", "message_id"}});
  const QString me = r.who().userId, other = text(c, "user_a") == me ? text(c, "user_b") : text(c, "user_a");
  const QString id = newId();
  Json report{{"id", str(id)}, {"conversation_id", str(r.params[0])}, {"reporter_id", str(me)}, {"reporter_name", str(nameOf(s, me))},
              {"reported_user_id", str(other)}, {"reported_name", str(nameOf(s, other))}, {"reason", str(reason)},
              {"note", note.isEmpty() ? Json(nullptr) : Json(str(note))}, {"message_id", messageId.isEmpty() ? Json(nullptr) : Json(str(messageId))},
              {"messages", kept}, {"status", "open"}, {"created_at", str(stamp())}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, *r.who().schoolId, u"message-report"_s, jsonText(report), stamp(), stamp()});
  // the principal reviews reports: the report reaches their bell
  bell::ring(s.db, *r.who().schoolId, bell::roleLogins(s.db, *r.who().schoolId, {u"principal"_s}),
             bell::messageReported(nameOf(s, me), nameOf(s, other), reason, id),
             me);
  // Blocking is an extra wish within the report: anything but true is ignored. It comes last, so a
  // rejected report blocks nobody.
  const auto block = body.find("block");
  if (block != body.end() && block->is_boolean() && block->get<bool>()) setFlags(s, r, c, Json{{"blocked", true}});
  return {201, report};
}

// One message of a conversation the caller is in, with its record id.
std::pair<QString, Json> messageOf(Service &s, const Request &r) {
  // Finds the message by id and then sends its conversation through conversationOf, so someone
  // outside the chat gets a 404 even with a valid message id.
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {*r.who().schoolId, messageKind, r.params[0]});
  if (!q.next()) fail(404, u"Message not found."_s);
  Json m = jsonColumn(q.value(1));
  conversationOf(s, r, text(m, "conversation_id"));
  return {q.value(0).toString(), m};
}

Reply messageAttachment(Service &s, const Request &r) {
  const auto [id, m] = messageOf(s, r);
  // toInt gives 0 for text that isn't a number, which would be the first file; ok tells the two
  // apart.
  bool ok = false;
  const int index = r.params[1].toInt(&ok);
  // const Json & also holds the temporary that this expression makes, and keeps it alive to the
  // end of the function.
  const Json &listed = m.contains("attachments") ? m["attachments"] : Json::array();
  // A message with two files accepts index 0 and 1. A deleted message gives no file.
  if (!ok || index < 0 || index >= int(listed.size()) || !text(m, "deleted_at").isEmpty()) fail(404, u"File not found."_s);
  const Json &f = listed[size_t(index)];
  // typed by what the bytes are, never by what the sender said they were
  const Json &stored = m["files"][size_t(index)];
  // A content that isn't a string gives empty bytes here instead of an error from get.
  const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(stored.is_string() ? stored.get<std::string>() : std::string()));
  return uploadedFileJson(bytes, text(f, "name").isEmpty() ? u"file"_s : text(f, "name"));
}

} // namespace

// Stands outside the unnamed namespace, so other files can call it. Exactly 900 seconds still pass
// and 901 give 409. A created_at that can't be read as a date sets no limit.
void requireMessageWindow(const Json &message, const QString &verb) {
  const QDateTime sent = QDateTime::fromString(valueText(message.value("created_at", Json())), Qt::ISODateWithMs);
  if (sent.isValid() && sent.secsTo(QDateTime::currentDateTimeUtc()) > 15 * 60)
    fail(409, u"Messages can be "_s + verb + u" for 15 minutes only."_s);
}

namespace {

// Checks ownership first, then deletion, then the time window, so the caller gets the reason that
// fits best. Only the body and edited_at change; attachments stay.
Reply editMessage(Service &s, const Request &r) {
  auto [id, m] = messageOf(s, r);
  if (text(m, "sender_user_id") != r.who().userId) fail(403, u"You can only change your own messages."_s);
  if (!text(m, "deleted_at").isEmpty()) fail(409, u"That message was deleted."_s);
  requireMessageWindow(m, u"changed"_s);
  const QString body = requiredText(requiredObject(r.body), "body").trimmed();
  if (body.isEmpty() || body.size() > 4000) invalid(422, u"A message is 1 to 4000 characters."_s, u"invalid_field"_s, Json{{"field", "body"}});
  m["body"] = str(body);
  m["edited_at"] = str(stamp());
  // Saved before files is dropped: the other way round, the edit would wipe the stored contents.
  saveRecord(s, id, m);
  m.erase("files");
  return {200, m};
}

Reply deleteMessage(Service &s, const Request &r) {
  auto [id, m] = messageOf(s, r);
  if (text(m, "sender_user_id") != r.who().userId) fail(403, u"You can only delete your own messages."_s);
  // Deleting again answers the same and changes nothing, and the time window isn't applied to it.
  // Otherwise the row stays in place as an empty message with deleted_at, while its files are
  // removed for good.
  if (text(m, "deleted_at").isEmpty()) {
    requireMessageWindow(m, u"deleted"_s);
    m["deleted_at"] = str(stamp());
    m["body"] = "";
    m.erase("attachments");
    m.erase("files");
    saveRecord(s, id, m);
  }
  return {200, Json{{"deleted", true}}};
}

// ---- the daily diary as the family reads it ----

// Newest day first; a parent's rows are one per child and entry, marked by the child.
Reply myDiary(Service &s, const Request &r) {
  // Collects the students the caller reads for, then matches each diary entry with them by
  // section. The reply is the plain list, without pages.
  const QString school = *r.who().schoolId;
  struct Reader {
    QString studentId, studentName, sectionId;
  };
  std::vector<Reader> readers;
  // One query serves both sorts of caller: a guardian by the link, a student by their own login. A
  // student with two guardians would come back twice, and GROUP BY folds those rows into one.
  QSqlQuery k = s.db.run(u"SELECT st.id, st.first_name, st.last_name, st.section_id FROM students st "
                         "LEFT JOIN student_guardians sg ON sg.student_id = st.id LEFT JOIN guardians g ON g.id = sg.guardian_id "
                         "WHERE st.school_id = ? AND (g.user_id = ? OR st.user_id = ?) GROUP BY st.id ORDER BY st.first_name"_s,
                         {school, r.who().userId, r.who().userId});
  while (k.next()) {
    Reader who{k.value(0).toString(), QString(k.value(1).toString() + u' ' + k.value(2).toString()).trimmed(), k.value(3).toString()};
    // a college student reads the diary of their batch
    who.sectionId = college::pupilSection(s.db, school, who.studentId);
    readers.push_back(who);
  }
  std::vector<Json> entries;
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'diary'"_s, {school});
  while (q.next()) entries.push_back(jsonColumn(q.value(0)));
  // The dates compare as text, which is time order for yyyy-MM-dd. Entries of one day keep the
  // order they were read in.
  std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) { return text(a, "date") > text(b, "date"); });
  const bool parent = r.who().role == u"parent";
  Json rows = Json::array();
  // Two children in the same section give two rows for one entry, one for each child.
  for (const Json &e : entries)
    for (const Reader &who : readers) {
      if (text(e, "section_id") != who.sectionId) continue;
      Json row = e;
      // A student has only their own rows, so the name is added for parents alone.
      if (parent) {
        row["student_id"] = str(who.studentId);
        row["student_name"] = str(who.studentName);
      }
      rows.push_back(row);
    }
  return {200, rows};
}

// ---- parent-teacher meetings as the family sees them (the teachers keep them on their desk) ----

QStringList childIds(Service &s, const Request &r) {
  // The linked children of a guardian or, if there are none, the caller's own student record. That
  // lets a student use the same meeting and leave handlers as a parent.
  QSqlQuery q = s.db.run(u"SELECT sg.student_id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "WHERE g.school_id = ? AND g.user_id = ?"_s,
                         {*r.who().schoolId, r.who().userId});
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  if (out.isEmpty()) {
    QSqlQuery own = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {*r.who().schoolId, r.who().userId});
    while (own.next()) out << own.value(0).toString();
  }
  return out;
}

// Empty for an id that isn't in the school; requestMeeting uses that as its test that the teacher
// exists.
QString staffName(Service &s, const QString &school, const QString &staffId) {
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE school_id = ? AND id = ?"_s, {school, staffId});
  return q.next() ? QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed() : QString();
}

// A meeting as the family's pages read it, whoever booked it: its pupil and teacher by name and
// every member those pages show, blank where the booking gave none.
Json familyMeeting(Service &s, const QString &school, Json m) {
  if (const QString pupil = text(m, "student_id"); !pupil.isEmpty()) {
    QSqlQuery who = s.db.run(u"SELECT first_name, last_name FROM students WHERE school_id = ? AND id = ?"_s, {school, pupil});
    // A name already in the booking is kept when the pupil isn't found, while teacher_name below
    // is always set from the staff table or to null.
    if (who.next()) m["student_name"] = str(QString(who.value(0).toString() + u' ' + who.value(1).toString()).trimmed());
  }
  const QString teacher = text(m, "teacher_id");
  const QString teacherName = teacher.isEmpty() ? QString() : staffName(s, school, teacher);
  m["teacher_name"] = teacherName.isEmpty() ? Json(nullptr) : Json(str(teacherName));
  if (!m.contains("duration_mins")) m["duration_mins"] = 30;
  // Fills only members that are missing, so a value the booking gave is kept. The pages can then
  // read each of them without testing for it.
  for (const char *key : {"student_name", "topic", "mode", "meeting_url", "location", "meeting_type", "outcome", "notes",
                          "cancelled_reason"})
    if (!m.contains(key)) m[key] = nullptr;
  return m;
}

Reply myMeetings(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QStringList kids = childIds(s, r);
  Json rows = Json::array();
  // Meetings without a pupil have an empty student_id, which is never among the children, so they
  // are left out.
  for (Json &m : schoolMeetings(s.db, school))
    if (kids.contains(text(m, "student_id"))) rows.push_back(familyMeeting(s, school, std::move(m)));
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

// ---- a family's leave requests for its children (the class teacher decides them) ----

Reply myStudentLeave(Service &s, const Request &r) {
  const QStringList kids = childIds(s, r);
  Json rows = Json::array();
  // Takes the school's leave rows and keeps those of the caller's children. The order is turned
  // round before the pages are cut, so the first page holds the latest.
  for (const DeskRow &row : deskRows(s.db, *r.who().schoolId, "student_leave"))
    if (kids.contains(text(row.data, "student_id"))) rows.push_back(row.data);
  // newest first, as a family reads its history
  std::reverse(rows.begin(), rows.end());
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

// The checks run from the cheap ones on the body to the overlap search in the database, and the
// row is written only after the last one. It starts as pending.
Reply fileStudentLeave(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString student = requiredText(body, "student_id");
  // Covers an unknown student and another family's child alike. A student may file for themselves,
  // since childIds then gives their own id.
  if (!childIds(s, r).contains(student))
    invalid(422, u"That child is not linked to you."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  const QString type = requiredText(body, "leave_type");
  if (!QStringList{u"sick"_s, u"family"_s, u"casual"_s, u"other"_s}.contains(type))
    invalid(422, u"leave_type must be sick, family, casual or other."_s, u"invalid_field"_s, Json{{"field", "leave_type"}});
  const QDate from = QDate::fromString(requiredText(body, "from_date"), Qt::ISODate);
  const QDate to = QDate::fromString(requiredText(body, "to_date"), Qt::ISODate);
  if (!from.isValid() || !to.isValid() || to < from)
    invalid(422, u"The dates must be yyyy-MM-dd, the last not before the first."_s, u"invalid_field"_s, Json{{"field", "to_date"}});
  // Both ends count: 1 to 30 June is 29 days apart plus 1, so 30, and passes; 1 June to 1 July
  // makes 31 and is refused.
  if (from.daysTo(to) + 1 > 30)
    invalid(422, u"One request can cover at most 30 days."_s, u"invalid_field"_s, Json{{"field", "to_date"}});
  // Leave from today on is accepted. Today is the server's local date.
  if (from < QDate::currentDate())
    invalid(422, u"Leave cannot start on a past date."_s, u"invalid_field"_s, Json{{"field", "from_date"}});
  QSqlQuery who = s.db.run(u"SELECT first_name, last_name FROM students WHERE school_id = ? AND id = ?"_s,
                           {*r.who().schoolId, student});
  if (!who.next()) fail(404, u"No such student."_s);
  const QString name = QString(who.value(0).toString() + u' ' + who.value(1).toString()).trimmed();
  const QString section = college::pupilSection(s.db, *r.who().schoolId, student);
  // Asks for leave of this child that already covers some of these days. If there is any, the
  // answer names its state and days, so the family knows what to avoid.
  if (const auto standing = standingLeaveOver(s.db, *r.who().schoolId, "student_leave", "student_id", student,
                                              from.toString(Qt::ISODate), to.toString(Qt::ISODate)))
    invalid(422,
            name + u" already has leave "_s + (text(standing->data, "status").toLower() == u"approved" ? u"approved"_s : u"requested"_s) +
                u" for "_s + leaveDaysText(standing->data) + u", which overlaps these days. Choose days that are not already on leave."_s,
            u"leave_overlap"_s, Json{{"field", "from_date"}});
  // The reason is optional, and one that isn't a string counts as not given. It is cut to 1000
  // characters when stored, not refused.
  const QString reason = body.contains("reason") && body["reason"].is_string() ? qstr(body["reason"].get<std::string>()).trimmed() : QString();
  const QString asker = body.contains("requested_by_name") && body["requested_by_name"].is_string()
                            ? qstr(body["requested_by_name"].get<std::string>()).trimmed()
                            : nameOf(s, r.who().userId);
  // Both days count in days as well, as in the limit above, so a single day gives 1.
  Json row{{"id", str(newId())}, {"student_id", str(student)}, {"student_name", str(name)}, {"section_id", str(section)},
           {"leave_type", str(type)}, {"from_date", str(from.toString(Qt::ISODate))}, {"to_date", str(to.toString(Qt::ISODate))},
           {"days", from.daysTo(to) + 1}, {"reason", reason.isEmpty() ? Json(nullptr) : Json(str(reason.left(1000)))},
           {"requested_by_name", asker.isEmpty() ? Json(nullptr) : Json(str(asker))}, {"status", "pending"}};
  insertDeskRow(s.db, *r.who().schoolId, "student_leave", section, row);
  return {201, row};
}

// Lets a parent propose a time to a teacher. It is stored as requested for 30 minutes, with no
// link to meet at.
Reply requestMeeting(Service &s, const Request &r) {
  if (r.who().role != u"parent") fail(403, u"Only a parent asks for a meeting here."_s);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString student = requiredText(body, "student_id");
  if (!childIds(s, r).contains(student)) invalid(422, u"That child is not linked to you."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  const QString teacher = requiredText(body, "teacher_id");
  const QString teacherName = staffName(s, school, teacher);
  if (teacherName.isEmpty()) invalid(422, u"No such teacher."_s, u"invalid_field"_s, Json{{"field", "teacher_id"}});
  // A time without an offset is read as the server's local time, and the row below stores it in
  // UTC.
  const QDateTime at = QDateTime::fromString(requiredText(body, "preferred_at"), Qt::ISODateWithMs);
  if (!at.isValid()) invalid(422, u"preferred_at must be an ISO date-time."_s, u"invalid_field"_s, Json{{"field", "preferred_at"}});
  if (at <= QDateTime::currentDateTimeUtc()) invalid(422, u"Choose a time that is still ahead."_s, u"invalid_field"_s, Json{{"field", "preferred_at"}});
  const QString mode = requiredText(body, "mode");
  if (mode != u"in_person" && mode != u"online" && mode != u"phone")
    invalid(422, u"mode must be in_person, online or phone."_s, u"invalid_field"_s, Json{{"field", "mode"}});
  const QString topic = requiredText(body, "topic").trimmed();
  // The length is taken after trimming, so three spaces don't pass for a topic.
  if (topic.size() < 3) invalid(422, u"Say what you would like to discuss."_s, u"invalid_field"_s, Json{{"field", "topic"}});
  // No school is needed in this search, because childIds has already tied the student to the
  // caller within the school.
  QSqlQuery who = s.db.run(u"SELECT first_name, last_name FROM students WHERE id = ?"_s, {student});
  const QString studentName = who.next() ? QString(who.value(0).toString() + u' ' + who.value(1).toString()).trimmed() : QString();
  const Json m{{"teacher_id", str(teacher)}, {"title", "Meeting request"}, {"topic", str(topic.left(500))},
               {"student_id", str(student)}, {"student_name", str(studentName)}, {"parent_name", str(nameOf(s, r.who().userId))},
               {"scheduled_at", str(at.toUTC().toString(Qt::ISODateWithMs))}, {"duration_mins", 30}, {"mode", str(mode)},
               {"meeting_url", nullptr}, {"status", "requested"}, {"cancelled_reason", nullptr}};
  const Json made = insertMeeting(s.db, school, m);
  // The caller's id is passed along with the stored meeting, which is why the notice goes out
  // after the insert.
  tellMeeting(s.db, school, std::nullopt, made, r.who().userId);
  return {201, familyMeeting(s, school, made)};
}

// The people of the school one may write to: the staff who have a login, with their designation.
Reply contacts(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, designation, user_id FROM staff "
                         "WHERE school_id = ? AND user_id IS NOT NULL AND status = 'active' ORDER BY employee_no"_s,
                         {*r.who().schoolId});
  Json items = Json::array();
  while (q.next()) {
    // The caller is left out of the list, in line with startConversation, which refuses a message
    // to oneself.
    if (q.value(4).toString() == r.who().userId) continue;
    items.push_back(Json{{"kind", "staff"}, {"staff_id", str(q.value(0).toString())},
                         {"name", str(QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed())},
                         {"role", str(q.value(3).toString())}, {"user_id", str(q.value(4).toString())}});
  }
  return {200, Json{{"items", items}}};
}

} // namespace

void addFamilyRoutes(Router &router, Service &s) {
  // Wraps a handler so it also gets the service. s is held by reference and must outlive the
  // router. A route added without a rule takes Access::school; those for families pass members
  // instead.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // These two share teachersOf and differ only in how the pupil is found, so they are added
  // directly and not through on.
  router.add("GET", u"/api/erp/students/me/teachers"_s, members,
             [&s](const Request &r) { return teachersOf(s, r, ownPupil(s, r)); });
  router.add("GET", u"/api/erp/guardians/me/children/{}/teachers"_s, members,
             [&s](const Request &r) { return teachersOf(s, r, linkedPupil(s, r)); });
  on("GET", "/api/comm/teacher-feedback/mine", myFeedback, members);
  on("POST", "/api/comm/teacher-feedback", submitFeedback, members);
  // Reading and reviewing the school's feedback use the default rule, and the handlers then narrow
  // it to the principal themselves.
  on("GET", "/api/comm/teacher-feedback", schoolFeedback);
  on("GET", "/api/comm/teacher-feedback/summary", feedbackSummary);
  on("PATCH", "/api/comm/teacher-feedback/{}", reviewFeedback);
  on("GET", "/api/erp/lib/catalogue", catalogue, members);
  on("GET", "/api/erp/lib/mine", myLoans, members);
  on("GET", "/api/erp/ptm/meetings/mine", myMeetings, members);
  on("POST", "/api/erp/ptm/meetings/request", requestMeeting, members);
  on("GET", "/api/erp/student-leave/mine", myStudentLeave, members);
  on("POST", "/api/erp/student-leave/mine", fileStudentLeave, members);
  on("GET", "/api/comm/contacts", contacts, members);
  on("GET", "/api/comm/conversations", listConversations, members);
  on("POST", "/api/comm/conversations", startConversation, members);
  on("GET", "/api/comm/conversations/{}/messages", conversationMessages, members);
  on("GET", "/api/comm/messages/unread-count", unreadMessages, members);
  on("POST", "/api/comm/conversations/{}/messages", sendConversationMessage, members);
  on("GET", "/api/erp/diary/mine", myDiary, members);
  on("PATCH", "/api/comm/conversations/{}/read", markConversationRead, members);
  on("PATCH", "/api/comm/conversations/{}/prefs", conversationPrefs, members);
  on("DELETE", "/api/comm/conversations/{}", deleteConversation, members);
  on("POST", "/api/comm/conversations/{}/report", reportConversation, members);
  // The placeholders fill params in order: the message id is params[0] and the file's index
  // params[1].
  on("GET", "/api/comm/messages/{}/attachments/{}", messageAttachment, members);
  on("PATCH", "/api/comm/messages/{}", editMessage, members);
  on("DELETE", "/api/comm/messages/{}", deleteMessage, members);
}

} // namespace kavrel::standin
