#include "features/results/register_results.h"

#include "features/results/child_grades_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::results {

void registerResultsScreens() {
  registerRoute(u"parent"_s, u"/grades"_s, [](QWidget *) -> QWidget * { return new ChildGradesScreen; });
}

} // namespace kavrel::results
