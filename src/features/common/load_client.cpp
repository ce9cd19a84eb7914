/*
 * Finds the session's client through the screen, and throws when there is none, so callers get a
 * usable reference.
 */
#include "features/common/load_client.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/screen_kit.h"

namespace kavrel {

using namespace Qt::StringLiterals;

ApiClient &loadClient(const QWidget *screen, bool fresh) {
  ApiClient *base = sessionClientOf(screen);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  return fresh ? base->fresh() : *base;
}

} // namespace kavrel
