// The school's reference lists: classes, sections, subjects, academic years, staff and students.
#include "access/accounts.h"
#include "college/college_desk.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

Reply classesReference(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM classes WHERE school_id = ?"_s,
                          u"SELECT id, name, sort_order FROM classes WHERE school_id = ? ORDER BY sort_order, name LIMIT ? OFFSET ?"_s,
                          {school}},
                         [](QSqlQuery &q) {
                           Json c = Json::object();
                           c["id"] = str(q.value(0).toString());
                           c["name"] = str(q.value(1).toString());
                           c["sort_order"] = q.value(2).toLongLong();
                           c["level"] = q.value(2).toLongLong();
                           return c;
                         })};
}

Reply sectionsReference(Service &s, const Request &r) {
  if (auto college = college::deskSections(s.db, r)) return *college;
  const QVariant classId = nullable(r.arg(u"class_id"_s));
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM sections WHERE school_id = ? AND (? IS NULL OR class_id = ?)"_s,
                          u"SELECT se.id, se.class_id, c.name, se.name, se.capacity, se.class_teacher_id, "
                          "se.assistant_teacher_id FROM sections se JOIN classes c ON c.id = se.class_id "
                          "WHERE se.school_id = ? AND (? IS NULL OR se.class_id = ?) "
                          "ORDER BY c.sort_order, se.name LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, classId, classId}},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["class_id"] = str(q.value(1).toString());
                           row["class_name"] = str(q.value(2).toString());
                           row["name"] = str(q.value(3).toString());
                           row["capacity"] = q.value(4).toLongLong();
                           row["class_teacher_id"] = textOrNull(q.value(5));
                           row["assistant_teacher_id"] = textOrNull(q.value(6));
                           return row;
                         })};
}

Reply subjects(Service &s, const Request &r) {
  if (auto college = college::deskSubjects(s.db, r)) return *college;
  const QVariant classId = nullable(r.arg(u"class_id"_s));
  const QVariant yearId = nullable(r.arg(u"academic_year_id"_s));
  const QVariant classYearId = nullable(r.arg(u"class_year_detail_id"_s));
  // a subject without a class is taught in every class; the session and the class year are kept
  // beside the subject and narrow the list only when asked for
  const QString joined = u"FROM subjects su LEFT JOIN desk_rows x ON x.id = su.id AND x.kind = 'subject_extra' "
                         "WHERE su.school_id = ? AND (? IS NULL OR su.class_id IS NULL OR su.class_id = ?) "
                         "AND (? IS NULL OR json_extract(x.data, '$.academic_year_id') = ?) "
                         "AND (? IS NULL OR json_extract(x.data, '$.class_year_detail_id') = ?)"_s;
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) "_s + joined,
                          u"SELECT su.id, su.name, su.code, su.class_id, x.data "_s + joined +
                              u" ORDER BY su.name LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, classId, classId, yearId, yearId, classYearId, classYearId}},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["name"] = str(q.value(1).toString());
                           row["code"] = textOrNull(q.value(2));
                           row["class_id"] = textOrNull(q.value(3));
                           // what the subjects list keeps beside the name (order, marks, elective)
                           if (!q.value(4).isNull()) {
                             const Json extra = jsonColumn(q.value(4));
                             for (auto it = extra.begin(); it != extra.end(); ++it)
                               if (it.key() != "id") row[it.key()] = it.value();
                           }
                           return row;
                         })};
}

Reply academicYearsReference(Service &s, const Request &r) {
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM academic_years WHERE school_id = ?"_s,
                          u"SELECT id, name, start_date, end_date, is_current FROM academic_years WHERE school_id = ? "
                          "ORDER BY start_date DESC LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId}},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["name"] = str(q.value(1).toString());
                           row["start_date"] = textOrNull(q.value(2));
                           row["end_date"] = textOrNull(q.value(3));
                           row["is_current"] = q.value(4).toInt() != 0;
                           return row;
                         })};
}

const QString staffColumns = u"id, employee_no, first_name, last_name, email, phone, designation, department, status, user_id, profile"_s;

Json staffJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["employee_no"] = str(q.value(1).toString());
  row["first_name"] = str(q.value(2).toString());
  row["last_name"] = textOrNull(q.value(3));
  row["email"] = textOrNull(q.value(4));
  row["phone"] = textOrNull(q.value(5));
  row["designation"] = str(q.value(6).toString());
  row["department"] = textOrNull(q.value(7));
  row["status"] = str(q.value(8).toString());
  row["user_id"] = textOrNull(q.value(9));
  row["profile"] = jsonColumn(q.value(10));
  return row;
}

