/*
 * Makes and checks HS256 tokens of three base64url parts joined by dots. Jwt::sign encodes a fixed
 * header and the claims, then appends the MAC of that text. Jwt::verify recomputes the MAC over
 * the text it received before it parses any JSON, and only then looks at the header, the claims
 * and the expiry. Both go through mac, so a token passes only under the secret that signed it.
 */
#include "auth/jwt.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kavrel::standin {

namespace {
constexpr auto urlOptions = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::optional<Json> decodePart(const QByteArray &part) {
  auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray &bytes = decoded.decoded;
  // The last argument turns exceptions off: broken JSON comes back as a discarded value, which is
  // not an object and ends as nullopt below.
  Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  return j;
}
} // namespace

QByteArray base64Url(const QByteArray &bytes) { return bytes.toBase64(urlOptions); }

QByteArray randomBytes(int count) {
  QByteArray out(count, '\0');
  auto *gen = QRandomGenerator::system();
  for (int i = 0; i < count; ++i) out[i] = char(gen->bounded(256));
  return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Gathers differences over the whole length, so the time taken does not tell where two inputs of
  // equal size part.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

Jwt::Jwt(QByteArray secret) : secret_(std::move(secret)) {}

QByteArray Jwt::secretFromEnvironment() {
  const QByteArray fromEnv = qgetenv("KAVREL_STANDIN_SECRET");
  // An empty variable counts as unset. Tokens signed under a random secret fail verification after
  // a restart.
  return fromEnv.isEmpty() ? randomBytes(32) : fromEnv;
}

QByteArray Jwt::mac(const QByteArray &data) const {
  return QMessageAuthenticationCode::hash(data, secret_, QCryptographicHash::Sha256);
}

QByteArray Jwt::sign(const Json &claims) const {
  static const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
  const QByteArray payload = base64Url(QByteArray::fromStdString(claims.dump()));
  const QByteArray signingInput = header + '.' + payload;
  return signingInput + '.' + base64Url(mac(signingInput));
}

std::optional<Json> Jwt::verify(const QByteArray &token, qint64 now) const {
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3) return std::nullopt;
  const auto signature = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!signature || !sameBytes(signature.decoded, mac(parts[0] + '.' + parts[1]))) return std::nullopt;
  const auto header = decodePart(parts[0]);
  if (!header || header->value("alg", "") != "HS256") return std::nullopt;
  auto claims = decodePart(parts[1]);
  if (!claims) return std::nullopt;
  const auto exp = claims->find("exp");
  // The expiry is exclusive: at now = 1000 an exp of 1000 is refused and 1001 passes.
  if (exp == claims->end() || !exp->is_number_integer() || exp->get<qint64>() <= now) return std::nullopt;
  return claims;
}

} // namespace kavrel::standin
