// The school's members and invitations as the principal's console sees them: the member list
// with department and designation, inviting or adding a member (a new login gets a temporary
// password, shown once in the reply), changing a member's role or status, and resetting an
// invitation with a fresh temporary password. Also the parents' logins: found by class or phone,
// created, given a new password, switched on and off; the pupils' logins; and the employee list's
// new password and role sync. None of them changes a login another school made, or the platform's.
#include "college/college_desk.h"
#include "service/db.h"
#include "access/accounts.h"
#include "auth/passwords.h"
#include "service/routes.h"
#include "service/list_query.h"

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

// The school that made the login; empty for the platform's.
QString loginHome(Service &s, const QString &userId) {
  return s.db.scalar(u"SELECT school_id FROM login_homes WHERE user_id = ?"_s, {userId}).toString();
}

bool signsInElsewhere(Service &s, const QString &userId, const QString &school) {
  return s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id <> ?"_s, {userId, school}).isValid();
}

// The principal of `school`, or a platform administrator.
bool byPlatform(Service &s, const Request &r) {
  return s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 1;
}

// An office's change of an account the school alone holds; the platform's console changes any.
// A login of this school's that also signs in elsewhere is its principal's to reset: whoever
// holds the password holds every school of it.
void requireSchoolsAccount(Service &s, const Request &r, const QString &userId, const QString &school,
                           const QStringList &rolesHere = {}) {
  if (byPlatform(s, r)) return;
  requireOwnAccount(s, userId, school, rolesHere);
  if (userId != r.who().userId) requireHomePrincipal(s, r.who(), userId, school);
}

