// The platform administrator's roll: the ordinary student and staff paths read with an account
// token (no school chosen) span every school, each row naming its school; and the plans'
// writes of the control plane.
#include "access/accounts.h"
#include "college/college_desk.h"
#include "college/college_store.h"
#include "service/list_query.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Reads the flag from the users table on each call, so a change there counts from the next request
// on. A user with no row gives an invalid value, which reads as 0 and is refused too. The routes
// ask only for an account token, so each handler below calls this before anything else.
void platformOnly(Service &s, const Request &r) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 0)
    fail(403, u"Choose a school first."_s);
}

// The columns of `keys` that the body carries, each set from its text (null when empty); the
// table and the keys are this file's own, never the caller's.
void setColumns(Service &s, const QString &table, const QString &id, const Json &body,
                std::initializer_list<const char *> keys) {
  for (const char *key : keys) {
    // A key that is absent leaves its column alone, while one that is present but empty clears it:
    // a body with only "gender" touches only gender. Each key is its own UPDATE, so callers finish
    // their checks before coming here.
    if (!body.contains(key)) continue;
    s.db.run(u"UPDATE "_s + table + u" SET "_s + QString::fromLatin1(key) + u" = ? WHERE id = ?"_s,
             {nullable(optionalText(body, key)), id});
  }
}

// The login's membership of the record's school alone is switched off, as the Members page does
// (its sign-ins there end, its other schools stay), and the record is marked inactive; the record
// and its history stay.
Json deactivate(Service &s, const QString &table, const Json &row, const QString &login, const QString &school) {
  // The table's name picks the kind of login to suspend, so it must be spelled exactly "students"
  // for a pupil; any other name is handled as a staff leaver.
  if (table == u"students"_s) suspendPupilLogin(s, login, school);
  else suspendLeaverLogin(s, login, school);
  // In the update below, a null or malformed profile is replaced by an empty object, since
  // json_set fails on bad JSON and gives null for null. The EXISTS test keeps a login that has no
  // users row from writing a null loginEmail over one remembered earlier.
  const QString id = qstr(row["id"].get<std::string>());
  // the record remembers the address it signed in with, so the school's row actions can link
  // that login back once the record is marked active again
  if (!login.isEmpty())
    s.db.run(u"UPDATE "_s + table + u" SET profile = json_set(CASE WHEN json_valid(profile) THEN profile ELSE '{}' END, "
             "'$.loginEmail', (SELECT email FROM users WHERE id = ?)) WHERE id = ? AND EXISTS (SELECT 1 FROM users WHERE id = ?)"_s,
             {login, id, login});
  // The link to the login and the status change in one statement, so the record is never seen
  // inactive while still tied to its login.
  s.db.run(u"UPDATE "_s + table + u" SET status = 'inactive', user_id = NULL WHERE id = ?"_s, {id});
  return Json{{"id", str(id)}, {"status", "inactive"}};
}

// The positions are a contract: studentBasics reads from this same row, studentRow takes the
// school's name at 11, and studentById and students take the school's id at 12. A new column
// belongs at the end, and a query using the list must alias students as st and schools as sc.
const QString kStudentColumns =
    u"st.id, st.admission_no, st.first_name, st.last_name, st.gender, st.date_of_birth, st.roll_no, st.section_id, "
    "st.status, st.user_id, st.profile, sc.name, st.school_id"_s;

// A college keeps its students on its own roll (its table's rows only hold the logins): the
// platform's student reads take a college's students from there, as the college's own lists do.
const QString kSchoolsOnly = u"COALESCE(sc.institution_type, '') <> 'college'"_s;

// Gives a JSON null when the school has no year marked current, so the row still carries the key.
Json currentYear(Service &s, const QString &schoolId) {
  const QVariant year = s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND is_current = 1"_s, {schoolId});
  return year.isValid() ? textOrNull(year) : Json();
}

