/*
 * Converts between stored record values and what forms and rows show, and handles record pictures
 * in both forms, inline data URLs and fetched addresses. The functions keep no state; input that
 * does not fit gives an empty result or nullopt instead of an exception of their own.
 */
#include "features/records/record_values.h"

#include "core/net/web_link.h"
#include "core/session/app_config.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"

namespace kavrel::records {

QStringList recordPicks(const Json &value) {
  QStringList out;
  if (value.is_array()) {
    // Array entries are kept as they are, while a string is split at commas, trimmed and rid of
    // blanks: "a, ,b" gives "a" and "b".
    for (const Json &v : value) out << textOf(v);
  } else if (value.is_string()) {
    for (const QString &part : textOf(value).split(u','))
      if (const QString t = part.trimmed(); !t.isEmpty()) out << t;
  }
  return out;
}

QString todayLabel(const QDateTime &now) {
  // Converted to local time first, since near midnight the UTC date can be a different day.
  const QDate d = now.toLocalTime().date();
  return dayMonth(d, true) + u", "_s + QString::number(d.year()).rightJustified(4, u'0');
}

QString recordTimeText(const QTime &time) { return clockText(time); }

QString recordNow(const QDateTime &now) {
  return todayLabel(now) + u' ' + recordTimeText(now.toLocalTime().time());
}

QString recordNow() { return recordNow(Clock::now()); }

QString showRecordValue(const Json &value) {
  if (value.is_null()) return {};
  // Tested before the text form, so false shows as "No" and only null is empty.
  if (value.is_boolean()) return value.get<bool>() ? u"Yes"_s : u"No"_s;
  if (value.is_array()) {
    QStringList items;
    for (const Json &v : value) items << textOf(v);
    return items.join(u", "_s);
  }
  // any other value in its text form, a stored day as it is stored
  return textOf(value);
}

QString imageContentType(const QString &fileName) {
  // The last dot counts, so "a.b.PNG" is a PNG. Without a dot the whole name is taken as the
  // extension. An unknown extension gives empty text, which imageDataUrl turns into nullopt.
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString ext = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
  if (ext == u"png") return u"image/png"_s;
  if (ext == u"jpg" || ext == u"jpeg") return u"image/jpeg"_s;
  if (ext == u"webp") return u"image/webp"_s;
  if (ext == u"gif") return u"image/gif"_s;
  if (ext == u"svg") return u"image/svg+xml"_s;
  return {};
}

std::optional<QString> imageDataUrl(const QString &fileName, const QByteArray &bytes) {
  const QString type = imageContentType(fileName);
  if (type.isEmpty()) return std::nullopt;
  return u"data:"_s + type + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> dataUrlBytes(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  const qsizetype at = text.indexOf(u";base64,"_s);
  if (!text.startsWith(u"data:image/"_s) || at < 0) return std::nullopt;
  // 8 is the length of ";base64,". In "data:image/png;base64,AAAA" the marker is at 14, so
  // decoding starts at 22. A single invalid character fails the whole picture instead of being
  // skipped.
  auto decoded = QByteArray::fromBase64Encoding(text.mid(at + 8).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

QString imageUrlFor(const QString &address) {
  if (address.startsWith(u"data:"_s)) return address; // read in place, nothing is fetched
  // A path such as "/files/a.png" gets the service origin in front before the check below, which
  // needs a full address.
  const QString url = address.startsWith(u'/') ? AppConfig::apiBase() + address : address;
  // a record may point anywhere: only the service's own pictures or https ones are fetched
  return isServiceOrHttps(QUrl(url)) ? url : QString();
}

QString notAnImage(const QString &fileName) {
  return fileName + u" is not an image. Use a PNG, JPEG, WebP, GIF or SVG."_s;
}

} // namespace kavrel::records
