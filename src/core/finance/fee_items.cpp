/*
 * Fetches the full list of fee items through a PaymentsApi built around the caller's client.
 */
#include "core/finance/fee_items.h"

#include "core/api/payments_api.h"

namespace kavrel {

QCoro::Task<std::vector<Json>> allFeeItems(ApiClient &client) {
  PaymentsApi payments(client);
  std::vector<Json> items = co_await payments.allFeeItems();
  co_return items;
}

} // namespace kavrel
