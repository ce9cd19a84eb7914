#pragma once
// Screens that show the school's site settings beside a list read both at once.
#include "core/api/erp_api.h"
#include "core/values/json.h"

#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::website {

// {key: the list, "settings": the settings}; `list` is already under way, and the settings go out
// beside it. Both are awaited, and the list's failure is the one raised when both fail.
QCoro::Task<Json> withSiteSettings(ErpApi &erp, const char *key, QCoro::Task<ErpApi::List> list);

} // namespace kavrel::website
