// Student grievances of a college: the student lodges, writes, accepts or appeals; the
// committee (staff chosen by the principal) acknowledges, assigns, answers and settles; the
// principal sets the committee and the days it has to respond and reads the figures. The demo
// college's teacher sits on the committee, and its signed-in student has three grievances.
#include "college/college_store.h"
#include "auth/passwords.h"
#include "home/audit_trail.h"
#include "home/bell.h"
#include "service/routes.h"

#include <QLocale>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

// Dates are kept in the document as ISO text, such as 2025-06-10, and read back with the same
// format when overdue days and averages are worked out.
QString day(const QDate &d) { return d.toString(Qt::ISODate); }

// The statuses in which the committee still owes an answer. The overdue flag, the committee's
// actions and the report's open count all test this list; resolved, rejected and closed fall
// outside it.
const QStringList kAwaiting = {u"submitted"_s, u"under_review"_s, u"appealed"_s};

// A grievance stores the key and replies add the label. Each label must differ from its key,
// because lodge recognises an unknown category by the two being equal.
Json categories() {
  return Json::array({Json{{"key", "academic"}, {"label", "Academic"}}, Json{{"key", "examination"}, {"label", "Examination"}},
                      Json{{"key", "fees"}, {"label", "Fees"}}, Json{{"key", "facilities"}, {"label", "Facilities"}},
                      Json{{"key", "harassment"}, {"label", "Harassment"}}, Json{{"key", "other"}, {"label", "Other"}}});
}

QString categoryLabel(const QString &key) {
  for (const Json &c : categories())
    if (text(c, "key") == key) return text(c, "label");
  // An unknown or empty key comes back unchanged, so a reply still has something to show and lodge
  // can refuse it.
  return key;
}

} // namespace

