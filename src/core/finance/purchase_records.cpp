/*
 * Works out the money fields of a purchase order and the summary tiles shown above order lists.
 * Each tile pairs a label with a function that computes its text from the rows it is given. Sums
 * are kept in whole paise and turned into rupees once at the end, so rounding to whole rupees does
 * not build up from row to row.
 */
#include "core/finance/purchase_records.h"

#include "core/finance/money_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::finance {

namespace {

QString rupeeSum(const std::vector<Json> &rows, const char *key) {
  qint64 paise = 0;
  for (const Json &row : rows) paise += paiseOf(numberAt(row, key));
  return inrRound(rupeesOf(paise));
}

QString countWhere(const std::vector<Json> &rows, const char *key, QStringView status) {
  return QString::number(
      std::count_if(rows.begin(), rows.end(), [&](const Json &row) { return isTextAt(row, key, status); }));
}

// A delivered order counts as paid for, so its amount is in "Collected" while the row is also
// counted under "Delivered".
bool paidOrDelivered(const Json &row) {
  return isTextAt(row, "status", u"Paid") || isTextAt(row, "status", u"Delivered");
}

template <typename Test> QString amountWhere(const std::vector<Json> &rows, Test test) {
  qint64 paise = 0;
  for (const Json &row : rows)
    if (test(row)) paise += paiseOf(numberAt(row, "amount"));
  return inrRound(rupeesOf(paise));
}

QString collected(const std::vector<Json> &rows) { return amountWhere(rows, paidOrDelivered); }

} // namespace

double taxRateOf(const QString &text) {
  // Anchored to the end of the text, so in "GST (5%) old (18%)" the last bracket gives the rate,
  // 18.
  static const QRegularExpression re(uR"(\(([\d.]+)\s*%\)\s*$)"_s);
  const auto m = re.match(text);
  if (!m.hasMatch()) return 0;
  return readNumber(m.captured(1)).value_or(0);
}

// Keeps the other fields of the order and overwrites the four computed ones. With quantity 3, unit
// cost 333.33 and 18%, the product is 999.99, the tax 17999.82 paise rounds to 18000, and the
// total is 999.99 + 180 = 1179.99.
Json purchaseOrderPrepare(const Json &values) {
  const double product = numberAt(values, "quantity") * numberAt(values, "unit_cost");
  const double rate = taxRateOf(textAt(values, "tax_rule"));
  const qint64 subtotal = paiseOf(product);
  // subtotal × rate is already the tax in paise
  const double taxPaise = product * rate;
  // std::llround has no defined result outside the range of qint64, so a tax that is not finite or
  // too large becomes 0 before the call.
  const qint64 tax = std::isfinite(taxPaise) && std::fabs(taxPaise) < 9.0e18 ? std::llround(taxPaise) : 0;
  Json out = values.is_object() ? values : Json::object();
  out["subtotal"] = jsonNumber(rupeesOf(subtotal));
  out["tax_rate"] = jsonNumber(rate);
  out["tax_amount"] = jsonNumber(rupeesOf(tax));
  // Added from the two rounded paise figures, so the total agrees with the subtotal and tax stored
  // beside it.
  out["total"] = jsonNumber(rupeesOf(subtotal + tax));
  return out;
}

const std::vector<KpiTile> &kPurchaseOrderKpis() {
  static const std::vector<KpiTile> tiles{
      {u"Total Spend (incl. tax)"_s, [](const std::vector<Json> &rows) { return rupeeSum(rows, "total"); }},
      {u"Tax Charged"_s, [](const std::vector<Json> &rows) { return rupeeSum(rows, "tax_amount"); }},
      {u"Awaiting Delivery"_s, [](const std::vector<Json> &rows) { return countWhere(rows, "status", u"Ordered"); }},
  };
  return tiles;
}

const std::vector<KpiTile> &kAllOrderKpis() {
  static const std::vector<KpiTile> tiles{
      {u"Collected"_s, collected},
      {u"Outstanding"_s,
       [](const std::vector<Json> &rows) {
         // Only "Pending" counts as outstanding; a row with a status other than Pending, Paid or
         // Delivered is in neither money tile.
         return amountWhere(rows, [](const Json &row) { return isTextAt(row, "status", u"Pending"); });
       }},
      {u"Delivered"_s, [](const std::vector<Json> &rows) { return countWhere(rows, "status", u"Delivered"); }},
  };
  return tiles;
}

const std::vector<KpiTile> &kNewOrderKpis() {
  static const std::vector<KpiTile> tiles{
      {u"Collected"_s, collected},
      {u"Orders on file"_s, [](const std::vector<Json> &rows) { return QString::number(rows.size()); }},
  };
  return tiles;
}

} // namespace kavrel::finance
