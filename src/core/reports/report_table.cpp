/*
 * Runs a report through its table builder when one is set, otherwise puts the row builder's rows
 * under the spec's columns.
 */
#include "core/reports/report_table.h"

#include "core/api/kavrel_api.h"

namespace kavrel::reports {

QCoro::Task<ReportTable> ReportSpec::produce(KavrelApi &api, FilterValues values) const {
  if (tableBuilder) co_return co_await tableBuilder(api, std::move(values));
  ReportTable table;
  table.columns = columns;
  table.rows = co_await rowBuilder(api, std::move(values));
  co_return table;
}

} // namespace kavrel::reports
