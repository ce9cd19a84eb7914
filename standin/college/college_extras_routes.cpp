// What the college's teachers and students read beside the core records: a teacher's course
// offerings, and a student's own results, this semester's attendance and supplementary exams.
// The demo college gains a teacher who teaches this semester's courses and a student who signs
// in to their own record. At its end, what the school-shaped reads answer for a college.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "college/desk_lists.h"
#include "auth/passwords.h"
#include "fees/fee_store.h"
#include "service/list_query.h"
#include "service/paging.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace college {

// Seeds the demo college's sign-ins and the document parts that the reads below serve. Account,
// guardian and student rows go to their tables as the function runs, while every change to the
// college document stays in the local copy `doc` until the single save at the end. The core
// document must already hold batches, courses, students and programmes, because this function only
// builds on them.
void seedCollegeExtras(Db &db, const QString &teacherPassword, const QString &studentPassword, const QString &parentPassword,
                       const QDate &today) {
  const QVariant schoolCollegeExtras = db.scalar(u"SELECT id FROM schools WHERE slug = 'kavrelcollege'"_s);
  if (!schoolCollegeExtras.isValid()) return;
  const QString schoolId = schoolCollegeExtras.toString();
  // The teacher's account marks the seeding as done. A second run stops here, before anything is
  // written, so accounts, guardian links and re-exam entries are not added twice.
  if (db.scalar(u"SELECT 1 FROM users WHERE email = 'college-teacher@demo.kavrel.example'"_s).isValid()) return;
  // Creates one user with an active membership of the college and returns the new user id, which
  // the document uses below to link the person to courses or student records. What is stored of
  // the password is its salt and hash.
  const auto member = [&](const char *email, const char *name, const char *role, const char *login, const QString &password) {
    const QString userId = newId();
    const auto digest = digestPassword(password);
    db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash, is_superadmin) VALUES (?, ?, ?, ?, ?, 0)"_s,
           {userId, QString::fromLatin1(email), QString::fromUtf8(name), QString::fromLatin1(digest.salt),
            QString::fromLatin1(digest.hash)});
    db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, ?, 'active', ?)"_s,
           {newId(), userId, schoolId, QString::fromLatin1(role), QString::fromLatin1(login)});
    return userId;
  };
  const QString teacher = member("college-teacher@demo.kavrel.example", "Suresh Pillai", "teacher", "CT01", teacherPassword);
  const QString student = member("college-student@demo.kavrel.example", "Aditi Rao", "student", "CS01", studentPassword);
  const QString parent = member("college-parent@demo.kavrel.example", "Lakshmi Rao", "parent", "CG01", parentPassword);
  Json doc = load(db, schoolId);
  // the teacher takes this semester's courses of every batch, and one of the semester before
  Json teaching = Json::array();
  // Every batch is paired with the courses of its own programme. A batch in semester 3 gives the
  // teacher all semester 3 courses, plus those of semester 2 whose code ends in 01. The earlier
  // ones give teachingMine rows whose current flag is false.
  for (const Json &b : doc["batches"]) {
    const int current = int(number(b, "current_semester"));
    for (const Json &c : doc["courses"]) {
      if (text(c, "programme_id") != text(b, "programme_id")) continue;
      const int k = int(number(c, "semester_no"));
      if (k == current || (k == current - 1 && text(c, "code").endsWith(u"01"_s)))
        teaching.push_back(Json{{"user_id", str(teacher)}, {"course_id", c["id"]}, {"batch_id", b["id"]}});
    }
  }
  // The list is replaced whole, so teaching entries that were in the document before are dropped.
  doc["teaching"] = teaching;
  // the first student of the first batch signs in as themself; the seeded sitting's entries stay
  if (!doc.contains("supplementary") || !doc["supplementary"].is_array()) doc["supplementary"] = Json::array();
  // The loop takes students by reference because it writes to the one it picks. Students without a
  // batch are passed over, and the break at the end stops after the first one that qualifies.
  for (Json &s : doc["students"]) {
    if (text(s, "batch_id").isEmpty()) continue;
    // This link has to be set before the student rows are inserted further down, since that insert
    // copies user_id from the document. Set later, the table row would carry no login.
    s["user_id"] = str(student);
    // a re-exam of each course still to clear, in the weeks ahead
    const Json record = publishedRecord(doc, s);
    // Counts the backlogs so the exams fall two days apart: the first is 21 days after today, the
    // second 23, the third 25. A student with no backlogs gets no entries.
    int n = 0;
    for (const Json &b : record["backlogs"])
      doc["supplementary"].push_back(Json{{"student_id", s["id"]},      {"code", b["code"]},
                                          {"title", b["title"]},        {"exam_date", str(today.addDays(21 + 2 * n++).toString(Qt::ISODate))},
                                          {"start_time", "10:00"},      {"end_time", "13:00"},
                                          {"venue", "Examination Hall B"}});
    break;
  }
  // a parent of two, one in each batch: the family's records name them as the college does
  const QString guardian = newId();
  db.run(u"INSERT INTO guardians (id, school_id, user_id, first_name, last_name, relation) VALUES (?, ?, ?, 'Lakshmi', 'Rao', 'mother')"_s,
         {guardian, schoolId, parent});
  // One student is taken from each batch, the first in document order. The loop above also chose
  // the first student with a batch, so the student who signs in is the first child picked here and
  // both views of the family agree.
  QStringList batchesSeen;
  for (Json &s : doc["students"]) {
    const QString batch = text(s, "batch_id");
    if (batch.isEmpty() || batchesSeen.contains(batch)) continue;
    batchesSeen << batch;
    // studentFor reads this list to decide whether a parent may open a child's record. The
    // guardian rows in the database are separate and do not stand in for it, so both are written.
    s["guardian_user_ids"] = Json::array({str(parent)});
    // The document keeps one name while the table has two columns: the first word becomes the
    // first name and the rest the last name. A name such as "Asha Devi Nair" splits into "Asha"
    // and "Devi Nair".
    const QString name = text(s, "name");
    // the student who signs in reads their own record through this row
    const auto orNull = [&](const char *key) { return text(s, key).isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text(s, key)); };
    db.run(u"INSERT INTO students (id, school_id, user_id, admission_no, first_name, last_name, gender, status, profile) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, 'active', ?)"_s,
           {text(s, "id"), schoolId, orNull("user_id"), text(s, "admission_no"), name.section(u' ', 0, 0), name.section(u' ', 1), orNull("gender"),
            jsonText(s.value("profile", Json::object()))});
    // The table row reuses the document's student id. Later updates of the students table match on
    // that id, so the two must stay the same.
    db.run(u"INSERT INTO student_guardians (student_id, guardian_id) VALUES (?, ?)"_s, {text(s, "id"), guardian});
  }
  // outcome-based education: the college's targets and each programme's outcomes
  doc["obe_settings"] = Json{{"target_pct", 60}, {"levels", Json::array({50, 60, 70})}};
  const char *statements[] = {"Apply the knowledge of their discipline to solve problems of practice.",
                              "Analyse situations and data to reach sound conclusions.",
                              "Communicate clearly with colleagues, clients and the public.",
                              "Act ethically and responsibly in their profession and society."};
  // Each programme gets four PO outcomes and one PSO. Their ids are built from the programme id,
  // such as the id followed by "-po1", and course matrices refer to outcomes by these ids and not
  // by their codes.
  for (const Json &p : doc["programmes"]) {
    Json list = Json::array();
    for (int k = 0; k < 4; ++k)
      list.push_back(Json{{"id", str(text(p, "id") + u"-po"_s + QString::number(k + 1))}, {"kind", "PO"},
                          {"code", str(u"PO"_s + QString::number(k + 1))}, {"statement", statements[k]}});
    list.push_back(Json{{"id", str(text(p, "id") + u"-pso1"_s)}, {"kind", "PSO"}, {"code", "PSO1"},
                        {"statement", str(u"Use the tools of "_s + text(p, "name") + u" in a working organisation."_s)}});
    doc["obe_outcomes"][str(text(p, "id"))] = list;
  }
  // Nothing changed in the document above is kept until this call, so any new seeding step that
  // edits `doc` belongs before it.
  save(db, schoolId, doc);
}

} // namespace college

