#pragma once
// How large a request body each route takes: a form's by default, a file route the files its
// screens send (their size limits, as base64 inside JSON or a form, with room for the fields).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kavrel::standin {

// The largest body of a route the table below names no size for: a form's fields, a photo
// scaled down to its data URL (300 KB) or an inline picture (512 KB) among them.
inline constexpr qint64 formBodyBytes = 2LL * 1024 * 1024;

// What `count` files of at most `each` bytes weigh sent as base64, with room for the fields.
constexpr qint64 filesBody(qint64 each, qint64 count = 1) {
  return count * ((each + 2) / 3 * 4) + 256LL * 1024;
}

// What the rows read from a file of at most `file` bytes weigh as JSON: each row repeats its
// column names, so up to four times the file.
constexpr qint64 rowsBody(qint64 file) { return 4 * file + 256LL * 1024; }

// The largest body `method` on `pattern` takes.
qint64 bodyLimitOf(const QByteArray &method, const QString &pattern);
// The body table's entries that name a route no one registered.
QStringList strayBodyLimits(const std::vector<std::pair<QByteArray, QString>> &registered);

} // namespace kavrel::standin
