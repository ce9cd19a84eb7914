#pragma once
// Values every area shares: the JSON type, the text form of a value, reading numbers,
// rounding, fixed-decimal text, strict ISO dates and percent-encoding.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace kavrel {

using namespace Qt::StringLiterals;

using Json = nlohmann::ordered_json;

// Nesting deeper than this is refused: copying, comparing and dumping a value recurse.
inline constexpr int maxJsonDepth = 256;
// The one parse of outside JSON text (replies, error bodies, streamed lines, token payloads,
// stored files): as Json::parse, and nesting deeper than maxJsonDepth throws a parse error too.
Json parseJson(const char *first, const char *last);
inline Json parseJson(const std::string &text) { return parseJson(text.data(), text.data() + text.size()); }
// The same, with nothing for text that is not JSON or nests too deep.
std::optional<Json> tryParseJson(const char *first, const char *last);
inline std::optional<Json> tryParseJson(const std::string &text) {
  return tryParseJson(text.data(), text.data() + text.size());
}

inline QString qs(const std::string &s) { return QString::fromStdString(s); }
inline std::string ss(const QString &s) { return s.toStdString(); }

// The string member `key` of a map, or an empty text.
QString strOf(const Json &j, const char *key);

// Text form: text as is, integers as digits, reals shortest round-trip (keeping ".0"),
// true/false, null -> "null"; maps and lists as compact JSON.
QString textOf(const Json &j);
QString realText(double v);

// Numbers and numeric text (trimmed); "NaN", "Infinity" and non-numbers give nothing.
std::optional<double> readNumber(const Json &j);
std::optional<double> readNumber(const QString &text);

// A double as a whole number, cut toward zero: nothing for NaN, the infinities and anything of
// magnitude 2^63 or more, where a cast to an integer is undefined. Every double that becomes an
// integer goes through this (round first where a rounded value is wanted).
std::optional<qint64> wholeNumber(double v);
// The same from a JSON number or numeric text.
std::optional<qint64> readWhole(const Json &j);

// Halves away from zero on the double value.
inline double roundHalfAway(double v) { return std::round(v); }
double roundTo(double v, int decimals);

// Fixed decimals from the exact binary value, ties away from zero: 7.25 -> "7.3", 1.005 -> "1.00".
QString fixedText(double v, int decimals);

// Strict ISO-8601 readers: "yyyy-MM-dd", and a date-time with optional seconds, fraction and zone.
std::optional<QDate> parseIsoDate(const QString &text);
std::optional<QDateTime> parseIsoDateTime(const QString &text);
QString isoDate(const QDate &d);
// A moment for the wire: "2024-04-05T08:30:00.000Z", moved to UTC first.
QString utcStamp(const QDateTime &at);
// A moment kept on this device: "2024-04-05T14:00:00.000" on the moment's own clock, no zone.
QString localStamp(const QDateTime &at);

// Percent-encoding. `encodeComponent` keeps only RFC 3986 unreserved characters (paths, queries);
// `encodeForm` is form encoding (space as "+"); `encodeUriComponent` keeps also !'()*.
QString encodeComponent(const QString &text);
QString encodeForm(const QString &text);
QString encodeUriComponent(const QString &text);

} // namespace kavrel