namespace {

// The school whose document a handler loads. The request must carry a school id, since the value
// is read without a test; a route added to this group needs an access rule that ensures it.
QString schoolCollegeExtras(const Request &r) { return *r.who().schoolId; }

// Lists the caller's teaching entries, joined with their course and batch. Entries are matched on
// the user id, unlike course_teachers, whose entries deskTeachingAssignments compares with a staff
// id. Student and class counts are worked out afresh from registrations and classes on each call.
Reply teachingMine(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  Json rows = Json::array();
  for (const Json &t : doc.value("teaching", Json::array())) {
    if (text(t, "user_id") != r.who().userId) continue;
    const Json *c = findById(doc["courses"], text(t, "course_id"));
    const Json *b = findById(doc["batches"], text(t, "batch_id"));
    // An entry whose course or batch is no longer in the document is left out, because the row
    // below reads fields of both.
    if (!c || !b) continue;
    int students = 0;
    for (const Json &reg : doc["registrations"])
      if (text(reg, "course_id") == text(*c, "id") && text(reg, "batch_id") == text(*b, "id")) ++students;
    int classes = 0;
    for (const Json &k : doc["classes"])
      if (text(k, "course_id") == text(*c, "id") && text(k, "batch_id") == text(*b, "id")) ++classes;
    rows.push_back(Json{{"course_id", (*c)["id"]},
                        {"batch_id", (*b)["id"]},
                        {"code", (*c)["code"]},
                        {"title", (*c)["title"]},
                        {"batch", (*b)["name"]},
                        {"semester_no", (*c)["semester_no"]},
                        {"credits", (*c)["credits"]},
                        // a batch that has left the running list is taught no more
                        {"current", text(*b, "status") == u"active" && number(*c, "semester_no") == number(*b, "current_semester")},
                        {"students", students},
                        {"classes", classes}});
  }
  return {200, rows};
}

// The student the request is about: the signed-in student's own record, or a child of theirs.
const Json &studentFor(const Json &doc, const Request &r) {
  // The route decides whose record is meant: the "mine" paths have no placeholder and so no
  // parameter, while the "child/{}" paths carry the student id. One handler can therefore serve
  // both paths.
  const bool child = !r.params.isEmpty();
  for (const Json &st : doc["students"]) {
    if (child ? text(st, "id") != r.params[0] : text(st, "user_id") != r.who().userId) continue;
    if (child) {
      // A child's record opens only for a user listed among that student's guardians. An id that
      // matches no student ends in the same 403 and message after the loop, so the answer does not
      // tell an unknown id from someone else's child.
      const Json guardians = st.value("guardian_user_ids", Json::array());
      if (std::find(guardians.begin(), guardians.end(), Json(str(r.who().userId))) == guardians.end())
        fail(403, u"You don't have access to that."_s);
    }
    // The result refers into the caller's document, so that document must stay alive and unchanged
    // while the student is in use. The handlers keep it in a local const for this reason.
    return st;
  }
  fail(403, child ? u"You don't have access to that."_s : u"Your sign-in is not linked to a student record."_s);
}

// Serves the student's grade card. publishedRecord decides what is visible, and this handler only
// reshapes its result, so a change to what students may see belongs there.
Reply results(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  const Json &st = studentFor(doc, r);
  // the card as the college has published it: a semester not yet out reads without its grades
  Json out = college::publishedRecord(doc, st);
  // A course whose result is missing, empty or not an object is sent with null, so a reader has
  // one form of "no result" to test for.
  for (Json &sem : out["semesters"])
    for (Json &c : sem["courses"])
      if (!c["result"].is_object() || c["result"].empty()) c["result"] = nullptr;
  return {200, out};
}

// Builds one attendance row for each course the student is registered for in the batch's current
// semester. Attendance is kept by registration, so the registration id is what links the student,
// the course and the hours counted by attendanceOf.
Reply attendance(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  const Json &st = studentFor(doc, r);
  const Json *batch = findById(doc["batches"], text(st, "batch_id"));
  // A student without a known batch has no current semester to report on, and gets an empty object
  // with status 200 instead of an error.
  if (!batch) return {200, Json::object()};
  const int current = int(number(*batch, "current_semester"));
  Json courses = Json::array();
  for (const Json &reg : doc["registrations"]) {
    // Registrations of earlier semesters stay in the document, so the semester must be compared as
    // well as the student. Without that test, finished courses would appear in this semester's
    // list.
    if (text(reg, "student_id") != text(st, "id") || int(number(reg, "semester_no")) != current) continue;
    const Json *c = findById(doc["courses"], text(reg, "course_id"));
    if (!c) continue;
    Json row = college::attendanceOf(doc, text(reg, "id"));
    // hours are whole in this college: sent as the integers they are
    for (const char *k : {"attended", "held"})
      if (const double h = number(row, k); h == std::floor(h)) row[k] = qint64(h);
    row["code"] = (*c)["code"];
    row["title"] = (*c)["title"];
    courses.push_back(row);
  }
  // the rule the statuses above were read against, as the college saved it
  const Json rule = college::attendanceRule(doc);
  // The enforce flag is reduced to a plain boolean: anything stored other than true is sent as
  // false.
  return {200, Json{{"semester_no", current}, {"rule", Json{{"minimum", rule["minimum"]}, {"enforce", rule["enforce"] == true}}}, {"courses", courses}}};
}

// Picks out the student's entries from the college's supplementary list and sends them as they are
// kept. studentExams reads the same list for the school-shaped exam view, so a change to an
// entry's fields affects both.
Reply supplementary(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  const Json &st = studentFor(doc, r);
  Json rows = Json::array();
  for (const Json &e : doc.value("supplementary", Json::array()))
    if (text(e, "student_id") == text(st, "id")) rows.push_back(e);
  return {200, rows};
}

// Returns the stored targets, or a target of 60 and levels of 50, 60 and 70 while the college has
// saved none. attainment carries the same fallback, and the two must change together or the screen
// would show other thresholds than the ones used.
Reply obeSettings(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  return {200, doc.value("obe_settings", Json{{"target_pct", 60}, {"levels", Json::array({50, 60, 70})}})};
}

// Checks the target and the three levels before anything is changed, then stores them and notes
// the change in the audit trail. A refused value ends the request before the save, so the old
// settings stay in force.
Reply saveObeSettings(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExtras(r));
  // The old value has to be read before the save. Reading it through obeSettings includes the
  // defaults, so a college that saves exactly those defaults for the first time is not recorded as
  // having changed anything.
  const Json settingBefore = obeSettings(s, r).body; // as its read shows it
  const Json &body = requiredObject(r.body);
  // The parsed number serves the range test, in which 0 and 100 are both accepted. What is stored
  // below is the value as it was sent.
  const std::optional<double> target = valueNumber(body.value("target_pct", Json()));
  if (!target || *target < 0 || *target > 100)
    invalid(422, u"The target must be a percentage from 0 to 100."_s, u"invalid_field"_s, Json{{"field", "target_pct"}});
  const Json levels = body.value("levels", Json());
  // Exactly three thresholds are needed because each one's place is its level: attainment reads
  // the first as level 1, the second as level 2 and the third as level 3.
  if (!levels.is_array() || levels.size() != 3)
    invalid(422, u"levels must be three percentages."_s, u"invalid_field"_s, Json{{"field", "levels"}});
  for (const Json &l : levels)
    if (const auto v = valueNumber(l); !v || *v < 0 || *v > 100)
      invalid(422, u"The levels must be three percentages from 0 to 100."_s, u"invalid_field"_s, Json{{"field", "levels"}});
  doc["obe_settings"] = Json{{"target_pct", body["target_pct"]}, {"levels", levels}};
  college::save(s.db, schoolCollegeExtras(r), doc);
  if (!audit::same(doc["obe_settings"], settingBefore))
    audit::record(s.db, *r.who().schoolId, r.who(), {u"settings.update"_s, u"Outcome settings saved"_s, u"setting"_s, u"college/obe_settings"_s});
  return {200, doc["obe_settings"]};
}

// An unknown programme gives 404, while a known programme with nothing saved gives an empty list,
// so a reader can tell the two apart.
Reply programmeOutcomes(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  if (!findById(doc["programmes"], r.params[0])) fail(404, u"No such programme."_s);
  const std::string key = str(r.params[0]);
  return {200, doc.contains("obe_outcomes") && doc["obe_outcomes"].contains(key) ? doc["obe_outcomes"][key] : Json::array()};
}

// Replaces a programme's whole list of outcomes with the one sent, so an outcome left out of the
// body is removed. Every entry is checked before the save, and one bad entry refuses the entire
// list.
Reply saveProgrammeOutcomes(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExtras(r));
  if (!findById(doc["programmes"], r.params[0])) fail(404, u"No such programme."_s);
  const Json &body = requiredObject(r.body);
  const Json outcomes = body.value("outcomes", Json());
  if (!outcomes.is_array()) invalid(422, u"outcomes must be a list."_s, u"invalid_field"_s, Json{{"field", "outcomes"}});
  Json saved = Json::array();
  for (const Json &o : outcomes) {
    const QString kind = text(o, "kind"), code = text(o, "code").trimmed(), statement = text(o, "statement").trimmed();
    if (kind != u"PO" && kind != u"PSO") invalid(422, u"kind must be PO or PSO."_s, u"invalid_field"_s, Json{{"field", "kind"}});
    if (code.isEmpty() || statement.size() < 5)
      invalid(422, u"Every outcome needs a code and a statement."_s, u"invalid_field"_s, Json{{"field", "outcomes"}});
    // An outcome that comes with its id keeps it, which matters because course matrices point to
    // programme outcomes by id. Sending a known outcome back without its id would give it a new
    // one and cut those links.
    QString id = text(o, "id");
    if (id.isEmpty()) {
      // New ids come from a counter kept in the document itself. With no counter yet, the first
      // outcome becomes "po-1001" and the next "po-1002". The course outcomes draw on the same
      // counter, so a number is not handed out twice between them.
      const qint64 n = doc.value("seq", qint64(1000)) + 1;
      doc["seq"] = n;
      id = u"po-"_s + QString::number(n);
    }
    saved.push_back(Json{{"id", str(id)}, {"kind", str(kind)}, {"code", str(code)}, {"statement", str(statement)}});
  }
  doc["obe_outcomes"][str(r.params[0])] = saved;
  college::save(s.db, schoolCollegeExtras(r), doc);
  return {200, saved};
}

// The result refers either into the document or to one shared empty list. The static list is
// needed because a reference to a temporary would no longer be valid after the return. Callers
// must keep the document alive while they use the result.
const Json &programmeOutcomesOf(const Json &doc, const QString &programmeId) {
  static const Json none = Json::array();
  const std::string key = str(programmeId);
  return doc.contains("obe_outcomes") && doc["obe_outcomes"].contains(key) ? doc["obe_outcomes"][key] : none;
}

// A course's outcomes, matrix and component ticks as kept; until the college keeps its own,
// each component of the course's marks tests one outcome, which serves the programme's outcome
// of the same place.
Json courseObeOf(const Json &doc, const Json &course) {
  // The derived set below is not stored here: it is built again on each call until a save puts an
  // entry for the course under obe_courses. From then on that entry is used whole, and later
  // changes to the components no longer add outcomes.
  const std::string key = str(text(course, "id"));
  if (doc.contains("obe_courses") && doc["obe_courses"].contains(key)) return doc["obe_courses"][key];
  Json outcomes = Json::array(), matrix = Json::array(), ticks = Json::object();
  const Json &pos = programmeOutcomesOf(doc, text(course, "programme_id"));
  int k = 0;
  for (const Json &comp : course["components"]) {
    // The ids come from the course id and the component's place, so every call gives the same
    // ones. A screen can therefore send a derived outcome back to saveCourseOutcomes, and the
    // derived ticks and matrix rows that name it still match.
    const QString id = text(course, "id") + u"-co"_s + QString::number(++k);
    outcomes.push_back(Json{{"id", str(id)}, {"code", str(u"CO"_s + QString::number(k))},
                            {"statement", str(u"Show command of "_s + text(course, "title") + u" in the "_s + text(comp, "name").toLower() + u" work."_s)},
                            {"bloom", k == 1 ? "understand" : "apply"}});
    ticks[str(text(comp, "id"))] = Json::array({str(id)});
    // Component k is linked to programme outcome k, with strength 2, as far as the programme's
    // list reaches. With six components and five programme outcomes, the sixth course outcome is
    // created and ticked but gets no matrix row.
    if (size_t(k) <= pos.size()) matrix.push_back(Json{{"co_id", str(id)}, {"po_id", pos[size_t(k - 1)]["id"]}, {"strength", 2}});
  }
  return Json{{"outcomes", outcomes}, {"matrix", matrix}, {"ticks", ticks}};
}

// The course OBE record as the screens read it.
Json courseObeReply(const Json &doc, const Json &course) {
  // Stored ticks map a component id to course outcome ids. The reply turns this round and puts the
  // ids on each component as co_ids, with an empty list for a component that tests nothing, so the
  // screens need no second lookup.
  const Json kept = courseObeOf(doc, course);
  Json components = Json::array();
  for (const Json &comp : course["components"]) {
    const std::string id = str(text(comp, "id"));
    components.push_back(Json{{"id", comp["id"]}, {"name", comp["name"]}, {"part", comp["part"]}, {"max_marks", comp["max_marks"]},
                              {"co_ids", kept["ticks"].contains(id) ? kept["ticks"][id] : Json::array()}});
  }
  Json pos = Json::array();
  for (const Json &po : programmeOutcomesOf(doc, text(course, "programme_id")))
    pos.push_back(Json{{"id", po["id"]}, {"code", po["code"]}, {"statement", po["statement"]}});
  return Json{{"outcomes", kept["outcomes"]}, {"matrix", kept["matrix"]}, {"components", components}, {"programme_outcomes", pos}};
}

// Finds a course or ends the request with 404, so callers may use the result without a test. It
// refers into the document passed in and lives no longer than that.
const Json &courseFor(const Json &doc, const QString &id) {
  const Json *c = findById(doc["courses"], id);
  if (!c) fail(404, u"No such course."_s);
  return *c;
}

