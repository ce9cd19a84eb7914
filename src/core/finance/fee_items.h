#pragma once
// Every fee item of the school, page after page: deciding that an item is missing (and
// creating it again) or counting items needs the whole list, not its first 100.
#include "core/net/api_client.h"

#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

// GET "/api/payments/fee-items?limit=100", then "&offset=" 100, 200 … until the paging record
// says there is no next page (without one, after a short page); 50 pages at most.
// A failing page fails the whole read. The paging is the payments facade's.
QCoro::Task<std::vector<Json>> allFeeItems(ApiClient &client);

} // namespace kavrel
