/*
 * Carries out the row actions of the staff and student lists and tells which rows they suit. An
 * action takes the id or sign-in e-mail from its row, awaits the service call and returns the
 * sentence to show; a failed call leaves as an exception, except for the record update after a new
 * staff password. The row itself is never changed, so the list has to be read again to show the
 * new state.
 */
#include "core/forms/row_actions.h"

#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/people_rules.h"
#include "core/forms/service_calls.h"

namespace kavrel {

namespace {

// Gives empty text for a row that is no object or whose id is missing or null, and otherwise the
// id untrimmed.
QString idOf(const Json &row) {
  const Json v = row.is_object() ? row.value("id", Json()) : Json();
  return v.is_null() ? QString() : textOf(v);
}
QString trimmedAt(const Json &map, const char *key) {
  return formText(map.is_object() ? map.value(key, Json()) : Json());
}

// The `user_id` test comes first because an e-mail in the profile alone proves no login. After it,
// `loginEmail` goes before the general `email`.
QString studentLoginEmail(const Json &row) {
  if (!studentHasLogin(row)) return QString();
  const Json profile = profileOf(row);
  const QString login = trimmedAt(profile, "loginEmail");
  return login.isEmpty() ? trimmedAt(profile, "email") : login;
}

// The sentence is returned only once the update has gone through. `status` is a plain pointer held
// across the wait, so callers must pass a string literal or something that lives as long.
QCoro::Task<QString> setStaffStatus(KavrelApi &api, Json row, const char *status, QString done) {
  Json body{{"status", status}};
  co_await forms::updateStaff(api.client, idOf(row), body);
  co_return done;
}

QCoro::Task<QString> setStudentStatus(KavrelApi &api, Json row, const char *status, QString done) {
  Json body{{"status", status}};
  co_await forms::updateStudent(api.client, idOf(row), body);
  co_return done;
}

} // namespace

// The match is exact: "Active", a missing status and null all count as not active. rowIsInactive
// is the strict opposite, so exactly one of the two tests holds for a row.
bool rowIsActive(const Json &row) {
  const Json v = row.is_object() ? row.value("status", Json()) : Json();
  return !v.is_null() && textOf(v) == u"active";
}
bool rowIsInactive(const Json &row) { return !rowIsActive(row); }

// Unlike the student rule this falls back to the record's own e-mail, so staffHasLogin holds for
// an employee with either address.
QString staffLoginEmail(const Json &row) {
  const QString login = trimmedAt(profileOf(row), "loginEmail");
  return login.isEmpty() ? trimmedAt(row, "email") : login;
}

bool staffHasLogin(const Json &row) { return !staffLoginEmail(row).isEmpty(); }
bool studentHasLogin(const Json &row) { return !trimmedAt(row, "user_id").isEmpty(); }
bool studentHasNoLogin(const Json &row) { return !studentHasLogin(row); }

QString loginDetailsText(const Json &row, bool student) {
  const QString email = student ? studentLoginEmail(row) : staffLoginEmail(row);
  if (email.isEmpty())
    return student ? u"No login for this student yet. Use \"Create login\" on this row to make one — their "
                     u"e-mail "
                     u"address if the school has it, otherwise an address made from their admission number."_s
                   : u"No login recorded for this employee."_s;
  QString text = u"Signs in with: "_s + email;
  const QString username = trimmedAt(profileOf(row), "username");
  // The username line appears only when it says something new. staffNewPassword stores the e-mail
  // as username when there was none, and such a record shows no second line.
  if (!username.isEmpty() && username.compare(email, Qt::CaseInsensitive) != 0)
    text += u"\nStaff username: "_s + username + u" (a label for your records — sign-in is by email)"_s;
  text += u"\nPassword: not readable — only a hash is kept. Use \"Generate new password\" to issue one."_s;
  return text;
}

// Username and password come from the service's reply and only the name from the row. A key
// missing from the reply leaves its label with nothing after it.
QString credentialsText(const Json &reply, const QString &name) {
  auto at = [&](const char *key) {
    const Json v = reply.is_object() ? reply.value(key, Json()) : Json();
    return v.is_null() ? QString() : textOf(v);
  };
  return u"Login for "_s + name + u"\n\nUsername: "_s + at("username") + u"\nPassword: "_s + at("password") +
         u"\n\nHand these over. The password is not shown again — only a hash is kept."_s;
}

// The row is moved into the helper's coroutine frame, so it stays alive while the update is
// awaited.
QCoro::Task<QString> staffMarkActive(KavrelApi &api, Json row) {
  return setStaffStatus(api, std::move(row), "active", u"Marked active"_s);
}
QCoro::Task<QString> staffMarkInactive(KavrelApi &api, Json row) {
  return setStaffStatus(api, std::move(row), "inactive", u"Marked inactive"_s);
}
QCoro::Task<QString> staffDelete(KavrelApi &api, Json row) {
  co_await forms::deleteStaff(api.client, idOf(row));
  co_return u"Employee deleted"_s;
}
// Answers from the row alone; the unused KavrelApi parameter is there so that the function fits
// RowAction.
QCoro::Task<QString> staffLogin(KavrelApi &, Json row) { co_return loginDetailsText(row, false); }

QCoro::Task<QString> staffResetEmail(KavrelApi &api, Json row) {
  const QString email = staffLoginEmail(row);
  co_await forms::forgotPassword(api.client, email);
  co_return u"Password reset email sent to "_s + email;
}

// Sets the password first and then brings the employee record into line. If the first call fails,
// nothing has been written to the record; if the second fails, the password is still shown. The
// profile is edited as a copy and sent whole, so its other keys are kept.
QCoro::Task<QString> staffNewPassword(KavrelApi &api, Json row) {
  Json profile = profileOf(row);
  QString email = staffLoginEmail(row);
  QString roleText = trimmedAt(profile, "role");
  // Without a role in the profile the designation decides: "Senior Accountant" is sent as
  // "accountant".
  if (roleText.isEmpty()) roleText = trimmedAt(row, "designation");
  Json request{
      {"email", ss(email)}, {"full_name", ss(recordPersonName(row))}, {"role", ss(mapMemberRole(roleText))}};
  const Json reply = co_await forms::setMemberPassword(api.client, request);
  const QString password = trimmedAt(reply, "password");
  // the service names the login it gave the password, which the record keeps as its sign-in
  if (const QString given = trimmedAt(reply, "email"); !given.isEmpty()) email = given;
  // Has to follow the change of `email` above, so that a missing username takes the address the
  // service named.
  QString username = trimmedAt(profile, "username");
  if (username.isEmpty()) username = email;

  profile["loginEmail"] = ss(email);
  profile["username"] = ss(username);
  // Drops any stored first password, which the new one has replaced; erasing a key that is not
  // there does nothing.
  profile.erase("initialPassword");
  Json body{{"profile", profile}};
  const QString credentials =
      u"Sign-in email: "_s + email + u"\nUsername: "_s + username + u"\nPassword: "_s + password;
  // Only an ApiError is turned into a note here. Other exceptions still leave the function, and
  // the credentials are then not returned.
  try {
    co_await forms::updateStaff(api.client, idOf(row), body);
  } catch (const ApiError &e) {
    // the new password is already in force: losing it here would lock the employee out
    co_return credentials + u"\n\nThe password is in force, but the employee record was not updated: "_s +
        e.message;
  }
  co_return credentials;
}

QCoro::Task<QString> studentMarkActive(KavrelApi &api, Json row) {
  return setStudentStatus(api, std::move(row), "active", u"Marked active"_s);
}
QCoro::Task<QString> studentMarkInactive(KavrelApi &api, Json row) {
  return setStudentStatus(api, std::move(row), "inactive", u"Marked inactive"_s);
}
QCoro::Task<QString> studentDelete(KavrelApi &api, Json row) {
  co_await forms::deleteStudent(api.client, idOf(row));
  co_return u"Student deleted"_s;
}
QCoro::Task<QString> studentLogin(KavrelApi &, Json row) { co_return loginDetailsText(row, true); }
// The reply carries the new credentials, and credentialsText makes them the sentence, so this text
// is where the user gets to read the password.
QCoro::Task<QString> studentCreateLogin(KavrelApi &api, Json row) {
  const Json reply = co_await forms::createStudentLogin(api.client, idOf(row));
  co_return credentialsText(reply, recordPersonName(row));
}
QCoro::Task<QString> studentNewPassword(KavrelApi &api, Json row) {
  const Json reply = co_await forms::resetStudentPassword(api.client, idOf(row));
  co_return credentialsText(reply, recordPersonName(row));
}
QCoro::Task<QString> deleteStudentRecordRow(KavrelApi &api, Json row) {
  co_await forms::deleteStudentRecord(api.client, idOf(row));
  co_return u"Removed"_s;
}

ContactCopy staffContactCopy(const Json &row) {
  QStringList parts;
  for (const char *key : {"email", "phone"}) {
    const QString t = trimmedAt(row, key);
    if (!t.isEmpty() && t != u"—") parts << t;
  }
  if (parts.isEmpty()) return {QString(), u"Nothing to copy — this employee has no email or phone."_s};
  const QString joined = parts.join(u" · "_s);
  return {joined, u"Contact copied — "_s + joined};
}

} // namespace kavrel
