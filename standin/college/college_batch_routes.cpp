// The college core's batch page (its semesters' dates, moving it on, its students, adding the
// students in no batch), who teaches each course to each batch, the attendance rule with each
// batch's eligibility and its condonations, and the semester fee plan head by head.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "college/desk_lists.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

// The college document is loaded and saved under this school id. The optional is dereferenced
// unchecked, so a handler that calls this needs a caller who has a school.
QString schoolCollegeBatch(const Request &r) { return *r.who().schoolId; }

// The write handlers call this before they load anything, so a caller with another role gets the
// 403 whatever the body or the ids say. The handlers carry on as if the role holds, which relies
// on fail not returning.
void principalOnly(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal changes the college's structure."_s);
}

// Hands back a reference into the document passed in, so an edit through it is an edit of that
// document and lasts once the caller saves. It must not be kept past a change to the batch list
// itself.
Json &batchIn(Json &doc, const QString &id) {
  Json *b = findById(doc["batches"], id);
  if (!b) fail(404, u"No such batch."_s);
  return *b;
}

// Null when the batch names a programme the document does not hold. branchCode accepts that null
// and answers with an empty code, so callers can pass the result straight on.
const Json *programmeOf(const Json &doc, const Json &batch) { return findById(doc["programmes"], text(batch, "programme_id")); }

// Doubles as the membership test: patchStudent and addStudents take an empty answer to mean that
// the branch is not one of the programme's. No programme, no branch id and an unknown branch id
// all give that same empty answer.
QString branchCode(const Json *programme, const QString &branchId) {
  if (!programme || branchId.isEmpty()) return {};
  for (const Json &b : (*programme).value("branches", Json::array()))
    if (text(b, "id") == branchId) return text(b, "code");
  return {};
}

// A missing key is refused just like an unreadable day, so both dates have to be sent on each
// save. The key is returned as the field, which lets the page mark the right input.
void checkDay(const Json &body, const char *key) {
  if (!body.contains(key) || !QDate::fromString(text(body, key), Qt::ISODate).isValid())
    invalid(422, QString::fromLatin1(key) + u" must be a day written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", key}});
}

// --- the batch page

Reply batch(Service &s, const Request &r) {
  // Nothing is saved here, so the additions below are made to a copy of the batch and stay out of
  // the stored document.
  const Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json *b = findById(doc["batches"], r.params[0]);
  if (!b) fail(404, u"No such batch."_s);
  const Json *programme = programmeOf(doc, *b);
  Json out = *b;
  Json students = Json::array();
  // Students of the batch are listed whatever their status, those who left included. This differs
  // from batchAttendance, which passes over them.
  for (const Json &st : doc["students"]) {
    if (text(st, "batch_id") != r.params[0]) continue;
    const QString branch = text(st, "branch_id");
    students.push_back(Json{{"student_id", st["id"]},
                            {"name", st["name"]},
                            {"admission_no", st.value("admission_no", "")},
                            {"university_reg_no", st.value("university_reg_no", "")},
                            {"branch_id", branch.isEmpty() ? Json() : Json(str(branch))},
                            {"branch", str(branchCode(programme, branch))},
                            {"status", st.value("status", "studying")}});
  }
  out["students"] = students;
  // Gives the reader a list even for a batch without semesters, so the key is there in each
  // successful reply.
  if (!out.contains("semesters")) out["semesters"] = Json::array();
  return {200, out};
}

Reply saveSemester(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json &body = requiredObject(r.body);
  checkDay(body, "start_date");
  checkDay(body, "end_date");
  // In yyyy-MM-dd form the order of the text is the order of the days, so no parsing is needed:
  // "2025-05-31" sorts before "2025-06-01". Equal days pass, which allows a semester of one day.
  if (text(body, "end_date") < text(body, "start_date"))
    invalid(422, u"A semester cannot end before it starts."_s, u"invalid_field"_s, Json{{"field", "end_date"}});
  // The route carries a semester id and no batch id, so the search goes through the semesters of
  // each batch and stops at the first match. Only that semester's two dates change; its status and
  // number stay as they are.
  for (Json &b : doc["batches"])
    for (Json &sem : b["semesters"])
      if (text(sem, "id") == r.params[0]) {
        sem["start_date"] = body["start_date"];
        sem["end_date"] = body["end_date"];
        college::save(s.db, schoolCollegeBatch(r), doc);
        return {200, sem};
      }
  fail(404, u"No such semester."_s);
}

