/*
 * Pulls members out of loosely typed JSON and turns them into display texts, with a fallback for
 * input that cannot be read. Callers usually take a member with htAt and pass it to a converter;
 * htMoney builds on htNum, while htWhen and htClock share indiaTime.
 */
#include "core/hostel/ht_values.h"

#include "core/values/twelve_hour.h"
#include "core/values/month_names.h"
#include "core/net/api_error.h"
#include "core/values/platform_format.h"
#include "core/values/field_read.h"

#include <QDateTime>
#include <QTimeZone>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The moment's calendar fields in India time, which is UTC + 19,800 s whatever the device says.
std::optional<QDateTime> indiaTime(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const std::optional<QDateTime> at = parseIsoDateTime(text->trimmed());
  if (!at || !at->isValid()) return std::nullopt;
  // Moves the instant itself, so date() and time() then read as the Indian clock: 20:00 on 5 March
  // UTC becomes 01:30 on 6 March. The result is for display, not for comparing with real instants.
  QDateTime shifted = at->toUTC().addSecs(19800);
  shifted.setTimeSpec(Qt::UTC);
  return shifted;
}

} // namespace

const Json &htAt(const Json &map, const char *key) {
  // Static, so the returned reference stays valid after the call.
  static const Json none;
  if (!map.is_object()) return none;
  auto it = map.find(key);
  return it == map.end() ? none : *it;
}

std::vector<Json> htMaps(const Json &value) { return objectsIn(value); }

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
  // Cuts off the time, so no zone shift applies: a text for 20:00 UTC on 5 March shows the 5th
  // here but the 6th in htWhen.
  const std::optional<QDate> d = parseIsoDate(text->left(10));
  if (!d || !d->isValid()) return u"—"_s;
  return dayMonthYear(*d, false);
}

QString htIsoDay(const QDate &day) { return isoDate(day); }

QString htWhen(const std::optional<QString> &text) {
  const auto t = indiaTime(text);
  if (!t) return u"—"_s;
  const QDate d = t->date();
  const QTime c = t->time();
  return dayMonth(d, true) + u", "_s + twelveHourText(c);
}

QString htClock(const std::optional<QString> &text) {
  const auto t = indiaTime(text);
  if (!t) return {};
  const QTime c = t->time();
  return twelveHourText(c, {.seconds = true});
}

QString htTitle(const QString &text) { return platformTitleCase(text); }

QString htErr(std::exception_ptr error, const QString &fallback) {
  try {
    // Rethrowing is how the type behind an exception_ptr is reached; a null pointer skips to the
    // fallback.
    if (error) std::rethrow_exception(error);
  } catch (const ApiError &e) {
    if (!e.message.trimmed().isEmpty()) return e.message;
  } catch (...) {
  }
  return fallback;
}

} // namespace kavrel::hostel