// The sections the staff member is class teacher of, in class order: what Edit Employee's "Class
// Teacher Of" reads, since Classes & Sections moves a class teacher without the profile's copy.
Json withClassTeacherSections(Db &db, const QString &school, Json row) {
  // a college's batches keep no class teacher here: its form keeps the profile's own
  if (college::isCollegeSchool(db, school)) return row;
  Json led = Json::array();
  QSqlQuery q = db.run(u"SELECT se.id, c.name, se.name FROM sections se JOIN classes c ON c.id = se.class_id "
                       "WHERE se.school_id = ? AND se.class_teacher_id = ? ORDER BY c.sort_order, c.name, se.name"_s,
                       {school, valueText(row.value("id", Json()))});
  while (q.next())
    led.push_back(Json{{"id", str(q.value(0).toString())}, {"class_name", str(q.value(1).toString())}, {"name", str(q.value(2).toString())}});
  row["class_teacher_sections"] = std::move(led);
  return row;
}

// Pay, bank and statutory details of the profile: the HR office's, not the staff room's.
void withoutPayDetails(Json &row) {
  if (!row["profile"].is_object()) return;
  for (const char *key : {"payroll", "bank", "statutory"}) row["profile"].erase(key);
}

// The pay details go to the staff roll's page, whose edit sends the profile back whole: what it
// reads without them it would save without them.
bool seesPayDetails(Service &s, const Claims &who) { return isHrOffice(s, who, u"/staff"_s); }

Reply staffReference(Service &s, const Request &r) {
  const bool office = seesPayDetails(s, r.who());
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM staff WHERE school_id = ?"_s,
                          u"SELECT "_s + staffColumns + u" FROM staff WHERE school_id = ? ORDER BY employee_no LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId}},
                         [&s, &r, office](QSqlQuery &q) {
                           Json row = withClassTeacherSections(s.db, *r.who().schoolId, staffJson(q));
                           if (!office) withoutPayDetails(row);
                           return row;
                         })};
}

// One member of the staff, as the roll lists it: the roll's edit reads the whole record.
Reply staffRecord(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT "_s + staffColumns + u" FROM staff WHERE school_id = ? AND id = ?"_s,
                         {*r.who().schoolId, r.params[0]});
  if (!q.next()) fail(404, u"Staff member not found."_s);
  Json row = withClassTeacherSections(s.db, *r.who().schoolId, staffJson(q));
  if (!seesPayDetails(s, r.who())) withoutPayDetails(row);
  return {200, row};
}

Reply studentsReference(Service &s, const Request &r) {
  if (auto college = college::deskStudents(s.db, r)) return *college;
  const QVariant sectionId = nullable(r.arg(u"section_id"_s));
  // "q" finds by admission number, name or smart card number, any case; instr keeps % and _
  // in it plain text
  const std::optional<QString> typed = r.arg(u"q"_s);
  const QVariant q = typed && !typed->trimmed().isEmpty() ? QVariant(typed->trimmed().toLower()) : nullable(std::nullopt);
  // a family lists only its own child or children
  const StudentReach reach = studentReach(r, u"st.id"_s);
  const QString where =
      u"st.school_id = ? AND (? IS NULL OR st.section_id = ?) AND (? IS NULL OR instr(lower(st.admission_no), ?) > 0 "
      "OR instr(lower(st.first_name || ' ' || coalesce(st.last_name, '')), ?) > 0 "
      "OR instr(lower(coalesce(json_extract(st.profile, '$.smartCard'), '')), ?) > 0) AND "_s + reach.where;
  QVariantList binds{*r.who().schoolId, sectionId, sectionId, q, q, q, q};
  binds << reach.binds;
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM students st WHERE "_s + where,
                          u"SELECT st.id, st.admission_no, st.first_name, st.last_name, st.gender, st.date_of_birth, st.roll_no, "
                          "st.section_id, st.status, st.user_id, st.profile, c.name || ' - ' || se.name FROM students st "
                          "LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id WHERE "_s +
                              where + u" ORDER BY st.admission_no LIMIT ? OFFSET ?"_s,
                          binds},
                         [&s](QSqlQuery &q) {
                           Json row = withLoginEmail(s.db, studentBasics(q));
                           row["class_label"] = textOrNull(q.value(11));
                           // the first admission date is kept in the profile here
                           if (row["profile"].is_object() && row["profile"].contains("orig_admission_date"))
                             row["orig_admission_date"] = row["profile"]["orig_admission_date"];
                           return row;
                         })};
}

