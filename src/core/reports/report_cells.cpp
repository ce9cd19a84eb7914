/*
 * Formats JSON values and texts as report cells, and reads such cells back for date windows and
 * column totals. The JSON overloads go through cell and then the text version, so null and empty
 * input end alike. Dates are compared and printed by the clock time asWritten gives, not by the
 * machine's time zone.
 */
#include "core/reports/report_cells.h"
#include "core/values/rupee_text.h"
#include "core/values/number_cell.h"
#include "core/values/month_names.h"

#include "core/finance/money_text.h"

#include <cmath>

namespace kavrel::reports {

namespace {

// The moment as written: zoned values in UTC, the zone then dropped.
std::optional<QDateTime> asWritten(const QString &text) {
  auto parsed = parseIsoDateTime(text);
  if (!parsed) return std::nullopt;
  QDateTime dt = *parsed;
  // For a value carrying an offset, 02:00 at +05:30 becomes 20:30 of the previous day, and date
  // prints that earlier day.
  if (dt.timeSpec() != Qt::LocalTime) dt = dt.toUTC();
  return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

} // namespace

QString numCell(double x) { return numberCell(x); }

QString date(const QString &value) {
  if (value.isEmpty()) return {};
  auto dt = asWritten(value);
  if (!dt) return value;
  const QDate d = dt->date();
  return QString::number(d.day()).rightJustified(2, u'0') + u' ' + shortMonthName(d.month()) +
         u' ' + QString::number(d.year());
}

QString date(const Json &value) { return date(cell(value)); }

QString money(const QString &value) {
  auto n = readNumber(value);
  if (!n) return {};
  return money(*n);
}

QString money(const Json &value) { return money(cell(value)); }

QString money(double value) {
  if (!std::isfinite(value)) return {};
  return inrFigure(fixedText(roundHalfAway(value), 0)); // exact digits: 1e19 is no integer cast
}

QString cell(const Json &value) {
  if (value.is_null()) return {};
  return textOf(value);
}

QString cellAt(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  return it == map.end() ? QString() : cell(*it);
}

bool withinRange(const QString &value, const QString &from, const QString &to) {
  const auto start = from.isEmpty() ? std::nullopt : asWritten(from);
  const auto end = to.isEmpty() ? std::nullopt : asWritten(to);
  const auto at = asWritten(value);
  // An undated value passes when there is no start bound, even if an end bound is set.
  if (!at) return from.isEmpty();
  if (start && *at < QDateTime(start->date(), QTime(0, 0), Qt::UTC)) return false;
  // The end is exclusive at the next midnight: with `to` 2024-03-31, 23:59 that day passes and
  // 2024-04-01 00:00 does not.
  if (end && *at >= QDateTime(end->date().addDays(1), QTime(0, 0), Qt::UTC)) return false;
  return true;
}

double sumColumn(const Rows &rows, int index) {
  qint64 sum = 0; // paise, so that 100.1 + 200.2 is 300.3
  for (const Row &row : rows) {
    if (index < 0 || index >= row.size()) continue;
    QString text;
    for (QChar c : row[index])
      if (c != u'₹' && c != u',' && !c.isSpace()) text += c;
    sum += paiseOf(readNumber(text).value_or(0));
  }
  return rupeesOf(sum);
}

std::optional<QString> endNotBeforeStart(const FilterValues &values) {
  const QString from = valueOf(values, u"from"_s), to = valueOf(values, u"to"_s);
  // Compared as text, which matches calendar order for yyyy-mm-dd days; equal days pass.
  if (!from.isEmpty() && !to.isEmpty() && to < from) return u"End date must be on or after the start date"_s;
  return std::nullopt;
}

double numberOr0(const Json &value) {
  if (value.is_null()) return 0;
  return readNumber(textOf(value).trimmed()).value_or(0);
}

} // namespace kavrel::reports
