/*
 * Parses JSON and converts between its values and text, numbers, dates and URL parts. Both parse
 * functions scan the nesting before they call the parser. Numeric text passes a shape check, then
 * a fast byte reader, then Qt's reader where the fast one gives nothing. In the other direction
 * realText writes the shortest digits that read back as the same double, and fixedText a set
 * number of decimals. tryParseJson and the readers report failure with an empty optional, while
 * parseJson throws.
 */
#include "core/values/json.h"
#include "core/values/plain_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>
#include <cstdio>

namespace kavrel {

namespace {
// Where the nesting first goes past maxJsonDepth, or nothing; strings are skipped so that
// brackets inside them do not count.
std::optional<size_t> tooDeepAt(const char *first, const char *last) {
  int depth = 0;
  bool inString = false;
  for (const char *p = first; p < last; ++p) {
    const char c = *p;
    if (inString) {
      // Skips the character after a backslash, so that an escaped quote does not end the string.
      if (c == '\\') ++p;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxJsonDepth) return size_t(p - first);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}
} // namespace

Json parseJson(const char *first, const char *last) {
  if (auto at = tooDeepAt(first, last))
    throw Json::parse_error::create(101, *at + 1, "nesting deeper than " + std::to_string(maxJsonDepth), nullptr);
  return Json::parse(first, last);
}

std::optional<Json> tryParseJson(const char *first, const char *last) {
  if (tooDeepAt(first, last)) return std::nullopt;
  Json j = Json::parse(first, last, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Gives text for a JSON string alone; a number gives "", unlike textOf.
QString strOf(const Json &j, const char *key) {
  if (!j.is_object()) return {};
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return {};
  return qs(it->get<std::string>());
}

// A finite value keeps a decimal point or an exponent, so 5 is written "5.0".
QString realText(double v) {
  if (std::isnan(v)) return u"NaN"_s;
  if (std::isinf(v)) return v > 0 ? u"Infinity"_s : u"-Infinity"_s;
  if (v == 0) return std::signbit(v) ? u"-0.0"_s : u"0.0"_s;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci is like "-1.2345e+02": split sign, digits and exponent
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  auto epos = sci.find('e');
  int exp = std::stoi(sci.substr(epos + 1));
  std::string digits = sci.substr(0, epos);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::string out;
  double mag = std::fabs(v);
  // The digits and exponent are laid out by where the point falls. 123.45 has digits 12345 and
  // point 3; 1500 has digits 15 and point 4, so two zeros and ".0" follow; 0.00012 has point -3,
  // so three zeros go in front. Outside this range the exponent form is kept, as in "1.5e-7".
  if (mag >= 1e-6 && mag < 1e21) {
    int point = exp + 1; // digits before the decimal point
    if (point <= 0) {
      out = "0." + std::string(-point, '0') + digits;
    } else if (point >= int(digits.size())) {
      out = digits + std::string(point - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, point) + "." + digits.substr(point);
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "e" + std::string(exp >= 0 ? "+" : "-") + std::to_string(std::abs(exp));
  }
  if (neg) out.insert(0, "-");
  return qs(out);
}

// Null becomes the word "null", so callers that want an empty text must test for it first. Lists
// and maps come out as JSON.
QString textOf(const Json &j) {
  switch (j.type()) {
  case Json::value_t::string: return qs(j.get<std::string>());
  case Json::value_t::number_integer: return QString::number(j.get<qint64>());
  case Json::value_t::number_unsigned: return QString::number(j.get<quint64>());
  case Json::value_t::number_float: return realText(j.get<double>());
  case Json::value_t::boolean: return j.get<bool>() ? u"true"_s : u"false"_s;
  case Json::value_t::null: return u"null"_s;
  default: return qs(j.dump());
  }
}

namespace {
// [+-]? (digits [.digits?] | .digits) ([eE][+-]?digits)? in ASCII digits: read by hand, as every
// figure of every screen passes here and a pattern match cost more than the conversion.
template <typename Text> bool numberShaped(Text t) {
  const qsizetype n = qsizetype(t.size());
  qsizetype i = 0;
  const auto digits = [&] {
    const qsizetype from = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
    return i - from;
  };
  if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
  const qsizetype whole = digits();
  qsizetype fraction = 0;
  if (i < n && t[i] == u'.') {
    ++i;
    fraction = digits();
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
  // the empty text do not.
  if (whole == 0 && fraction == 0) return false;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    if (digits() == 0) return false;
  }
  return i == n;
}

// Digits already in the number's shape, read to the nearest double; nothing at the range's edges
// (overflow, underflow, subnormals), which Qt's reader decides.
std::optional<double> shapedBytesValue(const char *first, const char *last) {
  double v = 0;
  // from_chars refuses a leading "+", so it is stepped over. Reading *first needs a text that is
  // not empty, which the shape check guarantees.
  const auto [at, ec] = std::from_chars(first + (*first == '+'), last, v);
  if (ec == std::errc() && at == last && (v == 0 || std::fabs(v) >= std::numeric_limits<double>::min())) return v;
  return std::nullopt;
}
} // namespace

// Does not trim, and gives nothing at the range's edges either, so an empty result does not prove
// that the text is no number.
std::optional<double> readPlainNumber(std::string_view text) {
  if (!numberShaped(text)) return std::nullopt;
  return shapedBytesValue(text.data(), text.data() + text.size());
}

std::optional<double> readNumber(const QString &text) {
  const QStringView t = QStringView(text).trimmed();
  if (!numberShaped(t)) return std::nullopt;
  // The shape leaves ASCII only, so the bytes are read straight (Qt's reader cost most of an
  // export's time).
  if (char buf[64]; t.size() < qsizetype(sizeof buf)) {
    char *end = buf;
    for (const QChar c : t) *end++ = char(c.unicode());
    if (const auto v = shapedBytesValue(buf, end)) return v;
  }
  bool ok = false;
  double v = t.toDouble(&ok);
  // Overflow such as "1e400" ends here as nothing.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> readNumber(const Json &j) {
  if (j.is_number()) {
    double v = j.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }
  if (j.is_string()) {
    const std::string &text = j.get_ref<const std::string &>();
    // Tries the stored bytes without building a QString; blanks around the number or a value at
    // the range's edge fall through to the slower reader.
    if (const auto v = readPlainNumber(text)) return v;
    return readNumber(qs(text));
  }
  return std::nullopt;
}

double roundTo(double v, int decimals) {
  double f = std::pow(10.0, decimals);
  // Rounds the scaled double, so error from the multiplication counts: 1.005 * 100 is just under
  // 100.5 and gives 1.0.
  return std::round(v * f) / f;
}

// Works on the magnitude and puts the sign back at the end, so with no decimals 2.5 gives "3" and
// -2.5 gives "-3".
QString fixedText(double v, int decimals) {
  if (!std::isfinite(v)) return realText(v);
  if (decimals < 0) decimals = 0;
  // Halves round up on the exact decimal expansion, so the digits up to `decimals` must be the
  // expansion's own, not rounded ones. Printed 20 places further, they are, unless the rounding
  // there carried back through every place in between (those then read as zeros); only then,
  // or for huge numbers, is the whole expansion printed (it is finite; glibc prints it all).
  std::string s;
  if (decimals <= 40) {
    char small[400];
    const int len = std::snprintf(small, sizeof small, "%.*f", decimals + 20, std::fabs(v));
    if (len > 0 && len < int(sizeof small)) {
      const char *dotAt = std::strchr(small, '.');
      // Points past the digit that decides the rounding, at the 19 digits after it. A nonzero one
      // among them shows that a carry from the end stopped there, so the digits before it are
      // exact.
      const char *between = dotAt ? dotAt + 1 + decimals + 1 : nullptr;
      // a value of at most `places` binary fraction digits has as many decimal ones: printed exactly
      const auto exactIn = [](double x, int places) {
        // If doubling x up to `places` times makes it whole, its decimals end within the printed
        // ones. 0.5 is whole after one doubling, so its zeros are real and the short print can be
        // used.
        for (int f = 0; f <= places; ++f)
          if (const double scaled = std::ldexp(x, f); std::floor(scaled) == scaled) return true;
        return false;
      };
      if (between && (std::any_of(between, between + 19, [](char c) { return c != '0'; }) ||
                      exactIn(std::fabs(v), decimals + 20)))
        s = small;
    }
  }
  if (s.empty()) {
    // The buffer holds the up to 309 digits before the point and the 1100 after it; a double has
    // at most 1074 fraction digits.
    std::vector<char> buf(1600);
    std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(v));
    s = buf.data();
  }
  auto dot = s.find('.');
  std::string ip = s.substr(0, dot);
  std::string fp = s.substr(dot + 1);
  // One digit is enough because the expansion is exact: 0.125 to two decimals has a 5 here and
  // gives "0.13", while 2.675 is stored slightly lower, has a 4 and gives "2.67".
  bool up = fp.size() > size_t(decimals) && fp[decimals] >= '5';
  std::string keep = ip + fp.substr(0, decimals);
  if (up) {
    // Carries through the digits with the point left out. 9.96 to one decimal keeps 99, which
    // turns to 00 and gains a leading 1; the split below then gives "10.0".
    int i = int(keep.size()) - 1;
    while (i >= 0) {
      if (keep[i] == '9') { keep[i] = '0'; --i; }
      else { ++keep[i]; break; }
    }
    if (i < 0) keep.insert(0, "1");
  }
  std::string ipart = keep.substr(0, keep.size() - decimals);
  std::string fpart = keep.substr(keep.size() - decimals);
  std::string out = ipart.empty() ? "0" : ipart;
  if (decimals > 0) out += "." + fpart;
  // A value that rounds to zero loses its sign: -0.04 to one decimal is "0.0".
  bool zero = std::all_of(keep.begin(), keep.end(), [](char c) { return c == '0'; });
  if (v < 0 && !zero) out.insert(0, "-");
  return qs(out);
}

std::optional<QDate> parseIsoDate(const QString &text) {
  static const QRegularExpression re(uR"(^(\d{4})-(\d{2})-(\d{2})$)"_s);
  auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // The pattern checks digits alone, so a day such as 2023-02-30 is turned away here.
  if (!d.isValid()) return std::nullopt;
  return d;
}

// A date alone means midnight, and a text without a zone is local time. A zone is accepted only
// after a time.
std::optional<QDateTime> parseIsoDateTime(const QString &text) {
  static const QRegularExpression re(
      uR"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(Z|[+-]\d{2}:?\d{2})?)?$)"_s);
  auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!d.isValid()) return std::nullopt;
  int h = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  int mi = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  int sec = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  // The fraction is padded or cut to three digits: ".5" is 500 ms, and ".123456789" is 123 ms.
  int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();
  QTime t(h, mi, sec, ms);
  if (!t.isValid()) return std::nullopt;
  const QString zone = m.captured(8);
  if (zone.isEmpty()) return QDateTime(d, t, Qt::LocalTime);
  if (zone == u"Z") return QDateTime(d, t, Qt::UTC);
  QString z = zone;
  // Without the colon both zone forms have the same positions: "+05:30" becomes "+0530", which is
  // 5 * 3600 + 30 * 60 = 19800 seconds.
  z.remove(u':');
  int sign = z[0] == u'-' ? -1 : 1;
  int zh = z.mid(1, 2).toInt(), zm = z.mid(3, 2).toInt();
  if (zh > 23 || zm > 59) return std::nullopt;
  return QDateTime(d, t, Qt::OffsetFromUTC, sign * (zh * 3600 + zm * 60));
}

QString isoDate(const QDate &d) { return d.toString(u"yyyy-MM-dd"_s); }

QString utcStamp(const QDateTime &at) { return at.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s); }

// Writes the clock reading of `at` as it stands, with no conversion and no zone; parseIsoDateTime
// would read the result as local time.
QString localStamp(const QDateTime &at) { return at.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s); }

namespace {
// Works on UTF-8 bytes, so one character can give several escapes: "é" becomes "%C3%A9".
QString encodeKeeping(const QString &text, const char *extra, bool spaceAsPlus) {
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size());
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                (c && std::strchr(extra, c));
    if (keep) out += QLatin1Char(char(c));
    else if (spaceAsPlus && c == ' ') out += u'+';
    else { out += u'%'; out += QLatin1Char(hex[c >> 4]); out += QLatin1Char(hex[c & 15]); }
  }
  return out;
}
} // namespace

