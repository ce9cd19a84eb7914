#pragma once
// The cell texts and date ranges every report builder uses.
#include "core/values/json.h"
#include "core/reports/report_table.h"

#include <optional>

namespace kavrel::reports {

// A whole number without a point, else at most two decimals with trailing zeros removed.
QString numCell(double x);
// "05 Mar 2024"; an empty value gives "", a text that is not a date comes back unchanged.
QString date(const QString &value);
QString date(const Json &value);
// "₹" and whole rupees, no grouping; "" when the value is not a number.
QString money(const QString &value);
QString money(const Json &value);
QString money(double value);
// A value's text; "" for nothing.
QString cell(const Json &value);
// The member `key` of a map as a cell; "" when missing.
QString cellAt(const Json &map, const char *key);
// Whether a date value lies from `from` to the whole day of `to`; a bound that is empty or
// not a date does not apply.
bool withinRange(const QString &value, const QString &from, const QString &to);
// A column read as numbers after dropping "₹", "," and whitespace; unreadable cells add 0.
double sumColumn(const Rows &rows, int index);
// The check of the receipt details report.
std::optional<QString> endNotBeforeStart(const FilterValues &values);

// A number or numeric text (trimmed), else 0.
double numberOr0(const Json &value);

} // namespace kavrel::reports
