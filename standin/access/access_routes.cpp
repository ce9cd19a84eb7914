// The school's members and invitations as the principal's console sees them: the member list
// with department and designation, inviting or adding a member (a new login gets a temporary
// password, shown once in the reply), changing a member's role or status, and resetting an
// invitation with a fresh temporary password. Also the parents' logins: found by class or phone,
// created, given a new password, switched on and off.
#include "service/db.h"
#include "auth/passwords.h"
#include "service/routes.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

const QStringList kRoles{u"principal"_s, u"teacher"_s, u"accountant"_s, u"hr"_s, u"staff"_s};
const QStringList kStatuses{u"active"_s, u"invited"_s, u"suspended"_s};

void ensureAccessTables(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS member_details (membership_id TEXT PRIMARY KEY, department TEXT, "
         "designation TEXT, joined_at TEXT)"_s);
}

// The principal of `school`, or a platform administrator.
void requireSchoolPrincipal(Service &s, const Request &r, const QString &school) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 1) return;
  if (!s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'principal' AND status = 'active'"_s,
                   {r.who().userId, school})
           .isValid())
    fail(403, u"Only the school's principal manages its members."_s);
  requireSchoolOpen(s, school);
}

QString schoolOfMembership(Service &s, const QString &id) {
  const QString school = s.db.scalar(u"SELECT school_id FROM memberships WHERE id = ?"_s, {id}).toString();
  if (school.isEmpty()) fail(404, u"No such membership."_s);
  return school;
}

