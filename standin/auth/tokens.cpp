#include "auth/tokens.h"

#include "auth/passwords.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {
qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }
} // namespace

QString Tokens::access(const QString &userId, const std::optional<QString> &schoolId, const QString &role) const {
  const qint64 now = nowSecs();
  Json claims = Json::object();
  claims["sub"] = str(userId);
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

QString Tokens::refresh(const QString &userId) {
  const QByteArray token = base64Url(randomBytes(32));
  db_.run(u"INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)"_s,
          {QString::fromLatin1(tokenDigest(token)), userId, nowSecs() + policy_.refreshTtl});
  return QString::fromLatin1(token);
}

std::optional<QString> Tokens::redeem(const QString &refreshToken) {
  const QString digest = QString::fromLatin1(tokenDigest(refreshToken.toUtf8()));
  return db_.atomically([&]() -> std::optional<QString> {
    QSqlQuery q = db_.run(u"SELECT user_id FROM refresh_tokens WHERE token_hash = ? AND revoked = 0 AND expires_at > ?"_s,
                          {digest, nowSecs()});
    if (!q.next()) return std::nullopt;
    const QString userId = q.value(0).toString();
    // each refresh token works once; the reply carries its successor
    db_.run(u"UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?"_s, {digest});
    return userId;
  });
}

void Tokens::revoke(const QString &refreshToken) {
  db_.run(u"UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?"_s,
          {QString::fromLatin1(tokenDigest(refreshToken.toUtf8()))});
}

std::optional<Claims> Tokens::verify(const QByteArray &accessToken) const {
  const auto claims = jwt_.verify(accessToken, nowSecs());
  if (!claims || claims->value("typ", "") != "access") return std::nullopt;
  const auto sub = claims->find("sub");
  if (sub == claims->end() || !sub->is_string()) return std::nullopt;
  Claims out{qstr(sub->get<std::string>()), std::nullopt, {}};
  if (const auto school = claims->find("school_id"); school != claims->end() && school->is_string()) {
    out.schoolId = qstr(school->get<std::string>());
    out.role = qstr(claims->value("role", ""));
  }
  // a user switched off since the token was signed is refused at once
  if (!db_.scalar(u"SELECT 1 FROM users WHERE id = ? AND is_active = 1"_s, {out.userId}).isValid()) return std::nullopt;
  return out;
}

} // namespace kavrel::standin
