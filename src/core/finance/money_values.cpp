/*
 * Reads loosely typed JSON rows and turns them into text, numbers and money figures for the other
 * finance code. Access goes through valueAt(), which answers null for anything missing, and
 * storedText(), asText() and asNumber() turn that null into empty text or 0, so callers need no
 * checks of their own. valueAt() and dataOf() hand out references into the row, or to shared
 * constants, so a result must not outlive the row it came from.
 */
#include "core/finance/money_values.h"

#include "core/api/paging.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/finance/class_fees.h"
#include "core/finance/money_text.h"

#include <cmath>

namespace kavrel::finance {

namespace {
// Static, so that valueAt() can return a reference to null that stays valid after the call.
const Json &nullJson() {
  static const Json v;
  return v;
}
const Json &emptyMap() {
  static const Json v = Json::object();
  return v;
}
} // namespace

const Json &valueAt(const Json &map, const char *key) {
  if (!map.is_object()) return nullJson();
  auto it = map.find(key);
  return it == map.end() ? nullJson() : *it;
}

QString storedText(const Json &v) { return v.is_null() ? QString() : textOf(v); }

QString asText(const Json &v) { return storedText(v).trimmed(); }

// Text that is no number, null and a non-finite number all come out as 0, so a caller cannot tell
// a stored 0 from a missing or unreadable value.
double asNumber(const Json &v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (v.is_null()) return 0;
  return readNumber(textOf(v)).value_or(0);
}

bool isFalseAt(const Json &map, const char *key) {
  const Json &v = valueAt(map, key);
  return v.is_boolean() && !v.get<bool>();
}

bool isTextAt(const Json &map, const char *key, QStringView text) {
  const Json &v = valueAt(map, key);
  return v.is_string() && qs(v.get<std::string>()) == text;
}

const Json &dataOf(const Json &row) {
  const Json &d = valueAt(row, "data");
  return d.is_object() ? d : emptyMap();
}

QString idOf(const Json &row) { return storedAt(row, "id"); }

bool sameName(const Json &a, const Json &b) { return asText(a).toLower() == asText(b).toLower(); }

// An empty `value` matches rows whose own value is missing or blank. `also` is given the row's
// data map, not the whole row.
std::optional<Json> clash(const std::vector<Json> &rows, const std::optional<Json> &editing, const char *key,
                          const Json &value, const std::function<bool(const Json &)> &also) {
  const QString wanted = asText(value).toLower();
  const std::optional<QString> skipId = editing ? std::optional(idOf(*editing)) : std::nullopt;
  for (const Json &row : rows) {
    if (skipId && idOf(row) == *skipId) continue;
    const Json &d = dataOf(row);
    if (textAt(d, key).toLower() != wanted) continue;
    if (also && !also(d)) continue;
    return d;
  }
  return std::nullopt;
}

// Below 9.0e15 a double holds each whole number exactly and the cast to qint64 cannot overflow;
// larger values stay reals.
Json jsonNumber(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return Json(qint64(v));
  return Json(v);
}

QString plainNumber(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return QString::number(qint64(v));
  return realText(v);
}

QString inrRound(double amount) { return inrExact(std::round(amount)); }

// The year turns on 1 April: a day in February 2025 gives start 2024, so 2024-04-01 to 2025-03-31,
// while 1 April 2025 gives start 2025.
std::pair<QString, QString> currentSessionRange() {
  const QDate today = Clock::today();
  const int start = today.month() >= 4 ? today.year() : today.year() - 1;
  return {QString::number(start) + u"-04-01"_s, QString::number(start + 1) + u"-03-31"_s};
}

// Month and day are padded to two digits, which keeps these texts in date order when compared as
// strings.
QString todayIso() {
  const QDate d = Clock::today();
  return QString::number(d.year()) + u'-' + QString::number(d.month()).rightJustified(2, u'0') + u'-' +
         QString::number(d.day()).rightJustified(2, u'0');
}

QCoro::Task<std::vector<Json>> moduleRows(ApiClient &client, QString module) {
  // every page: duplicate checks, stock and balances are wrong on a list cut at 100 rows
  const PagedList pages{limitOffsetAfter(u"/api/erp/records/"_s + encodeComponent(module)), PageEnd::inTurn, 100};
  co_return co_await readWholeList(client, pages);
}

} // namespace kavrel::finance