Json memberJson(QSqlQuery &q) {
  Json m = Json::object();
  m["id"] = str(q.value(0).toString());
  m["user_id"] = str(q.value(1).toString());
  m["full_name"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
  m["email"] = str(q.value(3).toString());
  m["role"] = str(q.value(4).toString());
  m["status"] = str(q.value(5).toString());
  m["department"] = q.value(6).isNull() ? Json() : Json(str(q.value(6).toString()));
  m["designation"] = q.value(7).isNull() ? Json() : Json(str(q.value(7).toString()));
  m["joined_at"] = q.value(8).isNull() ? Json() : Json(str(q.value(8).toString()));
  return m;
}

const QString kMemberSelect =
    u"SELECT m.id, m.user_id, u.full_name, u.email, m.role, m.status, d.department, d.designation, d.joined_at "
    "FROM memberships m JOIN users u ON u.id = m.user_id LEFT JOIN member_details d ON d.membership_id = m.id "_s;

Json memberById(Service &s, const QString &id) {
  QSqlQuery q = s.db.run(kMemberSelect + u"WHERE m.id = ?"_s, {id});
  if (!q.next()) fail(404, u"No such membership."_s);
  return memberJson(q);
}

// A temporary password from the system's random source: 12 characters of letters and digits
// without look-alikes.
QString temporaryPassword() {
  static const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"_s;
  QString out;
  for (int i = 0; i < 12; ++i) out += alphabet[int(QRandomGenerator::system()->bounded(alphabet.size()))];
  return out;
}

Reply listMembers(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  requireSchoolPrincipal(s, r, r.params[0]);
  QSqlQuery q = s.db.run(kMemberSelect + u"WHERE m.school_id = ? AND m.role NOT IN ('student', 'parent') "
                                         "ORDER BY m.role, u.full_name LIMIT 100"_s,
                         {r.params[0]});
  Json items = Json::array();
  while (q.next()) items.push_back(memberJson(q));
  const qint64 n = qint64(items.size());
  return {200, Json{{"items", std::move(items)}, {"meta", {{"total", n}, {"limit", 100}, {"offset", 0}, {"has_next", false}}}}};
}

Reply createMember(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  const QString school = r.params[0];
  requireSchoolPrincipal(s, r, school);
  const Json &body = requiredObject(r.body);
  const QString email = requiredText(body, "email").trimmed();
  static const QRegularExpression mail(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
  if (!mail.match(email).hasMatch()) invalid(422, u"Enter a valid email."_s, u"invalid_field"_s, Json{{"field", "email"}});
  const QString name = body.contains("full_name") && body["full_name"].is_string() ? qstr(body["full_name"].get<std::string>()).trimmed() : QString();
  const QString role = requiredText(body, "role").trimmed();
  if (!kRoles.contains(role)) invalid(422, u"That role is not one a school member has."_s, u"invalid_field"_s, Json{{"field", "role"}});
  QString status = body.contains("status") && body["status"].is_string() ? qstr(body["status"].get<std::string>()) : u"invited"_s;
  if (!kStatuses.contains(status)) invalid(422, u"That status is not one a member has."_s, u"invalid_field"_s, Json{{"field", "status"}});
  Json reply;
  s.db.atomically([&] {
    QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
    QString password;
    if (userId.isEmpty()) {
      password = temporaryPassword();
      const auto digest = digestPassword(password);
      userId = newId();
      s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
               {userId, email, name.isEmpty() ? QVariant() : QVariant(name), QString::fromLatin1(digest.salt),
                QString::fromLatin1(digest.hash)});
    }
    if (s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = ?"_s, {userId, school, role}).isValid())
      fail(409, u"That person already holds this role in the school."_s);
    const QString id = newId();
    s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, ?, ?)"_s,
             {id, userId, school, role, status});
    s.db.run(u"INSERT INTO member_details (membership_id, joined_at) VALUES (?, ?)"_s,
             {id, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    reply = memberById(s, id);
    reply["temp_password"] = password.isEmpty() ? Json() : Json(str(password));
  });
  return {201, reply};
}

Reply updateMember(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  const QString id = r.params[0];
  requireSchoolPrincipal(s, r, schoolOfMembership(s, id));
  const Json &body = requiredObject(r.body);
  if (body.contains("status")) {
    const QString status = body["status"].is_string() ? qstr(body["status"].get<std::string>()) : QString();
    if (!kStatuses.contains(status)) invalid(422, u"That status is not one a member has."_s, u"invalid_field"_s, Json{{"field", "status"}});
    s.db.run(u"UPDATE memberships SET status = ? WHERE id = ?"_s, {status, id});
  }
  if (body.contains("role")) {
    const QString role = body["role"].is_string() ? qstr(body["role"].get<std::string>()) : QString();
    if (!kRoles.contains(role)) invalid(422, u"That role is not one a school member has."_s, u"invalid_field"_s, Json{{"field", "role"}});
    s.db.run(u"UPDATE memberships SET role = ? WHERE id = ?"_s, {role, id});
  }
  return {200, memberById(s, id)};
}

Reply resetInvite(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  const QString id = r.params[0];
  requireSchoolPrincipal(s, r, schoolOfMembership(s, id));
  const QString userId = s.db.scalar(u"SELECT user_id FROM memberships WHERE id = ?"_s, {id}).toString();
  const QString password = temporaryPassword();
  const auto digest = digestPassword(password);
  s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
           {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), userId});
  // whoever held the old password is signed out everywhere
  s.tokens.endSessions(userId);
  Json reply = memberById(s, id);
  reply["temp_password"] = str(password);
  return {200, reply};
}

// Parent logins: one row per student and guardian, with the guardian's login when there is one.
const QString kParentSelect =
    u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, ''), st.admission_no, c.name, se.name, g.id, "
    "g.first_name || COALESCE(' ' || g.last_name, ''), g.relation, g.phone, u.email, g.user_id, u.is_active "
    "FROM students st LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
    "JOIN student_guardians sg ON sg.student_id = st.id JOIN guardians g ON g.id = sg.guardian_id "
    "LEFT JOIN users u ON u.id = g.user_id "_s;

Json parentRow(QSqlQuery &q) {
  Json row = Json::object();
  row["student_id"] = str(q.value(0).toString());
  row["student_name"] = str(q.value(1).toString());
  row["admission_no"] = str(q.value(2).toString());
  row["class_name"] = q.value(3).isNull() ? Json() : Json(str(q.value(3).toString()));
  row["section_name"] = q.value(4).isNull() ? Json() : Json(str(q.value(4).toString()));
  row["guardian_id"] = str(q.value(5).toString());
  row["guardian_name"] = str(q.value(6).toString());
  row["relation"] = str(q.value(7).toString());
  row["phone"] = q.value(8).isNull() ? Json() : Json(str(q.value(8).toString()));
  row["username"] = q.value(9).isNull() ? Json() : Json(str(q.value(9).toString()));
  row["has_login"] = !q.value(10).isNull();
  row["is_active"] = !q.value(10).isNull() && q.value(11).toInt() == 1;
  return row;
}

