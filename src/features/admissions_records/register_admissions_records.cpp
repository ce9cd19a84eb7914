/*
 * Registers the parent's portfolio and the principal's document register and numbering screens.
 * Each route holds a factory that makes a new screen without a parent, ignoring the widget passed
 * to it, so ownership falls to whoever calls the factory.
 */
#include "features/admissions_records/register_admissions_records.h"

#include "features/admissions_records/document_register_screen.h"
#include "features/admissions_records/numbering_screen.h"
#include "features/admissions_records/parent_portfolio_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::admissions_records {

void registerAdmissionsRecordScreens() {
  registerRoute(u"parent"_s, u"/portfolio"_s, [](QWidget *) -> QWidget * { return new ParentPortfolioScreen; });
  registerRoute(u"principal"_s, u"/students/documents"_s, [](QWidget *) -> QWidget * { return new DocumentRegisterScreen; });
  registerRoute(u"principal"_s, u"/setup/numbering"_s, [](QWidget *) -> QWidget * { return new NumberingScreen; });
}

} // namespace kavrel::admissions_records
