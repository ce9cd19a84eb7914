#pragma once
// Access tokens (signed, short-lived) and refresh tokens (random, kept only as digests).
#include "service/db.h"
#include "auth/jwt.h"

namespace kavrel::standin {

struct TokenPolicy {
  qint64 accessTtl = 15 * 60;
  qint64 refreshTtl = 30 * 24 * 3600;
};

class Tokens {
public:
  Tokens(Db &db, Jwt jwt, TokenPolicy policy) : db_(db), jwt_(std::move(jwt)), policy_(policy) {}

  // A new sign-in of the user; its tokens name it.
  QString startSession(const QString &userId);
  QString access(const QString &userId, const QString &session, const std::optional<QString> &schoolId = std::nullopt,
                 const QString &role = {}) const;
  QString refresh(const QString &userId, const QString &session);
  struct Holder {
    QString userId, session;
  };
  // Who holds a live refresh token, which is spent by the call; nothing otherwise.
  std::optional<Holder> redeem(const QString &refreshToken);
  // Ends the sign-in that holds the refresh token: its refresh and access tokens are refused from now.
  void endSessionOf(const QString &refreshToken);
  void endSession(const QString &session);
  // Ends every session of the user but `keep`: their refresh tokens are spent and their access
  // tokens refused from now on.
  void endSessions(const QString &userId, const QString &keep = {});
  std::optional<Claims> verify(const QByteArray &accessToken) const;

  qint64 accessTtl() const { return policy_.accessTtl; }

private:
  Db &db_;
  Jwt jwt_;
  TokenPolicy policy_;
};

} // namespace kavrel::standin