Reply searchParentLogins(Service &s, const Request &r) {
  requireStaff(r.who());
  const std::optional<QString> classId = r.arg(u"class_id"_s);
  const std::optional<QString> phone = r.arg(u"phone"_s);
  QString where = u"WHERE st.school_id = ? "_s;
  QVariantList binds{*r.who().schoolId};
  if (classId && !classId->isEmpty()) {
    where += u"AND se.class_id = ? "_s;
    binds << *classId;
  } else if (phone && !phone->trimmed().isEmpty()) {
    where += u"AND g.phone = ? "_s;
    binds << phone->trimmed();
  } else {
    invalid(422, u"Give a class or a phone."_s, u"missing_filter"_s);
  }
  QSqlQuery q = s.db.run(kParentSelect + where + u"ORDER BY st.first_name, g.relation LIMIT 200"_s, binds);
  Json items = Json::array();
  while (q.next()) items.push_back(parentRow(q));
  return {200, Json{{"items", std::move(items)}}};
}

// The office's new password for someone else's login: whoever held the old one is signed out everywhere.
void setUserPassword(Service &s, const QString &userId, const QString &password) {
  const auto digest = digestPassword(password);
  s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
           {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), userId});
  s.tokens.endSessions(userId);
}

Reply createParentLogin(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString studentId = requiredText(requiredObject(r.body), "student_id");
  QSqlQuery g = s.db.run(u"SELECT g.id, g.user_id, g.email, g.phone, g.first_name || COALESCE(' ' || g.last_name, '') "
                         "FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id JOIN students st ON st.id = sg.student_id "
                         "WHERE st.id = ? AND st.school_id = ? ORDER BY g.relation LIMIT 1"_s,
                         {studentId, *r.who().schoolId});
  if (!g.next()) fail(404, u"This student has no guardian on record."_s);
  const QString guardianId = g.value(0).toString();
  QString userId = g.value(1).toString();
  const QString email = g.value(2).toString().trimmed();
  const QString name = g.value(4).toString();
  Json reply;
  s.db.atomically([&] {
    if (!userId.isEmpty()) {
      reply = Json{{"username", str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {userId}).toString())}, {"existed", true}};
      return;
    }
    const QString login = email.isEmpty() ? u"parent."_s + g.value(3).toString() + u"@parents.kavrel.in"_s : email;
    userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {login}).toString();
    const bool existed = !userId.isEmpty();
    QString password;
    if (!existed) {
      password = temporaryPassword();
      const auto digest = digestPassword(password);
      userId = newId();
      s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
               {userId, login, name, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
    }
    if (!s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'parent'"_s,
                     {userId, *r.who().schoolId}).isValid())
      s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, 'parent', 'active')"_s,
               {newId(), userId, *r.who().schoolId});
    s.db.run(u"UPDATE guardians SET user_id = ? WHERE id = ?"_s, {userId, guardianId});
    reply = Json{{"username", str(login)}, {"existed", existed}};
    if (!existed) reply["password"] = str(password);
  });
  return {201, reply};
}

QString guardianUser(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString userId =
      s.db.scalar(u"SELECT user_id FROM guardians WHERE id = ? AND school_id = ?"_s, {r.params[0], *r.who().schoolId}).toString();
  if (userId.isEmpty()) fail(404, u"This parent has no login yet."_s);
  return userId;
}

Reply resetParentPassword(Service &s, const Request &r) {
  const QString userId = guardianUser(s, r);
  const QString password = temporaryPassword();
  setUserPassword(s, userId, password);
  return {200, Json{{"username", str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {userId}).toString())},
                    {"password", str(password)}}};
}