// The current year of each school a read of the whole roll meets, asked once a school.
struct Years {
  Service &s;
  QHash<QString, Json> known;
  // A school without a current year is remembered as well, since the key is looked up and not the
  // value. The reference points into the hash and a later insert may move its entries, so use or
  // copy it before the next call; placed takes its year by value for that.
  const Json &of(const QString &schoolId) {
    auto it = known.find(schoolId);
    if (it == known.end()) it = known.insert(schoolId, currentYear(s, schoolId));
    return *it;
  }
};

// What every row of the roll carries beside the student's own columns.
Json placed(Json row, const QString &schoolName, Json year) {
  // The row came in by value, so the caller's copy is untouched. Both keys are set outright and
  // replace whatever the row held under them.
  row["school_name"] = str(schoolName);
  row["academic_year_id"] = std::move(year);
  // the migration's facts are kept in the profile here
  if (row["profile"].is_object())
    for (const char *key : {"legacy_id", "source_system", "migration_batch_id", "orig_admission_date", "attendance_from"})
      if (row["profile"].contains(key)) row[key] = row["profile"][key];
  return row;
}

// The query must already stand on a row selected with kStudentColumns.
Json studentRow(Db &db, QSqlQuery &q, Json year) {
  return placed(withLoginEmail(db, studentBasics(q)), q.value(11).toString(), std::move(year));
}

struct College {
  QString id, name;
};

// The whole list is read before it is returned, so callers can run their own queries for each
// college without this cursor still being open.
std::vector<College> colleges(Service &s) {
  std::vector<College> out;
  for (QSqlQuery q = s.db.run(u"SELECT id, name FROM schools WHERE institution_type = 'college' ORDER BY name"_s); q.next();)
    out.push_back({q.value(0).toString(), q.value(1).toString()});
  return out;
}

// One student of the platform and the school that keeps it; a college's student whether or not
// it signs in.
struct Found {
  // The id of the school, which the writes need because the row itself is only promised to carry
  // the school's name.
  QString school;
  // Decides the path of a write: false goes to the students table, true to the college's own desk
  // functions.
  bool college = false;
  Json row;
};

// Looks in the ordinary schools first, then asks the colleges one by one in name order, and the
// first match wins. A students row that belongs to a college is skipped by the first query, so
// such an id is answered from the college's roll or not at all.
Found studentById(Service &s, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + kStudentColumns + u" FROM students st JOIN schools sc ON sc.id = st.school_id "
                                                          "WHERE st.id = ? AND "_s + kSchoolsOnly,
                         {id});
  if (q.next()) return {q.value(12).toString(), false, studentRow(s.db, q, currentYear(s, q.value(12).toString()))};
  for (const College &c : colleges(s))
    if (const std::optional<Json> st = college::deskStudent(s.db, c.id, id)) return {c.id, true, placed(*st, c.name, currentYear(s, c.id))};
  // Reached only after each college has been asked. There is no return after it: fail does not
  // come back.
  fail(404, u"Student not found."_s);
}