// Moves an active batch on by one semester, or graduates it when it is in its last. With 8
// semesters in total, a batch in semester 3 has 3 completed and 4 made current; a batch in
// semester 8 becomes graduated. A second call after graduation is refused with 409, because the
// status is no longer active.
Reply advance(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  Json &b = batchIn(doc, r.params[0]);
  if (text(b, "status") != u"active") invalid(409, u"This batch is no longer running."_s, u"not_active"_s);
  const int current = int(number(b, "current_semester")), total = int(number(b, "total_semesters"));
  QString message;
  // At or beyond the total counts as finished, so a batch whose total is below its current
  // semester graduates too instead of moving to a semester outside its programme.
  if (current >= total) {
    b["status"] = "graduated";
    b["graduated_on"] = str(QDate::currentDate().toString(Qt::ISODate));
    // Goes by status here and not by number, so whichever semester is marked current is closed,
    // even if its number differs from current_semester.
    for (Json &sem : b["semesters"])
      if (text(sem, "status") == u"current") sem["status"] = "completed";
    int n = 0;
    // Only students who are studying graduate with the batch. Those detained or left keep their
    // status and are not in the count the message gives.
    for (Json &st : doc["students"])
      if (text(st, "batch_id") == r.params[0] && text(st, "status") == u"studying") {
        st["status"] = "graduated";
        ++n;
      }
    message = text(b, "name") + u" graduated with "_s + QString::number(n) + u" students"_s;
  } else {
    // Closing the old semester and opening the next are matched by number, so the order of the
    // list does not matter. Semesters with other numbers keep their status. current_semester is
    // raised after the loop and from the value read earlier, so the three changes agree.
    for (Json &sem : b["semesters"]) {
      const int k = int(number(sem, "number"));
      if (k == current) sem["status"] = "completed";
      if (k == current + 1) sem["status"] = "current";
    }
    b["current_semester"] = current + 1;
    message = text(b, "name") + u" is now in semester "_s + QString::number(current + 1);
  }
  college::save(s.db, schoolCollegeBatch(r), doc);
  // the family's lists read a graduate as graduated
  for (const Json &st : doc["students"])
    if (text(st, "batch_id") == r.params[0] && text(st, "status") == u"graduated") college::mirrorStanding(s.db, schoolCollegeBatch(r), doc, st);
  return {200, Json{{"message", str(message)}}};
}

// A student without a batch is answered as not found, the same as an unknown id. This limits
// patchStudent and removeStudent to students placed in a batch; placing one is the work of
// addStudents.
Json &studentIn(Json &doc, const QString &id) {
  Json *st = findById(doc["students"], id);
  if (!st || text(*st, "batch_id").isEmpty()) fail(404, u"This student is in no batch."_s);
  return *st;
}

// A partial update: a key absent from the body leaves its field alone. The checks are mixed in
// with the edits, but the edits touch only the loaded document, so a refusal halfway leaves the
// stored one as it was, earlier fields included.
Reply patchStudent(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  Json &st = studentIn(doc, r.params[0]);
  const Json &body = requiredObject(r.body);
  // May be null if the batch is gone from the document. The branch check then has no programme to
  // look in and refuses a branch, while clearing the branch still works.
  const Json *b = findById(doc["batches"], text(st, "batch_id"));
  if (body.contains("branch_id")) {
    const QString branch = text(body, "branch_id");
    if (!branch.isEmpty() && branchCode(b ? programmeOf(doc, *b) : nullptr, branch).isEmpty())
      invalid(422, u"This branch is not of the batch's programme."_s, u"invalid_field"_s, Json{{"field", "branch_id"}});
    // Having no branch is stored as null and not as empty text. An empty branch_id in the body is
    // therefore the way to clear it.
    st["branch_id"] = branch.isEmpty() ? Json() : Json(str(branch));
  }
  // A null clears the number to empty text, the same value the lists use as their default when a
  // student has none.
  if (body.contains("university_reg_no")) st["university_reg_no"] = body["university_reg_no"].is_null() ? Json("") : body["university_reg_no"];
  if (body.contains("status")) {
    const QString status = text(body, "status");
    // Tested before the new value is looked at, so a graduate gets the 409 for whatever status is
    // sent. The other fields of a graduate can still be changed as long as the body has no status.
    if (text(st, "status") == u"graduated") invalid(409, u"A graduate's status stays graduated."_s, u"graduated"_s);
    if (status != u"studying" && status != u"detained" && status != u"left")
      invalid(422, u"status must be studying, detained or left."_s, u"invalid_field"_s, Json{{"field", "status"}});
    st["status"] = str(status);
  }
  college::save(s.db, schoolCollegeBatch(r), doc);
  // Runs after each successful patch, not only when the status changed, and takes the student as
  // just edited.
  college::mirrorStanding(s.db, schoolCollegeBatch(r), doc, st);
  return {200, st};
}

// Takes the student out of the batch but not out of the college: the record and its status stay.
// With the batch empty, unassigned lists the student again unless the status is left, and
// addStudents can place them anew.
Reply removeStudent(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  Json &st = studentIn(doc, r.params[0]);
  st["batch_id"] = "";
  // A branch has meaning only within the batch's programme, so it goes together with the batch.
  st["branch_id"] = nullptr;
  college::save(s.db, schoolCollegeBatch(r), doc);
  return {200, Json{{"removed", true}}};
}

