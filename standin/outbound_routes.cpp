// The log of messages the school sent (absence alerts, fee reminders ...), newest first.
#include "paging.h"
#include "routes.h"

#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Answers staff with one page of the school's outbound desk rows, sorted by their created_at, with
// the total count alongside.
Reply outbound(Service &s, const Request &r) {
  requireStaff(r.who());
  QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'outbound' ORDER BY seq DESC"_s,
                         {*r.who().schoolId});
  Json rows = Json::array();
  while (q.next()) rows.push_back(jsonColumn(q.value(0)));
  // The query's order by seq decides between rows with equal times, which the stable sort leaves
  // as they came. Rows without created_at compare as empty and end up last. The page is cut only
  // after this sort, or it would hold the wrong rows.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    return a.value("created_at", std::string()) > b.value("created_at", std::string());
  });
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(std::move(slice), qint64(rows.size()), page)};
}

} // namespace

void addOutboundRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/comm/outbound"_s, Access::school, [&s](const Request &r) { return outbound(s, r); });
}

} // namespace kavrel::standin