void requireSchoolPrincipal(Service &s, const Request &r, const QString &school) {
  if (byPlatform(s, r)) return;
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

// Whether an active principal's membership of the school meets `clause` (one bound value).
bool activePrincipalWhere(Service &s, const QString &school, const QString &clause, const QString &value) {
  return s.db.scalar(u"SELECT 1 FROM memberships WHERE school_id = ? AND role IN ('principal', 'admin') "
                     "AND status = 'active' AND "_s + clause,
                     {school, value})
      .isValid();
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
  if (!isMailAddress(email)) invalid(422, u"Enter a valid email."_s, u"invalid_field"_s, Json{{"field", "email"}});
  const QString name = body.contains("full_name") && body["full_name"].is_string() ? qstr(body["full_name"].get<std::string>()).trimmed() : QString();
  const QString role = requiredText(body, "role").trimmed();
  if (!kRoles.contains(role)) invalid(422, u"That role is not one a school member has."_s, u"invalid_field"_s, Json{{"field", "role"}});
  QString status = body.contains("status") && body["status"].is_string() ? qstr(body["status"].get<std::string>()) : u"invited"_s;
  if (!kStatuses.contains(status)) invalid(422, u"That status is not one a member has."_s, u"invalid_field"_s, Json{{"field", "status"}});
  Json reply;
  s.db.atomically([&] {
    QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
    refusePlatformAccount(s, userId);
    QString password;
    if (userId.isEmpty()) {
      password = temporaryPassword();
      const auto digest = digestPassword(password);
      userId = newId();
      s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
               {userId, email, name.isEmpty() ? QVariant() : QVariant(name), QString::fromLatin1(digest.salt),
                QString::fromLatin1(digest.hash)});
      // the school whose page made it, whoever sent the page: the platform's console acts in it
      recordLoginHome(s, userId, school);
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

// A member switched off is signed out of the school; switched on again, it signs in afresh.
void setMembershipStatus(Service &s, const QString &id, const QString &status) {
  s.db.run(u"UPDATE memberships SET status = ? WHERE id = ?"_s, {status, id});
  if (status != u"active"_s)
    endSchoolSessions(s, s.db.scalar(u"SELECT user_id FROM memberships WHERE id = ?"_s, {id}).toString(),
                      schoolOfMembership(s, id));
}

Reply updateMember(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  const QString id = r.params[0];
  requireSchoolPrincipal(s, r, schoolOfMembership(s, id));
  const Json &body = requiredObject(r.body);
  // the console keeps the user's own row out of its edits; a principal is changed by another
  if (s.db.scalar(u"SELECT user_id FROM memberships WHERE id = ?"_s, {id}).toString() == r.who().userId)
    invalid(409, u"You can't change your own role or access here. Another principal of the school can."_s, u"own_membership"_s);
  // the change as it will read, so that what it ends is weighed before it is written
  const auto given = [&](const char *key, const QStringList &allowed, const QString &refusal) -> std::optional<QString> {
    if (!body.contains(key)) return std::nullopt;
    const QString value = body[key].is_string() ? qstr(body[key].get<std::string>()) : QString();
    if (!allowed.contains(value)) invalid(422, refusal, u"invalid_field"_s, Json{{"field", key}});
    return value;
  };
  const std::optional<QString> status = given("status", kStatuses, u"That status is not one a member has."_s);
  const std::optional<QString> role = given("role", kRoles, u"That role is not one a school member has."_s);
  if ((status && *status != u"active"_s) || (role && *role != u"principal"_s))
    if (!byPlatform(s, r)) requireAnotherPrincipal(s, id);
  if (status) setMembershipStatus(s, id, *status);
  if (role) s.db.run(u"UPDATE memberships SET role = ? WHERE id = ?"_s, {*role, id});
  return {200, memberById(s, id)};
}

Reply resetInvite(Service &s, const Request &r) {
  ensureAccessTables(s.db);
  const QString id = r.params[0];
  const QString school = schoolOfMembership(s, id);
  requireSchoolPrincipal(s, r, school);
  const QString userId = s.db.scalar(u"SELECT user_id FROM memberships WHERE id = ?"_s, {id}).toString();
  requireSchoolsAccount(s, r, userId, school);
  const QString password = temporaryPassword();
  setAccountPassword(s, userId, password, userId == r.who().userId ? r.who().session : QString());
  Json reply = memberById(s, id);
  reply["temp_password"] = str(password);
  return {200, reply};
}

// ---- the staff list's sign-in actions ------------------------------------------------------------

const QString kNoStaffLogin = u"No member of staff of this school signs in with that e-mail."_s;

QString memberEmail(const Json &body) {
  const QString email = requiredText(body, "email").trimmed();
  if (!isMailAddress(email)) invalid(422, u"Enter a valid email."_s, u"invalid_field"_s, Json{{"field", "email"}});
  return email;
}

QString staffRoleOf(const Json &body) {
  const QString role = optionalText(body, "role").value_or(u"staff"_s).trimmed();
  if (!staffMemberRoles().contains(role))
    invalid(422, u"That role is not one a member of staff holds."_s, u"invalid_field"_s, Json{{"field", "role"}});
  return role;
}

// The account's memberships of the school other than a family's: {id, role}.
QList<std::pair<QString, QString>> staffMemberships(Service &s, const QString &userId, const QString &school) {
  QSqlQuery q = s.db.run(u"SELECT id, role FROM memberships WHERE user_id = ? AND school_id = ? "
                         "AND role NOT IN ('student', 'parent') ORDER BY role"_s,
                         {userId, school});
  QList<std::pair<QString, QString>> out;
  while (q.next()) out.append({q.value(0).toString(), q.value(1).toString()});
  return out;
}

bool holdsPrincipal(const QList<std::pair<QString, QString>> &held) {
  return std::any_of(held.cbegin(), held.cend(), [](const auto &m) { return m.second == u"principal"_s || m.second == u"admin"_s; });
}

// Whoever holds a login's password opens its office pages: a member of staff hands on none it
// does not hold itself. A login no staff record names opens none.
const QString kWiderFirstLogin =
    u"This employee's role or designation opens office pages your own access does not, so only the principal makes "
    "their login."_s;
const QString kWiderReset =
    u"This login opens office pages your own access does not, so only the principal sets its password. The person "
    "can use \"Forgot Password?\" on the sign-in screen."_s;

const QString kWiderRoleSync =
    u"This login opens office pages your own access does not, so only the principal changes its role. Nothing was "
    "saved."_s;

void requireLoginWithinOwn(Service &s, const Claims &who, const std::optional<StaffMatch> &record, const QString &sentence) {
  if (record) requireOfficeWithinOwn(s, who, *record, sentence);
}

// The login that signs in with the e-mail, else the one of a staff record of the school that names
// the e-mail: a record that already signs in keeps its one login, whatever its e-mail reads since.
QString staffSignIn(Service &s, const QString &school, const QString &email) {
  const QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
  if (!userId.isEmpty()) return userId;
  return s.db.scalar(u"SELECT u.id FROM staff st JOIN users u ON u.id = st.user_id WHERE st.school_id = ? AND "
                     "(st.email = ? COLLATE NOCASE OR json_extract(st.profile, '$.loginEmail') = ? COLLATE NOCASE) LIMIT 1"_s,
                     {school, email, email})
      .toString();
}

// "Generate new password": a new password for a member of staff only this school has (its old
// sign-ins end), or a first login for a staff record of the school that names the e-mail.
Reply setMemberPassword(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString email = memberEmail(body);
  QString userId = staffSignIn(s, school, email);
  const QString password = temporaryPassword();
  if (userId.isEmpty()) {
    const QString staffId = s.db.scalar(u"SELECT id FROM staff WHERE school_id = ? AND (email = ? COLLATE NOCASE OR "
                                        "json_extract(profile, '$.loginEmail') = ? COLLATE NOCASE) ORDER BY user_id IS NOT NULL LIMIT 1"_s,
                                        {school, email, email})
                                .toString();
    if (staffId.isEmpty()) fail(404, kNoStaffLogin);
    const QString role = staffRoleOf(body);
    requireLoginWithinOwn(s, r.who(), staffMatch(s, school, staffId), kWiderFirstLogin);
    const auto digest = digestPassword(password);
    userId = newId();
    s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
             {userId, email, nullable(optionalText(body, "full_name")), QString::fromLatin1(digest.salt),
              QString::fromLatin1(digest.hash)});
    recordLoginHome(s, userId, school);
    s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, ?, 'active')"_s,
             {newId(), userId, school, role});
    s.db.run(u"UPDATE staff SET user_id = ? WHERE id = ? AND user_id IS NULL"_s, {userId, staffId});
  } else {
    requireSchoolsAccount(s, r, userId, school);
    const auto held = staffMemberships(s, userId, school);
    if (held.isEmpty())
      invalid(409, u"The e-mail "_s + email + u" is not a staff member's login of this school (it signs in as a student "
                   "or parent), so it gets no password from the staff list."_s, u"account_elsewhere"_s);
    if (holdsPrincipal(held) && !actsAsPrincipal(r.who()) && userId != r.who().userId)
      invalid(409, u"The e-mail "_s + email + u" is the principal's login. The principal changes their own password "
                   "(Change password on their account)."_s, u"account_elsewhere"_s);
    requireLoginWithinOwn(s, r.who(), loginStaffMatch(s, school, userId), kWiderReset);
    // a login whose membership here is switched off (the platform's delete, a leaving) would sign
    // in with the new password and then be refused the school: no password is shown for it
    const bool on = std::any_of(held.cbegin(), held.cend(), [&](const auto &m) {
      return s.db.scalar(u"SELECT 1 FROM memberships WHERE id = ? AND status = 'active'"_s, {m.first}).isValid();
    });
    if (!on)
      invalid(409, u"The login "_s + email + u" is switched off in this school, so a new password would not let it in. "
                   "Switch it on on the Members page first. Nothing was changed."_s,
              u"login_switched_off"_s);
    setAccountPassword(s, userId, password, userId == r.who().userId ? r.who().session : QString());
    // a record the platform's delete unlinked takes its login back, so the staff pages know it
    if (!s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND user_id = ?"_s, {school, userId}).isValid())
      s.db.run(u"UPDATE staff SET user_id = ? WHERE id = (SELECT id FROM staff WHERE school_id = ? AND user_id IS NULL AND "
               "(email = ? COLLATE NOCASE OR json_extract(profile, '$.loginEmail') = ? COLLATE NOCASE) LIMIT 1)"_s,
               {userId, school, email, email});
  }
  // the address the login signs in with, which the record then keeps
  const QString address = s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {userId}).toString();
  return {200, Json{{"email", str(address)}, {"username", str(address)}, {"password", str(password)}}};
}

// The staff edit's role sync: this school's staff membership of the e-mail takes the role; the
// principal's own stays as it is. A record whose e-mail signs in as no staff here has no role to
// follow: nothing to do, and no fault (the same answer whether the e-mail signs in elsewhere).
Reply updateMemberRole(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString email = memberEmail(body);
  const QString role = staffRoleOf(body);
  const QString userId = staffSignIn(s, school, email);
  const auto held = userId.isEmpty() ? QList<std::pair<QString, QString>>() : staffMemberships(s, userId, school);
  if (held.isEmpty()) return {200, Json{{"synced", false}, {"reason", "no_login"}}};
  if (holdsPrincipal(held))
    invalid(409, u"The e-mail "_s + email + u" is the principal's login; its role is not changed from a staff record."_s,
            u"principal_role"_s);
  for (const auto &[id, now] : held)
    if (now == role) return {200, memberById(s, id)};
  // a role is what a member may open here: nobody sets their own (the role it holds is no change)
  if (userId == r.who().userId)
    invalid(409, u"That is your own login: your role here is changed by the principal on the Members page."_s, u"own_role"_s);
  requireLoginWithinOwn(s, r.who(), loginStaffMatch(s, school, userId), kWiderRoleSync);
  if (held.size() > 1)
    invalid(409, u"This member holds several roles here; the principal changes them on the Members page."_s, u"several_roles"_s);
  // the member's tokens of the old role are refused from now: their next sign-in to the school takes the new one
  s.db.run(u"UPDATE memberships SET role = ? WHERE id = ?"_s, {role, held.front().first});
  return {200, memberById(s, held.front().first)};
}

// Parent logins: one row per student and guardian, with the guardian's login when there is one.
const QString kParentSelect =
    u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, ''), st.admission_no, c.name, se.name, g.id, "
    "g.first_name || COALESCE(' ' || g.last_name, ''), g.relation, g.phone, u.email, g.user_id, "
    "u.is_active = 1 AND EXISTS (SELECT 1 FROM memberships pm WHERE pm.user_id = g.user_id AND pm.school_id = st.school_id "
    "AND pm.role = 'parent' AND pm.status = 'active') "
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

