#include "core/api/tutoring_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

QCoro::Task<std::vector<Json>> TutoringApi::profiles(QString mode) {
  QString path = u"/api/tutoring/profiles"_s;
  if (!mode.isEmpty()) path += u"?mode="_s + encodeComponent(mode);
  co_return asList(co_await client_.get(path));
}

QCoro::Task<Json> TutoringApi::book(Json body) {
  co_return asMap(co_await client_.post(u"/api/tutoring/bookings"_s, std::move(body)));
}

} // namespace kavrel
