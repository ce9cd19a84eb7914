#include "core/reports/report_erp.h"

namespace kavrel::reports::erp {

QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, int maxPages, bool offsetOnFirst) {
  List all;
  for (int page = 0; page < maxPages; ++page) {
    QString path = firstPath;
    if (page > 0 || offsetOnFirst) path += u"&offset="_s + QString::number(qint64(page) * 100);
    const Json reply = co_await client.get(path);
    List rows = ApiClient::items(reply);
    const size_t count = rows.size();
    all.insert(all.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (auto meta = ApiClient::meta(reply)) {
      if (!meta->hasNext) break;
    } else if (count < 100) {
      break;
    }
  }
  co_return all;
}

} // namespace kavrel::reports::erp
