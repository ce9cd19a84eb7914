/*
 * Derives password hashes from a fresh random salt and checks a password by deriving again with
 * the stored one.
 */
#include "auth/passwords.h"

#include "auth/jwt.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace kavrel::standin {

namespace {
// The digest does not record this count, so changing it stops every stored hash from matching.
constexpr int rounds = 10'000;

QByteArray derive(const QString &password, const QByteArray &salt) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, 32);
}
} // namespace

PasswordDigest digestPassword(const QString &password) {
  const QByteArray salt = randomBytes(16);
  return {salt.toHex(), derive(password, salt).toHex()};
}

bool passwordMatches(const QString &password, const QByteArray &saltHex, const QByteArray &hashHex) {
  // Compares hex with hex, as digestPassword stores it.
  return sameBytes(derive(password, QByteArray::fromHex(saltHex)).toHex(), hashHex);
}

QByteArray tokenDigest(const QByteArray &token) {
  return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

} // namespace kavrel::standin