// A create for a student gives the next of its guardians without a login one, the primary
// guardian first; once each holds one it answers with the primary guardian's.
Reply createParentLogin(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString studentId = requiredText(requiredObject(r.body), "student_id");
  QSqlQuery g = s.db.run(u"SELECT g.id, g.user_id, g.email, g.phone, g.first_name || COALESCE(' ' || g.last_name, ''), g.relation "
                         "FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id JOIN students st ON st.id = sg.student_id "
                         "WHERE st.id = ? AND st.school_id = ? ORDER BY "_s + guardianOrder(),
                         {studentId, *r.who().schoolId});
  QString firstHolder;
  bool found = false;
  while (g.next()) {
    if (g.value(1).toString().isEmpty()) {
      found = true;
      break;
    }
    if (firstHolder.isEmpty()) firstHolder = g.value(1).toString();
  }
  if (!found && firstHolder.isEmpty()) fail(404, u"This student has no guardian on record."_s);
  if (!found)
    return {201, Json{{"username", str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {firstHolder}).toString())}, {"existed", true}}};
  const QString guardianId = g.value(0).toString();
  QString userId;
  const QString email = g.value(2).toString().trimmed();
  const QString phone = g.value(3).toString().trimmed();
  const QString name = g.value(4).toString();
  if (email.isEmpty() && phone.isEmpty())
    invalid(422, name + u" has neither an e-mail nor a phone on record, so no login can be made for them. Add one on the "
                        "student's guardians first."_s,
            u"missing_field"_s, Json{{"field", "email"}});
  Json reply;
  s.db.atomically([&] {
    // a parent without an e-mail signs in with an address made from the phone; a second parent of
    // the family on the same phone gets one of their own
    QString login = email;
    if (login.isEmpty()) {
      login = u"parent."_s + phone + u"@parents.kavrel.in"_s;
      if (s.db.scalar(u"SELECT 1 FROM guardians og JOIN users u ON u.id = og.user_id JOIN student_guardians sg ON sg.guardian_id = og.id "
                      "WHERE sg.student_id = ? AND og.id <> ? AND u.email = ?"_s,
                      {studentId, guardianId, login})
              .isValid())
        login = u"parent."_s + phone + u'.' + g.value(5).toString().toLower() + u"@parents.kavrel.in"_s;
    }
    userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {login}).toString();
    const bool existed = !userId.isEmpty();
    // a parent of children in two schools keeps one login; the platform's or a pupil's is no parent's
    refusePlatformAccount(s, userId);
    if (existed && s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s,
                               {userId, *r.who().schoolId}).isValid())
      invalid(409, u"The e-mail "_s + login + u" is a student's own login, so it cannot be a parent's login. Give the "
                   "guardian their own e-mail first."_s, u"account_elsewhere"_s);
    QString password;
    if (!existed) {
      password = temporaryPassword();
      const auto digest = digestPassword(password);
      userId = newId();
      s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
               {userId, login, name, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
      recordLoginHome(s, userId, *r.who().schoolId);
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

const QStringList kParentRole{u"parent"_s};

Reply resetParentPassword(Service &s, const Request &r) {
  const QString userId = guardianUser(s, r);
  requireSchoolsAccount(s, r, userId, *r.who().schoolId, kParentRole);
  const QString password = temporaryPassword();
  setAccountPassword(s, userId, password);
  return {200, Json{{"username", str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {userId}).toString())},
                    {"password", str(password)}}};
}