Reply toggleParentLogin(Service &s, const Request &r) {
  const QString userId = guardianUser(s, r);
  const Json &body = requiredObject(r.body);
  const auto on = body.find("is_active");
  if (on == body.end() || !on->is_boolean()) invalid(422, u"is_active must be true or false."_s, u"invalid_field"_s);
  s.db.run(u"UPDATE users SET is_active = ? WHERE id = ?"_s, {on->get<bool>() ? 1 : 0, userId});
  return {200, Json{{"guardian_id", str(r.params[0])}, {"is_active", on->get<bool>()}}};
}

// ---- the students' own logins ----------------------------------------------------------------

struct LoginStudent {
  QString userId, admissionNo, firstName, lastName;
  Json profile;
};

LoginStudent loginStudent(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(
      u"SELECT user_id, admission_no, first_name, last_name, profile FROM students WHERE school_id = ? AND id = ?"_s,
      {school, id});
  if (!q.next()) fail(404, u"Student not found."_s);
  Json profile = jsonColumn(q.value(4));
  if (!profile.is_object()) profile = Json::object();
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
          std::move(profile)};
}

// The student's e-mail when the school has one; otherwise an address made from the admission
// number and the school's code, so that one school's numbers never meet another's.
QString studentLoginAddress(Service &s, const QString &school, const LoginStudent &st) {
  const Json mail = st.profile.value("email", Json());
  const QString given = mail.is_string() ? qstr(mail.get<std::string>()).trimmed() : QString();
  static const QRegularExpression address(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
  if (address.match(given).hasMatch()) return given;
  static const QRegularExpression unsafe(u"[^a-z0-9]+"_s);
  const QString number = st.admissionNo.toLower().replace(unsafe, u"-"_s);
  const QString code = s.db.scalar(u"SELECT code FROM schools WHERE id = ?"_s, {school})
                           .toString()
                           .toLower()
                           .replace(unsafe, u"-"_s);
  return number + u'.' + code + u"@students.kavrel.in"_s;
}

Reply createStudentLogin(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString studentId = requiredText(requiredObject(r.body), "student_id").trimmed();
  LoginStudent st = loginStudent(s, school, studentId);
  if (!st.userId.isEmpty())
    fail(409, u"This student already has a login. Use \"Generate new password\" to issue a new password."_s);
  const QString login = studentLoginAddress(s, school, st);
  // an address whose login was removed (no membership left) may be used again; one in use may not
  QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {login}).toString();
  if (!userId.isEmpty() && s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ?"_s, {userId}).isValid())
    invalid(409,
            u"The address "_s + login +
                u" already signs in to another account. Give the student another e-mail first."_s,
            u"duplicate"_s);
  const QString password = temporaryPassword();
  const QString name = QString(st.firstName + u' ' + st.lastName).trimmed();
  if (userId.isEmpty()) {
    userId = newId();
    const auto digest = digestPassword(password);
    s.db.run(
        u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
        {userId, login, name, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
  } else {
    setUserPassword(s, userId, password);
    s.db.run(u"UPDATE users SET is_active = 1, full_name = ? WHERE id = ?"_s, {name, userId});
  }
  // the admission number signs in too, where no other member of the school holds it
  const bool numberFree = !s.db.scalar(u"SELECT 1 FROM memberships WHERE school_id = ? AND login_id = ?"_s,
                                       {school, st.admissionNo})
                               .isValid();
  s.db.run(
      u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, 'student', 'active', ?)"_s,
      {newId(), userId, school,
       numberFree ? QVariant(st.admissionNo) : QVariant(QMetaType::fromType<QString>())});
  st.profile["loginEmail"] = str(login);
  s.db.run(u"UPDATE students SET user_id = ?, profile = ? WHERE school_id = ? AND id = ?"_s,
           {userId, qstr(st.profile.dump()), school, studentId});
  return {201, Json{{"student_id", str(studentId)},
                    {"user_id", str(userId)},
                    {"username", str(login)},
                    {"password", str(password)}}};
}

Reply resetStudentPassword(Service &s, const Request &r) {
  requireStaff(r.who());
  const LoginStudent st = loginStudent(s, *r.who().schoolId, r.params[0]);
  if (st.userId.isEmpty()) fail(404, u"This student has no login yet. Use \"Create login\" to make one."_s);
  const QString password = temporaryPassword();
  setUserPassword(s, st.userId, password);
  return {200, Json{{"username",
                     str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {st.userId}).toString())},
                    {"password", str(password)}}};
}

} // namespace

