#include "core/hostel/ht_values.h"

#include "core/net/api_error.h"
#include "core/values/platform_format.h"

#include <QDateTime>
#include <QTimeZone>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {
const QStringList kMonths{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                          u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};

QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The moment's calendar fields in India time, which is UTC + 19,800 s whatever the device says.
std::optional<QDateTime> indiaTime(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const std::optional<QDateTime> at = parseIsoDateTime(text->trimmed());
  if (!at || !at->isValid()) return std::nullopt;
  QDateTime shifted = at->toUTC().addSecs(19800);
  shifted.setTimeSpec(Qt::UTC);
  return shifted;
}

QString hour12(int hour) { return two(hour % 12 == 0 ? 12 : hour % 12); }
QString suffix(int hour) { return hour < 12 ? u"am"_s : u"pm"_s; }
} // namespace

const Json &htAt(const Json &map, const char *key) {
  static const Json none;
  if (!map.is_object()) return none;
  auto it = map.find(key);
  return it == map.end() ? none : *it;
}

std::vector<Json> htMaps(const Json &value) {
  std::vector<Json> out;
  if (!value.is_array()) return out;
  for (const Json &e : value)
    if (e.is_object()) out.push_back(e);
  return out;
}

QString htTxt(const Json &value) {
  if (value.is_null()) return {};
  const QString t = textOf(value).trimmed();
  return t == u"null" ? QString() : t;
}

double htNum(const Json &value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  return readNumber(qs(value.get<std::string>())).value_or(0);
}

QString htMoney(const Json &value) { return platformInr(htNum(value)); }

QString htDay(const std::optional<QString> &text) {
  if (!text || text->size() < 10) return u"—"_s;
  const std::optional<QDate> d = parseIsoDate(text->left(10));
  if (!d || !d->isValid()) return u"—"_s;
  return QString::number(d->day()) + u' ' + kMonths[d->month() - 1] + u' ' + QString::number(d->year());
}

QString htIsoDay(const QDate &day) {
  return QString::number(day.year()) + u'-' + two(day.month()) + u'-' + two(day.day());
}

QString htWhen(const std::optional<QString> &text) {
  const auto t = indiaTime(text);
  if (!t) return u"—"_s;
  const QDate d = t->date();
  const QTime c = t->time();
  return two(d.day()) + u' ' + kMonths[d.month() - 1] + u", "_s + hour12(c.hour()) + u':' + two(c.minute()) + u' ' +
         suffix(c.hour());
}

QString htClock(const std::optional<QString> &text) {
  const auto t = indiaTime(text);
  if (!t) return {};
  const QTime c = t->time();
  return hour12(c.hour()) + u':' + two(c.minute()) + u':' + two(c.second()) + u' ' + suffix(c.hour());
}

QString htTitle(const QString &text) {
  if (text.isEmpty()) return {};
  QString rest = text.mid(1);
  rest.replace(u'_', u' ');
  return text.left(1).toUpper() + rest;
}

QString htErr(std::exception_ptr error, const QString &fallback) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiError &e) {
    if (!e.message.trimmed().isEmpty()) return e.message;
  } catch (...) {
  }
  return fallback;
}

} // namespace kavrel::hostel