Reply myStaffRecord(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT "_s + staffColumns + u" FROM staff WHERE school_id = ? AND user_id = ?"_s,
                         {*r.who().schoolId, r.who().userId});
  if (!q.next()) fail(404, u"No staff record for this account."_s);
  return {200, staffJson(q)};
}

// The signed-in staff member changes only the phone; null clears it.
Reply updateMyStaffRecord(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const auto phone = body.find("phone");
  if (phone == body.end() || !(phone->is_null() || phone->is_string()))
    invalid(422, u"phone must be text or null."_s, u"invalid_field"_s, Json{{"field", "phone"}});
  const QVariant value = phone->is_null() ? QVariant(QMetaType::fromType<QString>()) : QVariant(qstr(phone->get<std::string>()));
  s.db.run(u"UPDATE staff SET phone = ? WHERE school_id = ? AND user_id = ?"_s, {value, *r.who().schoolId, r.who().userId});
  return myStaffRecord(s, r);
}

const QString kWiderRoleSentence =
    u"That role or designation opens office pages your own access does not, so only the principal gives it. "
    "Nothing was saved."_s;

// One text of the record beside the profile, trimmed: none when the body leaves it out. A blank
// or null one clears it, or is refused with `blank` where the record needs it.
std::optional<QVariant> staffText(const Json &body, const char *key, const QString &blank = {}) {
  if (!body.contains(key)) return std::nullopt;
  const QString text = optionalText(body, key).value_or(QString()).trimmed();
  requireStaffTextBound(key, text);
  if (!text.isEmpty()) return QVariant(text);
  if (!blank.isEmpty()) invalid(422, blank, u"missing_field"_s, Json{{"field", key}});
  return QVariant(QMetaType::fromType<QString>());
}

// Edit Employee's basic salary and the salary structure's basic are one figure, the one every
// reckoning reads: a basic typed anew sets the structure's, whose other heads stay; one left as it
// read takes the structure's. The run's figures follow the structure.
void keepOneBasic(const Json &stored, Json &payroll) {
  Json components = payroll.value("components", Json());
  const Json typed = payroll.value("basicSalary", Json());
  if (!components.is_object() || !typed.is_number() || typed.get<double>() <= 0) return;
  const auto number = [](const Json &map, const char *key) {
    const Json v = map.is_object() ? map.value(key, Json()) : Json();
    return v.is_number() ? v.get<double>() : 0.0;
  };
  if (typed.get<double>() == number(stored, "basicSalary")) {
    if (number(components, "basic") > 0 && number(components, "basic") != typed.get<double>()) payroll["basicSalary"] = components["basic"];
    return;
  }
  components["basic"] = typed;
  payroll["components"] = components;
  payroll["allowances"] = number(components, "da") + number(components, "hra") + number(components, "otherAllowances");
  payroll["deductions"] = number(components, "deductions");
}

