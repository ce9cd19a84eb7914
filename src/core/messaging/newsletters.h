#pragma once
// The school's newsletters as teachers, students and parents read them.
#include "core/net/api_client.h"
#include "core/values/json.h"

#include <vector>

namespace kavrel {

// GET "/api/erp/newsletters", never from the cache: the objects of the bare list it answers.
QCoro::Task<std::vector<Json>> schoolNewsletters(ApiClient &client);
// "07 Apr 2026" from the publish date, else the creation time; unreadable dates as they came.
QString newsletterDay(const Json &newsletter);

} // namespace kavrel