Reply courseObe(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  return {200, courseObeReply(doc, courseFor(doc, r.params[0]))};
}

// Replaces a course's outcomes while keeping its mapping. Because it starts from courseObeOf, the
// first save for a course also stores the derived matrix and ticks, less what belonged to outcomes
// left out of the body.
Reply saveCourseOutcomes(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExtras(r));
  // The course is copied here because the document is written to below and the copy is still
  // needed for the reply.
  const Json course = courseFor(doc, r.params[0]);
  const Json outcomes = requiredObject(r.body).value("outcomes", Json());
  if (!outcomes.is_array()) invalid(422, u"outcomes must be a list."_s, u"invalid_field"_s, Json{{"field", "outcomes"}});
  Json kept = courseObeOf(doc, course);
  Json saved = Json::array();
  QStringList ids;
  for (const Json &o : outcomes) {
    const QString code = text(o, "code").trimmed(), statement = text(o, "statement").trimmed();
    if (code.isEmpty() || statement.size() < 5)
      invalid(422, u"Every outcome needs a code and a statement."_s, u"invalid_field"_s, Json{{"field", "outcomes"}});
    QString id = text(o, "id");
    if (id.isEmpty()) {
      const qint64 n = doc.value("seq", qint64(1000)) + 1;
      doc["seq"] = n;
      id = u"co-"_s + QString::number(n);
    }
    // Collects the ids that survive, old and new, for the pruning below. An outcome sent without
    // its id counts as a new one, so the links of its former id are dropped.
    ids << id;
    saved.push_back(Json{{"id", str(id)}, {"code", str(code)}, {"statement", str(statement)}, {"bloom", o.value("bloom", Json())}});
  }
  // what served or tested an outcome no longer kept goes with it
  Json matrix = Json::array();
  for (const Json &m : kept["matrix"])
    if (ids.contains(text(m, "co_id"))) matrix.push_back(m);
  // The tick lists are edited in place. If only co1 and co2 are saved, a component ticked for co1
  // and co3 is left with co1, and one ticked for co3 alone keeps its key with an empty list.
  for (auto it = kept["ticks"].begin(); it != kept["ticks"].end(); ++it) {
    Json left = Json::array();
    for (const Json &id : it.value())
      if (ids.contains(valueText(id))) left.push_back(id);
    it.value() = left;
  }
  kept["outcomes"] = saved;
  kept["matrix"] = matrix;
  doc["obe_courses"][str(r.params[0])] = kept;
  college::save(s.db, schoolCollegeExtras(r), doc);
  // The reply is built from the changed document, so it shows what a later read will return, with
  // new ids and pruned links included.
  return {200, courseObeReply(doc, course)};
}

// Replaces the course's matrix and component ticks and leaves its outcomes alone, the counterpart
// of saveCourseOutcomes. Both lists are taken as complete: a matrix or components list missing
// from the body clears what was stored, so a caller must send both each time.
Reply saveCourseMapping(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExtras(r));
  const Json course = courseFor(doc, r.params[0]);
  const Json &body = requiredObject(r.body);
  Json kept = courseObeOf(doc, course);
  Json matrix = Json::array();
  for (const Json &m : body.value("matrix", Json::array())) {
    const auto strength = valueNumber(m.value("strength", Json()));
    if (!strength || *strength < 1 || *strength > 3)
      invalid(422, u"A strength must be 1, 2 or 3."_s, u"invalid_field"_s, Json{{"field", "matrix"}});
    matrix.push_back(Json{{"co_id", m.value("co_id", Json())}, {"po_id", m.value("po_id", Json())}, {"strength", int(*strength)}});
  }
  // Components arrive as a list and are stored as a map from component id to outcome ids, the form
  // courseObeOf returns. If a component is named twice, its last entry is the one kept.
  Json ticks = Json::object();
  for (const Json &c : body.value("components", Json::array()))
    ticks[str(text(c, "component_id"))] = c.value("co_ids", Json::array());
  kept["matrix"] = matrix;
  kept["ticks"] = ticks;
  doc["obe_courses"][str(r.params[0])] = kept;
  college::save(s.db, schoolCollegeExtras(r), doc);
  return {200, courseObeReply(doc, course)};
}

// Works upwards from marks. Each student's share of the marks for a course outcome is held against
// the target, the percentage of students who reach it gives that outcome a level, the levels
// average into a course level, and course levels average into each programme outcome. Nothing is
// stored, so the figures follow the current marks and settings.
Reply attainment(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeExtras(r));
  const QString batchId = r.arg(u"batch_id"_s).value_or(QString());
  const Json *batch = findById(doc["batches"], batchId);
  if (!batch) fail(404, u"No such batch."_s);
  // A missing or unreadable semester_no becomes 0, which means no single semester was asked for.
  // The course loop then takes every semester up to the batch's current one.
  const int only = r.arg(u"semester_no"_s).value_or(QString()).toInt();
  const int current = int(number(*batch, "current_semester"));
  const Json settings = doc.value("obe_settings", Json{{"target_pct", 60}, {"levels", Json::array({50, 60, 70})}});
  const double target = number(settings, "target_pct");
  const Json levels = settings["levels"];
  // Turns a percentage into a level by the last threshold it reaches. With 50, 60 and 70, a value
  // of 65 gives 2, exactly 70 gives 3 and 49 gives 0. A threshold that cannot be read counts as
  // 101, which no percentage here can reach.
  const auto levelOf = [&](double percent) {
    int level = 0;
    for (int i = 0; i < 3 && i < int(levels.size()); ++i)
      if (percent >= valueNumber(levels[size_t(i)]).value_or(101)) level = i + 1;
    return level;
  };
  // The keys are the po_id values found in the course matrices, and they are matched with the
  // outcomes' ids when the programme rows are built at the end.
  QHash<QString, std::pair<double, int>> poSums; // PO code → sum of course levels, courses
  Json courses = Json::array();
  for (const Json &c : doc["courses"]) {
    if (text(c, "programme_id") != text(*batch, "programme_id")) continue;
    const int k = int(number(c, "semester_no"));
    if (only > 0 ? k != only : k > current) continue;
    std::vector<QString> regs;
    for (const Json &reg : doc["registrations"])
      if (text(reg, "course_id") == text(c, "id") && text(reg, "batch_id") == batchId) regs.push_back(text(reg, "id"));
    // A course that no student of this batch is registered for is left out of the reply altogether
    // and does not touch the programme averages.
    if (regs.empty()) continue;
    const Json obe = courseObeOf(doc, c);
    Json outcomes = Json::array();
    double levelSum = 0;
    int counted = 0;
    for (const Json &co : obe["outcomes"]) {
      // the components that test this outcome
      std::vector<const Json *> tests;
      Json names = Json::array();
      for (const Json &comp : c["components"]) {
        const std::string cid = str(text(comp, "id"));
        const Json list = obe["ticks"].contains(cid) ? obe["ticks"][cid] : Json::array();
        // A component belongs to this outcome if its tick list names the outcome's id. One
        // component may test several outcomes, and its marks then count in full towards each of
        // them.
        if (std::find(list.begin(), list.end(), co["id"]) == list.end()) continue;
        tests.push_back(&comp);
        names.push_back(comp["name"]);
      }
      int students = 0, achieved = 0;
      for (const QString &rid : regs) {
        const Json &cells = doc["marks"].contains(str(rid)) ? doc["marks"][str(rid)] : Json::object();
        double got = 0, max = 0;
        for (const Json *comp : tests) {
          const std::string cid = str(text(*comp, "id"));
          // A component with no mark yet is left out of both sums, so it does not count as zero.
          // With 20 out of 30 on one component and another of 50 still unmarked, the student
          // stands at 20 of 30, or 66.7 percent, and not at 25 percent.
          if (!cells.contains(cid) || cells[cid]["marks"].is_null()) continue;
          got += number(cells[cid], "marks");
          max += number(*comp, "max_marks");
        }
        // A student with no mark on any component of this outcome is not counted at all. The same
        // test prevents a division by zero, including for an outcome that no component tests.
        if (max <= 0) continue;
        ++students;
        if (got * 100.0 / max >= target) ++achieved;
      }
      Json row = Json{{"code", co["code"]}, {"statement", co["statement"]}, {"assessed_by", names},
                      {"students", students}, {"achieved", achieved}};
      if (students > 0) {
        // The percentage of counted students who reached the target, rounded to two decimals: 2 of
        // 3 gives 66.67. The level is read from this rounded value, so the two figures shown
        // always fit together.
        const double percent = std::round(achieved * 10000.0 / students) / 100.0;
        row["percent"] = percent;
        row["level"] = levelOf(percent);
        levelSum += levelOf(percent);
        ++counted;
      }
      outcomes.push_back(row);
    }
    // The mean level of the outcomes that had at least one student with marks; levels 2, 3 and 3
    // give 2.67. Outcomes without marks are not in the count, so they do not pull the course down.
    const double courseLevel = counted ? std::round(levelSum * 100.0 / counted) / 100.0 : 0;
    if (counted) {
      // Each programme outcome is collected once, so a course adds its level to it a single time
      // even when several of its own outcomes serve it. The strength in the matrix is not read in
      // this sum.
      QStringList served;
      for (const Json &m : obe["matrix"])
        if (!served.contains(text(m, "po_id"))) served << text(m, "po_id");
      for (const QString &po : served) {
        auto &sum = poSums[po];
        sum.first += courseLevel;
        ++sum.second;
      }
    }
    // A course with no assessed outcome is still listed, with a null course level to set it apart
    // from a true level of 0.
    courses.push_back(Json{{"code", c["code"]}, {"title", c["title"]}, {"semester_no", k}, {"students", int(regs.size())},
                           {"course_level", counted ? Json(courseLevel) : Json()}, {"outcomes", outcomes}});
  }
  Json pos = Json::array();
  const std::string programme = str(text(*batch, "programme_id"));
  const Json list = doc.contains("obe_outcomes") && doc["obe_outcomes"].contains(programme) ? doc["obe_outcomes"][programme] : Json::array();
  // Following the programme's own list gives every outcome a row in its saved order. One that no
  // assessed course serves shows 0 courses and has no attainment field. Two courses at levels 3
  // and 2 give an attainment of 2.5.
  for (const Json &po : list) {
    Json row = Json{{"code", po["code"]}, {"statement", po["statement"]}, {"courses", 0}};
    if (poSums.contains(text(po, "id"))) {
      const auto sum = poSums.value(text(po, "id"));
      row["attainment"] = std::round(sum.first * 100.0 / sum.second) / 100.0;
      row["courses"] = sum.second;
    }
    pos.push_back(row);
  }
  return {200, Json{{"batch", (*batch)["name"]}, {"settings", settings}, {"programme_outcomes", pos}, {"courses", courses}}};
}

} // namespace

