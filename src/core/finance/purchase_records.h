#pragma once
// Purchase orders to vendors and student store orders: the tax of an order and the list tiles.
#include "core/finance/kpi_tile.h"

namespace kavrel::finance {

// The rate at the end of a tax rule's option text ("GST (18%)" -> 18); 0 without one.
double taxRateOf(const QString &text);
// The order with its subtotal, tax rate, tax (to the paisa) and total.
Json purchaseOrderPrepare(const Json &values);

const std::vector<KpiTile> &kPurchaseOrderKpis();
const std::vector<KpiTile> &kAllOrderKpis();
const std::vector<KpiTile> &kNewOrderKpis();

} // namespace kavrel::finance