Reply toggleParentLogin(Service &s, const Request &r) {
  const QString userId = guardianUser(s, r);
  const Json &body = requiredObject(r.body);
  const auto on = body.find("is_active");
  if (on == body.end() || !on->is_boolean()) invalid(422, u"is_active must be true or false."_s, u"invalid_field"_s);
  const bool active = on->get<bool>();
  const QString school = *r.who().schoolId;
  s.db.run(u"UPDATE memberships SET status = ? WHERE user_id = ? AND school_id = ? AND role = 'parent'"_s,
           {active ? u"active"_s : u"suspended"_s, userId, school});
  // a login the school alone holds is switched whole; one that signs in elsewhere only here, even
  // by the school that made it, so that the other school's member keeps signing in there
  const bool whole = accountRefusal(s, userId, school, kParentRole).isEmpty() && !signsInElsewhere(s, userId, school);
  if (whole) s.db.run(u"UPDATE users SET is_active = ? WHERE id = ?"_s, {active ? 1 : 0, userId});
  if (!active) {
    if (whole) s.tokens.endSessions(userId);
    else endSchoolSessions(s, userId, school);
  }
  return {200, Json{{"guardian_id", str(r.params[0])}, {"is_active", active}, {"whole_login", whole}}};
}

// ---- the students' own logins ----------------------------------------------------------------

struct LoginStudent {
  QString userId, admissionNo, firstName, lastName;
  Json profile;
};

LoginStudent loginStudent(Service &s, const QString &school, const QString &id) {
  // a college student without a login has no row here yet; its record on the roll makes one
  college::ensureLoginRow(s.db, school, id);
  QSqlQuery q = s.db.run(
      u"SELECT user_id, admission_no, first_name, last_name, profile FROM students WHERE school_id = ? AND id = ?"_s,
      {school, id});
  if (!q.next()) fail(404, u"Student not found."_s);
  Json profile = jsonColumn(q.value(4));
  if (!profile.is_object()) profile = Json::object();
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
          std::move(profile)};
}

// An address made from the admission number and the school's code, so that one school's numbers
// never meet another's.
QString generatedStudentAddress(Service &s, const QString &school, const LoginStudent &st) {
  static const QRegularExpression unsafe(u"[^a-z0-9]+"_s);
  const QString number = st.admissionNo.toLower().replace(unsafe, u"-"_s);
  const QString code = s.db.scalar(u"SELECT code FROM schools WHERE id = ?"_s, {school})
                           .toString()
                           .toLower()
                           .replace(unsafe, u"-"_s);
  return number + u'.' + code + u"@students.kavrel.in"_s;
}

// The student's e-mail when the school has one; otherwise the address made for it.
QString studentLoginAddress(Service &s, const QString &school, const LoginStudent &st) {
  const Json mail = st.profile.value("email", Json());
  const QString given = mail.is_string() ? qstr(mail.get<std::string>()).trimmed() : QString();
  if (isMailAddress(given)) return given;
  return generatedStudentAddress(s, school, st);
}

// The pupil's own login a delete by the platform left behind: the address the record signed in
// with (else the one it would be given) still holds this school's student membership, switched
// off, and no record names it. Its id and address, or nothing.
std::optional<std::pair<QString, QString>> releasedPupilLogin(Service &s, const QString &school, const LoginStudent &st) {
  QStringList addresses;
  if (const Json held = st.profile.value("loginEmail", Json()); held.is_string()) addresses << qstr(held.get<std::string>()).trimmed();
  addresses << studentLoginAddress(s, school, st);
  for (const QString &address : addresses)
    if (const QString userId = unlinkedPupilLogin(s, school, address); !userId.isEmpty())
      return std::pair{userId, s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {userId}).toString()};
  return std::nullopt;
}

