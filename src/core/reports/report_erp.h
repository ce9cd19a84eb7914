#pragma once
// The one list reader the reports need beside the facades: page after page, each request after
// the previous reply, stopping on the paging record (invoices, transactions, transport
// assignments and finance records are read this way).
#include "core/net/api_client.h"

#include <vector>

namespace kavrel::reports::erp {

using List = std::vector<Json>;

// Page after page until the paging record says there is no next page (without one: a page of
// fewer than 100), to the end of the list. `firstPath` already holds "?limit=100"; later pages
// add "&offset=".
QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, bool offsetOnFirst = true);

} // namespace kavrel::reports::erp