// Two sources are merged here, the students table and the colleges' rolls, so the rows are
// gathered, sorted and only then paged in memory. Paging in SQL would cut the first source before
// the second was added.
Reply students(Service &s, const Request &r) {
  platformOnly(s, r);
  const std::optional<QString> typed = r.arg(u"q"_s);
  // A search of blanks only comes out empty and filters nothing; " Ravi " becomes "ravi", to be
  // compared with lowercased text on both sides.
  const QString needle = typed ? typed->trimmed().toLower() : QString();
  const QVariant q = needle.isEmpty() ? nullable(std::nullopt) : QVariant(needle);
  // A null binding turns the filter off through its first test. instr is used and not LIKE, so a
  // typed % or _ is an ordinary character. Without the coalesce a missing last name would make the
  // joined name null, and "asha" would not find an Asha who has none.
  const QString where = u"(? IS NULL OR instr(lower(st.admission_no), ?) > 0 "
                        "OR instr(lower(st.first_name || ' ' || coalesce(st.last_name, '')), ?) > 0)"_s;
  std::vector<Json> rows;
  // One cache serves both loops, so a school with 500 students has its year queried once.
  Years years{s, {}};
  for (QSqlQuery row = s.db.run(u"SELECT "_s + kStudentColumns + u" FROM students st JOIN schools sc ON sc.id = st.school_id WHERE "_s +
                                    where + u" AND "_s + kSchoolsOnly,
                                {q, q, q});
       row.next();)
    rows.push_back(studentRow(s.db, row, years.of(row.value(12).toString())));
  // a college's roll as the college lists it, the one the platform's figures count
  for (const College &c : colleges(s))
    for (const Json &st : college::deskRoll(s.db, c.id).value_or(std::vector<Json>())) {
      // The same match as the SQL above, done by hand for rows that don't come from that query:
      // first and last name joined by a space, so "asha r" can match across the two.
      const QString name = QString(college::text(st, "first_name") + u' ' + college::text(st, "last_name")).toLower();
      if (!needle.isEmpty() && !college::text(st, "admission_no").toLower().contains(needle) && !name.contains(needle))
        continue;
      rows.push_back(placed(st, c.name, years.of(c.id)));
    }
  // Orders by school name, then admission number, both compared as text, so "10" comes before "9".
  // Rows equal in both keep the order they were gathered in.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    return std::pair(college::text(a, "school_name"), college::text(a, "admission_no")) <
           std::pair(college::text(b, "school_name"), college::text(b, "admission_no"));
  });
  Json all = Json::array();
  for (Json &row : rows) all.push_back(std::move(row));
  // The page is cut from the full sorted list, so its bounds apply to schools and colleges
  // together.
  return {200, pageOfAll(all, pageOf(r))};
}

