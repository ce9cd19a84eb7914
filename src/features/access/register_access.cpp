#include "features/access/register_access.h"

#include "features/access/designation_screen.h"
#include "features/access/members_access_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::access {

using namespace Qt::StringLiterals;

void registerAccessScreens() {
  registerRoute(u"principal"_s, u"/members"_s, [](QWidget *) -> QWidget * { return new MembersAccessScreen; });
  registerRoute(u"principal"_s, u"/staff/designation"_s, [](QWidget *) -> QWidget * { return new DesignationScreen; });
}

} // namespace kavrel::access
