/*
 * Issues, checks and ends sign-ins around a row in sessions. startSession must come first: access
 * and refresh put its id into what they hand out, and ending that row makes verify and redeem
 * refuse both kinds of token. Access tokens are not stored, so verify checks the signature and
 * then asks the database whether the user, the session and the school role still stand. Refresh
 * tokens are found by their digest alone.
 */
#include "auth/tokens.h"

#include "auth/passwords.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {
qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }
} // namespace

QString Tokens::startSession(const QString &userId) {
  const QString id = QString::fromLatin1(base64Url(randomBytes(16)));
  db_.run(u"INSERT INTO sessions (id, user_id) VALUES (?, ?)"_s, {id, userId});
  return id;
}

// Signs the school and role it is given without checking them; contextSwitch does that beforehand.
// A role passed without a school is left out of the claims.
QString Tokens::access(const QString &userId, const QString &session, const std::optional<QString> &schoolId,
                       const QString &role) const {
  const qint64 now = nowSecs();
  Json claims = Json::object();
  claims["sub"] = str(userId);
  claims["sid"] = str(session);
  claims["iat"] = now;
  claims["exp"] = now + policy_.accessTtl;
  claims["jti"] = base64Url(randomBytes(12)).toStdString(); // two tokens of one second still differ
  claims["typ"] = "access";
  if (schoolId) {
    claims["school_id"] = str(*schoolId);
    claims["role"] = str(role);
  }
  return QString::fromLatin1(jwt_.sign(claims));
}

QString Tokens::refresh(const QString &userId, const QString &session) {
  // The clear token exists only in the return value. The table gets its digest, so a lost token
  // cannot be read back, only replaced.
  const QByteArray token = base64Url(randomBytes(32));
  db_.run(u"INSERT INTO refresh_tokens (token_hash, user_id, session_id, expires_at) VALUES (?, ?, ?, ?)"_s,
          {QString::fromLatin1(tokenDigest(token)), userId, session, nowSecs() + policy_.refreshTtl});
  return QString::fromLatin1(token);
}

std::optional<Tokens::Holder> Tokens::redeem(const QString &refreshToken) {
  const QString digest = QString::fromLatin1(tokenDigest(refreshToken.toUtf8()));
  // Lookup and revocation share a transaction, so that a second use of the same token finds it
  // revoked and gets nothing.
  return db_.atomically([&]() -> std::optional<Holder> {
    QSqlQuery q = db_.run(u"SELECT t.user_id, t.session_id FROM refresh_tokens t JOIN sessions se ON se.id = t.session_id "
                          "WHERE t.token_hash = ? AND t.revoked = 0 AND t.expires_at > ? AND se.ended = 0"_s,
                          {digest, nowSecs()});
    // Unknown, spent and expired tokens and those of an ended session all give the same empty
    // answer.
    if (!q.next()) return std::nullopt;
    Holder holder{q.value(0).toString(), q.value(1).toString()};
    // each refresh token works once; the reply carries its successor
    db_.run(u"UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?"_s, {digest});
    return holder;
  });
}

void Tokens::endSessionOf(const QString &refreshToken) {
  endSession(db_.scalar(u"SELECT session_id FROM refresh_tokens WHERE token_hash = ?"_s,
                        {QString::fromLatin1(tokenDigest(refreshToken.toUtf8()))})
                 .toString());
}

void Tokens::endSession(const QString &session) {
  // endSessionOf arrives here with an empty id when the refresh token is unknown; that ends
  // nothing and is no error.
  if (session.isEmpty()) return;
  db_.atomically([&] {
    db_.run(u"UPDATE sessions SET ended = 1 WHERE id = ?"_s, {session});
    db_.run(u"UPDATE refresh_tokens SET revoked = 1 WHERE session_id = ?"_s, {session});
  });
}

void Tokens::endSessions(const QString &userId, const QString &keep) {
  db_.atomically([&] {
    // IS NOT also compares against NULL, where <> would match no row. A null keep therefore ends
    // every session of the user.
    db_.run(u"UPDATE sessions SET ended = 1 WHERE user_id = ? AND id IS NOT ?"_s, {userId, keep});
    db_.run(u"UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ? AND session_id IS NOT ?"_s, {userId, keep});
  });
}

std::optional<Claims> Tokens::verify(const QByteArray &accessToken) const {
  const auto claims = jwt_.verify(accessToken, nowSecs());
  if (!claims || claims->value("typ", "") != "access") return std::nullopt;
  const auto sub = claims->find("sub");
  const auto sid = claims->find("sid");
  if (sub == claims->end() || !sub->is_string() || sid == claims->end() || !sid->is_string()) return std::nullopt;
  Claims out{qstr(sub->get<std::string>()), std::nullopt, {}, qstr(sid->get<std::string>())};
  // Without a school the role stays empty and the school checks below are passed over: such a
  // token speaks for the account only.
  if (const auto school = claims->find("school_id"); school != claims->end() && school->is_string()) {
    out.schoolId = qstr(school->get<std::string>());
    out.role = qstr(claims->value("role", ""));
  }
  // a user switched off, or a sign-in ended, since the token was signed is refused at once
  if (!db_.scalar(u"SELECT 1 FROM users u JOIN sessions se ON se.user_id = u.id "
                  "WHERE u.id = ? AND u.is_active = 1 AND se.id = ? AND se.ended = 0"_s,
                  {out.userId, out.session})
           .isValid())
    return std::nullopt;
  // so is a school's token once its membership is off, or the school ended this sign-in for itself
  if (out.schoolId && out.role == u"superadmin"_s) {
    // A superadmin may have no membership in the school, so this role rests on the user's flag. It
    // is read afresh, and clearing it refuses the token before it expires.
    if (db_.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {out.userId}).toInt() != 1) return std::nullopt;
  } else if (out.schoolId &&
             !db_.scalar(u"SELECT 1 FROM memberships m WHERE m.user_id = ? AND m.school_id = ? AND m.role = ? "
                         "AND m.status = 'active' AND NOT EXISTS (SELECT 1 FROM school_session_cuts c "
                         "WHERE c.session_id = ? AND c.school_id = m.school_id)"_s,
                         {out.userId, *out.schoolId, out.role, out.session})
                  .isValid()) {
    // The role is part of the match: a teacher's token stops working once that membership is
    // changed to another role, even if the person is still in the school.
    return std::nullopt;
  }
  return out;
}

} // namespace kavrel::standin
