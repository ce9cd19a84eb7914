/*
 * Reads a list request's window and wraps rows in the reply that describes it. Rows may come
 * already cut to the page, or whole to be cut here.
 */
#include "service/paging.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {
qint64 whole(const Request &request, const QString &name, qint64 fallback, qint64 low, qint64 high) {
  const auto text = request.arg(name);
  if (!text) return fallback;
  bool ok = false;
  const qint64 n = text->toLongLong(&ok);
  // The default is used when the argument is absent; one that is present but empty fails to parse
  // and gets the 422.
  if (!ok || n < low || n > high)
    invalid(422, name + u" must be a whole number from "_s + QString::number(low) + u" to "_s + QString::number(high) + u"."_s,
            u"invalid_query"_s, Json{{"field", str(name)}});
  return n;
}
} // namespace

Page pageOf(const Request &request) {
  return {whole(request, u"limit"_s, 100, 1, 500), whole(request, u"offset"_s, 0, 0, 1'000'000'000)};
}

Json pagedReply(Json rows, qint64 total, const Page &page) {
  Json meta = Json::object();
  meta["total"] = total;
  meta["offset"] = page.offset;
  meta["limit"] = page.limit;
  // With 201 rows and a limit of 100, offset 100 has a next page and offset 200 has none. The
  // division below rounds up: 300 / 100 gives 3 pages, and no rows give 0.
  meta["has_next"] = page.offset + page.limit < total;
  meta["pages"] = (total + page.limit - 1) / page.limit;
  Json reply = Json::object();
  reply["items"] = std::move(rows);
  reply["meta"] = std::move(meta);
  return reply;
}

Json pageOfAll(const Json &rows, const Page &page) {
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i)
    slice.push_back(rows[size_t(i)]);
  return pagedReply(std::move(slice), qint64(rows.size()), page);
}

} // namespace kavrel::standin