// Binds the handlers above to their paths. The service is captured by reference, so it must
// outlive the router. A path placeholder reaches the handler as the first entry of the request's
// params.
void addCollegeExtrasRoutes(Router &router, Service &service) {
  Service &s = service;
  // The access rule defaults to Access::school. The reads of a student's own or a child's record
  // pass `members` instead, and their handlers then narrow the caller to the right student through
  // studentFor.
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/teaching/mine", teachingMine);
  add("GET", u"/api/erp/college/results/mine", results, members);
  add("GET", u"/api/erp/college/results/child/{}", results, members);
  add("GET", u"/api/erp/college/attendance/mine", attendance, members);
  add("GET", u"/api/erp/college/attendance/child/{}", attendance, members);
  add("GET", u"/api/erp/college/supplementary/mine", supplementary, members);
  add("GET", u"/api/erp/college/supplementary/child/{}", supplementary, members);
  add("GET", u"/api/erp/college/obe/settings", obeSettings);
  add("PUT", u"/api/erp/college/obe/settings", saveObeSettings);
  add("GET", u"/api/erp/college/obe/programmes/{}/outcomes", programmeOutcomes);
  add("PUT", u"/api/erp/college/obe/programmes/{}/outcomes", saveProgrammeOutcomes);
  add("GET", u"/api/erp/college/obe/attainment", attainment);
  add("GET", u"/api/erp/college/obe/courses/{}", courseObe);
  add("PUT", u"/api/erp/college/obe/courses/{}/outcomes", saveCourseOutcomes);
  add("PUT", u"/api/erp/college/obe/courses/{}/mapping", saveCourseMapping);
}

} // namespace kavrel::standin

// ---- the school-shaped reads of a college (college_desk.h) ----

namespace kavrel::standin::college {


// Helpers are named for this file: a jumbo build puts them beside other files' own.
namespace desk {

// Gives an empty list when the key is missing or holds something other than an array. The JSON
// library does not allow a const object to be indexed by a key it lacks, so loops over parts that
// may be absent go through here. The result refers into the document or to the static list.
const Json &listIn(const Json &doc, const char *key) {
  static const Json none = Json::array();
  const auto it = doc.find(key);
  return it != doc.end() && it->is_array() ? *it : none;
}

// One page of rows that are all there are.
Reply pageOfDeskRows(const Request &r, const Json &rows) { return {200, pageOfAll(rows, pageOf(r))}; }

// Gives null both for an unknown batch and for one whose status is not active, so callers treat a
// finished batch as if it were not there. The pointer leads into the document passed in.
const Json *runningBatchOf(const Json &doc, const QString &batchId) {
  const Json *b = findById(doc["batches"], batchId);
  return b && text(*b, "status") == u"active" ? b : nullptr;
}

// The courses a batch's students are registered for in its current semester, by code.
std::vector<const Json *> currentCoursesOf(const Json &doc, const Json &batch) {
  const int current = int(number(batch, "current_semester"));
  // A set is used because each student of the batch has a registration of their own: forty
  // students on one course still give that course once. A course nobody is registered for does not
  // appear.
  QSet<QString> ids;
  for (const Json &reg : desk::listIn(doc, "registrations"))
    if (text(reg, "batch_id") == text(batch, "id") && int(number(reg, "semester_no")) == current) ids.insert(text(reg, "course_id"));
  std::vector<const Json *> out;
  for (const Json &c : desk::listIn(doc, "courses"))
    if (ids.contains(text(c, "id"))) out.push_back(&c);
  // The pointers lead into the document, so it must outlive the list and its courses must not be
  // changed meanwhile. Courses with equal codes keep their document order.
  std::stable_sort(out.begin(), out.end(), [](const Json *a, const Json *b) { return text(*a, "code") < text(*b, "code"); });
  return out;
}

const Json *studentOf(const Json &doc, const QString &studentId) { return findById(doc["students"], studentId); }

// A course of a batch's semester as the learning desk reads it: its teachers are the ones the
// principal assigned, the first of them its own.
Json lmsCourse(const Json &doc, const Json &course, const Json &batch) {
  const Json taught = doc.value("course_teachers", Json::object());
  // Assigned teachers are stored under the course id and the batch id joined by a bar, since one
  // course can have different teachers in different batches. The timetable seed and
  // deskTeachingAssignments build the key the same way.
  const std::string key = str(text(course, "id") + u'|' + text(batch, "id"));
  const Json teachers = taught.contains(key) && taught[key].is_array() ? taught[key] : Json::array();
  return Json{{"id", course["id"]},          {"title", course["title"]},   {"code", course["code"]},
              {"description", nullptr},      {"subject_id", course["id"]}, {"section_id", batch["id"]},
              {"teacher_id", teachers.empty() ? Json() : teachers[0]},     {"teacher_ids", teachers},
              {"status", "published"}};
}

// A college student as a school's student row reads: the batch stands for the section, and
// one still on the roll is active.
Json studentRow(const Json &doc, const Json &st) {
  // Every student row this desk sends comes from here, so the roll, a single student, admission
  // and update all agree on its form. The stored name is split at its first space into first and
  // last name.
  const QString name = text(st, "name"), status = text(st, "status");
  const Json *batch = findById(doc["batches"], text(st, "batch_id"));
  const auto kept = [&](const char *key) { return st.value(key, Json()); };
  // Of the college's own standings, "left" reads as inactive and "graduated" as itself, while all
  // others, "studying" and "detained" among them, read as active. Optional fields that are
  // missing, and an empty batch or user id, come out as null.
  return Json{{"id", st["id"]},
              {"admission_no", st["admission_no"]},
              {"first_name", str(name.section(u' ', 0, 0))},
              {"last_name", str(name.section(u' ', 1))},
              {"gender", kept("gender")},
              {"date_of_birth", kept("date_of_birth")},
              {"roll_no", kept("roll_no")},
              {"section_id", text(st, "batch_id").isEmpty() ? Json() : st["batch_id"]},
              {"class_label", batch ? (*batch)["name"] : Json()},
              {"class_name", batch ? (*batch)["name"] : Json()},
              {"section_name", nullptr},
              {"user_id", text(st, "user_id").isEmpty() ? Json() : st["user_id"]},
              {"status", status == u"left"        ? "inactive"
                         : status == u"graduated" ? "graduated"
                                                  : "active"},
              {"profile", st.value("profile", Json::object())}};
}

// Maps staff ids to full names in a single query, so a timetable can be filled without one lookup
// for each period. Trimming removes the stray space when either half of the name is empty.
QHash<QString, QString> staffNamesOf(Db &db, const QString &schoolId) {
  QHash<QString, QString> out;
  for (QSqlQuery q = db.run(u"SELECT id, first_name, last_name FROM staff WHERE school_id = ?"_s, {schoolId}); q.next();)
    out.insert(q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed());
  return out;
}

// Returns a copy of the batch's semester with that number, or an empty object if there is none, so
// callers can read its dates without a test and get an empty or null value.
Json semesterOf(const Json &batch, int k) {
  for (const Json &sem : batch.value("semesters", Json::array()))
    if (int(number(sem, "number")) == k) return sem;
  return Json::object();
}

} // namespace desk

// The gate in front of the desk functions below. For any other institution, or an unknown school
// id, it is false and the functions that return an optional give nullopt, meaning this desk has no
// answer. That differs from an empty list, which is a college's answer.
bool isCollegeSchool(Db &db, const QString &schoolId) {
  return db.scalar(u"SELECT institution_type FROM schools WHERE id = ?"_s, {schoolId}).toString() == u"college";
}

// Looks a programme up by its exact name. Both a school that is not a college and a name that
// matches no programme give nullopt.
std::optional<DeskProgramme> deskProgramme(Db &db, const QString &schoolId, const QString &name) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  for (const Json &p : desk::listIn(doc, "programmes"))
    if (text(p, "name") == name) return DeskProgramme{text(p, "id"), int(number(p, "total_semesters"))};
  return std::nullopt;
}

std::optional<std::vector<JoinedStudent>> deskJoinedStudents(Db &db, const QString &schoolId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  std::vector<JoinedStudent> out;
  for (const Json &st : desk::listIn(doc, "students")) {
    const Json *batch = findById(doc["batches"], text(st, "batch_id"));
    // The student's own admission date comes first. Failing that, the start of the batch's first
    // semester stands in for it, and a student with neither date is left out of the list.
    QString joined = text(st.value("profile", Json::object()), "orig_admission_date");
    if (joined.isEmpty() && batch) joined = text(desk::semesterOf(*batch, 1), "start_date");
    if (joined.isEmpty()) continue;
    out.push_back(
        {text(st, "admission_no"), text(st, "name"), batch ? text(*batch, "name") : QString(), joined});
  }
  // Newest first. The dates are compared as text, which gives calendar order because ISO dates put
  // the year first. Students who joined on the same day keep their document order.
  std::stable_sort(out.begin(), out.end(),
                   [](const JoinedStudent &a, const JoinedStudent &b) { return a.joined > b.joined; });
  return out;
}

// Shows the active batches as a school's sections. The capacity sent is the number of students now
// in the batch, those who left excepted, and not a limit on places.
std::optional<Reply> deskSections(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  Json rows = Json::array();
  for (const Json &b : desk::listIn(doc, "batches")) {
    if (text(b, "status") != u"active") continue;
    qint64 students = 0;
    for (const Json &st : desk::listIn(doc, "students"))
      if (text(st, "batch_id") == text(b, "id") && text(st, "status") != u"left") ++students;
    // a batch is its own class here: no class of a school stands above it
    rows.push_back(Json{{"id", b["id"]}, {"class_id", nullptr}, {"class_name", b.value("programme", Json(""))}, {"name", b["name"]},
                        {"capacity", students}, {"class_teacher_id", nullptr}, {"assistant_teacher_id", nullptr}});
  }
  return desk::pageOfDeskRows(r, rows);
}

// Lists every course in the document as a subject, whatever its semester and whether or not anyone
// is registered for it.
std::optional<Reply> deskSubjects(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  Json rows = Json::array();
  for (const Json &c : desk::listIn(doc, "courses"))
    rows.push_back(Json{{"id", c["id"]}, {"name", c["title"]}, {"code", c["code"]}, {"class_id", nullptr}});
  return desk::pageOfDeskRows(r, rows);
}