// The office changes a staff member's record: the edit form's name, e-mail, phone, employee code
// and designation, the status, and the profile (the payroll part of it, among others), taken
// whole as sent. Each is checked before anything is stored.
Reply updateStaffRecord(Service &s, const Request &r) {
  requireHrOffice(s, r.who(), u"/staff"_s);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const auto profile = body.find("profile");
  const auto status = body.find("status");
  if (profile != body.end() && !profile->is_object())
    invalid(422, u"profile must be an object."_s, u"invalid_field"_s, Json{{"field", "profile"}});
  if (status != body.end() && (!status->is_string() || (*status != "active" && *status != "inactive")))
    invalid(422, u"status must be active or inactive."_s, u"invalid_field"_s, Json{{"field", "status"}});
  std::vector<std::pair<QString, QVariant>> columns;
  const auto take = [&](const char *key, const QString &blank = {}) -> QString {
    const std::optional<QVariant> value = staffText(body, key, blank);
    if (!value) return {};
    columns.emplace_back(QString::fromLatin1(key), *value);
    return value->toString();
  };
  take("first_name", u"Name is required."_s);
  take("last_name");
  const QString email = take("email");
  take("phone");
  const QString designation = take("designation", u"Designation is required."_s);
  const QString code = take("employee_no", u"Employee code is required."_s);
  if (columns.empty() && profile == body.end() && status == body.end())
    invalid(422, u"Nothing to change: send the profile, the status or a field of the staff record."_s, u"missing_field"_s);
  if (!email.isEmpty() && !isMailAddress(email))
    invalid(422, u"Enter a valid email address."_s, u"invalid_field"_s, Json{{"field", "email"}});
  const std::optional<StaffMatch> stored = staffMatch(s, school, r.params[0]);
  if (!stored) fail(404, u"No such staff member."_s);
  // a login that opens more than the sender is the principal's to move, whatever the move opens
  requireLoginChangeWithinOwn(s, r.who(), r.params[0], body);
  if (!code.isEmpty()) requireFreeEmployeeCode(s, school, code, r.params[0]);
  requireFreeStaffEmail(s, school, email, r.params[0]);
  if (profile != body.end() || !designation.isEmpty()) {
    // the role and designation decide the login's office pages: a change that opens one the
    // sender lacks is the principal's
    StaffMatch changed = *stored;
    if (profile != body.end()) changed.profile = *profile;
    if (!designation.isEmpty()) changed.designation = designation;
    requireOfficeWithinOwn(s, r.who(), changed, kWiderRoleSentence, stored);
  }
  if (profile != body.end()) {
    // a salary structure takes effect from its month: the pay before it is kept for the months before
    Json saved = *profile;
    if (saved.value("payroll", Json()).is_object()) {
      const Json storedPayroll = stored->profile.is_object() ? stored->profile.value("payroll", Json()) : Json();
      keepOneBasic(storedPayroll, saved["payroll"]);
      saved["payroll"] = withEarlierPay(storedPayroll, saved["payroll"], valueText(saved["payroll"].value("effectiveFrom", Json())));
    }
    columns.emplace_back(u"profile"_s, jsonText(saved));
    // the column the reports filter on follows the profile's department, as the add form sets it
    if (const auto department = profile->find("department"); department != profile->end() && department->is_string()) {
      const QString text = qstr(department->get<std::string>()).trimmed();
      columns.emplace_back(u"department"_s, text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
    }
  }
  if (status != body.end()) columns.emplace_back(u"status"_s, qstr(status->get<std::string>()));
  QStringList sets;
  QVariantList binds;
  for (const auto &[column, value] : columns) {
    sets << column + u" = ?"_s;
    binds << value;
  }
  binds << school << r.params[0];
  s.db.run(u"UPDATE staff SET "_s + sets.join(u", "_s) + u" WHERE school_id = ? AND id = ?"_s, binds);
  if (body.contains("first_name") || body.contains("last_name")) followStaffName(s, school, r.params[0]);
  // a record that signs in keeps the address its login signs in with once its e-mail reads another
  if (body.contains("email") || profile != body.end())
    s.db.run(u"UPDATE staff SET profile = json_set(CASE WHEN json_valid(profile) THEN profile ELSE '{}' END, '$.loginEmail', "
             "(SELECT email FROM users WHERE id = staff.user_id)) WHERE school_id = ? AND id = ? AND "
             "EXISTS (SELECT 1 FROM users u WHERE u.id = staff.user_id AND lower(u.email) IS NOT lower(COALESCE(staff.email, '')) "
             "AND u.email IS NOT json_extract(CASE WHEN json_valid(staff.profile) THEN staff.profile ELSE '{}' END, '$.loginEmail'))"_s,
             {school, r.params[0]});
  QSqlQuery q = s.db.run(u"SELECT "_s + staffColumns + u" FROM staff WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  q.next();
  return {200, withClassTeacherSections(s.db, school, staffJson(q))};
}

Reply readPreference(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT value FROM preferences WHERE school_id = ? AND user_id = ? AND key = ?"_s,
                         {*r.who().schoolId, r.who().userId, r.params[0]});
  if (!q.next()) fail(404, u"No preferences stored yet."_s);
  return {200, Json{{"key", str(r.params[0])}, {"value", jsonColumn(q.value(0))}}};
}

// The documents the app keeps per member; any other key would let one member fill the store.
const QStringList kPreferenceKeys{u"notifications"_s, u"parent-portal"_s, u"language"_s};

Reply writePreference(Service &s, const Request &r) {
  if (!kPreferenceKeys.contains(r.params[0]))
    invalid(422, u"This app keeps no preference by that name: it keeps notifications, parent-portal and language."_s,
            u"unknown_preference"_s);
  const Json &body = requiredObject(r.body);
  const auto value = body.find("value");
  if (value == body.end() || !value->is_object())
    invalid(422, u"value must be an object."_s, u"invalid_field"_s, Json{{"field", "value"}});
  s.db.run(u"INSERT INTO preferences (school_id, user_id, key, value) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (school_id, user_id, key) DO UPDATE SET value = excluded.value"_s,
           {*r.who().schoolId, r.who().userId, r.params[0], jsonText(*value)});
  return {200, Json{{"key", str(r.params[0])}, {"value", *value}}};
}

} // namespace