namespace college {

// Fills the demo college once: staff rows, the teachers of each course, the grievance settings and
// three sample grievances. Does nothing when that college is not in the database.
void seedCollegeGrievances(Db &db, const QDate &today) {
  const QVariant schoolCollegeGrievance = db.scalar(u"SELECT id FROM schools WHERE slug = 'kavrelcollege'"_s);
  if (!schoolCollegeGrievance.isValid()) return;
  const QString schoolId = schoolCollegeGrievance.toString();
  Json doc = load(db, schoolId);
  // The grievances key marks the work as done. Without this test a second run would insert the
  // three staff rows again under new ids.
  if (doc.contains("grievances")) return;
  // the college's staff: its teacher, who sits on the committee, and two more
  const QVariant teacher = db.scalar(u"SELECT id FROM users WHERE email = 'college-teacher@demo.kavrel.example'"_s);
  // Ids in the order of the table below. Later steps rely on it: staff[0] is Suresh Pillai and
  // staff[1] is Meera Iyer.
  QStringList staff;
  const struct {
    const char *no, *first, *last, *designation, *role; // the role in the Staff form's words
    bool linked;
    const char *gender;
  } people[] = {{"CST01", "Suresh", "Pillai", "Assistant Professor, Faculty of Commerce", "Teacher", true, "Male"},
                {"CST02", "Meera", "Iyer", "Associate Professor, Faculty of Computing", "Teacher", false, "Female"},
                {"CST03", "Arjun", "Das", "Librarian", "Librarian", false, "Male"}};
  for (const auto &p : people) {
    const QString id = newId();
    staff << id;
    // the member who signs in carries the address of that login, as the school's staff do
    const bool login = p.linked && teacher.isValid();
    // Only the linked member gets a user id and an address, and only if that login was found; the
    // other rows store null in both columns.
    db.run(u"INSERT INTO staff (id, school_id, user_id, email, employee_no, first_name, last_name, designation, department, status, "
           "profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'College', 'active', ?)"_s,
           {id, schoolId, login ? teacher : QVariant(), login ? QVariant(u"college-teacher@demo.kavrel.example"_s) : QVariant(),
            QString::fromLatin1(p.no), QString::fromLatin1(p.first),
            QString::fromLatin1(p.last), QString::fromLatin1(p.designation),
            jsonText(Json{{"role", p.role}, {"department", "College"}, {"gender", p.gender}})});
  }
  // who teaches each course: the teacher who signs in, and their colleague beside them in the
  // first course of each batch's semester, so every member of the faculty teaches
  Json taught = Json::object();
  for (const Json &t : doc.value("teaching", Json::array())) {
    // The key joins course and batch, as in "course|batch", so the same course taught to two
    // batches has two separate lists of teachers.
    Json &list = taught[str(text(t, "course_id") + u"|"_s + text(t, "batch_id"))];
    if (!list.is_array()) list = Json::array();
    list.push_back(str(staff[0]));
    // The size is 1 only just after the pair's first entry, so the colleague is added at most once
    // to a list, and only for course ids ending in 01.
    if (text(t, "course_id").endsWith(u"01"_s) && list.size() == 1) list.push_back(str(staff[1]));
  }
  doc["course_teachers"] = taught;
  // These 15 days and the 15 added for due_on in the samples below are separate literals; change
  // both together or the sample dates stop agreeing with the settings.
  doc["grievance_settings"] = Json{{"committee_staff_ids", Json::array({str(staff[0]), str(staff[1])})}, {"response_days", 15}};
  QString studentId;
  // There is no break, so if several students have a login, the last one in the list owns the
  // samples.
  for (const Json &s : doc["students"])
    if (!text(s, "user_id").isEmpty()) studentId = text(s, "id");
  Json listCollegeGrievance = Json::array();
  // Builds one sample with dates counted back from today, so the demo keeps the same ages whenever
  // it is seeded. It captures by reference and needs studentId set first.
  const auto add = [&](int n, const char *category, const char *subject, const char *description, int lodgedAgo, const char *status,
                       Json updates) {
    // The reference pads the number to three digits: 1 gives GRV-, the year, then -001. Padding
    // never shortens, so 1000 stays 1000. Lodge builds its references in the same shape.
    listCollegeGrievance.push_back(Json{{"id", str(u"grv-"_s + QString::number(n))},
                        {"ref_no", str(u"GRV-"_s + QString::number(today.year()) + u"-"_s + QString::number(n).rightJustified(3, u'0'))},
                        {"category", category},
                        {"subject", subject},
                        {"description", description},
                        {"student_id", str(studentId)},
                        {"status", status},
                        {"lodged_on", str(day(today.addDays(-lodgedAgo)))},
                        {"due_on", str(day(today.addDays(-lodgedAgo + 15)))},
                        {"assigned_staff_id", nullptr},
                        {"appeal_reason", nullptr},
                        {"updates", updates}});
  };
  // Lodged 3 days ago with 15 to answer, so it is due in 12 days and shows as open but not
  // overdue.
  add(1, "examination", "Internal marks missing for FA101", "My internal assessment marks for FA101 are not shown on the portal though I sat every test.",
      3, "submitted", Json::array());
  // Lodged 20 days ago, so it fell due 5 days ago; being under review, it shows as overdue from
  // the start.
  add(2, "facilities", "Library closes before the evening batch", "The library closes at five, before the evening classes end, so we cannot borrow books.",
      20, "under_review",
      Json::array({Json{{"by_role", "committee"}, {"by", "Suresh Pillai"}, {"at", str(day(today.addDays(-18)))}, {"status", "under_review"},
                        {"message", "We have asked the librarian for the evening timings."}}}));
  // Lodged 12 days ago and settled 4 days ago, which gives the report an average of 8 days before
  // anyone touches the demo.
  add(3, "fees", "Late fee charged twice", "The late fee for the second semester was charged twice on my invoice this month.", 12, "resolved",
      Json::array({Json{{"by_role", "committee"}, {"by", "Meera Iyer"}, {"at", str(day(today.addDays(-4)))}, {"status", "resolved"},
                        {"message", "The second charge has been reversed by the accounts office."}}}));
  doc["grievances"] = listCollegeGrievance;
  save(db, schoolId, doc);
}

} // namespace college

