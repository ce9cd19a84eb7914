#include "features/admissions_records/register_admissions_records.h"

#include "features/admissions_records/parent_portfolio_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::admissions_records {

void registerAdmissionsRecordScreens() {
  registerRoute(u"parent"_s, u"/portfolio"_s, [](QWidget *) -> QWidget * { return new ParentPortfolioScreen; });
}

} // namespace kavrel::admissions_records