void releaseStudentLogin(Service &s, const QString &schoolId, const QString &userId) {
  s.db.run(u"DELETE FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s,
           {userId, schoolId});
  // a login left with no school signs in nowhere, and its address is free for a new login
  if (s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ?"_s, {userId}).isValid()) return;
  s.db.run(u"UPDATE users SET is_active = 0 WHERE id = ? AND is_superadmin = 0"_s, {userId});
  s.tokens.endSessions(userId);
}

void addAccessRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/parent-logins"_s, office(), [&s](const Request &r) { return searchParentLogins(s, r); });
  router.add("POST", u"/api/erp/parent-logins"_s, office(), [&s](const Request &r) { return createParentLogin(s, r); });
  router.add("POST", u"/api/erp/parent-logins/{}/reset-password"_s, office(),
             [&s](const Request &r) { return resetParentPassword(s, r); });
  router.add("PATCH", u"/api/erp/parent-logins/{}"_s, office(), [&s](const Request &r) { return toggleParentLogin(s, r); });
  router.add("POST", u"/api/erp/student-logins"_s, Access::school,
             [&s](const Request &r) { return createStudentLogin(s, r); });
  router.add("POST", u"/api/erp/student-logins/{}/reset-password"_s, Access::school,
             [&s](const Request &r) { return resetStudentPassword(s, r); });
  router.add("GET", u"/api/tenancy/schools/{}/rbac/members"_s, Access::account, [&s](const Request &r) { return listMembers(s, r); });
  router.add("POST", u"/api/tenancy/schools/{}/rbac/members"_s, Access::account, [&s](const Request &r) { return createMember(s, r); });
  router.add("PATCH", u"/api/tenancy/memberships/{}"_s, Access::account, [&s](const Request &r) { return updateMember(s, r); });
  router.add("POST", u"/api/tenancy/memberships/{}/reset-invite"_s, Access::account,
             [&s](const Request &r) { return resetInvite(s, r); });
}

void seedMemberDetails(Db &db, const QString &schoolId) {
  ensureAccessTables(db);
  const std::pair<const char *, const char *> invited[] = {{"Farah Qureshi", "farah.qureshi@demo.kavrel.in"},
                                                           {"Vikram Joshi", "vikram.joshi@demo.kavrel.in"}};
  for (const auto &[name, email] : invited) {
    const auto digest = digestPassword(temporaryPassword());
    const QString userId = newId();
    db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
           {userId, QString::fromLatin1(email), QString::fromLatin1(name), QString::fromLatin1(digest.salt),
            QString::fromLatin1(digest.hash)});
    db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, 'teacher', 'invited')"_s,
           {newId(), userId, schoolId});
  }
  // the demo school's staff memberships carry their department and designation; two invitations wait
  QSqlQuery q = db.run(u"SELECT m.id, m.role FROM memberships m WHERE m.school_id = ? AND m.role NOT IN ('student', 'parent')"_s,
                       {schoolId});
  QList<QVariantList> rows;
  while (q.next()) {
    const QString role = q.value(1).toString();
    const QString dept = role == u"teacher"_s ? u"Academics"_s : role == u"accountant"_s ? u"Finance"_s : u"Administration"_s;
    rows << QVariantList{q.value(0), dept, role == u"principal"_s ? u"School"_s : dept, u"2025-06-02T04:30:00Z"_s};
  }
  for (const QVariantList &row : rows)
    db.run(u"INSERT OR IGNORE INTO member_details (membership_id, department, designation, joined_at) VALUES (?, ?, ?, ?)"_s, row);
}

} // namespace kavrel::standin
