/*
 * Turns the server's budget reply into texts, colours and spreadsheet cells, keeping no state and
 * touching no widget. budgetSpan() comes first: the heading and the KPI tiles take its result, so
 * span and reply must belong together. Absent or wrongly typed members are read as null, an empty
 * object or an empty list, so a partial reply still gives a full set of tiles and columns.
 */
#include "features/finance_ledger/budget_rules.h"

#include "features/finance_ledger/ledger_common.h"

#include <cmath>

namespace kavrel::finance_ledger {

namespace {

// The test comes before value(), so a lookup in something that is not an object gives null and
// lookups can be chained.
Json memberBudget(const Json &o, const char *key) { return o.is_object() ? o.value(key, Json()) : Json(); }
Json objectAt(const Json &o, const char *key) {
  const Json v = memberBudget(o, key);
  return v.is_object() ? v : Json::object();
}
// The text of each entry of a list member (none when it is not a list).
QStringList textsAt(const Json &o, const char *key) {
  QStringList out;
  const Json v = memberBudget(o, key);
  if (v.is_array())
    for (const Json &e : v) out << s(e);
  return out;
}
// The text of entry i of a list member, or 0 when the list is shorter.
QString amountTextAt(const Json &o, const char *key, int i) {
  const Json v = memberBudget(o, key);
  // A line with 9 amounts in a 12-month report gives "0" for i = 9 to 11, which keeps its row as
  // wide as the header.
  if (!v.is_array() || i < 0 || size_t(i) >= v.size()) return u"0"_s;
  return s(v[size_t(i)]);
}

} // namespace

Argb varianceTone(double v) { return v > 0 ? budget_tone::green : v < 0 ? budget_tone::red : budget_tone::grey; }

QString BudgetSpan::suffix() const { return toDate ? u"to date"_s : u"for the year"_s; }

BudgetSpan budgetSpan(const Json &reply) {
  const double e = n(memberBudget(reply, "elapsed"));
  BudgetSpan span;
  // Clamped before the cast, because converting a double outside int's range is undefined. 5.9
  // gives 5 and is to date; 0 and 12 both count as the whole year.
  span.elapsed = std::isfinite(e) ? int(std::clamp(std::trunc(e), -1.0, 1000.0)) : 0;
  span.toDate = span.elapsed >= 1 && span.elapsed <= 11;
  return span;
}

QString budgetHeading(const Json &reply, const BudgetSpan &span) {
  QString out = s(memberBudget(reply, "fy_label"));
  // elapsed counts months from 1, so 5 passed months read entry 4; value() gives an empty text if
  // the list is shorter.
  if (span.toDate) out += u", year to date through "_s + textsAt(reply, "months").value(span.elapsed - 1);
  return out;
}

std::array<BudgetKpi, 4> budgetKpis(const Json &reply, const BudgetSpan &span) {
  const char *actualKey = span.toDate ? "ytd_actual" : "actual";
  const char *plannedKey = span.toDate ? "ytd_budget" : "budget";
  // With 100 planned and 120 actual, income gives +20 in green and expenditure -20 in red.
  const auto flow = [&](const char *key, const QString &label, bool income) {
    const Json o = objectAt(reply, key);
    const double actual = n(memberBudget(o, actualKey)), planned = n(memberBudget(o, plannedKey));
    // spending below plan counts as ahead
    const double variance = income ? actual - planned : planned - actual;
    BudgetKpi k;
    k.label = label + u" "_s + span.suffix();
    k.value = money(actual);
    k.sub = u"of "_s + money(planned) + u" planned · "_s + signedMoney(variance);
    k.subColour = varianceTone(variance);
    return k;
  };
  const Json surplus = objectAt(reply, "surplus");
  BudgetKpi left;
  const double result = n(memberBudget(surplus, actualKey));
  left.label = u"Surplus "_s + span.suffix();
  left.value = money(result);
  left.valueColour = result < 0 ? budget_tone::red : budget_tone::ink;
  left.sub = u"planned "_s + money(n(memberBudget(surplus, plannedKey))) + u" · year "_s + money(n(memberBudget(surplus, "budget")));
  const Json capex = objectAt(reply, "capex");
  BudgetKpi assets;
  assets.label = u"Capital expenditure"_s;
  assets.value = money(n(memberBudget(capex, "approved")));
  assets.sub = u"approved · "_s + money(n(memberBudget(capex, "spent"))) + u" spent · "_s + money(n(memberBudget(capex, "proposed"))) + u" awaiting"_s;
  // The order is fixed: the budget screen makes the tile at index 3 the way to capital
  // expenditure.
  return {flow("income", u"Income"_s, true), flow("expense", u"Expenditure"_s, false), left, assets};
}

BudgetLineLook budgetLineLook(const Json &line) {
  const Json used = memberBudget(line, "used_pct");
  const double pct = used.is_null() ? 0 : n(used);
  BudgetLineLook look;
  look.share = std::isfinite(pct) ? std::clamp(pct / 100.0, 0.0, 1.0) : 0;
  const QString type = s(memberBudget(line, "acc_type"));
  // Tested on the raw percentage, since share stops at 1: an expense at 130 fills the bar, turns
  // it red and still reads "130% used", while exactly 100 is not over.
  look.over = type == u"expense"_s && pct > 100;
  look.bar = look.over ? budget_tone::red : type == u"income"_s ? budget_tone::green : budget_tone::blue;
  look.used = (used.is_null() ? u"0"_s : s(used)) + u"% used"_s;
  return look;
}

QString monthTileAmount(const Json &v) {
  const double rupees = n(v);
  // Rounding first leaves no paise, so the ".00" can be cut without losing any; 8333.5 becomes
  // 8,334.
  QString text = money(std::isfinite(rupees) ? std::round(rupees) : 0);
  if (text.endsWith(u".00"_s)) text.chop(3);
  return text;
}

QStringList budgetExportHeader(const Json &reply) {
  QStringList out{u"Code"_s, u"Head"_s, u"Type"_s, u"Budget"_s, u"Actual"_s, u"Used %"_s, u"YTD budget"_s, u"YTD actual"_s, u"Variance"_s};
  for (const QString &m : textsAt(reply, "months")) out << m + u" budget"_s << m + u" actual"_s;
  return out;
}

QList<QStringList> budgetExportRows(const Json &reply) {
  const int months = int(textsAt(reply, "months").size());
  QList<QStringList> out;
  for (const Json &l : rows(memberBudget(reply, "lines"))) {
    QStringList row;
    // These keys follow the order of the nine fixed columns in budgetExportHeader(); change both
    // together. Two cells a month follow, so 12 months make 33 columns.
    for (const char *key : {"code", "name", "acc_type", "annual", "actual", "used_pct", "ytd_budget", "ytd_actual", "variance"})
      row << s(memberBudget(l, key));
    for (int i = 0; i < months; ++i) row << amountTextAt(l, "months", i) << amountTextAt(l, "actual_months", i);
    out << row;
  }
  return out;
}

} // namespace kavrel::finance_ledger