std::optional<Reply> deskStudents(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  const std::optional<QString> batchId = r.arg(u"section_id"_s);
  // a family's reach is the students table's; the office's roll is the college's, the one its
  // dashboard counts
  const bool family = r.who().role == u"student" || r.who().role == u"parent";
  if ((!batchId && family) || !isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  // A batch that is unknown or no longer active is not answered from the college document; the
  // caller gets nullopt as it would for an ordinary school.
  if (batchId && !desk::runningBatchOf(doc, *batchId)) return std::nullopt;
  const QString typed = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  Json rows = Json::array();
  for (const Json &st : desk::listIn(doc, "students")) {
    // There are two rules for who is listed. With a batch, it is that batch's students who have
    // not left; without one, listedOnCollegeRoll decides, the same test deskRoll uses, so the
    // paged list and the full roll hold the same people.
    if (batchId ? text(st, "batch_id") != *batchId || text(st, "status") == u"left" : !listedOnCollegeRoll(doc, st)) continue;
    // The typed text may stand anywhere in the name or the admission number, whatever its case. An
    // empty search lets everyone through.
    if (!typed.isEmpty() && !text(st, "name").toLower().contains(typed) &&
        !text(st, "admission_no").toLower().contains(typed))
      continue;
    rows.push_back(withLoginEmail(db, desk::studentRow(doc, st)));
  }
  return desk::pageOfDeskRows(r, rows);
}

// The full roll without paging or search, for callers that need every row at once.
std::optional<std::vector<Json>> deskRoll(Db &db, const QString &schoolId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  std::vector<Json> rows;
  for (const Json &st : desk::listIn(doc, "students"))
    if (listedOnCollegeRoll(doc, st)) rows.push_back(withLoginEmail(db, desk::studentRow(doc, st)));
  return rows;
}

// Finds a student by id whatever their standing, so someone who has left can still be opened
// although the lists no longer show them.
std::optional<Json> deskStudent(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *st = desk::studentOf(doc, studentId);
  if (!st) return std::nullopt;
  return withLoginEmail(db, desk::studentRow(doc, *st));
}

// Edits a student in the college document, then repeats the shared fields in the students table.
// The changes are made through a pointer into the local copy, so a refusal at any point before the
// save leaves both stores as they were.
std::optional<Json> deskUpdateStudent(Db &db, const QString &schoolId, const QString &studentId,
                                      const Json &body) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  Json doc = load(db, schoolId);
  Json *st = findById(doc["students"], studentId);
  if (!st) return std::nullopt;
  // the batch and the standing are the batch page's to change, where the college keeps them
  if (body.contains("section_id") && text(body, "section_id") != text(*st, "batch_id"))
    invalid(422, u"A college student moves to another batch from the batch's page."_s, u"invalid_field"_s,
            Json{{"field", "section_id"}});
  // the list's Mark inactive and Mark active: inactive is the batch page's "left", and a student
  // marked active again is studying; a detained student already reads active and stays detained
  std::optional<QString> standing;
  if (body.contains("status")) {
    // The comparison uses the status as the row shows it and not the stored word. A form that
    // sends back an unchanged "active" for a detained student therefore changes nothing.
    const QString asked = text(body, "status"), now = text(desk::studentRow(doc, *st), "status");
    if (asked != now) {
      if (now == u"graduated")
        invalid(409, u"A graduate's status stays graduated."_s, u"graduated"_s, Json{{"field", "status"}});
      if (asked != u"active" && asked != u"inactive")
        invalid(409, u"A college student's status is changed on their batch's page."_s, u"not_here"_s,
                Json{{"field", "status"}});
      // Being set also serves as the sign that the standing changed, and the status column in the
      // table is written further down only in that case.
      standing = asked == u"active" ? u"studying"_s : u"left"_s;
      (*st)["status"] = str(*standing);
    }
  }
  // The name is stored whole, so a half that was not sent is taken from the current name. For
  // "Aditi Rao", a body with only last_name "Iyer" gives "Aditi Iyer". An empty last name is
  // allowed, an empty first name is not.
  const QString name = text(*st, "name");
  const QString first =
      body.contains("first_name") ? requiredText(body, "first_name").trimmed() : name.section(u' ', 0, 0);
  if (first.isEmpty())
    invalid(422, u"first_name is required."_s, u"missing_field"_s, Json{{"field", "first_name"}});
  const QString last = body.contains("last_name") ? text(body, "last_name").trimmed() : name.section(u' ', 1);
  (*st)["name"] = str(QString(first + u' ' + last).trimmed());
  // A field that is absent from the body keeps its value, while one sent blank is cleared to null.
  for (const char *key : {"gender", "date_of_birth", "roll_no"})
    if (body.contains(key))
      (*st)[key] = text(body, key).trimmed().isEmpty() ? Json() : Json(str(text(body, key).trimmed()));
  if (body.contains("profile") && body["profile"].is_object()) (*st)["profile"] = body["profile"];
  const Json row = desk::studentRow(doc, *st);
  save(db, schoolId, doc);
  // the login's own row tells the same name
  const auto held = [&](const char *key) {
    return (*st)[key].is_null() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text(*st, key));
  };
  // A student who has no row in the table is simply not matched, and the college document alone
  // holds the change.
  db.run(u"UPDATE students SET first_name = ?, last_name = ?, gender = ?, date_of_birth = ?, roll_no = ? "
         "WHERE school_id = ? AND id = ?"_s,
         {first, last, held("gender"), held("date_of_birth"), held("roll_no"), schoolId, studentId});
  // The table gets the status in the school's words, so "left" in the document is written as
  // "inactive" here.
  if (standing)
    db.run(u"UPDATE students SET status = ? WHERE school_id = ? AND id = ?"_s, {text(row, "status"), schoolId, studentId});
  return withLoginEmail(db, row);
}

// Copies a student's standing to the students table after it was changed elsewhere. It goes
// through studentRow so the table receives the translated word, and the student passed in must
// already carry the new status.
void mirrorStanding(Db &db, const QString &schoolId, const Json &doc, const Json &student) {
  db.run(u"UPDATE students SET status = ? WHERE school_id = ? AND id = ?"_s,
         {text(desk::studentRow(doc, student), "status"), schoolId, text(student, "id")});
}

std::optional<Json> deskDeactivateStudent(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  Json doc = load(db, schoolId);
  Json *st = findById(doc["students"], studentId);
  if (!st) return std::nullopt;
  (*st)["status"] = "left";
  // Removing the link means the former login no longer finds this record through studentFor. It is
  // done before the row is built, so the row returned already shows no user.
  st->erase("user_id");
  const Json row = desk::studentRow(doc, *st);
  save(db, schoolId, doc);
  return row;
}

// Adds a student to the college document under an id chosen by the caller, so the same id can
// serve in the students table, where later updates look for it. The new student starts as
// "studying".
std::optional<Json> deskAdmitStudent(Db &db, const QString &schoolId, const QString &studentId, const Json &body) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  Json doc = load(db, schoolId);
  const QString batch = text(body, "section_id"), admission = text(body, "admission_no").trimmed();
  // The number is compared with that of every student in the document, including those who left or
  // graduated, so an old admission number is not given out again.
  for (const Json &st : desk::listIn(doc, "students"))
    if (text(st, "admission_no") == admission)
      invalid(409, u"Admission number "_s + admission + u" is already taken."_s, u"duplicate"_s, Json{{"field", "admission_no"}});
  Json st{{"id", str(studentId)},
          {"name", str(QString(text(body, "first_name").trimmed() + u' ' + text(body, "last_name").trimmed()).trimmed())},
          {"admission_no", str(admission)},
          {"university_reg_no", ""},
          {"batch_id", str(batch)},
          {"status", "studying"}};
  // Blank values are not stored at all; studentRow then shows these fields as null.
  for (const char *key : {"gender", "date_of_birth", "roll_no"})
    if (const QString v = text(body, key).trimmed(); !v.isEmpty()) st[key] = str(v);
  if (body.contains("profile") && body["profile"].is_object()) st["profile"] = body["profile"];
  // a student admitted with no date of admission joined today
  if (!st.contains("profile") || !st["profile"].is_object()) st["profile"] = Json::object();
  // deskJoinedStudents reads this date first. Without it, a student admitted late into a running
  // batch would be listed as having joined on the first day of the batch's first semester.
  if (text(st["profile"], "orig_admission_date").isEmpty())
    st["profile"]["orig_admission_date"] = str(QDate::currentDate().toString(Qt::ISODate));
  doc["students"].push_back(st);
  save(db, schoolId, doc);
  return desk::studentRow(doc, st);
}

// Turns the college's class marks of one day into a school's attendance rows. There is one row for
// each mark, so a student with three classes that day appears three times, told apart by
// course_id.
std::optional<Reply> deskAttendanceOn(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  const QString person = r.arg(u"person_type"_s).value_or(u"student"_s);
  const std::optional<QString> asked = r.arg(u"date"_s);
  // a day not asked for gets the register's own answer
  if (!asked || person != u"student" || !isCollegeSchool(db, school)) return std::nullopt;
  const QString date = *asked;
  const Json doc = load(db, school);
  // Class marks are kept under registration ids, so this map is needed to name the student.
  // Building it once saves a search through the registrations for every mark.
  QHash<QString, QString> studentOfRegistration;
  for (const Json &reg : desk::listIn(doc, "registrations")) studentOfRegistration.insert(text(reg, "id"), text(reg, "student_id"));
  Json rows = Json::array();
  for (const Json &c : desk::listIn(doc, "classes")) {
    if (text(c, "held_on") != date) continue;
    for (auto it = c["marks"].begin(); it != c["marks"].end(); ++it)
      rows.push_back(Json{{"person_type", "student"}, {"person_id", str(studentOfRegistration.value(qstr(it.key())))},
                          {"section_id", c["batch_id"]}, {"course_id", c["course_id"]}, {"date", str(date)},
                          {"status", str(valueText(it.value()))}});
  }
  return Reply{200, Json{{"items", rows}}};
}

// The document is a temporary here. The batch pointer is used only as a yes or no within the same
// expression and must not be kept.
bool deskHasSection(Db &db, const QString &schoolId, const QString &sectionId) {
  return isCollegeSchool(db, schoolId) && desk::runningBatchOf(load(db, schoolId), sectionId);
}

std::optional<QString> deskSubjectName(Db &db, const QString &schoolId, const QString &courseId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *c = findById(doc["courses"], courseId);
  if (!c) return std::nullopt;
  return text(*c, "title");
}

namespace desk {

// The classes of a batch on a day: the ones held, else one for each hour its week has then.
std::vector<Json *> classesOfDay(Db &db, const QString &schoolId, Json &doc, const Json &batch, const QDate &day) {
  // Classes already recorded for the day win, and the timetable is then not looked at, so saving a
  // register again marks the same classes. Classes built from the timetable are added to the
  // caller's document and last only if the caller saves it.
  const QString date = day.toString(Qt::ISODate), batchId = text(batch, "id");
  std::vector<Json *> out;
  for (Json &c : doc["classes"])
    if (text(c, "batch_id") == batchId && text(c, "held_on") == date) out.push_back(&c);
  if (!out.empty()) return out;
  QSqlQuery q = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {schoolId});
  std::vector<Json> rows, planned;
  while (q.next()) {
    Json row = jsonColumn(q.value(0));
    // The timetable counts weekdays from 0 for Monday, whereas Qt counts from 1, hence the minus
    // one. Breaks, other batches' periods and periods whose course is not in the document give no
    // class.
    if (row.value("is_break", Json(false)) == Json(true) || text(row, "section_id") != batchId ||
        int(number(row, "day_of_week")) != day.dayOfWeek() - 1 || !findById(doc["courses"], text(row, "subject_id")))
      continue;
    // All of the day's periods are gathered before any class is built, because classOfTheDay is
    // given the whole list along with each period.
    rows.push_back(std::move(row));
  }
  // each as the class of the day the period register marks it on
  for (const Json &row : rows)
    planned.push_back(Json{{"id", str(nextDocId(doc, "cls"))}, {"course_id", row["subject_id"]}, {"batch_id", str(batchId)}, {"held_on", str(date)},
                           {"slot", classOfTheDay(rows, row)}, {"hours", periodHours(row)}, {"topic", nullptr},
                           {"marks", Json::object()}});
  // All additions are finished before any pointer is taken in the loop below. Adding to the list
  // may move its elements, and a pointer taken earlier would then lead nowhere.
  for (Json &c : planned) doc["classes"].push_back(std::move(c));
  for (Json &c : doc["classes"])
    if (text(c, "batch_id") == batchId && text(c, "held_on") == date) out.push_back(&c);
  return out;
}

} // namespace desk

