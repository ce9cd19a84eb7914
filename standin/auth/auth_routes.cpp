// Sign-in by e-mail or by school code and ID number, refresh, sign-out, the signed-in user
// and the password change.
#include "auth/passwords.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

Json tokenPair(Service &s, const QString &userId, const QString &session) {
  Json reply = Json::object();
  reply["access_token"] = str(s.tokens.access(userId, session));
  reply["refresh_token"] = str(s.tokens.refresh(userId, session));
  reply["token_type"] = "bearer";
  reply["expires_in"] = s.tokens.accessTtl();
  return reply;
}

// Checks a password against a stored digest; without a user the work is still done, so the
// reply time does not tell which e-mails exist.
bool checkPassword(QSqlQuery &row, const QString &password) {
  static const auto decoy = digestPassword(u"decoy"_s);
  if (!row.next()) {
    passwordMatches(password, decoy.salt, decoy.hash);
    return false;
  }
  return passwordMatches(password, row.value(u"password_salt"_s).toByteArray(), row.value(u"password_hash"_s).toByteArray());
}

Reply login(Service &s, const Request &r) {
  const QString email = requiredText(r.body, "email").trimmed();
  const QString password = requiredText(r.body, "password");
  QSqlQuery row = s.db.run(u"SELECT id, password_salt, password_hash FROM users WHERE email = ? AND is_active = 1"_s, {email});
  if (!checkPassword(row, password)) fail(401, u"Incorrect email or password."_s);
  const QString userId = row.value(0).toString();
  return {200, tokenPair(s, userId, s.tokens.startSession(userId))};
}

Reply loginById(Service &s, const Request &r) {
  const QString code = requiredText(r.body, "school_code").trimmed();
  const QString loginId = requiredText(r.body, "user_id").trimmed();
  const QString password = requiredText(r.body, "password");
  // whatever the school's standing, as by e-mail: the context switch says why a school is refused
  QSqlQuery row = s.db.run(u"SELECT u.id, u.password_salt, u.password_hash FROM memberships m "
                           "JOIN schools sc ON sc.id = m.school_id JOIN users u ON u.id = m.user_id "
                           "WHERE sc.slug = ? AND m.login_id = ? AND m.status = 'active' "
                           "AND u.is_active = 1"_s,
                           {code, loginId});
  if (!checkPassword(row, password)) fail(401, u"Incorrect school code, ID number or password."_s);
  const QString userId = row.value(0).toString();
  return {200, tokenPair(s, userId, s.tokens.startSession(userId))};
}

Reply refresh(Service &s, const Request &r) {
  const QString token = requiredText(r.body, "refresh_token");
  const auto holder = s.tokens.redeem(token);
  if (!holder || !s.db.scalar(u"SELECT 1 FROM users WHERE id = ? AND is_active = 1"_s, {holder->userId}).isValid())
    fail(401, u"The refresh token is invalid or has expired."_s);
  return {200, tokenPair(s, holder->userId, holder->session)};
}

// Sign-out ends the sign-in, so neither its refresh token nor its access tokens work again.
Reply logout(Service &s, const Request &r) {
  if (const auto token = optionalText(requiredObject(r.body), "refresh_token")) s.tokens.endSessionOf(*token);
  if (const QByteArray header = r.header("Authorization"); header.startsWith("Bearer "))
    if (const auto held = s.tokens.verify(header.mid(7).trimmed())) s.tokens.endSession(held->session);
  return {200, Json{{"ok", true}}};
}

// The stand-in sends no mail: every address gets the same answer, so it tells no one which exist.
Reply forgotPassword(const Request &r) {
  requiredText(r.body, "email");
  return {200, Json{{"ok", true}, {"emailed", false},
                    {"detail", "If that address has an account, a reset link is on its way."}}};
}

Reply me(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, email, full_name, is_superadmin, is_active FROM users WHERE id = ?"_s, {r.who().userId});
  if (!q.next()) fail(401, u"The account no longer exists."_s);
  Json user = Json::object();
  user["id"] = str(q.value(0).toString());
  user["email"] = str(q.value(1).toString());
  user["full_name"] = q.value(2).isNull() ? Json(nullptr) : Json(str(q.value(2).toString()));
  user["is_superadmin"] = q.value(3).toInt() != 0;
  user["is_active"] = q.value(4).toInt() != 0;
  user["is_verified"] = true;
  return {200, user};
}

Reply changePassword(Service &s, const Request &r) {
  const QString current = requiredText(r.body, "current_password");
  const QString next = requiredText(r.body, "new_password");
  QSqlQuery row = s.db.run(u"SELECT id, password_salt, password_hash FROM users WHERE id = ?"_s, {r.who().userId});
  if (!checkPassword(row, current)) fail(401, u"The current password is not correct."_s);
  if (next.size() < 8)
    invalid(422, u"The new password must have at least 8 characters."_s, u"weak_password"_s, Json{{"field", "new_password"}});
  const auto digest = digestPassword(next);
  s.db.atomically([&] {
    s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
             {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), r.who().userId});
    // other devices sign in again with the new password; this one stays signed in
    s.tokens.endSessions(r.who().userId, r.who().session);
  });
  return {200, Json{{"ok", true}}};
}

} // namespace

void addAuthRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/auth/login"_s, Access::open, [&s](const Request &r) { return login(s, r); });
  router.add("POST", u"/api/auth/login-by-id"_s, Access::open, [&s](const Request &r) { return loginById(s, r); });
  router.add("POST", u"/api/auth/refresh"_s, Access::open, [&s](const Request &r) { return refresh(s, r); });
  router.add("POST", u"/api/auth/logout"_s, Access::open, [&s](const Request &r) { return logout(s, r); });
  router.add("POST", u"/api/auth/forgot-password"_s, Access::open, forgotPassword);
  router.add("GET", u"/api/auth/me"_s, Access::account, [&s](const Request &r) { return me(s, r); });
  router.add("POST", u"/api/auth/change-password"_s, Access::account,
             [&s](const Request &r) { return changePassword(s, r); });
}

} // namespace kavrel::standin