Reply createStudentLogin(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString studentId = requiredText(requiredObject(r.body), "student_id").trimmed();
  LoginStudent st = loginStudent(s, school, studentId);
  if (!st.userId.isEmpty())
    fail(409, u"This student already has a login. Use \"Generate new password\" to issue a new password."_s);
  // a pupil the platform deleted and the school marked active again gets her own login back,
  // switched on here with a new password
  if (const auto released = releasedPupilLogin(s, school, st)) {
    const auto &[userId, login] = *released;
    const QString password = temporaryPassword();
    setAccountPassword(s, userId, password);
    s.db.run(u"UPDATE users SET is_active = 1 WHERE id = ?"_s, {userId});
    QSqlQuery m = s.db.run(u"SELECT id FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s, {userId, school});
    QStringList memberships;
    while (m.next()) memberships << m.value(0).toString();
    for (const QString &id : memberships) setMembershipStatus(s, id, u"active"_s);
    st.profile["loginEmail"] = str(login);
    s.db.run(u"UPDATE students SET user_id = ?, profile = ? WHERE school_id = ? AND id = ?"_s,
             {userId, qstr(st.profile.dump()), school, studentId});
    return {201, Json{{"student_id", str(studentId)}, {"user_id", str(userId)}, {"username", str(login)},
                      {"password", str(password)}, {"relinked", true}}};
  }
  const QString login = studentLoginAddress(s, school, st);
  // a pupil's login is always its own: only the school's own address of a login it removed (switched
  // off, with no membership left) is taken again; any other account with the address is refused
  QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {login}).toString();
  if (!userId.isEmpty() &&
      (login.compare(generatedStudentAddress(s, school, st), Qt::CaseInsensitive) != 0 ||
       !s.db.scalar(u"SELECT 1 FROM users WHERE id = ? AND is_active = 0 AND is_superadmin = 0"_s, {userId}).isValid() ||
       s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ?"_s, {userId}).isValid()))
    refuseTakenStudentAddress(login);
  const QString password = temporaryPassword();
  const QString name = QString(st.firstName + u' ' + st.lastName).trimmed();
  if (userId.isEmpty()) {
    userId = newId();
    const auto digest = digestPassword(password);
    s.db.run(
        u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
        {userId, login, name, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
  } else {
    setAccountPassword(s, userId, password);
    s.db.run(u"UPDATE users SET is_active = 1, full_name = ? WHERE id = ?"_s, {name, userId});
  }
  recordLoginHome(s, userId, school);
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
  requireSchoolsAccount(s, r, st.userId, *r.who().schoolId, {u"student"_s});
  // a password for a login switched off here would not let it in
  if (!s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student' AND status = 'active'"_s,
                   {st.userId, *r.who().schoolId})
           .isValid())
    invalid(409, u"This student's login is switched off in this school, so a new password would not let them in. Switch it on "
                 "on the Members page first. Nothing was changed."_s,
            u"login_switched_off"_s);
  const QString password = temporaryPassword();
  setAccountPassword(s, st.userId, password);
  return {200, Json{{"username",
                     str(s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {st.userId}).toString())},
                    {"password", str(password)}}};
}

} // namespace

// ---- whose an account is ----------------------------------------------------------------------
void recordLoginHome(Service &s, const QString &userId, const QString &school) {
  s.db.run(u"INSERT OR IGNORE INTO login_homes (user_id, school_id) VALUES (?, ?)"_s, {userId, school});
}

// Every seeded login's home is the school of its first membership, in every tenant.
void seedLoginHomes(Db &db) {
  db.run(u"INSERT OR IGNORE INTO login_homes (user_id, school_id) "
         "SELECT m.user_id, m.school_id FROM memberships m JOIN users u ON u.id = m.user_id "
         "WHERE u.is_superadmin = 0 AND m.rowid = (SELECT MIN(f.rowid) FROM memberships f WHERE f.user_id = m.user_id)"_s);
}

QString accountRefusal(Service &s, const QString &userId, const QString &school, const QStringList &rolesHere) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {userId}).toInt() == 1)
    return u"This e-mail is the platform administrator's own account. A school cannot set its password or switch it "
           "off; the platform resets a platform account."_s;
  const QString home = loginHome(s, userId);
  if (!home.isEmpty() && home != school) {
    const QString maker = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {home}).toString();
    return u"This e-mail is a login that "_s + maker + u" made, so only "_s + maker +
           u" sets its password or switches it off; this school keeps its own membership of it. The person changes "
           "their own password (Change password on their account, or \"Forgot Password?\" on the sign-in screen)."_s;
  }
  if (home.isEmpty() && signsInElsewhere(s, userId, school))
    return u"This e-mail also signs in to another school or college, so this school cannot set its password or switch "
           "it off there. The person changes their own password (Change password on their account, or \"Forgot "
           "Password?\" on the sign-in screen)."_s;
  if (!rolesHere.isEmpty()) {
    QSqlQuery q = s.db.run(u"SELECT role FROM memberships WHERE user_id = ? AND school_id = ?"_s, {userId, school});
    while (q.next())
      if (!rolesHere.contains(q.value(0).toString()))
        return u"This e-mail also signs in to this school as "_s + q.value(0).toString() +
               u", so it cannot be changed from here. The person changes their own password (Change password on "
               "their account, or \"Forgot Password?\" on the sign-in screen)."_s;
  }
  return {};
}