// Writes a school-style register, one mark a student a day, into the college's classes, where
// marks belong to a registration. Each mark is spread over all the classes the student has that
// day. The save comes after the last batch and day, so a refusal midway keeps nothing.
std::optional<RegisterSaved> deskSaveRegister(Db &db, const QString &schoolId, const std::vector<RegisterMark> &marks) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  Json doc = load(db, schoolId);
  // a register of several batches or days is saved one batch's day at a time, all or nothing
  QList<std::pair<QString, QString>> days;
  // Collects the different pairs of batch and date in the order they first occur. Marks for two
  // batches on the same day make two rounds of the loop below.
  for (const RegisterMark &m : marks)
    if (!days.contains(std::pair(m.batchId, m.date))) days << std::pair(m.batchId, m.date);
  RegisterSaved out;
  for (const auto &[batchId, date] : days) {
    const Json *batch = desk::runningBatchOf(doc, batchId);
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!batch) invalid(422, u"The batch is not one of the college's running batches."_s, u"invalid_record"_s);
    if (day > QDate::currentDate())
      invalid(422, u"Attendance is marked for a day that has come."_s, u"invalid_record"_s, Json{{"field", "date"}});
    const Json batchRow = *batch; // the classes added below may move the document's lists
    const int current = int(number(batchRow, "current_semester"));
    std::vector<Json *> classes = desk::classesOfDay(db, schoolId, doc, batchRow, day);
    if (classes.empty())
      invalid(422, text(batchRow, "name") + u" has no class on "_s + date + u": its register is marked for a day its timetable holds."_s,
              u"no_class"_s, Json{{"field", "date"}});
    std::vector<Json> before;
    // The marks are copied before any are overwritten, because keepLates is given each class
    // together with what it held earlier. Copied later, the new marks would be compared with
    // themselves.
    for (const Json *c : classes) before.push_back(c->value("marks", Json::object()));
    for (const RegisterMark &m : marks) {
      if (m.batchId != batchId || m.date != date) continue;
      // This register knows two outcomes: any status other than "absent" is written as present.
      const QString status = m.status == u"absent" ? u"absent"_s : u"present"_s;
      bool marked = false;
      // A student's mark goes to every class of the day whose course they are registered for in
      // this batch's current semester. Registrations from another batch or semester do not match.
      for (Json *c : classes)
        for (const Json &reg : desk::listIn(doc, "registrations"))
          if (text(reg, "student_id") == m.studentId && text(reg, "course_id") == text(*c, "course_id") &&
              text(reg, "batch_id") == batchId && int(number(reg, "semester_no")) == current) {
            (*c)["marks"][str(text(reg, "id"))] = str(status);
            marked = true;
          }
      // Counts marks received and not classes written: a student marked in three classes adds one
      // to saved.
      if (marked) {
        ++out.saved;
        continue;
      }
      // a student on the roll before her semester's registration has no class to be marked in
      ++out.skipped;
      const Json *st = findById(doc["students"], m.studentId);
      // An id that matches no student still counts as skipped but adds no name. A name is listed
      // once, even if the student was skipped on several days.
      const QString name = st ? text(*st, "name") : QString();
      if (!name.isEmpty() && !out.skippedNames.contains(name)) out.skippedNames << name;
    }
    for (size_t i = 0; i < classes.size(); ++i) keepLates(*classes[i], before[i]);
  }
  save(db, schoolId, doc);
  return out;
}

// Lists courses in the learning desk's form. A student gets the courses they are registered for
// this semester, and any other role gets the current courses of every active batch. Courses kept
// as desk rows follow after these.
std::optional<std::vector<Json>> deskCoursesShown(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  std::vector<std::pair<const Json *, const Json *>> picked; // course, batch
  // the courses teachers opened themselves: every one, or its batch's students' for the subjects
  // they are registered for
  const bool student = r.who().role == u"student";
  QString ownBatch;
  QSet<QString> registered;
  if (student) {
    // a student's own courses: the ones registered for this semester
    for (const Json &st : desk::listIn(doc, "students")) {
      if (text(st, "user_id") != r.who().userId) continue;
      const Json *batch = desk::runningBatchOf(doc, text(st, "batch_id"));
      // If the student's batch is not active, ownBatch stays empty, and the filter further down
      // then drops the desk courses too, so the student sees none.
      if (!batch) break;
      ownBatch = text(*batch, "id");
      const int current = int(number(*batch, "current_semester"));
      for (const Json &reg : desk::listIn(doc, "registrations"))
        if (text(reg, "student_id") == text(st, "id") && int(number(reg, "semester_no")) == current)
          if (const Json *c = findById(doc["courses"], text(reg, "course_id"))) {
            picked.push_back({c, batch});
            registered.insert(text(*c, "id"));
          }
      break;
    }
  } else {
    for (const Json &b : desk::listIn(doc, "batches"))
      if (text(b, "status") == u"active")
        for (const Json *c : desk::currentCoursesOf(doc, b)) picked.push_back({c, &b});
  }
  std::vector<Json> rows;
  for (const auto &[c, b] : picked) rows.push_back(desk::lmsCourse(doc, *c, *b));
  for (QSqlQuery q = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'course' ORDER BY seq"_s, {school}); q.next();) {
    Json row = jsonColumn(q.value(0));
    const QString subject = text(row, "subject_id");
    // For a student, a desk course must belong to their own batch and, if it names a subject, to
    // one they are registered for. A desk course without a subject is shown to the whole batch.
    if (student && (ownBatch.isEmpty() || text(row, "section_id") != ownBatch || (!subject.isEmpty() && !registered.contains(subject))))
      continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Searches the current courses of the active batches. If two batches take the same course, the
// first batch in document order gives the section and the teachers.
std::optional<Json> deskCourse(Db &db, const QString &schoolId, const QString &courseId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  for (const Json &b : desk::listIn(doc, "batches"))
    if (text(b, "status") == u"active")
      for (const Json *c : desk::currentCoursesOf(doc, b))
        if (text(*c, "id") == courseId) return desk::lmsCourse(doc, *c, b);
  return std::nullopt;
}

std::optional<Reply> deskTeachingAssignments(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const QVariant staff = db.scalar(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {school, r.who().userId});
  // Someone without a staff record at a college gets an empty list and not nullopt: the college
  // has answered, and there is nothing to show.
  if (!staff.isValid()) return Reply{200, Json{{"items", Json::array()}}};
  const Json me = str(staff.toString());
  // the week names who takes each period; the course's teachers whom the principal assigned
  QSet<QString> timetabled;
  // Gathers the course and batch pairs in which the timetable names this staff member. They are
  // joined by a bar in the same order as the key built below, otherwise no pair would match.
  for (QSqlQuery q = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable'"_s, {school}); q.next();) {
    const Json period = jsonColumn(q.value(0));
    if (period.value("teacher_id", Json()) == me) timetabled.insert(text(period, "subject_id") + u'|' + text(period, "section_id"));
  }
  const Json doc = load(db, school);
  Json rows = Json::array();
  for (const Json &b : desk::listIn(doc, "batches")) {
    if (text(b, "status") != u"active") continue;
    for (const Json *c : desk::currentCoursesOf(doc, b)) {
      const QString key = text(*c, "id") + u'|' + text(b, "id");
      const Json course = desk::lmsCourse(doc, *c, b);
      const Json &teachers = course["teacher_ids"];
      // Either source is enough: being named in the timetable or being among the assigned
      // teachers. A pair found in both still gives one row, since the loop passes each course of a
      // batch once.
      if (!timetabled.contains(key) && std::find(teachers.begin(), teachers.end(), me) == teachers.end()) continue;
      rows.push_back(Json{{"id", str(key)}, {"staff_id", me}, {"section_id", b["id"]}, {"section", b["name"]},
                          {"class_id", b.value("programme_id", Json())}, {"class_name", b.value("programme", Json())},
                          {"subject_id", (*c)["id"]}, {"subject", (*c)["title"]}, {"role", "primary"}});
    }
  }
  return Reply{200, Json{{"items", rows}}};
}

// Maps every student in the document to a batch id, including those who have left; a student
// without a batch has an empty one.
std::optional<QHash<QString, QString>> deskStudentBatches(Db &db, const QString &schoolId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  QHash<QString, QString> out;
  for (const Json &st : desk::listIn(doc, "students")) out.insert(text(st, "id"), text(st, "batch_id"));
  return out;
}

std::optional<std::vector<Json>> deskBatchStudents(Db &db, const QString &schoolId, const QString &batchId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  if (!desk::runningBatchOf(doc, batchId)) return std::nullopt;
  std::vector<Json> rows;
  for (const Json &st : desk::listIn(doc, "students"))
    if (text(st, "batch_id") == batchId && text(st, "status") != u"left") rows.push_back(withLoginEmail(db, desk::studentRow(doc, st)));
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    // Roll numbers are compared through number and not as text, so 9 comes before 10. The first
    // name settles equal numbers.
    return std::pair(number(a, "roll_no"), text(a, "first_name")) < std::pair(number(b, "roll_no"), text(b, "first_name"));
  });
  return rows;
}

namespace desk {

// A semester invoice as a school's invoice row reads; its status from what has been paid.
Json invoiceRow(const Json &doc, const Json &inv, const QDate &today) {
  // Amounts are sent as text with two decimals, so 1500 becomes "1500.00". The status is worked
  // out for the day passed in, which lets the same unpaid invoice read differently once its due
  // date has gone by.
  const double amount = number(inv, "amount"), paid = number(inv, "paid");
  const QString stored = semesterStatus(inv);
  const auto rupees = [](double v) { return str(QString::number(v, 'f', 2)); };
  const Json *st = studentOf(doc, text(inv, "student_id"));
  return Json{{"id", inv["id"]},
              {"title", str(semesterTitle(inv))},
              {"amount", rupees(amount)},
              {"amount_paid", rupees(paid)},
              {"status", str(shownInvoiceStatus(stored, text(inv, "due_date"), today))},
              {"student_name", st ? Json(str(text(*st, "name"))) : Json()},
              {"due_date", inv.value("due_date", Json())},
              {"student_id", str(text(inv, "student_id"))},
              {"discount", rupees(number(inv, "discount"))},
              {"fine", rupees(number(inv, "fine"))},
              {"refunded", 0},
              {"created_at", inv.value("created_at", inv.value("due_date", Json()))},
              {"invoice_no", inv.value("invoice_no", Json())}};
}

} // namespace desk

// Without a student id all semester invoices are listed. The day is fixed once before the loop, so
// every row's status is judged against the same date.
std::optional<Json> semesterInvoices(Db &db, const QString &schoolId,
                                     const std::optional<QString> &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const QDate today = QDate::currentDate();
  Json rows = Json::array();
  for (const Json &inv : desk::listIn(doc, "invoices"))
    if (!studentId || text(inv, "student_id") == *studentId)
      rows.push_back(desk::invoiceRow(doc, inv, today));
  return rows;
}

