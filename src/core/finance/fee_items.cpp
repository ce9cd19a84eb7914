#include "core/finance/fee_items.h"

namespace kavrel {

QCoro::Task<std::vector<Json>> allFeeItems(ApiClient &client) {
  std::vector<Json> all;
  for (int page = 0; page < kFeeItemMaxPages; ++page) {
    QString path = u"/api/payments/fee-items?limit="_s + QString::number(kFeeItemPageSize);
    if (page > 0) path += u"&offset="_s + QString::number(page * kFeeItemPageSize);
    const Json reply = co_await client.get(path);
    const std::vector<Json> rows = ApiClient::items(reply);
    all.insert(all.end(), rows.begin(), rows.end());
    if (const auto meta = ApiClient::meta(reply)) {
      if (!meta->hasNext) break;
    } else if (int(rows.size()) < kFeeItemPageSize) {
      break;
    }
  }
  co_return all;
}

} // namespace kavrel
