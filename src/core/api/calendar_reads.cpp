/*
 * Reads the academic calendar and turns to the holidays only on a 404; other errors reach the
 * caller.
 */
#include "core/api/calendar_reads.h"

namespace kavrel {

QCoro::Task<std::vector<Json>> academicCalendarWithHolidays(ApiClient &client) {
  try {
    co_return ApiClient::items(co_await client.get(u"/api/erp/academic-calendar"_s));
  } catch (const ApiError &e) {
    if (e.status != 404) throw;
  }
  std::vector<Json> rows = ApiClient::items(co_await client.get(u"/api/erp/holidays"_s));
  // Rows that are not objects stay unmarked, since setting a key on them would throw.
  for (Json &row : rows)
    if (row.is_object()) row["source"] = "holiday";
  co_return rows;
}

} // namespace kavrel