QString encodeComponent(const QString &text) { return encodeKeeping(text, "-_.~", false); }
// A space becomes "+" and a real plus sign "%2B", so the two stay distinct.
QString encodeForm(const QString &text) { return encodeKeeping(text, "-_.*", true); }
QString encodeUriComponent(const QString &text) { return encodeKeeping(text, "-_.!~*'()", false); }

std::optional<qint64> wholeNumber(double v) {
  // 2^63 is exactly representable; every finite double below it in magnitude fits qint64.
  constexpr double limit = 9223372036854775808.0;
  // The cast below is undefined for values outside qint64, so they are refused first, and so is
  // -2^63 itself. What passes is cut toward zero: -2.7 gives -2.
  if (!std::isfinite(v) || v >= limit || v <= -limit) return std::nullopt;
  return static_cast<qint64>(v);
}

std::optional<qint64> readWhole(const Json &j) {
  // Unsigned values must be tested first, as is_number_integer is true for them too. Integers skip
  // the double, which could not hold 9007199254740993 exactly.
  if (j.is_number_unsigned())
    return j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
               ? std::nullopt
               : std::optional<qint64>(j.get<qint64>());
  if (j.is_number_integer()) return j.get<qint64>();
  const auto n = readNumber(j);
  return n ? wholeNumber(*n) : std::nullopt;
}

} // namespace kavrel