// A platform record goes to the school the body names, else to the demo school.
QString targetSchool(Service &s, const Json &body) {
  if (const std::optional<QString> named = optionalText(body, "school_id")) {
    // A named school that doesn't exist is refused and not replaced by the default, so a mistyped
    // id can't put a record in another school.
    if (!s.db.scalar(u"SELECT id FROM schools WHERE id = ?"_s, {*named}).isValid()) fail(422, u"No such school."_s);
    return *named;
  }
  const QVariant demo = s.db.scalar(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (demo.isValid()) return demo.toString();
  // With no demo school the first by name is taken; with no schools at all the result is an empty
  // string.
  return s.db.scalar(u"SELECT id FROM schools ORDER BY name LIMIT 1"_s).toString();
}

// Absent and blank text fail alike, with the caller's own message. The returned text is trimmed;
// callers that ignore the result use this as a check only.
QString requiredTextSaying(const Json &body, const char *key, const QString &message) {
  const std::optional<QString> t = optionalText(body, key);
  if (!t || t->trimmed().isEmpty()) fail(422, message);
  return t->trimmed();
}

Reply createStudent(Service &s, const Request &r) {
  platformOnly(s, r);
  const Json &body = requiredObject(r.body);
  const QString admission = requiredTextSaying(body, "admission_no", u"The admission number is required."_s);
  const QString first = requiredTextSaying(body, "first_name", u"The first name is required."_s);
  const QString school = targetSchool(s, body);
  // The number has to be free within the target school only: two schools may both have a student
  // "A-17".
  if (s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND admission_no = ?"_s, {school, admission}).isValid())
    fail(409, u"A student with admission number "_s + admission + u" already exists."_s);
  const QString id = newId();
  Json profile = Json::object();
  // The source comes from the query string, not the body, and is "school" when not given.
  profile["source"] = str(r.arg(u"source"_s).value_or(u"school"_s));
  if (college::isCollegeSchool(s.db, school)) {
    // a college admits onto its own roll, into a batch it runs or none yet
    const std::optional<QString> batch = optionalText(body, "section_id");
    // An absent or empty batch passes; only a batch that is named has to exist in this college.
    if (batch && !batch->isEmpty() && !college::deskHasSection(s.db, school, *batch))
      invalid(422, u"section_id names no batch the college runs."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
    // The body is const, so a copy carries the profile, which replaces one sent by the caller.
    Json admitted = body;
    admitted["profile"] = profile;
    college::deskAdmitStudent(s.db, school, id, admitted);
    return {201, studentById(s, id).row};
  }
  // Eleven columns but ten placeholders: the status is the literal 'active', so a status in the
  // body has no effect here.
  s.db.run(u"INSERT INTO students (id, school_id, admission_no, first_name, last_name, gender, date_of_birth, roll_no, "
           "section_id, status, profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?)"_s,
           {id, school, admission, first, nullable(optionalText(body, "last_name")), nullable(optionalText(body, "gender")),
            nullable(optionalText(body, "date_of_birth")), nullable(optionalText(body, "roll_no")),
            nullable(optionalText(body, "section_id")), qstr(profile.dump())});
  // Read back through the common lookup, so a new student is answered in the same shape as a read
  // one.
  return {201, studentById(s, id).row};
}

Reply oneStudent(Service &s, const Request &r) {
  platformOnly(s, r);
  return {200, studentById(s, r.params[0]).row};
}

Reply updateStudent(Service &s, const Request &r) {
  platformOnly(s, r);
  const Json &body = requiredObject(r.body);
  // Looked up before the fields are checked, so an unknown id answers 404 even when the body has
  // faults of its own. It also tells which of the two edits applies.
  const Found found = studentById(s, r.params[0]);
  // A field is checked only when the body carries it, so a partial edit needn't repeat the name,
  // but can't blank it either.
  if (body.contains("first_name")) requiredTextSaying(body, "first_name", u"The first name is required."_s);
  if (body.contains("status")) requiredText(body, "status");
  static const QStringList statuses{u"active"_s, u"inactive"_s, u"graduated"_s, u"transferred"_s};
  if (const std::optional<QString> status = optionalText(body, "status"); status && !statuses.contains(*status))
    fail(422, u"Unknown status."_s);
  // the college's own edit, which keeps its roll
  if (found.college) {
    college::deskUpdateStudent(s.db, found.school, r.params[0], body);
    return {200, studentById(s, r.params[0]).row};
  }
  // The section must belong to the student's own school, found by the inner SELECT; one that
  // exists in another school is refused. When the body gives no section text the check is skipped.
  if (const std::optional<QString> section = optionalText(body, "section_id");
      section && !s.db.scalar(u"SELECT 1 FROM sections WHERE id = ? AND school_id = (SELECT school_id FROM students WHERE id = ?)"_s,
                              {*section, r.params[0]}).isValid())
    invalid(422, u"section_id names no section of the student's school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  // Only these columns can change here: an admission_no or school_id in the body is ignored. It
  // comes after the last check because the columns are written one at a time.
  setColumns(s, u"students"_s, r.params[0], body,
             {"first_name", "last_name", "gender", "date_of_birth", "roll_no", "section_id", "status"});
  return {200, studentById(s, r.params[0]).row};
}

Reply deleteStudent(Service &s, const Request &r) {
  platformOnly(s, r);
  // Unknown ids stop here with 404, before either way of deleting begins.
  const Found found = studentById(s, r.params[0]);
  if (!found.college)
    return {200, deactivate(s, u"students"_s, found.row, college::text(found.row, "user_id"), found.school)};
  // the college's own delete: the student leaves its roll and its login goes
  deactivateStudent(s, found.school, r.params[0]);
  // Answers with the same two keys as deactivate, so the caller can't tell the two paths apart.
  return {200, Json{{"id", str(r.params[0])}, {"status", "inactive"}}};
}

Reply guardians(Service &s, const Request &r) {
  platformOnly(s, r);
  // Called for its 404 alone; without it an unknown student would look like one with no guardians.
  studentById(s, r.params[0]);
  QSqlQuery q = s.db.run(u"SELECT g.id, g.first_name, g.last_name, g.relation, g.phone, g.email, g.is_primary FROM guardians g "
                         "JOIN student_guardians sg ON sg.guardian_id = g.id WHERE sg.student_id = ? ORDER BY "_s + guardianOrder(),
                         {r.params[0]});
  Json rows = Json::array();
  while (q.next())
    rows.push_back(Json{{"id", str(q.value(0).toString())},
                        {"first_name", str(q.value(1).toString())},
                        {"last_name", textOrNull(q.value(2))},
                        {"relation", str(q.value(3).toString())},
                        {"phone", textOrNull(q.value(4))},
                        {"email", textOrNull(q.value(5))},
                        {"is_primary", q.value(6).toInt() != 0}});
  return {200, rows};
}

Reply sections(Service &s, const Request &r) {
  platformOnly(s, r);
  // The first query gives the total, the second the page. Neither has values of its own, hence the
  // empty list; LIMIT and OFFSET are filled in by pagedRows. The join to classes is there for
  // sort_order, so sections follow their classes' order within a school.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM sections"_s,
                          u"SELECT se.id, se.class_id, se.name, se.school_id FROM sections se JOIN classes c ON c.id = se.class_id "
                          "ORDER BY se.school_id, c.sort_order, se.name LIMIT ? OFFSET ?"_s,
                          {}},
                         [](QSqlQuery &q) {
                           return Json{{"id", str(q.value(0).toString())},
                                       {"class_id", str(q.value(1).toString())},
                                       {"name", str(q.value(2).toString())},
                                       {"school_id", str(q.value(3).toString())}};
                         })};
}

Reply classes(Service &s, const Request &r) {
  platformOnly(s, r);
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM classes"_s,
                          u"SELECT id, name, sort_order, school_id FROM classes ORDER BY school_id, sort_order LIMIT ? OFFSET ?"_s,
                          {}},
                         [](QSqlQuery &q) {
                           return Json{{"id", str(q.value(0).toString())},
                                       {"name", str(q.value(1).toString())},
                                       {"sort_order", q.value(2).toInt()},
                                       {"school_id", str(q.value(3).toString())}};
                         })};
}

