#pragma once
// Salted password digests (PBKDF2 over SHA-256); the clear password is never stored.
#include <QByteArray>
#include <QString>

namespace kavrel::standin {

struct PasswordDigest {
  QByteArray salt; // hex
  QByteArray hash; // hex
};

PasswordDigest digestPassword(const QString &password);
bool passwordMatches(const QString &password, const QByteArray &saltHex, const QByteArray &hashHex);
// Hex SHA-256 of a token, for refresh tokens kept at rest.
QByteArray tokenDigest(const QByteArray &token);

} // namespace kavrel::standin
