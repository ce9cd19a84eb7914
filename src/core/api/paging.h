#pragma once
// The one reader of whole lists. It reads on to the end: callers sum, look up and export
// what it returns, so a list cut at a page bound would pass for a complete one.
#include "core/net/api_client.h"

#include <functional>
#include <vector>

namespace kavrel {

enum class PageEnd {
  announced, // the first page's meta.pages gives the count; later pages are asked for together
  inTurn,    // page after page until meta says no next page, or without meta a short one
};

struct PagedList {
  std::function<QString(qint64 offset)> pathAt;
  PageEnd end = PageEnd::inTurn;
  int pageSize = 100;
};

// Every row, in page order. A failing page fails the whole read; so does a list longer than
// maxWholeListRows (a server that never says it is done), never a quiet cut.
// Callers inside a coroutine pass a named PagedList: GCC 12 destroys a braced temporary in a
// co_await expression twice.
QCoro::Task<std::vector<Json>> readWholeList(ApiClient &client, const PagedList &list);

// path + "?" or "&" + "limit=100&offset=" + offset
std::function<QString(qint64)> limitOffsetAfter(QString path);

inline constexpr qint64 pagesInFlight = 29;
inline constexpr qint64 maxWholeListRows = 200'000;

} // namespace kavrel
