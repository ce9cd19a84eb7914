#include "core/api/platform_api.h"

#include "core/api/erp_shapes.h"

namespace kavrel {

QCoro::Task<Json> PlatformApi::platformHealth() { co_return erp::asMap(co_await client_.get(u"/health"_s)); }

} // namespace kavrel
