#pragma once
// How the hostel and transport pages read loosely typed replies and write their display texts:
// lists of maps, trimmed texts, numbers, rupees, days and India-time moments. Nothing here
// throws on bad data; unreadable input gives an empty list, an empty text, 0 or "—".
#include "core/values/json.h"

#include <QDate>
#include <QString>
#include <exception>
#include <optional>
#include <vector>

namespace kavrel::hostel {

// The map elements of a list, in order; anything that is not a list gives none.
std::vector<Json> htMaps(const Json &value);
// The trimmed text form; empty for a missing value and for "null".
QString htTxt(const Json &value);
// A number, or numeric text (blanks around allowed); 0 otherwise.
double htNum(const Json &value);
// Whole rupees with Indian grouping: "₹12,34,567", "-₹500".
QString htMoney(const Json &value);
// "5 Mar 2024" from the first 10 characters of a day or date-time text; "—" otherwise.
QString htDay(const std::optional<QString> &text);
// "2024-03-05".
QString htIsoDay(const QDate &day);
// "06 Mar, 12:15 am" in India time (UTC + 5:30); "—" when unreadable.
QString htWhen(const std::optional<QString> &text);
// "12:15:00 am" in India time; empty when unreadable.
QString htClock(const std::optional<QString> &text);
// A status word for display: first letter upper-cased, "_" as blanks (on_leave → On leave).
QString htTitle(const QString &text);
// The server's message of a failed call when it is not blank, else `fallback`.
QString htErr(std::exception_ptr error, const QString &fallback);

// A member of a map, or null when the value is no map or lacks it.
const Json &htAt(const Json &map, const char *key);

} // namespace kavrel::hostel
