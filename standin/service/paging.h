#pragma once
// "limit" and "offset" of a list request, and the `meta` block of its reply.
#include "service/http.h"

namespace kavrel::standin {

struct Page {
  qint64 limit = 100;
  qint64 offset = 0;
};

// Reads "limit" (1 to 500, default 100) and "offset" (0 or more, default 0); 422 otherwise.
Page pageOf(const Request &request);
// {"items": rows, "meta": {total, offset, limit, has_next, pages}}
Json pagedReply(Json rows, qint64 total, const Page &page);
// The page of rows held whole, as pagedReply answers it.
Json pageOfAll(const Json &rows, const Page &page);

} // namespace kavrel::standin