void requireHomePrincipal(Service &s, const Claims &who, const QString &userId, const QString &school) {
  // the principal's own office, from a school token or the Members page's account token
  if (actsAsPrincipal(who) || !signsInElsewhere(s, userId, school) ||
      s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role IN ('principal', 'admin') "
                  "AND status = 'active'"_s,
                  {who.userId, school})
          .isValid())
    return;
  invalid(409,
          u"This e-mail also signs in to another school or college, so only the principal of "_s +
              s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString() +
              u" sets its password or switches it off. The person changes their own password (Change password on "
              "their account, or \"Forgot Password?\" on the sign-in screen)."_s,
          u"account_elsewhere"_s);
}

void refusePlatformAccount(Service &s, const QString &userId) {
  if (!userId.isEmpty() && s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {userId}).toInt() == 1)
    invalid(409, u"This e-mail is the platform administrator's own account, which belongs to no school. Give this "
                 "person an e-mail of their own."_s, u"account_elsewhere"_s);
}

void requireOwnAccount(Service &s, const QString &userId, const QString &school, const QStringList &rolesHere) {
  if (const QString refusal = accountRefusal(s, userId, school, rolesHere); !refusal.isEmpty())
    invalid(409, refusal, u"account_elsewhere"_s);
}

void setAccountPassword(Service &s, const QString &userId, const QString &password, const QString &keep) {
  const auto digest = digestPassword(password);
  s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
           {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), userId});
  // whoever held the old password is signed out everywhere
  s.tokens.endSessions(userId, keep);
}

void requireAnotherPrincipal(Service &s, const QString &membershipId) {
  const QString school = schoolOfMembership(s, membershipId);
  if (!activePrincipalWhere(s, school, u"id = ?"_s, membershipId) || activePrincipalWhere(s, school, u"id <> ?"_s, membershipId))
    return;
  invalid(409, u"This is the only active principal of "_s + s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString() +
                   u", and a school always keeps one. Make another member principal first. Nothing was saved."_s,
          u"last_principal"_s);
}

namespace {

// One membership gone, with the details the Members page keeps of it.
void dropMembership(Service &s, const QString &membershipId) {
  s.db.run(u"DELETE FROM member_details WHERE membership_id = ?"_s, {membershipId});
  s.db.run(u"DELETE FROM memberships WHERE id = ?"_s, {membershipId});
}

} // namespace

void endMembership(Service &s, const QString &membershipId) {
  ensureAccessTables(s.db);
  QSqlQuery q = s.db.run(u"SELECT user_id, school_id FROM memberships WHERE id = ?"_s, {membershipId});
  if (!q.next()) fail(404, u"No such membership."_s);
  const QString userId = q.value(0).toString(), school = q.value(1).toString();
  dropMembership(s, membershipId);
  // added back later, the person signs in afresh: no token from before revives
  endSchoolSessions(s, userId, school);
}

void endSchoolSessions(Service &s, const QString &userId, const QString &school) {
  s.db.run(u"INSERT OR IGNORE INTO school_session_cuts (session_id, school_id) "
           "SELECT id, ? FROM sessions WHERE user_id = ? AND ended = 0"_s,
           {school, userId});
}

void refuseTakenStudentAddress(const QString &address) {
  invalid(409,
          u"The e-mail "_s + address +
              u" already belongs to another account, so it cannot be this student's login. Give the student an "
              "e-mail of their own on the profile, or clear it to use an address made from the admission number."_s,
          u"duplicate"_s);
}

const QStringList &staffMemberRoles() {
  static const QStringList roles{u"teacher"_s, u"accountant"_s, u"hr"_s, u"staff"_s};
  return roles;
}