Reply academicYears(Service &s, const Request &r) {
  platformOnly(s, r);
  // Lists past and future years too, grouped by school and oldest first; is_current marks the one
  // that currentYear looks for.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM academic_years"_s,
                          u"SELECT id, name, start_date, end_date, is_current, school_id FROM academic_years "
                          "ORDER BY school_id, start_date LIMIT ? OFFSET ?"_s,
                          {}},
                         [](QSqlQuery &q) {
                           return Json{{"id", str(q.value(0).toString())},
                                       {"name", str(q.value(1).toString())},
                                       {"start_date", textOrNull(q.value(2))},
                                       {"end_date", textOrNull(q.value(3))},
                                       {"is_current", q.value(4).toInt() != 0},
                                       {"school_id", str(q.value(5).toString())}};
                         })};
}

// staffRow reads these by position, 0 to 10. The school's id isn't among them, so code that needs
// it asks the staff table separately.
const QString kStaffColumns =
    u"st.id, st.employee_no, st.first_name, st.last_name, st.designation, st.email, st.phone, st.status, st.user_id, "
    "st.profile, sc.name"_s;

// Serves both staffById and the paged list, so the two answer alike. Columns read with textOrNull
// come out as JSON null when unset.
Json staffRow(QSqlQuery &q) {
  return Json{{"id", str(q.value(0).toString())},      {"employee_no", str(q.value(1).toString())},
              {"first_name", str(q.value(2).toString())}, {"last_name", textOrNull(q.value(3))},
              {"designation", str(q.value(4).toString())}, {"email", textOrNull(q.value(5))},
              {"phone", textOrNull(q.value(6))},        {"status", str(q.value(7).toString())},
              {"user_id", textOrNull(q.value(8))},      {"profile", jsonColumn(q.value(9))},
              {"school_name", str(q.value(10).toString())}};
}

Json staffById(Service &s, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + kStaffColumns + u" FROM staff st JOIN schools sc ON sc.id = st.school_id WHERE st.id = ?"_s,
                         {id});
  if (!q.next()) fail(404, u"Staff member not found."_s);
  return staffRow(q);
}

