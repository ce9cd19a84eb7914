#include "features/access/register_access.h"

#include "features/access/members_access_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::access {

using namespace Qt::StringLiterals;

void registerAccessScreens() {
  registerRoute(u"principal"_s, u"/members"_s, [](QWidget *) -> QWidget * { return new MembersAccessScreen; });
}

} // namespace kavrel::access