bool isMailAddress(const QString &text) {
  static const QRegularExpression mail(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
  return mail.match(text).hasMatch();
}

void requireLoginToLink(Service &s, const Claims &who, const QString &userId, const StaffMatch &record) {
  const QString school = *who.schoolId;
  const auto held = staffMemberships(s, userId, school);
  // a family's or a pupil's login, another school's, the principal's: none is this school's staff login
  if (held.isEmpty() || holdsPrincipal(held))
    invalid(422, u"That login is not one this school made for its staff, so no staff record names it. Use \"Create a "
                 "login for this employee\" to make one. Nothing was saved."_s,
            u"invalid_field"_s, Json{{"field", "user_id"}});
  QSqlQuery named = s.db.run(u"SELECT first_name || COALESCE(' ' || last_name, ''), employee_no FROM staff "
                             "WHERE school_id = ? AND user_id = ? LIMIT 1"_s,
                             {school, userId});
  if (named.next())
    invalid(409, u"That login already signs in as "_s + named.value(0).toString() + u" ("_s + named.value(1).toString() +
                     u"), so it is not linked to a second staff record. Nothing was saved."_s,
            u"duplicate"_s, Json{{"field", "user_id"}});
  requireOfficeWithinOwn(s, who, record,
                         u"This employee's role or designation opens office pages your own access does not, so only the "
                         "principal gives them a login. Nothing was saved."_s);
}

// ---- a change of a staff login's role, designation or sign-in e-mail ---------------------------

namespace {

// The login a staff record signs in with: the one it names, else a staff login of the school
// that signs in with its e-mail or its sign-in e-mail.
QString recordLogin(Service &s, const QString &school, const QString &userId, const QStringList &emails) {
  if (!userId.isEmpty()) return userId;
  for (const QString &email : emails)
    if (!email.isEmpty())
      if (const QVariant id = s.db.scalar(u"SELECT u.id FROM users u JOIN memberships m ON m.user_id = u.id "
                                          "WHERE u.email = ? AND m.school_id = ? AND m.role NOT IN ('student', 'parent') LIMIT 1"_s,
                                          {email, school});
          id.isValid())
        return id.toString();
  return {};
}

QString memberText(const Json &o, const char *key) {
  if (!o.is_object() || !o.contains(key) || !o[key].is_string()) return {};
  return qstr(o[key].get<std::string>()).trimmed();
}

bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

void requireLoginChangeWithinOwn(Service &s, const Claims &who, const QString &staffId, const Json &body) {
  const QString school = who.schoolId.value_or(QString());
  QSqlQuery q = s.db.run(u"SELECT designation, email, profile, user_id FROM staff WHERE school_id = ? AND id = ?"_s,
                         {school, staffId});
  if (!q.next()) return;
  const QString designation = q.value(0).toString().trimmed(), email = q.value(1).toString().trimmed();
  const Json profile = jsonColumn(q.value(2));
  bool changes = (body.contains("designation") && !sameText(memberText(body, "designation"), designation)) ||
                 (body.contains("email") && !sameText(memberText(body, "email"), email));
  // the profile is stored whole: a role or sign-in e-mail it leaves out is cleared
  if (const auto given = body.find("profile"); given != body.end() && given->is_object())
    for (const char *key : {"role", "loginEmail"})
      changes = changes || !sameText(memberText(*given, key), memberText(profile, key));
  if (!changes) return;
  const QString userId = recordLogin(s, school, q.value(3).toString(), {email, memberText(profile, "loginEmail")});
  // one's own record opens what one holds: what its change may give is the grants' rule to weigh
  if (userId.isEmpty() || userId == who.userId) return;
  requireLoginWithinOwn(s, who, loginStaffMatch(s, school, userId),
                        u"This employee's login opens office pages your own access does not, so only the principal "
                        "changes its role, designation or sign-in e-mail. Nothing was saved."_s);
}

// ---- a leaving's end of the login ---------------------------------------------------------------

namespace {

// The login the staff record signs in with, found as a change of the record finds it.
QString leaverLogin(Service &s, const QString &school, const QString &staffId) {
  QSqlQuery q = s.db.run(u"SELECT email, profile, user_id FROM staff WHERE school_id = ? AND id = ?"_s, {school, staffId});
  if (!q.next()) return {};
  const QString named = q.value(2).toString();
  const QString userId = recordLogin(s, school, named, {q.value(0).toString().trimmed(), memberText(jsonColumn(q.value(1)), "loginEmail")});
  // a login found by the e-mail alone that another record names is that colleague's, who stays
  if (named.isEmpty() && s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND user_id = ? AND id <> ?"_s, {school, userId, staffId}).isValid())
    return {};
  return userId;
}

bool onlyActivePrincipal(Service &s, const QString &userId, const QString &school) {
  return activePrincipalWhere(s, school, u"user_id = ?"_s, userId) && !activePrincipalWhere(s, school, u"user_id <> ?"_s, userId);
}

} // namespace

namespace {

// How the refusals of an end of a login name the act that would end it.
struct EndWords {
  const char *yours;  // what a principal does to one's own record
  const char *theirs; // what only a principal does to someone's
  const char *ends;   // what the act does to the login
};
const EndWords kLeaving{"records and completes your leaving", "records or completes their leaving", "a leaving would switch off"};
const EndWords kDelete{"deletes your record", "deletes their record", "a delete would end here"};

// The login of the staff record that an end would reach, once the sender may end it. A principal
// of the school (`asPrincipal`: its platform administrator too) is kept only from its own record
// and the last active principal.
QString weighLoginEnd(Service &s, const Claims &who, const QString &school, const QString &staffId, bool asPrincipal,
                      const EndWords &words) {
  const QString userId = leaverLogin(s, school, staffId);
  if (userId.isEmpty()) return {};
  const QString yours = QString::fromLatin1(words.yours), theirs = QString::fromLatin1(words.theirs);
  const QString schoolName = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString();
  // as the Members page keeps a member's own row from its own switch
  if (userId == who.userId)
    invalid(409, u"That is your own record, and nobody switches off their own login: "_s +
                     (asPrincipal ? u"another principal of the school"_s : u"the principal"_s) + u' ' + yours +
                     u". Nothing was saved."_s,
            u"own_record"_s);
  if (!asPrincipal) {
    if (holdsPrincipal(staffMemberships(s, userId, school)))
      invalid(409, u"This employee signs in as a principal of the school, so only a principal "_s + theirs +
                       u". Nothing was saved."_s,
              u"principal_record"_s);
    const QString home = loginHome(s, userId);
    if (!home.isEmpty() && home != school)
      invalid(409, u"This employee's login is one that "_s + s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {home}).toString() +
                       u" made, so only the principal of "_s + schoolName + u' ' + theirs + u" here. Nothing was saved."_s,
              u"account_elsewhere"_s);
    if (signsInElsewhere(s, userId, school))
      invalid(409, u"This employee's login also signs in to another school or college, so only the principal of "_s + schoolName +
                       u' ' + theirs + u" here. Nothing was saved."_s,
              u"account_elsewhere"_s);
  }
  // a school's token is weighed by its grants; the platform's console, holding no school, gives everything
  if (who.schoolId)
    requireLoginWithinOwn(s, who, loginStaffMatch(s, school, userId),
                          u"This employee's login opens office pages your own access does not, so only the principal "_s + theirs +
                              u". Nothing was saved."_s);
  if (onlyActivePrincipal(s, userId, school))
    invalid(409, u"This employee is the only active principal of "_s + schoolName + u", whose login "_s +
                     QString::fromLatin1(words.ends) +
                     u". Make another member principal on the Members page first. Nothing was saved."_s,
            u"last_principal"_s);
  return userId;
}

bool isPlatformAccount(Service &s, const QString &userId) {
  return s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {userId}).toInt() == 1;
}

} // namespace

QString requireLeaverWithinOwn(Service &s, const Claims &who, const QString &staffId) {
  return weighLoginEnd(s, who, who.schoolId.value_or(QString()), staffId, actsAsPrincipal(who), kLeaving);
}

QString requireStaffDeleteWithinOwn(Service &s, const Claims &who, const QString &school, const QString &staffId) {
  return weighLoginEnd(s, who, school, staffId, actsAsPrincipal(who) || isPlatformAccount(s, who.userId), kDelete);
}

bool suspendLeaverLogin(Service &s, const QString &userId, const QString &school) {
  if (userId.isEmpty()) return false;
  const auto held = staffMemberships(s, userId, school);
  for (const auto &[id, role] : held) setMembershipStatus(s, id, u"suspended"_s);
  return !held.isEmpty();
}

bool suspendPupilLogin(Service &s, const QString &userId, const QString &school) {
  if (userId.isEmpty()) return false;
  QSqlQuery q = s.db.run(u"SELECT id FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s, {userId, school});
  QStringList held;
  while (q.next()) held << q.value(0).toString();
  for (const QString &id : held) setMembershipStatus(s, id, u"suspended"_s);
  return !held.isEmpty();
}

namespace {

// The login itself goes only when nothing else holds it: another school, a family's membership,
// a record that names it. Whether it was erased.
bool eraseUnheldLogin(Service &s, const QString &userId) {
  const QVariant holder = s.db.scalar(
      u"SELECT 1 FROM users u WHERE u.id = ? AND (u.is_superadmin = 1 OR EXISTS (SELECT 1 FROM memberships m WHERE m.user_id = u.id) "
      "OR EXISTS (SELECT 1 FROM staff st WHERE st.user_id = u.id) OR EXISTS (SELECT 1 FROM students p WHERE p.user_id = u.id) "
      "OR EXISTS (SELECT 1 FROM guardians g WHERE g.user_id = u.id))"_s,
      {userId});
  if (holder.isValid()) return false;
  s.db.run(u"DELETE FROM school_session_cuts WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)"_s, {userId});
  for (const char *table : {"refresh_tokens", "sessions", "login_homes", "preferences", "added_staff", "admitted_sections"})
    s.db.run(u"DELETE FROM "_s + QString::fromLatin1(table) + u" WHERE user_id = ?"_s, {userId});
  // its own inbox goes with it; what it wrote or marked stays, the school's
  s.db.run(u"DELETE FROM desk_rows WHERE kind = 'notification' AND owner = ?"_s, {userId});
  if (s.db.scalar(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'home_notifications'"_s).isValid())
    s.db.run(u"DELETE FROM home_notifications WHERE user_id = ?"_s, {userId});
  s.db.run(u"DELETE FROM users WHERE id = ?"_s, {userId});
  return true;
}

} // namespace

bool removeStaffLogin(Service &s, const QString &userId, const QString &school) {
  if (userId.isEmpty()) return false;
  ensureAccessTables(s.db);
  for (const auto &[id, role] : staffMemberships(s, userId, school)) dropMembership(s, id);
  // a sign-in cut here stays cut, so a person added back signs in afresh
  endSchoolSessions(s, userId, school);
  s.db.run(u"DELETE FROM preferences WHERE school_id = ? AND user_id = ?"_s, {school, userId});
  return eraseUnheldLogin(s, userId);
}

QString unlinkedPupilLogin(Service &s, const QString &schoolId, const QString &address) {
  if (address.trimmed().isEmpty()) return {};
  const QString userId =
      s.db.scalar(u"SELECT id FROM users WHERE email = ? COLLATE NOCASE AND is_superadmin = 0"_s, {address.trimmed()}).toString();
  if (userId.isEmpty()) return {};
  const bool pupilHere = s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s,
                                     {userId, schoolId})
                             .isValid();
  const bool named = s.db.scalar(u"SELECT 1 FROM students WHERE user_id = ? UNION SELECT 1 FROM staff WHERE user_id = ? "
                                 "UNION SELECT 1 FROM guardians WHERE user_id = ?"_s,
                                 {userId, userId, userId})
                         .isValid();
  return pupilHere && !named ? userId : QString();
}

void releaseStudentLogin(Service &s, const QString &schoolId, const QString &userId) {
  ensureAccessTables(s.db);
  QSqlQuery q = s.db.run(u"SELECT id FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s,
                         {userId, schoolId});
  QStringList held;
  while (q.next()) held << q.value(0).toString();
  for (const QString &id : std::as_const(held)) dropMembership(s, id);
  // its sign-ins here end, so a login made again for the pupil revives no earlier token
  endSchoolSessions(s, userId, schoolId);
  // a login nothing else holds is erased, and its address is free for any new login
  if (eraseUnheldLogin(s, userId)) return;
  // one still named by a record but with no school left signs in nowhere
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
  router.add("POST", u"/api/tenancy/schools/me/members/password"_s, Access::school,
             [&s](const Request &r) { return setMemberPassword(s, r); });
  router.add("PATCH", u"/api/tenancy/schools/me/members/role"_s, Access::school,
             [&s](const Request &r) { return updateMemberRole(s, r); });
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