namespace {

// Precondition: the sign-in belongs to a school, since the id is taken straight out of its
// optional.
QString schoolCollegeGrievance(const Request &r) { return *r.who().schoolId; }

// Returns a reference into the document, so writing through it changes the document. Missing
// settings are filled in with an empty committee and 15 days, but only in memory until the caller
// saves.
Json &settingsOf(Json &doc) {
  if (!doc.contains("grievance_settings")) doc["grievance_settings"] = Json{{"committee_staff_ids", Json::array()}, {"response_days", 15}};
  return doc["grievance_settings"];
}

// The staff of the school by id: name and the user they sign in as.
QHash<QString, std::pair<QString, QString>> staffOf(Db &db, const QString &schoolId) {
  QHash<QString, std::pair<QString, QString>> out;
  // Active staff only: a member who leaves that status loses the committee's rights and disappears
  // from the names, although the id stays in the stored settings.
  QSqlQuery q = db.run(u"SELECT id, first_name, last_name, user_id FROM staff WHERE school_id = ? AND status = 'active'"_s, {schoolId});
  while (q.next())
    out.insert(q.value(0).toString(), {QString(q.value(1).toString() + u" "_s + q.value(2).toString()).trimmed(), q.value(3).toString()});
  return out;
}

Json settingsReply(Service &s, const Request &r, Json &doc) {
  // A copy, so the names added for display below do not end up in the stored settings.
  Json out = settingsOf(doc);
  const auto staff = staffOf(s.db, schoolCollegeGrievance(r));
  Json committee = Json::array();
  // An id without an active staff row gets no entry in the named list, but remains in
  // committee_staff_ids.
  for (const Json &id : out["committee_staff_ids"])
    if (staff.contains(valueText(id))) committee.push_back(Json{{"id", id}, {"name", str(staff.value(valueText(id)).first)}});
  out["committee"] = committee;
  return out;
}

// The principal always counts as a manager, even with an empty committee. Anyone else must be the
// login linked to an active staff member whose id is in the settings.
bool isManager(Service &s, const Request &r, Json &doc) {
  if (r.who().role == u"principal") return true;
  const auto staff = staffOf(s.db, schoolCollegeGrievance(r));
  for (const Json &id : settingsOf(doc)["committee_staff_ids"])
    if (staff.value(valueText(id)).second == r.who().userId) return true;
  return false;
}

// The gate for the committee's handlers. A refusal leaves the handler at once, since fail does not
// return, so nothing after it runs or is saved.
void managerOnly(Service &s, const Request &r, Json &doc) {
  if (!isManager(s, r, doc)) fail(403, u"Only the grievance committee handles grievances."_s);
}

// Adds the derived fields to a copy of the stored grievance: label, student, batch, days open,
// overdue and assignee. They are worked out afresh for each reply and never written back.
Json grievanceReply(Service &s, const Request &r, const Json &doc, const Json &g) {
  Json out = g;
  out["category_label"] = str(categoryLabel(text(g, "category")));
  // If the student or the batch is not found, those fields are simply left out of the reply.
  if (const Json *st = findById(doc["students"], text(g, "student_id"))) {
    out["student"] = (*st)["name"];
    if (const Json *b = findById(doc["batches"], text(*st, "batch_id"))) {
      out["programme"] = (*b)["programme"];
      out["batch"] = (*b)["name"];
    }
  }
  const QDate lodged = QDate::fromString(text(g, "lodged_on"), Qt::ISODate);
  const QDate today = QDate::currentDate();
  const bool awaiting = kAwaiting.contains(text(g, "status"));
  // Zero on the day of lodging, and also zero when the stored date cannot be read.
  out["days_open"] = lodged.isValid() ? qint64(lodged.daysTo(today)) : 0;
  // The due day itself still counts as in time: with 15 days, a grievance lodged on 10 June is due
  // on 25 June and overdue from 26 June. Settled ones are never overdue.
  out["overdue"] = awaiting && QDate::fromString(text(g, "due_on"), Qt::ISODate) < today;
  const QString assigned = text(g, "assigned_staff_id");
  // The staff are looked up only when someone is assigned; an unassigned grievance gives null.
  out["assigned_to"] = assigned.isEmpty() ? Json() : Json(str(staffOf(s.db, schoolCollegeGrievance(r)).value(assigned).first));
  return out;
}

// The result points into the caller's document and is valid only as long as that document. A login
// without a student record is refused with 403.
const Json &signedInStudent(const Json &doc, const Request &r) {
  for (const Json &st : doc["students"])
    if (text(st, "user_id") == r.who().userId) return st;
  fail(403, u"Your sign-in is not linked to a student record."_s);
}

// The id comes from the placeholder in the path, so only routes with one may call this. The
// reference points into the document: edits through it are what the later save stores.
Json &grievanceOf(Json &doc, const Request &r) {
  Json *g = findById(doc["grievances"], r.params[0]);
  if (!g) fail(404, u"No such grievance."_s);
  return *g;
}

// A body that is not an object, a missing key and a value that is not a string all give empty
// text. Trimming comes first, so the minimum lengths checked by callers do not count spaces at the
// ends.
QString bodyText(const Request &r, const char *key) {
  const Json &body = r.body.is_object() ? r.body : Json::object();
  return body.value(key, Json()).is_string() ? text(body, key).trimmed() : QString();
}

QString nameOf(Service &s, const Request &r) {
  return s.db.scalar(u"SELECT full_name FROM users WHERE id = ?"_s, {r.who().userId}).toString();
}

// Lists the signed-in student's own grievances with their full text and updates, along with the
// response days and categories.
Reply mine(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  const Json &st = signedInStudent(doc, r);
  Json rows = Json::array();
  for (const Json &g : doc.value("grievances", Json::array()))
    if (text(g, "student_id") == text(st, "id")) rows.push_back(grievanceReply(s, r, doc, g));
  return {200, Json{{"grievances", rows}, {"response_days", settingsOf(doc)["response_days"]}, {"categories", categories()}}};
}

Reply lodge(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  const Json st = signedInStudent(doc, r);
  const QString category = bodyText(r, "category"), subject = bodyText(r, "subject"), description = bodyText(r, "description");
  // An unknown key comes back as its own label: "fees" becomes "Fees" and passes, while "parking",
  // empty text or even "Fees" return unchanged and are refused.
  if (categoryLabel(category) == category) invalid(422, u"Choose what the grievance is about."_s, u"invalid_field"_s, Json{{"field", "category"}});
  if (subject.size() < 5) invalid(422, u"The subject needs at least 5 characters."_s, u"invalid_field"_s, Json{{"field", "subject"}});
  if (description.size() < 20) invalid(422, u"Say what happened in at least 20 characters."_s, u"invalid_field"_s, Json{{"field", "description"}});
  if (!doc.contains("grievances")) doc["grievances"] = Json::array();
  // The number runs on through the whole list and does not restart with the year: after the three
  // samples the next is 4, written 004.
  const int n = int(doc["grievances"].size()) + 1;
  const QDate today = QDate::currentDate();
  // The random part keeps ids apart even if two grievances were given the same number.
  const Json g{{"id", str(u"grv-"_s + QString::number(n) + u"-"_s + newId().left(6))},
               {"ref_no", str(u"GRV-"_s + QString::number(today.year()) + u"-"_s + QString::number(n).rightJustified(3, u'0'))},
               {"category", str(category)},
               {"subject", str(subject)},
               {"description", str(description)},
               {"student_id", st["id"]},
               {"status", "submitted"},
               {"lodged_on", str(day(today))},
               {"due_on", str(day(today.addDays(int(number(settingsOf(doc), "response_days")))))},
               {"assigned_staff_id", nullptr},
               {"appeal_reason", nullptr},
               {"updates", Json::array()}};
  doc["grievances"].push_back(g);
  // Saved before the bell rings, so the notice carries the id of a grievance that is already
  // stored.
  college::save(s.db, schoolCollegeGrievance(r), doc);
  // the committee is told of every grievance; the student who lodged it is not told of her own
  QStringList committee;
  for (const Json &id : settingsOf(doc)["committee_staff_ids"]) committee << valueText(id);
  bell::ring(s.db, schoolCollegeGrievance(r), bell::staffLogins(s.db, schoolCollegeGrievance(r), committee),
             {u"grievance"_s, u"New grievance "_s + text(g, "ref_no") + u": "_s + subject,
              categoryLabel(category) + u" · an answer is due by "_s +
                  QLocale::c().toString(today.addDays(int(number(settingsOf(doc), "response_days"))), u"d MMM yyyy"_s) + u"."_s,
              text(g, "id")},
             r.who().userId);
  return {201, grievanceReply(s, r, doc, g)};
}

// Adds to the grievance's history and, when a status is given, moves the grievance to it. A null
// status records a message alone. The date written here is the one the report later reads as the
// end of a settled case.
void addUpdate(Json &g, const QString &byRole, const QString &by, const Json &status, const QString &message) {
  g["updates"].push_back(Json{{"by_role", str(byRole)}, {"by", str(by)}, {"at", str(day(QDate::currentDate()))}, {"status", status},
                              {"message", message.isEmpty() ? Json() : Json(str(message))}});
  if (!status.is_null()) g["status"] = status;
}

Reply reply(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  Json &g = grievanceOf(doc, r);
  const QString message = bodyText(r, "message");
  if (message.size() < 2) invalid(422, u"Write at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "message"}});
  // Closed is final for both sides: replies stop here, and the student's and committee's actions
  // refuse that status too.
  if (text(g, "status") == u"closed") fail(409, u"This grievance is closed."_s);
  bool student = false;
  // Both ids must match, so this is true only for the student who lodged it. Another student falls
  // through to the committee check and is refused there.
  for (const Json &st : doc["students"])
    if (text(st, "user_id") == r.who().userId && text(st, "id") == text(g, "student_id")) student = true;
  if (!student) managerOnly(s, r, doc);
  // The null status means a reply never moves a grievance, whoever writes it.
  addUpdate(g, student ? u"student"_s : u"committee"_s, nameOf(s, r), Json(), message);
  const Json out = grievanceReply(s, r, doc, g);
  college::save(s.db, schoolCollegeGrievance(r), doc);
  return {200, out};
}

// Shared by accept and appeal. Only the student who lodged the grievance may act, and only once it
// is resolved or rejected; accepting closes it, appealing sends it back to the committee.
Reply studentAction(Service &s, const Request &r, bool accept) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  const Json st = signedInStudent(doc, r);
  Json &g = grievanceOf(doc, r);
  if (text(g, "student_id") != text(st, "id")) fail(403, u"You don't have access to that."_s);
  const QString status = text(g, "status");
  if (status != u"resolved" && status != u"rejected") fail(409, u"Only a settled grievance can be accepted or appealed."_s);
  if (accept) addUpdate(g, u"student"_s, nameOf(s, r), "closed", u"Outcome accepted."_s);
  else {
    // The reason stays after the committee settles the appeal, so it also serves as the mark that
    // the one appeal is used. After that the student can only accept.
    if (!text(g, "appeal_reason").isEmpty()) fail(409, u"This grievance has already been appealed."_s);
    const QString reason = bodyText(r, "reason");
    if (reason.size() < 10) invalid(422, u"Say why in at least 10 characters."_s, u"invalid_field"_s, Json{{"field", "reason"}});
    g["appeal_reason"] = str(reason);
    // An appeal starts a new response period from today: with 15 days, one made on 20 June is due
    // on 5 July.
    g["due_on"] = str(day(QDate::currentDate().addDays(int(number(settingsOf(doc), "response_days")))));
    addUpdate(g, u"student"_s, nameOf(s, r), "appealed", reason);
  }
  const Json out = grievanceReply(s, r, doc, g);
  college::save(s.db, schoolCollegeGrievance(r), doc);
  return {200, out};
}

Reply accept(Service &s, const Request &r) { return studentAction(s, r, true); }
Reply appeal(Service &s, const Request &r) { return studentAction(s, r, false); }

Reply role(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  // Answers false to someone outside the committee instead of refusing, so a caller can ask before
  // using the committee's routes.
  return {200, Json{{"manager", isManager(s, r, doc)}}};
}

Reply settings(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  managerOnly(s, r, doc);
  return {200, settingsReply(s, r, doc)};
}

Reply saveSettings(Service &s, const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal chooses the committee."_s);
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  // Taken before any change, in the same form as the reply below, so the two can be compared to
  // see whether anything changed.
  const Json settingBefore = settingsReply(s, r, doc); // as its read shows it
  const Json &body = requiredObject(r.body);
  const Json days = body.value("response_days", Json());
  // The type is tested first because reading a number out of text would throw. 1 and 365 pass; 0,
  // 366, 15.5 and "15" are refused.
  if (!days.is_number_integer() || days.get<qint64>() < 1 || days.get<qint64>() > 365)
    invalid(422, u"The response time must be a whole number of days from 1 to 365."_s, u"invalid_field"_s, Json{{"field", "response_days"}});
  const Json ids = body.value("committee_staff_ids", Json());
  if (!ids.is_array()) invalid(422, u"committee_staff_ids must be a list."_s, u"invalid_field"_s, Json{{"field", "committee_staff_ids"}});
  Json kept = Json::array();
  for (const Json &id : ids) kept.push_back(str(valueText(id)));
  // Replaces the whole settings object, so both values must be sent even when only one changes.
  settingsOf(doc) = Json{{"committee_staff_ids", kept}, {"response_days", days}};
  const Json out = settingsReply(s, r, doc);
  college::save(s.db, schoolCollegeGrievance(r), doc);
  // Saving the same days and committee again leaves no entry in the audit trail.
  if (!audit::same(out, settingBefore))
    audit::record(s.db, *r.who().schoolId, r.who(), {u"settings.update"_s, u"Grievance settings saved"_s, u"setting"_s, u"college/grievance_settings"_s});
  return {200, out};
}

Reply listCollegeGrievance(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  managerOnly(s, r, doc);
  Json rows = Json::array();
  // the newest first
  const Json all = doc.value("grievances", Json::array());
  // Grievances are appended as they are lodged, so walking backwards gives the newest first
  // without sorting by date.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Json g = grievanceReply(s, r, doc, *it);
    // The list leaves out the long fields; reading a single grievance returns them.
    g.erase("updates");
    g.erase("description");
    rows.push_back(g);
  }
  return {200, rows};
}

