/*
 * Reads a paged endpoint to its end and returns the rows as one vector. readWholeList picks a
 * strategy: announced takes the page count from the first reply and fetches the rest in bounded
 * windows, while inTurn asks for one page at a time. Both feed replies in page order to append,
 * which enforces the row cap. pageSize must equal the limit that pathAt writes, since offsets are
 * multiples of it.
 */
#include "core/api/paging.h"

#include "core/values/model_fields.h"

#include <cmath>

namespace kavrel {

namespace {

[[noreturn]] void tooLong() {
  throw ApiError(200, u"The list is too long to read whole. Narrow it down and try again."_s);
}

// meta.pages of a first page; 1 when absent. A meta or pages of the wrong type fails.
qint64 announcedPages(const Json &reply) {
  if (!reply.is_object()) return 1;
  auto meta = reply.find("meta");
  if (meta == reply.end() || meta->is_null()) return 1;
  if (!meta->is_object()) throw ModelError(u"meta"_s);
  auto pages = meta->find("pages");
  if (pages == meta->end() || pages->is_null()) return 1;
  if (!pages->is_number()) throw ModelError(u"pages"_s);
  // A fraction is dropped, so 2.9 counts as 2 pages. The finite and upper-bound checks come before
  // the cast, because converting an out-of-range double to qint64 is undefined.
  const double n = std::trunc(pages->get<double>());
  if (!std::isfinite(n)) throw ModelError(u"pages"_s);
  if (n > double(maxWholeListRows)) tooLong();
  return n < 1 ? 1 : qint64(n);
}

void append(std::vector<Json> &rows, const Json &reply) {
  std::vector<Json> more = ApiClient::items(reply);
  rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  if (qint64(rows.size()) > maxWholeListRows) tooLong();
}

QCoro::Task<std::vector<Json>> announced(ApiClient &client, PagedList list) {
  const Json first = co_await client.get(list.pathAt(0));
  std::vector<Json> rows;
  append(rows, first);
  const qint64 pages = announcedPages(first);
  // Rounds up: a pageSize of 100 allows (200000 + 99) / 100 = 2000 pages, and 2001 fails before a
  // later page is requested.
  if (pages > (maxWholeListRows + list.pageSize - 1) / list.pageSize) tooLong();
  // later pages in windows started together, so the number in flight stays bounded
  for (qint64 start = 1; start < pages; start += pagesInFlight) {
    // With 31 pages the first window covers pages 1 to 29 and the second only page 30; page 0 is
    // already read.
    const qint64 stop = std::min(pages, start + pagesInFlight);
    std::vector<QCoro::Task<Json>> pending;
    for (qint64 i = start; i < stop; ++i) pending.push_back(client.get(list.pathAt(i * list.pageSize)));
    std::vector<Json> replies;
    std::exception_ptr failure;
    for (auto &task : pending) {
      // The loop goes on after a failure so that each started task is awaited; the first error is
      // kept and rethrown once the window is drained.
      try {
        replies.push_back(co_await std::move(task));
      } catch (...) {
        if (!failure) failure = std::current_exception();
        replies.emplace_back();
      }
    }
    if (failure) std::rethrow_exception(failure);
    for (const Json &reply : replies) append(rows, reply);
  }
  co_return rows;
}

QCoro::Task<std::vector<Json>> inTurn(ApiClient &client, PagedList list) {
  std::vector<Json> rows;
  for (qint64 page = 0;; ++page) {
    const Json reply = co_await client.get(list.pathAt(page * list.pageSize));
    const size_t before = rows.size();
    append(rows, reply);
    const size_t count = rows.size() - before;
    if (count == 0) break; // an empty page ends it, whatever meta says
    if (auto meta = ApiClient::meta(reply)) {
      if (!meta->hasNext) break;
    } else if (count < size_t(list.pageSize)) {
      break;
    }
  }
  co_return rows;
}

} // namespace

QCoro::Task<std::vector<Json>> readWholeList(ApiClient &client, const PagedList &list) {
  // Both coroutines take the list by value, so their frames keep a copy and the caller's list may
  // be a temporary.
  if (list.end == PageEnd::announced) return announced(client, list);
  return inTurn(client, list);
}

std::function<QString(qint64)> limitOffsetAfter(QString path) {
  const QString joiner = path.contains(u'?') ? u"&"_s : u"?"_s;
  return [path, joiner](qint64 offset) -> QString { return path + joiner + u"limit=100&offset="_s + QString::number(offset); };
}

} // namespace kavrel
