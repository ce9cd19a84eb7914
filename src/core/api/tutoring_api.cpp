#include "core/api/tutoring_api.h"

#include "core/api/paging.h"
#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

// Every page: a directory past one page shows all its tutors.
QCoro::Task<std::vector<Json>> TutoringApi::profiles(QString mode) {
  QString path = u"/api/tutoring/profiles"_s;
  if (!mode.isEmpty()) path += u"?mode="_s + encodeComponent(mode);
  const PagedList tutors{limitOffsetAfter(path), PageEnd::announced};
  co_return co_await readWholeList(client_, tutors);
}

QCoro::Task<Json> TutoringApi::book(Json body) {
  co_return asMap(co_await client_.post(u"/api/tutoring/bookings"_s, std::move(body)));
}

} // namespace kavrel
