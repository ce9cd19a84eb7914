#pragma once
// HS256 JSON Web Tokens: signing with the service secret and strict verification.
#include "service/http.h"

#include <QByteArray>
#include <optional>

namespace kavrel::standin {

class Jwt {
public:
  explicit Jwt(QByteArray secret);
  // A secret from KAVREL_STANDIN_SECRET, else 32 random bytes for this run.
  static QByteArray secretFromEnvironment();

  QByteArray sign(const Json &claims) const;
  // The claims when the signature is ours, the header says HS256 and `exp` lies ahead of
  // `now` (seconds since the epoch); nothing otherwise.
  std::optional<Json> verify(const QByteArray &token, qint64 now) const;

private:
  QByteArray mac(const QByteArray &data) const;
  QByteArray secret_;
};

// Equal-time comparison for secrets and digests.
bool sameBytes(const QByteArray &a, const QByteArray &b);
QByteArray base64Url(const QByteArray &bytes);
QByteArray randomBytes(int count);

} // namespace kavrel::standin