Reply one(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  managerOnly(s, r, doc);
  return {200, grievanceReply(s, r, doc, grievanceOf(doc, r))};
}

// The committee's moves: acknowledge, assign, resolve or reject. An appealed grievance can be
// assigned and settled again, but not acknowledged a second time.
Reply action(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  managerOnly(s, r, doc);
  Json &g = grievanceOf(doc, r);
  const QString what = bodyText(r, "action"), message = bodyText(r, "message");
  const QString status = text(g, "status");
  if (!kAwaiting.contains(status)) fail(409, u"This grievance is not waiting for the committee."_s);
  if (what == u"acknowledge") {
    if (status != u"submitted") fail(409, u"This grievance has already been acknowledged."_s);
    addUpdate(g, u"committee"_s, nameOf(s, r), "under_review", message);
  } else if (what == u"assign") {
    const QString staffId = bodyText(r, "staff_id");
    if (!staffOf(s.db, schoolCollegeGrievance(r)).contains(staffId)) invalid(422, u"Choose a member of the staff."_s, u"invalid_field"_s, Json{{"field", "staff_id"}});
    g["assigned_staff_id"] = str(staffId);
    // Assigning a submitted grievance also acknowledges it. One under review or appealed keeps its
    // status, so an appeal is still marked as one.
    addUpdate(g, u"committee"_s, nameOf(s, r), status == u"submitted" ? Json("under_review") : Json(),
              u"Assigned to "_s + staffOf(s.db, schoolCollegeGrievance(r)).value(staffId).first + u"."_s);
  } else if (what == u"resolve" || what == u"reject") {
    if (message.size() < 10) invalid(422, u"Write the outcome and its reasons in at least 10 characters."_s, u"invalid_field"_s, Json{{"field", "message"}});
    // Either outcome takes the grievance out of the awaiting list, which stops the overdue flag
    // and lets the student accept or appeal.
    addUpdate(g, u"committee"_s, nameOf(s, r), what == u"resolve" ? "resolved" : "rejected", message);
  } else {
    invalid(422, u"action must be acknowledge, assign, resolve or reject."_s, u"invalid_field"_s, Json{{"field", "action"}});
  }
  const Json out = grievanceReply(s, r, doc, g);
  // Changes are made on the loaded copy, so any refusal above leaves the stored document as it
  // was.
  college::save(s.db, schoolCollegeGrievance(r), doc);
  return {200, out};
}

