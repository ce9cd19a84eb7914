#pragma once
// Small value rules of the record forms and rows: picks of a multiselect, the day and time
// labels of "today" and "now" fields, how a stored value is shown, and record pictures
// (uploaded addresses or inline data URLs of at most 512 KB).
#include "core/values/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>

namespace kavrel::records {

QStringList recordPicks(const Json &value);
// "05 Mar, 2025" for the local date of `now`.
QString todayLabel(const QDateTime &now);
// The day label, a blank and "HH:mm" of `now`.
QString recordNow(const QDateTime &now);
QString recordNow();
QString showRecordValue(const Json &value);
// The picked time as the form stores it: "HH:mm", never the locale's text.
QString recordTimeText(const QTime &time);

inline constexpr qint64 kInlineImageMaxBytes = 524288;
// An uploaded picture is read only up to this size: a larger one is refused unread.
inline constexpr qint64 kUploadImageMaxBytes = 10 * 1024 * 1024;
QString imageContentType(const QString &fileName);
std::optional<QString> imageDataUrl(const QString &fileName, const QByteArray &bytes);
std::optional<QByteArray> dataUrlBytes(const Json &value);
// The address a stored picture is fetched from: a path gets the service origin; an address
// neither on the service nor https gives nothing.
QString imageUrlFor(const QString &address);
QString notAnImage(const QString &fileName);

} // namespace kavrel::records