std::optional<Json> semesterPayments(Db &db, const QString &schoolId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  Json rows = Json::array();
  for (const Json &p : desk::listIn(doc, "payments")) {
    Json row = p;
    // The amount is turned into whole paise before it is formatted, and rounding matters there: a
    // product that falls a hair below 150050 would otherwise lose a paisa.
    row["amount"] = rupeesJson(std::llround(number(p, "amount") * 100));
    const Json *inv = findById(doc["invoices"], text(p, "invoice_id"));
    const Json *st = desk::studentOf(doc, text(p, "student_id"));
    row["student_name"] = st ? Json(str(text(*st, "name"))) : Json();
    row["invoice_title"] = inv ? Json(str(semesterTitle(*inv))) : Json();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Json> deskMyInvoices(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  const Json me = str(r.who().userId);
  // Collects the caller's own record and every student who lists the caller as a guardian. A
  // parent of two thus gets both children's invoices in one list, and a caller linked to nobody
  // gets an empty one.
  QSet<QString> mine;
  for (const Json &st : desk::listIn(doc, "students")) {
    const Json guardians = st.value("guardian_user_ids", Json::array());
    if (text(st, "user_id") == r.who().userId || std::find(guardians.begin(), guardians.end(), me) != guardians.end())
      mine.insert(text(st, "id"));
  }
  const QDate today = QDate::currentDate();
  Json rows = Json::array();
  for (const Json &inv : desk::listIn(doc, "invoices"))
    if (mine.contains(text(inv, "student_id"))) rows.push_back(desk::invoiceRow(doc, inv, today));
  return rows;
}

namespace {

// The semester invoice the caller may read: a family only its own children's, the office any.
// Without one, 404 as for a school's invoice.
const Json &readableInvoice(const Json &doc, const Request &r, const QString &invoiceId) {
  const Json *inv = findById(doc["invoices"], invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  if (r.who().role == u"student" || r.who().role == u"parent") {
    const Json *st = desk::studentOf(doc, text(*inv, "student_id"));
    const Json guardians = st ? st->value("guardian_user_ids", Json::array()) : Json::array();
    const Json me = str(r.who().userId);
    // Another family's invoice gives the same 404 as one that does not exist, so the answer does
    // not reveal that the number is in use.
    if (!st || (text(*st, "user_id") != r.who().userId && std::find(guardians.begin(), guardians.end(), me) == guardians.end()))
      fail(404, u"Invoice not found."_s);
  }
  return *inv;
}

QString studentName(const Json &doc, const QString &id) {
  const Json *st = desk::studentOf(doc, id);
  return st ? text(*st, "name") : QString();
}

// Despite its name, this returns rupees, rounded to the nearest paisa. A whole amount becomes an
// integer and any other a fraction: 1500.0 is sent as 1500 and 1500.505 or the like is cut to two
// decimals.
Json paise(double rupees) {
  const qint64 p = std::llround(rupees * 100);
  return p % 100 == 0 ? Json(p / 100) : Json(double(p) / 100.0);
}

} // namespace

std::optional<Reply> deskInvoicePayments(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  if (!findById(doc["invoices"], r.params[0])) return std::nullopt; // a bill raised at the desk
  // The existence test above has to come first. readableInvoice ends the request with 404 for an
  // unknown id, and bills the college document does not hold would then never reach the caller's
  // own handling.
  const Json &inv = readableInvoice(doc, r, r.params[0]);
  Json rows = Json::array();
  for (const Json &p : doc.value("payments", Json::array()))
    if (text(p, "invoice_id") == text(inv, "id")) {
      Json row = p;
      row["amount"] = paise(number(p, "amount"));
      rows.push_back(std::move(row));
    }
  return desk::pageOfDeskRows(r, rows);
}

// Builds the printable invoice with its payments. The fine is shown apart from the line, so the
// line's amount is the invoice amount less the fine: 10500 with a fine of 500 prints a line of
// 10000. The balance stops at 0 if more was paid than billed.
std::optional<Reply> deskInvoiceDocument(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  if (!findById(doc["invoices"], r.params[0])) return std::nullopt; // a bill raised at the desk
  const Json &inv = readableInvoice(doc, r, r.params[0]);
  const double amount = number(inv, "amount"), paid = number(inv, "paid");
  const QString due = text(inv, "due_date").left(10), title = semesterTitle(inv);
  const QDate dueDay = QDate::fromString(due, Qt::ISODate);
  Json payments = Json::array();
  for (const Json &p : doc["payments"]) {
    // Only successful payments are printed on the document, whereas deskInvoicePayments lists the
    // invoice's payments whatever their status.
    if (text(p, "invoice_id") != text(inv, "id") || text(p, "status") != u"success") continue;
    const QDate on = QDate::fromString(text(p, "created_at").left(10), Qt::ISODate);
    payments.push_back(Json{{"id", p.value("id", Json())},
                            {"receipt_no", p.value("receipt_no", Json())},
                            {"date", str(text(p, "created_at").left(10))},
                            {"method", p.value("method", Json())},
                            {"reference", p.value("reference", Json())},
                            {"days_late", dueDay.isValid() && on.isValid() ? std::max<qint64>(0, dueDay.daysTo(on)) : 0},
                            {"amount", paise(number(p, "amount"))}});
  }
  const QString stored = semesterStatus(inv);
  Json out{{"school", {{"name", str(db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString())}, {"address", ""}, {"gstin", nullptr}}},
           {"tax_invoice", false},
           {"invoice_no", inv.value("invoice_no", Json())},
           {"status", str(shownInvoiceStatus(stored, due, QDate::currentDate()))},
           {"student_name", str(studentName(doc, text(inv, "student_id")))},
           {"period_label", str(title)},
           {"lines", Json::array({Json{{"description", str(title)}, {"discount", paise(number(inv, "discount"))}, {"amount", paise(amount - number(inv, "fine"))}}})},
           {"fine", paise(number(inv, "fine"))},
           {"tax_total", 0},
           {"amount", paise(amount)},
           {"amount_paid", paise(paid)},
           {"balance", paise(std::max(0.0, amount - paid))},
           {"payments", payments}};
  // The field is left out when the invoice has no due date, so a reader must allow for its
  // absence.
  if (!due.isEmpty()) out["due_date"] = str(due);
  return Reply{200, out};
}

std::optional<Reply> deskReceipt(Db &db, const Request &r) {
  const QString school = *r.who().schoolId;
  if (!isCollegeSchool(db, school)) return std::nullopt;
  const Json doc = load(db, school);
  const Json *p = findById(doc["payments"], r.params[0]);
  if (!p) return std::nullopt; // a payment on a bill raised at the desk
  // The right to read a receipt follows from its invoice, so the payment is found first and the
  // invoice it names is then checked against the caller.
  const Json &inv = readableInvoice(doc, r, text(*p, "invoice_id"));
  // what the invoice had received up to and with this payment
  double toDate = 0;
  // Adds up successful payments in document order and stops at this one. The stop compares
  // addresses, so the loop must take payments by reference from the same document. With 500, 700
  // and 300 paid on 2000, the second receipt shows 1200 to date and 800 still due.
  for (const Json &other : doc["payments"]) {
    if (text(other, "invoice_id") != text(inv, "id") || text(other, "status") != u"success") continue;
    toDate += number(other, "amount");
    if (&other == p) break;
  }
  const double total = number(inv, "amount");
  const QString at = text(*p, "created_at");
  const QDate due = QDate::fromString(text(inv, "due_date").left(10), Qt::ISODate), on = QDate::fromString(at.left(10), Qt::ISODate);
  const QString name = db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString();
  Json out{{"invoice",
            {{"title", str(semesterTitle(inv))},
             {"invoice_no", inv.value("invoice_no", Json())},
             {"student_name", str(studentName(doc, text(inv, "student_id")))},
             {"amount", paise(total)}}},
           {"school", {{"name", str(name)}, {"address", ""}}},
           {"amount", paise(number(*p, "amount"))},
           {"receipt_no", p->value("receipt_no", Json())},
           {"date", str(at.left(10))},
           {"method", p->value("method", Json())},
           {"paid_to_date", paise(toDate)},
           {"balance_after", paise(std::max(0.0, total - toDate))},
           {"days_late", due.isValid() && on.isValid() ? std::max<qint64>(0, due.daysTo(on)) : 0},
           {"status", p->value("status", Json())}};
  if (!text(*p, "reference").isEmpty()) out["transaction"] = str(text(*p, "reference"));
  return Reply{200, out};
}

// Turns class marks into a day-by-day attendance list for one student's current semester. An
// unknown student, or one without a known batch, gets an empty list, and nullopt is left for
// schools that are not colleges.
std::optional<Json> studentClassHours(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *st = desk::studentOf(doc, studentId);
  const Json *batch = st ? findById(doc["batches"], text(*st, "batch_id")) : nullptr;
  Json rows = Json::array();
  if (!batch) return rows;
  const int current = int(number(*batch, "current_semester"));
  // Both maps hold only this student's registrations of the current semester. They supply the code
  // and title, and the lookup by mark key below also filters out other students and earlier
  // semesters.
  QHash<QString, QString> codeOfRegistration, titleOfRegistration;
  for (const Json &reg : desk::listIn(doc, "registrations"))
    if (text(reg, "student_id") == studentId && int(number(reg, "semester_no")) == current)
      if (const Json *c = findById(doc["courses"], text(reg, "course_id"))) {
        codeOfRegistration.insert(text(reg, "id"), text(*c, "code"));
        titleOfRegistration.insert(text(reg, "id"), text(*c, "title"));
      }
  for (const Json &c : desk::listIn(doc, "classes"))
    for (auto it = c["marks"].begin(); it != c["marks"].end(); ++it) {
      if (!codeOfRegistration.contains(qstr(it.key()))) continue;
      // the college counts its hours, and a student away on college duty as attending
      const QString mark = valueText(it.value());
      const bool attended = mark == u"present" || mark == u"duty";
      // A class of two hours gives two equal rows, so that totals made by counting rows come out
      // in hours. A class with no hours recorded, or 0, counts as one.
      for (int h = 0; h < std::max(1, int(number(c, "hours"))); ++h)
        rows.push_back(Json{{"date", c["held_on"]}, {"status", attended ? "present" : "absent"},
                            {"remarks", str(codeOfRegistration.value(qstr(it.key())) + (mark == u"duty" ? u" · on duty"_s : QString()))},
                            {"subject", str(titleOfRegistration.value(qstr(it.key())))},
                            {"marked_by_name", nullptr}});
    }
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "date") > text(b, "date"); });
  return rows;
}

// Gives a label such as "Semester 3". The result is empty for a school that is not a college, an
// unknown student or one without a known batch.
QString studentTerm(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return {};
  const Json doc = load(db, schoolId);
  const Json *st = desk::studentOf(doc, studentId);
  const Json *batch = st ? findById(doc["batches"], text(*st, "batch_id")) : nullptr;
  return batch ? u"Semester "_s + QString::number(int(number(*batch, "current_semester"))) : QString();
}