Reply unassigned(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeBatch(r));
  // Lowered here once and compared with lowered names and admission numbers, so case does not
  // matter. The match is on any part: "12" finds the admission number "A-0123". An empty or blank
  // search lists all who qualify.
  const QString q = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  Json out = Json::array();
  for (const Json &st : doc["students"]) {
    if (!text(st, "batch_id").isEmpty() || text(st, "status") == u"left") continue;
    if (!q.isEmpty() && !text(st, "name").toLower().contains(q) && !text(st, "admission_no").toLower().contains(q)) continue;
    out.push_back(Json{{"id", st["id"]}, {"name", st["name"]}, {"admission_no", st.value("admission_no", "")}});
  }
  return {200, out};
}

// Places a list of students in the batch with one shared branch. Ids that match no student or a
// student already in a batch are skipped, not refused, so the count in the reply can be lower than
// the number of ids sent.
Reply addStudents(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json &b = batchIn(doc, r.params[0]);
  const Json &body = requiredObject(r.body);
  if (!body.contains("student_ids") || !body["student_ids"].is_array())
    invalid(422, u"student_ids must be a list."_s, u"invalid_field"_s, Json{{"field", "student_ids"}});
  const QString branch = body.contains("branch_id") ? text(body, "branch_id") : QString();
  // Checked once before the loop, since the branch is the same for the whole list. A wrong branch
  // therefore places nobody.
  if (!branch.isEmpty() && branchCode(programmeOf(doc, b), branch).isEmpty())
    invalid(422, u"This branch is not of the batch's programme."_s, u"invalid_field"_s, Json{{"field", "branch_id"}});
  int assigned = 0;
  // The batch test also takes care of repeats, because the first pass sets batch_id. For the ids
  // s1, s1, s9 with s9 unknown, s1 is placed once and the count is 1. The status becomes studying
  // whatever it was, so a student who had left is brought back.
  for (const Json &id : body["student_ids"]) {
    Json *st = findById(doc["students"], valueText(id));
    if (!st || !text(*st, "batch_id").isEmpty()) continue;
    (*st)["batch_id"] = str(r.params[0]);
    (*st)["branch_id"] = branch.isEmpty() ? Json() : Json(str(branch));
    (*st)["status"] = "studying";
    ++assigned;
  }
  college::save(s.db, schoolCollegeBatch(r), doc);
  return {200, Json{{"assigned", assigned}}};
}

// --- course teachers

QString teachingKey(const QString &course, const QString &batch) { return course + u"|"_s + batch; }

// Until the principal assigns anyone, a course is taught by the staff who sign in as the
// teachers of its classes.
Json &teachersOf(Service &s, Json &doc, const QString &schoolId) {
  // An object already here is taken as it is, even if empty, so the filling below happens at most
  // once per document. It is made in memory only: a read that triggers it stores nothing, and the
  // next read fills it again until some write saves the document.
  Json &all = doc["course_teachers"];
  if (all.is_object()) return all;
  all = Json::object();
  for (const Json &t : doc.value("teaching", Json::array())) {
    // The teaching rows name people by sign-in user, while this map holds staff ids, so each row
    // is translated. A user with no staff record in the school is passed over.
    QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {schoolId, text(t, "user_id")});
    if (!q.next()) continue;
    Json &list = all[str(teachingKey(text(t, "course_id"), text(t, "batch_id")))];
    if (!list.is_array()) list = Json::array();
    // Added in the order of the teaching rows, and that order matters: the first id under a key is
    // treated as the subject teacher.
    list.push_back(str(q.value(0).toString()));
  }
  return all;
}

Reply courseTeachers(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  // first: it may add to the document, which moves what a pointer into it would name
  const Json all = teachersOf(s, doc, schoolCollegeBatch(r));
  const Json *course = findById(doc["courses"], r.params[0]);
  if (!course) fail(404, u"No such course."_s);
  Json out = Json::array();
  for (const Json &b : doc["batches"]) {
    // Only running batches of the course's own programme appear. One without teachers is still
    // listed, with an empty list, so the page can offer it for assignment.
    if (text(b, "status") != u"active" || text(b, "programme_id") != text(*course, "programme_id")) continue;
    Json teachers = Json::array();
    const std::string key = str(teachingKey(r.params[0], text(b, "id")));
    // The map is const here, and a const lookup by operator[] must not be given a missing key,
    // hence the test first.
    if (all.contains(key))
      for (const Json &id : all[key]) teachers.push_back(Json{{"id", id}});
    out.push_back(Json{{"batch_id", b["id"]}, {"batch", b["name"]}, {"current_semester", b["current_semester"]}, {"teachers", teachers}});
  }
  return {200, out};
}

