#pragma once
// The academic calendar that teachers and families read alike: when the school has none
// (404), its holidays stand in, each marked as a holiday.
#include "core/net/api_client.h"

#include <vector>

namespace kavrel {

QCoro::Task<std::vector<Json>> academicCalendarWithHolidays(ApiClient &client);

} // namespace kavrel