// Counts the rows of studentClassHours between two dates, so working_days holds class hours and
// not days. Two days with three hours each give 6. Late is 0 because those rows are either present
// or absent.
std::optional<Json> studentHourTotals(Db &db, const QString &schoolId, const QString &studentId, const QString &from,
                                      const QString &to) {
  const auto hours = studentClassHours(db, schoolId, studentId);
  if (!hours) return std::nullopt;
  qint64 held = 0, present = 0;
  for (const Json &h : *hours) {
    const QString day = text(h, "date");
    // Both end dates are included. The comparison is between texts, so from and to must be ISO
    // dates like the ones the classes carry.
    if (day < from || day > to) continue;
    ++held;
    present += text(h, "status") == u"present";
  }
  return Json{{"working_days", held}, {"present", present}, {"late", 0}, {"absent", held - present}};
}

std::optional<Json> studentWeek(Db &db, const QString &schoolId, const QString &studentId, bool breaks) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *st = desk::studentOf(doc, studentId);
  const Json *batch = st ? desk::runningBatchOf(doc, text(*st, "batch_id")) : nullptr;
  Json items = Json::array();
  if (!batch) return items;
  const QHash<QString, QString> teachers = desk::staffNamesOf(db, schoolId);
  QSqlQuery q = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {schoolId});
  while (q.next()) {
    const Json row = jsonColumn(q.value(0));
    const bool isBreak = row.value("is_break", Json(false)) == Json(true);
    const QString at = text(row, "section_id");
    // A break is dropped unless the caller asked for breaks; a break without a section belongs to
    // everyone, and one with a section only to that batch. An ordinary period must name the
    // student's own batch.
    if (isBreak ? !breaks || (!at.isEmpty() && at != text(*batch, "id")) : at != text(*batch, "id")) continue;
    const Json *course = findById(doc["courses"], text(row, "subject_id"));
    const QString teacher = teachers.value(text(row, "teacher_id"));
    items.push_back(Json{{"section", (*batch)["name"]},
                         {"day_of_week", row.value("day_of_week", Json(0))},
                         {"period_no", row.value("period_no", Json())},
                         {"is_break", isBreak},
                         {"label", row.value("label", Json())},
                         {"subject", isBreak ? row.value("label", Json("Break")) : course ? (*course)["title"] : Json("")},
                         {"teacher", teacher.isEmpty() ? Json() : Json(str(teacher))},
                         {"start_time", row.value("start_time", Json())},
                         {"end_time", row.value("end_time", Json())}});
  }
  // The order is by weekday, then by start time as text, which is right as long as times are
  // written with two-digit hours, as the seeded ones are.
  std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
    return std::pair(a.value("day_of_week", 0), text(a, "start_time")) < std::pair(b.value("day_of_week", 0), text(b, "start_time"));
  });
  return Json{{"items", items}};
}

// Shows each supplementary entry as an exam of a single day with one paper. The entries have no id
// of their own, so one is built from the student id and the course code, and it stays the same
// from one read to the next.
std::optional<Json> studentExams(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  Json items = Json::array();
  for (const Json &e : desk::listIn(doc, "supplementary")) {
    if (text(e, "student_id") != studentId) continue;
    items.push_back(Json{{"id", str(u"sup-"_s + studentId + u'-' + text(e, "code"))},
                         {"name", str(u"Supplementary · "_s + text(e, "code"))},
                         {"exam_type", "supplementary"},
                         {"start_date", e["exam_date"]},
                         {"end_date", e["exam_date"]},
                         {"results_published", false},
                         {"papers", Json::array({Json{{"paper_date", e["exam_date"]}, {"subject", e["title"]},
                                                      {"start_time", e.value("start_time", Json())},
                                                      {"end_time", e.value("end_time", Json())}, {"venue", e.value("venue", Json())}}})}});
  }
  return Json{{"items", items}};
}

std::optional<Json> studentGrades(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *st = desk::studentOf(doc, studentId);
  const Json *batch = st ? findById(doc["batches"], text(*st, "batch_id")) : nullptr;
  Json items = Json::array();
  if (!batch) return Json{{"items", items}};
  const Json results = doc.value("results", Json::object());
  // Results are stored under the batch id and the semester number joined by a bar, with a row for
  // each student inside. Semesters without such an entry, or without a row for this student, are
  // passed over.
  for (int k = 1; k <= int(number(*batch, "total_semesters")); ++k) {
    const std::string key = str(text(*batch, "id") + u'|' + QString::number(k));
    if (!results.contains(key) || !results[key]["rows"].contains(str(studentId))) continue;
    const Json &row = results[key]["rows"][str(studentId)];
    // a semester's marks reach the student once the college publishes them
    if (row.value("published", false) != true) continue;
    const Json sem = desk::semesterOf(*batch, k);
    for (const Json &line : row.value("courses", Json::array())) {
      if (!line.contains("result") || !line["result"].is_object()) continue;
      const Json *course = findById(doc["courses"], text(line, "course_id"));
      // The maximum is the sum over the course's components, so parts of 40 and 60 make 100. A
      // course that is missing or has no maximum is left out, since a mark out of nothing cannot
      // be shown.
      double max = 0;
      if (course)
        for (const Json &comp : (*course)["components"]) max += number(comp, "max_marks");
      if (max <= 0) continue;
      items.push_back(Json{{"exam", str(u"Semester "_s + QString::number(k))},
                           {"exam_date", sem.value("end_date", Json())},
                           {"subject", line["title"]},
                           {"marks_obtained", line["result"].value("total", Json(0))},
                           {"max_marks", max},
                           {"grade", line["result"].value("grade", Json())},
                           // the letter the college's results give, under the key every grade row reads
                           {"grade_letter", line["result"].value("grade", Json())},
                           {"published", true}});
    }
  }
  return Json{{"items", items}};
}

// Builds the demo college's weekly timetable from the classes already recorded, so the week fits
// the attendance history. Classes and course teachers must therefore be in the document before it
// runs. Any timetable row already there stops it.
void seedCollegeTimetable(Db &db) {
  const QVariant school = db.scalar(u"SELECT id FROM schools WHERE slug = 'kavrelcollege'"_s);
  if (!school.isValid()) return;
  const QString schoolId = school.toString();
  if (db.scalar(u"SELECT 1 FROM desk_rows WHERE school_id = ? AND kind = 'timetable'"_s, {schoolId}).isValid()) return;
  const Json doc = load(db, schoolId);
  const Json taught = doc.value("course_teachers", Json::object());
  // Numbering goes on from the school's highest sequence across all kinds of desk rows, or starts
  // at 1 if there are none, so reads ordered by seq return the periods as they were added.
  qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {schoolId}).toLongLong();
  int shift = 0; // each batch keeps its own half of the day, so a teacher of both is never in two rooms
  for (const Json &b : desk::listIn(doc, "batches")) {
    if (text(b, "status") != u"active") continue;
    // the weekdays each course has met on, with the hours of a meeting
    std::vector<std::vector<std::pair<const Json *, int>>> days(6);
    for (const Json *c : desk::currentCoursesOf(doc, b)) {
      // Maps a weekday, 0 for Monday, to the length of a meeting. If a course met on several
      // Mondays, the last one in the list sets the hours. Sundays fall outside the six days copied
      // below.
      QHash<int, int> hours;
      for (const Json &k : desk::listIn(doc, "classes"))
        if (text(k, "course_id") == text(*c, "id") && text(k, "batch_id") == text(b, "id"))
          hours[QDate::fromString(text(k, "held_on"), Qt::ISODate).dayOfWeek() - 1] = std::max(1, int(number(k, "hours")));
      for (int d = 0; d < 6; ++d)
        if (hours.contains(d)) days[size_t(d)].push_back({c, hours.value(d)});
    }
    for (int d = 0; d < 6; ++d) {
      // The first batch starts at 09:00 and the next at 13:00. Periods then follow without gaps: a
      // two-hour course from 09:00 ends at 11:00, and the next one starts there.
      QTime at(9 + 4 * shift, 0);
      int period = 0;
      for (const auto &[c, h] : days[size_t(d)]) {
        const std::string key = str(text(*c, "id") + u'|' + text(b, "id"));
        // The first assigned teacher takes the period. Without one it is null, and the owner
        // column of the row is then null as well.
        const Json teacher = taught.contains(key) && !taught[key].empty() ? taught[key][0] : Json();
        const QString id = newId();
        const Json row{{"id", str(id)}, {"day_of_week", d}, {"period_no", ++period},
                       {"start_time", str(at.toString(u"HH:mm:ss"_s))}, {"end_time", str(at.addSecs(3600 * h).toString(u"HH:mm:ss"_s))},
                       {"section_id", b["id"]}, {"subject_id", (*c)["id"]}, {"teacher_id", teacher}, {"is_break", false}, {"label", nullptr}};
        db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'timetable', ?, ?, ?)"_s,
               {id, schoolId, teacher.is_string() ? QVariant(qstr(teacher.get<std::string>())) : QVariant(QMetaType::fromType<QString>()),
                jsonText(row), ++seq});
        at = at.addSecs(3600 * h);
      }
    }
    ++shift;
  }
}

// Each course of this semester opens on two lessons and an assignment due next week, kept on
// the learning desk under the course as a school's are; once.
void seedCollegeLessons(Db &db, const QDate &today) {
  const QVariant school = db.scalar(u"SELECT id FROM schools WHERE slug = 'kavrelcollege'"_s);
  if (!school.isValid()) return;
  const QString schoolId = school.toString();
  if (db.scalar(u"SELECT 1 FROM desk_rows WHERE school_id = ? AND kind = 'lesson'"_s, {schoolId}).isValid()) return;
  const Json doc = load(db, schoolId);
  qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {schoolId}).toLongLong();
  // Stores one learning desk row with the course id as its owner. The counter is captured by
  // reference, so each call takes the next number and the lessons keep the order in which they are
  // put.
  const auto put = [&](const char *kind, const QString &course, const Json &row) {
    db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {text(row, "id"), schoolId, QString::fromLatin1(kind), course, jsonText(row), ++seq});
  };
  for (const Json &b : desk::listIn(doc, "batches")) {
    if (text(b, "status") != u"active") continue;
    for (const Json *c : desk::currentCoursesOf(doc, b)) {
      const QString course = text(*c, "id"), title = text(*c, "title");
      put("lesson", course,
          Json{{"id", str(newId())}, {"course_id", str(course)}, {"title", str(u"Introduction to "_s + title)},
               {"body", str(u"What "_s + title + u" covers this semester, how it is assessed and what to read first."_s)},
               {"is_published", true}, {"content_type", "text"}});
      put("lesson", course,
          Json{{"id", str(newId())}, {"course_id", str(course)}, {"title", str(title + u": the first unit"_s)},
               {"body", str(u"The ideas of the first unit, worked through with examples from practice."_s)},
               {"is_published", true}, {"content_type", "video"}});
      put("course_assignment", course,
          Json{{"id", str(newId())}, {"course_id", str(course)}, {"title", str(title + u": problem set 1"_s)},
               {"description", "Answer every question and show your working."}, {"max_points", 20},
               {"due_date", str(today.addDays(7).toString(Qt::ISODate))}});
    }
  }
}

} // namespace kavrel::standin::college