// Who teaches the course to the batch, the first its subject teacher; the staff portal's classes
// follow. An id no active member of staff has is refused, and nothing changes.
Json storeCourseTeachers(Service &s, Json &doc, const QString &schoolId, const QString &courseId,
                         const QString &batchId, const Json &staffIds) {
  // Two lists grow side by side: staff ids for the map and sign-in users for the teaching rows.
  // They can differ in length, because a staff member without a sign-in counts as a teacher but
  // gets no teaching row.
  Json ids = Json::array();
  Json users = Json::array();
  for (const Json &id : staffIds) {
    QSqlQuery q =
        s.db.run(u"SELECT user_id FROM staff WHERE school_id = ? AND id = ? AND status = 'active'"_s,
                 {schoolId, valueText(id)});
    // The whole list is checked before the document is touched. This covers ids that were already
    // on the course, so a list sent back unchanged is refused if one of its members is no longer
    // active.
    if (!q.next())
      invalid(422, u"No active staff member has this id."_s, u"invalid_field"_s,
              Json{{"field", "staff_ids"}});
    // Repeats are dropped and the first place is kept, so s4, s2, s4 becomes s4, s2 with s4 still
    // the subject teacher.
    if (std::find(ids.begin(), ids.end(), Json(str(valueText(id)))) != ids.end()) continue;
    ids.push_back(str(valueText(id)));
    if (!q.value(0).toString().isEmpty()) users.push_back(str(q.value(0).toString()));
  }
  // Goes through teachersOf and not straight to the key. On a document with no map yet, writing
  // one key would create the map, and later calls would then skip the filling and show the other
  // courses without teachers.
  teachersOf(s, doc, schoolId)[str(teachingKey(courseId, batchId))] = ids;
  // Rebuilds the list without this pair's rows, then adds the new ones at the end. A row is kept
  // if its course or its batch differs, so the same course in another batch is untouched.
  Json teaching = Json::array();
  for (const Json &t : doc.value("teaching", Json::array()))
    if (text(t, "course_id") != courseId || text(t, "batch_id") != batchId) teaching.push_back(t);
  for (const Json &u : users)
    teaching.push_back(Json{{"user_id", u}, {"course_id", str(courseId)}, {"batch_id", str(batchId)}});
  doc["teaching"] = teaching;
  // The save is part of this function, so callers do not save again. Anything else they changed in
  // the document is stored along with it.
  college::save(s.db, schoolId, doc);
  return ids;
}

// Replaces the full list of teachers for one batch; an empty staff_ids is accepted and leaves the
// course with none. The order sent is the order stored.
Reply saveCourseTeachers(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json *course = findById(doc["courses"], r.params[0]);
  if (!course) fail(404, u"No such course."_s);
  const Json &body = requiredObject(r.body);
  const QString batchId = requiredText(body, "batch_id");
  if (!findById(doc["batches"], batchId)) fail(404, u"No such batch."_s);
  if (!body.contains("staff_ids") || !body["staff_ids"].is_array())
    invalid(422, u"staff_ids must be a list."_s, u"invalid_field"_s, Json{{"field", "staff_ids"}});
  const Json ids =
      storeCourseTeachers(s, doc, schoolCollegeBatch(r), r.params[0], batchId, body["staff_ids"]);
  return {200, Json{{"batch_id", str(batchId)}, {"staff_ids", ids}}};
}

// --- attendance rule and eligibility

Reply attendanceRule(Service &s, const Request &r) { return {200, college::attendanceRule(college::load(s.db, schoolCollegeBatch(r)))}; }

// A missing key and a value that is not a number end in the same refusal as one out of range. Both
// ends are allowed, so 0 and 100 pass.
double percentField(const Json &body, const char *key, const QString &words) {
  const std::optional<double> v = body.contains(key) ? valueNumber(body[key]) : std::nullopt;
  if (!v || *v < 0 || *v > 100)
    invalid(422, words + u" must be a percentage from 0 to 100."_s, u"invalid_field"_s, Json{{"field", key}});
  return *v;
}

Reply saveAttendanceRule(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  // Taken before the edit so that the rule in force before and after can be compared. It has to
  // stay ahead of the assignment to attendance_rule.
  const Json settingBefore = college::attendanceRule(doc); // as its read shows it
  const Json &body = requiredObject(r.body);
  const double minimum = percentField(body, "minimum", u"The minimum"_s),
               from = percentField(body, "condonable_from", u"The condonable-from percentage"_s);
  // Shortage can be condoned between the two figures, so the lower one may reach the minimum but
  // not pass it. With a minimum of 75, 65 and 75 are accepted and 76 is refused.
  if (from > minimum)
    invalid(422, u"The condonable-from percentage cannot be above the minimum."_s, u"invalid_field"_s, Json{{"field", "condonable_from"}});
  // The whole rule is replaced, not merged: a body without enforce turns enforcement off. The two
  // figures are stored as sent, after percentField has checked them.
  doc["attendance_rule"] = Json{{"minimum", body["minimum"]}, {"condonable_from", body["condonable_from"]}, {"enforce", optionalFlag(body, "enforce", false)}};
  college::save(s.db, schoolCollegeBatch(r), doc);
  // Compares the rule as read back, not the body with the old document. Saving the same settings
  // again still writes the document but adds no audit entry.
  if (!audit::same(college::attendanceRule(doc), settingBefore))
    audit::record(s.db, *r.who().schoolId, r.who(), {u"settings.update"_s, u"Attendance rule saved"_s, u"setting"_s, u"college/attendance_rule"_s});
  return {200, college::attendanceRule(doc)};
}