void addReferenceRoutes(Router &router, Service &s) {
  const auto on = [&](const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add("GET", QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  router.add("PATCH", u"/api/erp/staff/me"_s, Access::school, [&s](const Request &r) { return updateMyStaffRecord(s, r); });
  router.add("PATCH", u"/api/erp/staff/{}"_s, office("employee", "/staff"),
             [&s](const Request &r) { return updateStaffRecord(s, r); });
  router.add("GET", u"/api/erp/preferences/{}"_s, members, [&s](const Request &r) { return readPreference(s, r); });
  router.add("PUT", u"/api/erp/preferences/{}"_s, members, [&s](const Request &r) { return writePreference(s, r); });
  on("/api/erp/classes", classesReference, members);
  on("/api/erp/sections", sectionsReference, members);
  on("/api/erp/subjects", subjects);
  on("/api/erp/academic-years", academicYearsReference);
  on("/api/erp/staff", staffReference);
  on("/api/erp/staff/me", myStaffRecord);
  on("/api/erp/students", studentsReference);
}

void requireFreeEmployeeCode(Service &s, const QString &school, const QString &code, const QString &except) {
  if (s.db.scalar(u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND employee_no = ? AND id IS NOT ?"_s, {school, code, except})
          .toInt() > 0)
    invalid(409, u"Employee code "_s + code + u" is already taken."_s, u"duplicate"_s, Json{{"field", "employee_no"}});
}

void requireFreeStaffEmail(Service &s, const QString &school, const QString &email, const QString &except) {
  const QString wanted = email.trimmed();
  if (wanted.isEmpty()) return;
  // an address the record already holds stays, even where an older record shares it
  if (!except.isEmpty() &&
      wanted.compare(s.db.scalar(u"SELECT email FROM staff WHERE school_id = ? AND id = ?"_s, {school, except}).toString().trimmed(),
                     Qt::CaseInsensitive) == 0)
    return;
  QSqlQuery q = s.db.run(u"SELECT email FROM staff WHERE school_id = ? AND email IS NOT NULL AND id IS NOT ?"_s, {school, except});
  while (q.next())
    if (q.value(0).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
      invalid(409, u"Email "_s + wanted + u" is already in use by another employee."_s, u"duplicate"_s, Json{{"field", "email"}});
}

void requireStaffTextBound(const char *key, const QString &text) {
  if (text.size() <= 200) return;
  // named as the forms name them
  static const std::map<QByteArray, QString> words{{"employee_no", u"The employee code"_s}, {"first_name", u"The first name"_s},
                                                   {"last_name", u"The last name"_s},       {"email", u"The email"_s},
                                                   {"phone", u"The phone number"_s},        {"designation", u"The designation"_s}};
  const auto named = words.find(QByteArray(key));
  invalid(422, (named == words.end() ? u"This text"_s : named->second) + u" is too long: at most 200 characters."_s,
          u"invalid_field"_s, Json{{"field", key}});
}

void requireStaffTextsBound(const Json &body) {
  for (const char *key : {"first_name", "last_name", "email", "phone", "designation", "employee_no"})
    if (body.contains(key)) requireStaffTextBound(key, optionalText(body, key).value_or(QString()).trimmed());
}

void followStaffName(Service &s, const QString &school, const QString &staffId) {
  QSqlQuery q = s.db.run(u"SELECT user_id, TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM staff WHERE school_id = ? AND id = ?"_s,
                         {school, staffId});
  if (!q.next() || q.value(0).toString().isEmpty() || q.value(1).toString().isEmpty()) return;
  s.db.run(u"UPDATE users SET full_name = ? WHERE id = ?"_s, {q.value(1).toString(), q.value(0).toString()});
}

void addStaffRecordRoute(Router &router, Service &s) {
  router.add("GET", u"/api/erp/staff/{}"_s, Access::school, [&s](const Request &r) { return staffRecord(s, r); });
}

} // namespace kavrel::standin
