#pragma once
// What the budget screen works out itself from the server's report: whole year or year to
// date, the KPI tiles with their variances, a line's bar and used text, the month tiles and
// the spreadsheet. Every other figure is the server's.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kavrel::finance_ledger {

// The budget screens' tones; colour always means the same thing there.
namespace budget_tone {
inline constexpr Argb green = 0xFF047857;
inline constexpr Argb red = 0xFFE11D48;
inline constexpr Argb grey = 0xFF6B7690;
inline constexpr Argb blue = 0xFF0A55EB;
inline constexpr Argb amber = 0xFFB45309;
inline constexpr Argb ink = 0xFF0B1220;
} // namespace budget_tone

// Green ahead of plan, red behind it, grey on it.
Argb varianceTone(double v);

// Whole year, or to date when 1 to 11 months have passed (a fraction of a month is dropped).
struct BudgetSpan {
  int elapsed = 0;
  bool toDate = false;
  QString suffix() const; // "to date" or "for the year"
};
BudgetSpan budgetSpan(const Json &reply);
// The year's label, with ", year to date through" and the last passed month when to date.
QString budgetHeading(const Json &reply, const BudgetSpan &span);

struct BudgetKpi {
  QString label, value, sub;
  Argb valueColour = budget_tone::ink;
  Argb subColour = budget_tone::grey;
};
// Income, expenditure, surplus and capital expenditure, in that order.
std::array<BudgetKpi, 4> budgetKpis(const Json &reply, const BudgetSpan &span);

// One report line's bar and used text.
struct BudgetLineLook {
  double share = 0; // of the bar, 0 to 1
  bool over = false; // an expense line beyond its plan
  Argb bar = budget_tone::blue;
  QString used; // "… % used"
};
BudgetLineLook budgetLineLook(const Json &line);
// A month's amount in whole rupees, without the ".00": 8333.4 gives ₹8,333.
QString monthTileAmount(const Json &v);

QStringList budgetExportHeader(const Json &reply);
QList<QStringList> budgetExportRows(const Json &reply);

} // namespace kavrel::finance_ledger