// A missing argument reads as empty text, which fails the conversion like any other text that is
// no number. So "3" gives 3, while "", "3a", "0" and "41" are refused.
int semesterNo(const Request &r) {
  bool ok = false;
  const int k = r.arg(u"semester_no"_s).value_or(QString()).toInt(&ok);
  if (!ok || k < 1 || k > 40) invalid(422, u"semester_no must be a semester number."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  return k;
}

Reply batchAttendance(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json *b = findById(doc["batches"], r.params[0]);
  if (!b) fail(404, u"No such batch."_s);
  const int sem = semesterNo(r);
  Json courses = Json::array();
  for (const Json &c : doc["courses"]) {
    if (text(c, "programme_id") != text(*b, "programme_id") || int(number(c, "semester_no")) != sem) continue;
    // Adds up the classes held for this batch alone, since other batches may take the same course.
    // Two classes of 1 and 2 hours give 3 hours and 2 classes.
    double hours = 0;
    int classes = 0;
    for (const Json &k : doc["classes"])
      if (text(k, "course_id") == text(c, "id") && text(k, "batch_id") == r.params[0]) {
        hours += number(k, "hours");
        ++classes;
      }
    courses.push_back(Json{{"id", c["id"]}, {"code", c["code"]}, {"hours", hours}, {"classes", classes}});
  }
  const Json rule = college::attendanceRule(doc);
  Json students = Json::array();
  int kept = 0;
  for (const Json &st : doc["students"]) {
    if (text(st, "batch_id") != r.params[0] || text(st, "status") == u"left") continue;
    Json byCourse = Json::object();
    // One flag per student, set by a condonable or detained result in any course. A student short
    // in three courses therefore adds 1 to the count of those short, not 3.
    bool shortAny = false;
    for (const Json &reg : doc["registrations"]) {
      if (text(reg, "student_id") != text(st, "id") || int(number(reg, "semester_no")) != sem) continue;
      Json summary = college::attendanceOf(doc, text(reg, "id"));
      summary["registration_id"] = reg["id"];
      if (summary["status"] == "condonable" || summary["status"] == "detained") shortAny = true;
      // Keyed by course id, so the page can line each summary up with the entries of the courses
      // list.
      byCourse[str(text(reg, "course_id"))] = summary;
    }
    // A student with no registration in the semester has nothing to show and is left out of the
    // list.
    if (byCourse.empty()) continue;
    if (shortAny) ++kept;
    students.push_back(Json{{"name", st["name"]},
                            {"university_reg_no", st.value("university_reg_no", "")},
                            {"admission_no", st.value("admission_no", "")},
                            {"courses", byCourse}});
  }
  return {200, Json{{"batch", (*b)["name"]}, {"semester_no", sem}, {"rule", rule}, {"courses", courses}, {"students", students}, {"short", kept}}};
}

Reply condone(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  Json *reg = findById(doc["registrations"], r.params[0]);
  if (!reg) fail(404, u"No such registration."_s);
  // Trimmed before its length is measured, so blanks do not help a short reason: " ok " counts as
  // 2 characters and is refused.
  const QString reason = text(requiredObject(r.body), "reason").trimmed();
  if (reason.size() < 3) invalid(422, u"Give a reason of at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  // The standing is worked out afresh from the document, so condoning depends on the attendance
  // and rule of this moment. Detained gets its own refusal because the shortage exists but is too
  // large; other results besides condonable mean there is nothing to condone.
  const QString status = text(college::attendanceOf(doc, r.params[0]), "status");
  if (status == u"detained") invalid(409, u"This shortage is below the condonable figure and cannot be condoned."_s, u"detained"_s);
  if (status != u"condonable") invalid(409, u"There is no shortage to condone."_s, u"no_shortage"_s);
  (*reg)["condoned_reason"] = str(reason);
  college::save(s.db, schoolCollegeBatch(r), doc);
  return {200, Json{{"condoned", true}}};
}

// Removes the stored reason, which is all that condone writes. Erasing an absent key does nothing,
// so withdrawing twice succeeds both times.
Reply withdrawCondonation(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  Json *reg = findById(doc["registrations"], r.params[0]);
  if (!reg) fail(404, u"No such registration."_s);
  reg->erase("condoned_reason");
  college::save(s.db, schoolCollegeBatch(r), doc);
  return {200, Json{{"condoned", false}}};
}

// --- semester fee plan

// The school's fee heads; the plan keeps its lines by head name, as the billing reads them.
const Json &feeHeads(Json &doc) {
  // Puts four default heads in place when the document has no list. An existing list is kept even
  // if empty. feePlan does not save them; saveFeePlan does, as part of its own save.
  if (!doc.contains("fee_heads") || !doc["fee_heads"].is_array())
    doc["fee_heads"] = Json::array({Json{{"id", "fh-tuition"}, {"name", "Tuition"}}, Json{{"id", "fh-exam"}, {"name", "Examination"}},
                                    Json{{"id", "fh-library"}, {"name", "Library"}}, Json{{"id", "fh-lab"}, {"name", "Laboratory"}}});
  return doc["fee_heads"];
}

// Turns a stored line's head name back into an id. A name not among the heads gives an empty id,
// and feePlan then leaves that line out of its reply. If two heads share a name, the first one's
// id is used.
QString headIdOf(const Json &heads, const QString &name) {
  for (const Json &h : heads)
    if (text(h, "name") == name) return text(h, "id");
  return {};
}

Reply feePlan(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  // first: it may add to the document, which moves what a pointer into it would name
  const Json heads = feeHeads(doc);
  const QString programmeId = r.arg(u"programme_id"_s).value_or(QString());
  const Json *programme = findById(doc["programmes"], programmeId);
  if (!programme) fail(404, u"No such programme."_s);
  const QString batchId = r.arg(u"batch_id"_s).value_or(QString());
  if (!batchId.isEmpty() && !findById(doc["batches"], batchId)) fail(404, u"No such batch."_s);
  Json semesters = Json::array();
  // Each semester of the programme gets an entry, with an empty list of lines if nothing is
  // planned for it.
  for (int k = 1; k <= int(number(*programme, "total_semesters")); ++k) {
    Json lines = Json::array();
    const auto addLines = [&](const Json &plan, const char *source) {
      for (const Json &line : plan) {
        const QString id = headIdOf(heads, text(line, "component"));
        if (!id.isEmpty()) lines.push_back(Json{{"component_id", str(id)}, {"amount", line["amount"]}, {"source", source}});
      }
    };
    // The two plans use the same form of key with a different id in front: the programme's id
    // here, such as "p1|3" for semester 3, and the batch's id below, such as "b7|3".
    const std::string key = str(programmeId + u"|"_s + QString::number(k));
    if (doc["fee_plan"].contains(key)) addLines(doc["fee_plan"][key], "programme");
    const std::string own = str(batchId + u"|"_s + QString::number(k));
    // The batch's lines are added after the programme's and do not replace them. If both plans
    // have a tuition line, both are returned, and source tells them apart.
    if (!batchId.isEmpty() && doc.contains("fee_plan_batch") && doc["fee_plan_batch"].contains(own)) addLines(doc["fee_plan_batch"][own], "batch");
    semesters.push_back(Json{{"semester_no", k}, {"lines", lines}});
  }
  return {200, Json{{"programme", Json{{"id", (*programme)["id"]}, {"name", (*programme)["name"]}}}, {"components", heads}, {"semesters", semesters}}};
}

Reply saveFeePlan(Service &s, const Request &r) {
  principalOnly(r);
  Json doc = college::load(s.db, schoolCollegeBatch(r));
  const Json &body = requiredObject(r.body);
  const QString programmeId = requiredText(body, "programme_id");
  // Required even when a batch is named. In that case it is only checked to exist, since the
  // batch's plan is stored under the batch id.
  if (!findById(doc["programmes"], programmeId)) fail(404, u"No such programme."_s);
  const QString batchId = body.contains("batch_id") ? text(body, "batch_id") : QString();
  if (!batchId.isEmpty() && !findById(doc["batches"], batchId)) fail(404, u"No such batch."_s);
  const std::optional<double> sem = body.contains("semester_no") ? valueNumber(body["semester_no"]) : std::nullopt;
  if (!sem || *sem < 1 || *sem > 40) invalid(422, u"semester_no must be a semester number."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  // A copy and not a reference, because the plan maps created further down may add to the document
  // and move what a reference would point at.
  const Json heads = feeHeads(doc);
  Json lines = Json::array();
  // With no lines in the body the loop does not run, and the semester's plan is saved empty.
  for (const Json &line : body.value("lines", Json::array())) {
    const Json *head = findById(heads, text(line, "component_id"));
    const std::optional<double> amount = line.contains("amount") ? valueNumber(line["amount"]) : std::nullopt;
    if (!head) invalid(422, u"No fee head has this id."_s, u"invalid_field"_s, Json{{"field", "component_id"}});
    // The upper bound shares this refusal: 1e10 itself is too much. One bad line stops the whole
    // save, as nothing has been written to the plan yet.
    if (!amount || *amount <= 0 || *amount >= 1e10) invalid(422, u"An amount must be more than 0."_s, u"invalid_field"_s, Json{{"field", "amount"}});
    // The request names heads by id, but the stored line takes the head's name. The reply returns
    // these stored lines, so it has component where feePlan answers with component_id.
    lines.push_back(Json{{"component", (*head)["name"]}, {"amount", line["amount"]}, {"source", batchId.isEmpty() ? "programme" : "batch"}});
  }
  // a save replaces the semester's whole set: a head left out is removed
  if (batchId.isEmpty()) doc["fee_plan"][str(programmeId + u"|"_s + QString::number(int(*sem)))] = lines;
  else {
    if (!doc.contains("fee_plan_batch") || !doc["fee_plan_batch"].is_object()) doc["fee_plan_batch"] = Json::object();
    doc["fee_plan_batch"][str(batchId + u"|"_s + QString::number(int(*sem)))] = lines;
  }
  college::save(s.db, schoolCollegeBatch(r), doc);
  return {200, Json{{"semester_no", int(*sem)}, {"lines", lines}}};
}

} // namespace

namespace college {

namespace {

// A teaching assignment of the grid: "course|batch|staff", the course's first teacher its subject teacher.
QString assignmentId(const QString &course, const QString &batch, const QString &staff) {
  // deskEndTeaching splits this id at the bars and expects exactly three parts, so the order here
  // must match it, and none of the three ids may contain a bar.
  return teachingKey(course, batch) + u'|' + staff;
}

Json idList(const QStringList &ids) {
  Json out = Json::array();
  for (const QString &id : ids)
    out.push_back(str(id));
  return out;
}

// The reverse of idList. Anything that is not a list, such as the null used as default for a cell
// with no entry, gives no ids.
QStringList idsIn(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const Json &id : list)
      out << valueText(id);
  return out;
}

// A cell a grid write names, a running batch and a course of its programme, with who teaches it.
struct GridCell {
  // Holds the whole college document, not an extract, because saving the cell writes all of it.
  // Callers change only staff, where the first id is the subject teacher, and then call save. Each
  // id in staff is checked again at that point, the ones already there included.
  Json doc;
  QString school, batchId, courseId;
  QStringList staff;
  void save(Service &s) { storeCourseTeachers(s, doc, school, courseId, batchId, idList(staff)); }
};

// An empty result means the school is not a college, which the desk functions pass on to their
// caller. That test comes before the role check, so such a school gets the empty result and not a
// 403. The grid's section is a batch here, and its subject a course.
std::optional<GridCell> gridCell(Service &s, const Request &r) {
  GridCell cell{.school = *r.who().schoolId};
  if (!isCollegeSchool(s.db, cell.school)) return std::nullopt;
  principalOnly(r);
  const Json &body = requiredObject(r.body);
  cell.doc = load(s.db, cell.school);
  const Json *batch = desk::runningBatchOf(cell.doc, requiredText(body, "section_id"));
  if (!batch) fail(404, u"Section not found."_s);
  const Json *course = findById(cell.doc["courses"], requiredText(body, "subject_id"));
  if (!course || text(*course, "programme_id") != text(*batch, "programme_id"))
    fail(404, u"Subject not found."_s);
  // The ids are copied out before teachersOf runs. It may add to the document, after which the
  // batch and course pointers can no longer be relied on.
  cell.batchId = text(*batch, "id");
  cell.courseId = text(*course, "id");
  cell.staff = idsIn(
      teachersOf(s, cell.doc, cell.school).value(str(teachingKey(cell.courseId, cell.batchId)), Json()));
  return cell;
}

} // namespace

std::optional<Reply> deskTeachingGrid(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(s.db, school)) return std::nullopt;
  const QString programme = r.arg(u"class_name"_s).value_or(QString());
  Json doc = load(s.db, school);
  // Filled in before the walk over the batches, because it may add to the document while the loops
  // hold references into it.
  const Json all = teachersOf(s, doc, school);
  Json sections = Json::array(), subjects = Json::array(), cells = Json::object();
  // Batches of one programme can share a course. This set keeps such a course to one entry among
  // the subjects, while its cells stay separate for each batch.
  QSet<QString> offered;
  Json programmeId;
  qint64 unassigned = 0;
  for (const Json &b : desk::listIn(doc, "batches")) {
    if (text(b, "status") != u"active" || text(b, "programme") != programme) continue;
    programmeId = b.value("programme_id", Json());
    sections.push_back(Json{{"id", b["id"]}, {"name", b["name"]}, {"class_teacher", nullptr}});
    for (const Json *c : desk::currentCoursesOf(doc, b)) {
      const QString course = text(*c, "id");
      if (!offered.contains(course))
        subjects.push_back(Json{{"id", (*c)["id"]}, {"name", (*c)["title"]}, {"taught", true}});
      offered.insert(course);
      const QStringList staff = idsIn(all.value(str(teachingKey(course, text(b, "id"))), Json()));
      // Counts cells, not subjects: a course without a teacher in two batches adds 2.
      if (staff.isEmpty()) ++unassigned;
      for (qsizetype i = 0; i < staff.size(); ++i) {
        QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE school_id = ? AND id = ?"_s,
                               {school, staff[i]});
        // The id may match no staff record. The assignment is still shown, with an empty name, so
        // it can be seen and ended.
        const QString name =
            q.next() ? QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed() : QString();
        // The cell key joins batch and course with a colon, batch first, unlike the map's
        // course-first key with a bar. The first push turns the missing entry into a list, so a
        // cell with no teachers has no key at all.
        cells[str(text(b, "id") + u':' + course)].push_back(
            Json{{"id", str(assignmentId(course, text(b, "id"), staff[i]))},
                 {"staff_id", str(staff[i])},
                 {"staff_name", str(name)},
                 {"section_id", b["id"]},
                 {"section", b["name"]},
                 {"class_id", programmeId},
                 {"class_name", str(programme)},
                 {"subject_id", (*c)["id"]},
                 {"subject", (*c)["title"]},
                 {"role", i == 0 ? "primary" : "co-teacher"}});
      }
    }
  }
  // Reached when no active batch belongs to the named programme, whether the name is unknown or
  // its batches have all finished.
  if (sections.empty()) fail(404, u"Class not found."_s);
  return Reply{200, Json{{"class", Json{{"id", programmeId}, {"name", str(programme)}}},
                         {"school_wide_subjects", false},
                         {"sections", sections},
                         {"subjects", subjects},
                         {"cells", cells},
                         {"unassigned", unassigned}}};
}