Reply staff(Service &s, const Request &r) {
  platformOnly(s, r);
  // Colleges aren't filtered out as they are for students, so this list has a single source and
  // the database can do the paging.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM staff"_s,
                          u"SELECT "_s + kStaffColumns + u" FROM staff st JOIN schools sc ON sc.id = st.school_id "
                                                          "ORDER BY sc.name, st.employee_no LIMIT ? OFFSET ?"_s,
                          {}},
                         staffRow)};
}

Reply createStaff(Service &s, const Request &r) {
  platformOnly(s, r);
  const Json &body = requiredObject(r.body);
  const QString number = requiredTextSaying(body, "employee_no", u"The employee number is required."_s);
  const QString first = requiredTextSaying(body, "first_name", u"The first name is required."_s);
  const QString school = targetSchool(s, body);
  // held as the school's own Add Employee holds them
  requireStaffTextsBound(body);
  // Unique within the school only, as with admission numbers.
  if (s.db.scalar(u"SELECT id FROM staff WHERE school_id = ? AND employee_no = ?"_s, {school, number}).isValid())
    fail(409, u"An employee with number "_s + number + u" already exists."_s);
  requireFreeStaffEmail(s, school, optionalText(body, "email").value_or(QString()));
  const QString id = newId();
  // A missing designation is stored as "Teacher", while the other optional fields are stored as
  // null.
  s.db.run(u"INSERT INTO staff (id, school_id, employee_no, first_name, last_name, email, phone, designation, status) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active')"_s,
           {id, school, number, first, nullable(optionalText(body, "last_name")), nullable(optionalText(body, "email")),
            nullable(optionalText(body, "phone")), optionalText(body, "designation").value_or(u"Teacher"_s)});
  return {201, staffById(s, id)};
}

Reply updateStaff(Service &s, const Request &r) {
  platformOnly(s, r);
  const Json &body = requiredObject(r.body);
  // Only the 404 matters here; the row is dropped.
  staffById(s, r.params[0]);
  requireStaffTextsBound(body);
  // Checked only when the body carries an email; one being cleared is passed as empty text.
  if (body.contains("email"))
    requireFreeStaffEmail(s, s.db.scalar(u"SELECT school_id FROM staff WHERE id = ?"_s, {r.params[0]}).toString(),
                          optionalText(body, "email").value_or(QString()), r.params[0]);
  if (body.contains("first_name")) requiredTextSaying(body, "first_name", u"The first name is required."_s);
  if (body.contains("designation")) requiredTextSaying(body, "designation", u"The designation is required."_s);
  if (body.contains("status")) requiredText(body, "status");
  // The employee number isn't in the list, so an edit can't change it.
  setColumns(s, u"staff"_s, r.params[0], body, {"first_name", "last_name", "designation", "email", "phone", "status"});
  // Must follow setColumns: the call gets only ids, not the name, so the new name has to be stored
  // by then.
  if (body.contains("first_name") || body.contains("last_name"))
    followStaffName(s, s.db.scalar(u"SELECT school_id FROM staff WHERE id = ?"_s, {r.params[0]}).toString(), r.params[0]);
  return {200, staffById(s, r.params[0])};
}

Reply deleteStaff(Service &s, const Request &r) {
  platformOnly(s, r);
  return {200, platformDeleteStaff(s, r.who(), r.params[0])};
}

// A plan is upserted by its code; one that schools are on cannot be deleted.
Reply savePlan(Service &s, const Request &r) {
  platformOnly(s, r);
  const Json &body = requiredObject(r.body);
  // Two to sixteen characters, the first a lowercase letter or digit: "pro_2" passes, "p", "Pro"
  // and "-pro" don't.
  static const QRegularExpression codeRule(u"^[a-z0-9][a-z0-9_-]{1,15}$"_s);
  const QString code = r.params[0];
  if (!codeRule.match(code).hasMatch()) fail(422, u"The plan code is not valid."_s);
  // A body without a code agrees with the path by default.
  if (optionalText(body, "code").value_or(code) != code) fail(422, u"The body's code differs from the path's."_s);
  Json plan = body;
  // "schools" is neither stored nor answered; erasing a key that isn't there does nothing.
  plan.erase("schools");
  plan["code"] = str(code);
  // An absent or non-integer sort becomes 10 in the column that orders plans, while the body is
  // stored with what was sent.
  const int sort = plan.value("sort", Json(10)).is_number_integer() ? plan.value("sort", Json(10)).get<int>() : 10;
  // The stored body is replaced whole, not merged: a field left out of this request is gone
  // afterwards.
  s.db.run(u"INSERT INTO cp_plans (code, sort, body) VALUES (?, ?, ?) ON CONFLICT(code) DO UPDATE SET sort = excluded.sort, "
           "body = excluded.body"_s,
           {code, sort, qstr(plan.dump())});
  return {200, plan};
}