Reply report(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeGrievance(r));
  managerOnly(s, r, doc);
  // Rejected grievances count in received and in the average but have no figure of their own, so
  // open, resolved and closed need not add up to received.
  int received = 0, open = 0, overdue = 0, resolved = 0, closed = 0, settled = 0;
  double days = 0;
  for (const Json &g : doc.value("grievances", Json::array())) {
    const Json row = grievanceReply(s, r, doc, g);
    ++received;
    const QString status = text(g, "status");
    if (kAwaiting.contains(status)) ++open;
    if (row["overdue"] == true) ++overdue;
    if (status == u"resolved") ++resolved;
    if (status == u"closed") ++closed;
    if (!kAwaiting.contains(status)) {
      const Json ups = g.value("updates", Json::array());
      const QDate lodged = QDate::fromString(text(g, "lodged_on"), Qt::ISODate);
      // The last update gives the end date; with no updates the lodging date is used, which counts
      // as 0 days.
      const QDate last = ups.empty() ? lodged : QDate::fromString(text(ups.back(), "at"), Qt::ISODate);
      if (lodged.isValid() && last.isValid()) {
        days += lodged.daysTo(last);
        ++settled;
      }
    }
  }
  Json out{{"received", received}, {"open", open}, {"overdue", overdue}, {"resolved", resolved}, {"closed", closed}};
  // Rounded to one decimal: 25 days over 3 cases gives 250 / 3 = 83.3, rounded to 83, so 8.3. With
  // nothing settled the field is left out, which also avoids dividing by zero.
  if (settled) out["average_days"] = std::round(days * 10.0 / settled) / 10.0;
  return {200, out};
}

} // namespace

void addCollegeGrievanceRoutes(Router &router, Service &service) {
  Service &s = service;
  // A route without its own rule gets Access::school. The rule is just the router's check;
  // handlers still test for the committee, the principal or the student themselves.
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    // The handler keeps a reference to the service, so the service must outlive the router.
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  // the named paths before the one of a grievance's id
  add("GET", u"/api/erp/college/grievances/mine", mine, members);
  add("GET", u"/api/erp/college/grievances/role", role);
  add("GET", u"/api/erp/college/grievances/settings", settings);
  add("PUT", u"/api/erp/college/grievances/settings", saveSettings);
  add("GET", u"/api/erp/college/grievances/report", report);
  add("GET", u"/api/erp/college/grievances", listCollegeGrievance);
  add("POST", u"/api/erp/college/grievances", lodge, members);
  add("GET", u"/api/erp/college/grievances/{}", one, members);
  add("POST", u"/api/erp/college/grievances/{}/reply", reply, members);
  add("POST", u"/api/erp/college/grievances/{}/accept", accept, members);
  add("POST", u"/api/erp/college/grievances/{}/appeal", appeal, members);
  add("POST", u"/api/erp/college/grievances/{}/action", action);
}

} // namespace kavrel::standin