// Replaces the subject teacher and keeps the co-teachers. From A, B, C, choosing B drops A, then
// takes B out and puts it in front, leaving B, C. With no staff id A is dropped and the rest
// saved, so B comes first.
std::optional<Reply> deskSetTeachingCell(Service &s, const Request &r,
                                         const std::optional<QString> &staffId) {
  std::optional<GridCell> cell = gridCell(s, r);
  if (!cell) return std::nullopt;
  // the new subject teacher leaves any other role on the cell; the old one leaves the cell
  if (!cell->staff.isEmpty()) cell->staff.removeFirst();
  if (staffId) {
    cell->staff.removeAll(*staffId);
    cell->staff.prepend(*staffId);
  }
  cell->save(s);
  return Reply{200, Json{{"section_id", str(cell->batchId)},
                         {"subject_id", str(cell->courseId)},
                         {"staff_id", staffId ? Json(str(*staffId)) : Json()}}};
}

// Adds at the end, so the newcomer is a co-teacher, except in an empty cell, where the only
// teacher is also the first. The repeat is refused here because storeCourseTeachers would drop it
// without a word.
std::optional<Reply> deskAddTeaching(Service &s, const Request &r, const QString &staffId) {
  std::optional<GridCell> cell = gridCell(s, r);
  if (!cell) return std::nullopt;
  if (cell->staff.contains(staffId))
    fail(409, u"This teacher already teaches this subject in this section."_s);
  cell->staff << staffId;
  cell->save(s);
  return Reply{201, Json{{"ok", true}}};
}

