/*
 * Joins the maths page's fixed path to the student portal's origin, worked out at each call.
 */
#include "core/content/maths10_url.h"

#include "core/session/app_config.h"

namespace kavrel {

using namespace Qt::StringLiterals;

QString maths10Url() {
  const QString portal = AppConfig::portalFor(u"student"_s);
  return AppConfig::originOf(portal).value_or(portal) + u"/maths-10/"_s;
}

} // namespace kavrel
