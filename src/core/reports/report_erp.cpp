#include "core/reports/report_erp.h"

namespace kavrel::reports::erp {

QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, int maxPages, bool offsetOnFirst) {
  const std::function<QString(qint64)> pathAt = [firstPath, offsetOnFirst](qint64 offset) -> QString {
    if (offset == 0 && !offsetOnFirst) return firstPath;
    return firstPath + u"&offset="_s + QString::number(offset);
  };
  co_return co_await readPagesInTurn(client, pathAt, maxPages);
}

} // namespace kavrel::reports::erp