std::optional<Reply> deskEndTeaching(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(s.db, school)) return std::nullopt;
  principalOnly(r);
  // An id without exactly three parts leaves the staff list empty, so removeOne finds nothing and
  // the 404 follows. The direct use of the first two parts in the save is therefore reached only
  // when they exist. Ending the first teacher moves the next one up to subject teacher.
  const QStringList parts = r.params[0].split(u'|');
  Json doc = load(s.db, school);
  QStringList staff =
      parts.size() == 3
          ? idsIn(teachersOf(s, doc, school).value(str(teachingKey(parts[0], parts[1])), Json()))
          : QStringList();
  if (!staff.removeOne(parts.value(2))) fail(404, u"Assignment not found."_s);
  storeCourseTeachers(s, doc, school, parts[0], parts[1], idList(staff));
  return Reply{200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

} // namespace college

void addCollegeBatchRoutes(Router &router, Service &service) {
  Service &s = service;
  // Each route keeps the handler pointer by value and the service by reference, so the service
  // must outlive the router. A route given no rule of its own gets the school access rule.
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/batches/{}", batch);
  add("POST", u"/api/erp/college/batches/{}/advance", advance);
  add("POST", u"/api/erp/college/batches/{}/students", addStudents);
  add("PUT", u"/api/erp/college/semesters/{}", saveSemester);
  add("GET", u"/api/erp/college/students/unassigned", unassigned);
  add("PATCH", u"/api/erp/college/students/{}", patchStudent);
  add("DELETE", u"/api/erp/college/students/{}", removeStudent);
  add("GET", u"/api/erp/college/courses/{}/teachers", courseTeachers);
  add("PUT", u"/api/erp/college/courses/{}/teachers", saveCourseTeachers);
  add("GET", u"/api/erp/college/attendance/rule", attendanceRule);
  add("PUT", u"/api/erp/college/attendance/rule", saveAttendanceRule);
  add("GET", u"/api/erp/college/batches/{}/attendance", batchAttendance);
  add("POST", u"/api/erp/college/registrations/{}/condone", condone);
  add("DELETE", u"/api/erp/college/registrations/{}/condone", withdrawCondonation);
  // The fee plan routes replace the default rule with that of the fees office. Saving needs both:
  // this rule at the route and the principal's role inside saveFeePlan.
  add("GET", u"/api/payments/college-fees/plan", feePlan, office("fees"));
  add("PUT", u"/api/payments/college-fees/plan", saveFeePlan, office("fees"));
}

} // namespace kavrel::standin