Reply deletePlan(Service &s, const Request &r) {
  platformOnly(s, r);
  const QString code = r.params[0];
  if (!s.db.scalar(u"SELECT code FROM cp_plans WHERE code = ?"_s, {code}).isValid()) fail(404, u"Plan not found."_s);
  // Archived schools don't hold a plan in place: with one active and two archived schools on it
  // the count is 1, and the deletion is refused because of that one.
  const qint64 on = s.db.scalar(u"SELECT COUNT(*) FROM school_profiles p JOIN schools sc ON sc.id = p.school_id "
                                "WHERE p.plan = ? AND sc.status <> 'archived'"_s,
                                {code}).toLongLong();
  if (on > 0)
    fail(409, u"Schools are on this plan ("_s + QString::number(on) + u"): move them to another plan first."_s);
  s.db.run(u"DELETE FROM cp_plans WHERE code = ?"_s, {code});
  return {200, Json{{"code", str(code)}, {"deleted", true}}};
}

} // namespace

// Also callable from outside this file, so it makes no platformOnly check; deleteStaff does that
// first. What it does itself is hold a caller whose claims name a school to that school.
Json platformDeleteStaff(Service &s, const Claims &who, const QString &staffId) {
  const Json row = staffById(s, staffId);
  const QString school = s.db.scalar(u"SELECT school_id FROM staff WHERE id = ?"_s, {staffId}).toString();
  // Staff of another school get the same answer as an unknown id, so the reply doesn't reveal that
  // the record exists.
  if (who.schoolId && *who.schoolId != school) fail(404, u"Staff member not found."_s);
  // requireStaffDeleteWithinOwn runs before deactivate, being one of its arguments, so if it
  // refuses nothing has been changed. What it returns is used as the login to suspend.
  return deactivate(s, u"staff"_s, row, requireStaffDeleteWithinOwn(s, who, school, staffId), school);
}

void addPlatformRollRoutes(Router &router, Service &s) {
  // Adapts a plain handler to the router. The handler is captured by value but the service by
  // reference, so the service must outlive the router. Access::account lets in any account token,
  // which is why a handler added here has to call platformOnly itself.
  const auto on = [&](const char *method, const char *path, Reply (*handler)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::account, [&s, handler](const Request &r) { return handler(s, r); });
  };
  on("GET", "/api/erp/students", students);
  on("POST", "/api/erp/students", createStudent);
  // The {} segment reaches the handler as params[0].
  on("GET", "/api/erp/students/{}", oneStudent);
  on("PATCH", "/api/erp/students/{}", updateStudent);
  on("DELETE", "/api/erp/students/{}", deleteStudent);
  on("GET", "/api/erp/students/{}/guardians", guardians);
  on("GET", "/api/erp/sections", sections);
  on("GET", "/api/erp/classes", classes);
  on("GET", "/api/erp/academic-years", academicYears);
  on("GET", "/api/erp/staff", staff);
  on("POST", "/api/erp/staff", createStaff);
  on("PATCH", "/api/erp/staff/{}", updateStaff);
  on("DELETE", "/api/erp/staff/{}", deleteStaff);
  on("PUT", "/api/cp/plans/{}", savePlan);
  on("DELETE", "/api/cp/plans/{}", deletePlan);
}

} // namespace kavrel::standin
