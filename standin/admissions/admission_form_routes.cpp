// What the admission form needs besides the register: the next admission number of the series
// and the student's sign-in account made by the office.
#include "admissions/number_series.h"
#include "auth/passwords.h"
#include "access/accounts.h"
#include "service/clock.h"
#include "service/routes.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The number the form was given while the admission rule is switched off: "ADM", the session
// (the day's unless the admission names one) and four digits after the highest of that series.
QString countedAdmissionNumber(Service &s, const QString &schoolId, std::optional<int> session) {
  return series::nextAfter(s.db, u"ADM"_s + QString::number(session.value_or(series::sessionYear(clock::today()))), 4,
                           u"SELECT admission_no FROM students WHERE school_id = ? AND admission_no LIKE ?"_s, {schoolId});
}

} // namespace

// The form's pre-filled number: the admission rule's next, which it does not move on.
QString nextAdmissionNumber(Service &s, const QString &schoolId) {
  return series::peek(s.db, schoolId, u"admission"_s).value_or(countedAdmissionNumber(s, schoolId, std::nullopt));
}

QString issueAdmissionNumber(Service &s, const QString &schoolId, std::optional<int> session) {
  const auto taken = [&](const QString &no) {
    return s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND admission_no = ?"_s, {schoolId, no}).isValid();
  };
  if (const auto issued = series::issue(s.db, schoolId, u"admission"_s, taken)) return *issued;
  return countedAdmissionNumber(s, schoolId, session);
}

namespace {

Reply nextNumber(Service &s, const Request &r) {
  requireStaff(r.who());
  return {200, Json{{"admission_no", str(nextAdmissionNumber(s, *r.who().schoolId))}}};
}

QString temporaryPasswordAdmissionForm() {
  static const QString letters = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"_s;
  QString out;
  for (int i = 0; i < 10; ++i) out += letters[int(QRandomGenerator::system()->bounded(quint32(letters.size())))];
  return out;
}

// The password typed for a new login, trimmed; none when it is blank. A short one is refused
// with the form's own sentence.
std::optional<QString> chosenPassword(const Json &body) {
  const QString typed = optionalText(body, "password").value_or(QString()).trimmed();
  if (typed.isEmpty()) return std::nullopt;
  if (typed.size() < 6)
    invalid(422, u"The password needs at least 6 characters — this one has "_s + QString::number(typed.size()) + u"."_s,
            u"invalid_field"_s, Json{{"field", "password"}});
  return typed;
}

// A pupil's login is made on the pages that admit the pupil, a member of staff's on the page
// that adds the member: a page of one office makes no login of the other's.
void requireMemberPage(Service &s, const Claims &who, const QString &role) {
  if (role != u"student"_s) return requireHrOffice(s, who, u"/staff/add"_s);
  requireRoles(*pageRule("POST", u"/api/erp/students"_s), who,
               [&s](const Claims &c, const QString &tree, const QString &path) { return grantedTree(s, c, tree, path); });
}

void requireStaffNameBound(const QString &fullName) {
  static const QRegularExpression space(u"\\s+"_s);
  QStringList words = fullName.trimmed().split(space, Qt::SkipEmptyParts);
  const QString first = words.isEmpty() ? QString() : words.takeFirst();
  if (first.size() > 200 || words.join(u' ').size() > 200)
    invalid(422, u"The name is too long: at most 200 characters."_s, u"invalid_field"_s, Json{{"field", "full_name"}});
}

Reply addMember(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString email = requiredText(body, "email").trimmed();
  const QString role = optionalText(body, "role").value_or(u"staff"_s).trimmed();
  requireMemberPage(s, r.who(), role);
  if (!email.contains(u'@')) invalid(422, u"Enter a valid email."_s, u"invalid_field"_s, Json{{"field", "email"}});
  // a member of staff, or the pupil of an admission: no family or principal's role comes this way
  if (role != u"student"_s && !staffMemberRoles().contains(role))
    invalid(422, u"That role is not one a member of staff holds."_s, u"invalid_field"_s, Json{{"field", "role"}});
  QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
  if (!userId.isEmpty() &&
      s.db.scalar(u"SELECT COUNT(*) FROM memberships WHERE user_id = ? AND school_id = ?"_s, {userId, school}).toInt() > 0)
    invalid(409, email + u" is already a member of this school."_s, u"duplicate"_s, Json{{"field", "email"}});
  // a pupil's login is its own, never an account that already signs in
  if (!userId.isEmpty() && role == u"student"_s) refuseTakenStudentAddress(email);
  refusePlatformAccount(s, userId);
  // Add Employee makes the login before the record: an address another record of the school holds
  // would refuse that record, so it is refused here, before a login stands without one
  if (role != u"student"_s) requireFreeStaffEmail(s, school, email);
  // nor a name that record would refuse: Add Employee sends its one "Name" as a first word and the rest
  if (role != u"student"_s) requireStaffNameBound(optionalText(body, "full_name").value_or(QString()));
  Json reply = Json::object();
  if (userId.isEmpty()) {
    userId = newId();
    const QString password = chosenPassword(body).value_or(temporaryPasswordAdmissionForm());
    const PasswordDigest digest = digestPassword(password);
    s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
             {userId, email, optionalText(body, "full_name").value_or(QString()), QString::fromLatin1(digest.salt),
              QString::fromLatin1(digest.hash)});
    recordLoginHome(s, userId, school);
    reply["temp_password"] = str(password);
  }
  s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, ?, 'active')"_s,
           {newId(), userId, school, role});
  reply["user_id"] = str(userId);
  reply["email"] = str(email);
  reply["role"] = str(role);
  reply["emailed"] = false;
  return {201, reply};
}

} // namespace

void addAdmissionFormRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/students/next-admission-no"_s, Access::school,
             [&s](const Request &r) { return nextNumber(s, r); });
  router.add("POST", u"/api/tenancy/schools/me/members"_s, Access::school,
             [&s](const Request &r) { return addMember(s, r); });
}

} // namespace kavrel::standin
