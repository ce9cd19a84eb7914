/*
 * Fetches /health through the shared client and throws unless the reply is an object.
 */
#include "core/api/platform_api.h"

#include "core/api/shapes.h"

namespace kavrel {

QCoro::Task<Json> PlatformApi::platformHealth() { co_return shapes::asMap(co_await client_.get(u"/health"_s)); }

} // namespace kavrel
