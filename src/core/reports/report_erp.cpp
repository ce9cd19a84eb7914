/*
 * Builds page paths by appending "&offset=" to a path that already has a query, and leaves the
 * reading to readWholeList; offsetOnFirst false sends the first path untouched.
 */
#include "core/reports/report_erp.h"

#include "core/api/paging.h"

namespace kavrel::reports::erp {

QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, bool offsetOnFirst) {
  const std::function<QString(qint64)> pathAt = [firstPath, offsetOnFirst](qint64 offset) -> QString {
    if (offset == 0 && !offsetOnFirst) return firstPath;
    return firstPath + u"&offset="_s + QString::number(offset);
  };
  const PagedList list{pathAt};
  co_return co_await readWholeList(client, list);
}

} // namespace kavrel::reports::erp
