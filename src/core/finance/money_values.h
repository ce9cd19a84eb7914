#pragma once
// How the money and stock record rules read row values, and the small helpers they share:
// paise arithmetic, whole-rupee text, the current financial year and the one read of a module.
#include "core/finance/money_text.h"
#include "core/values/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

// Trimmed text of a value; empty for none or null.
QString asText(const Json &v);
// A number unchanged, else its text parsed as a number, else 0.
double asNumber(const Json &v);
// The value under `key` of a map (null when missing or not a map).
const Json &valueAt(const Json &map, const char *key);
inline QString textAt(const Json &map, const char *key) { return asText(valueAt(map, key)); }
inline double numberAt(const Json &map, const char *key) { return asNumber(valueAt(map, key)); }
// The value written as text exactly as stored (untrimmed); empty for none or null.
QString storedText(const Json &v);
inline QString storedAt(const Json &map, const char *key) { return storedText(valueAt(map, key)); }
// True when the value under `key` is the boolean false (a row "enabled" unless exactly false).
bool isFalseAt(const Json &map, const char *key);
// True when the value under `key` is exactly this text.
bool isTextAt(const Json &map, const char *key, QStringView text);

// A row's `data` map, or an empty map.
const Json &dataOf(const Json &row);
// A row's id as text ("" when missing).
QString idOf(const Json &row);

// Both values, read as text and lower-cased, are equal.
bool sameName(const Json &a, const Json &b);
// The data of the first row (other than the edited one) whose value under `key` matches `value`
// ignoring case and blanks around it, and that passes `also` when given.
std::optional<Json> clash(const std::vector<Json> &rows, const std::optional<Json> &editing, const char *key,
                          const Json &value, const std::function<bool(const Json &)> &also = {});

// A JSON number: whole values as integers, others as reals.
Json jsonNumber(double v);
// Whole numbers without decimals, others in their shortest digits.
QString plainNumber(double v);

// Rupee text of the amount rounded to whole rupees (1234.5 -> ₹1,235; -0.4 -> ₹0).
QString inrRound(double amount);

// First and last day ("yyyy-MM-dd") of the financial year holding today.
std::pair<QString, QString> currentSessionRange();
QString todayIso();

// Every row of one record module, page after page ("?limit=100&offset=…").
QCoro::Task<std::vector<Json>> moduleRows(ApiClient &client, QString module);

} // namespace kavrel::finance
