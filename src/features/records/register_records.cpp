/*
 * Adds two stock pages to the principal's routes, each through a factory that builds a new screen
 * per call and ignores the widget passed in.
 */
#include "features/records/register_records.h"

#include "features/records/stock_screens.h"
#include "features/shell/route_table.h"

namespace kavrel::records {

using namespace Qt::StringLiterals;

void registerRecordScreens() {
  registerRoute(u"principal"_s, u"/orders/stock"_s, [](QWidget *) -> QWidget * { return new StoreStockScreen; });
  registerRoute(u"principal"_s, u"/product-inventory/stock"_s, [](QWidget *) -> QWidget * { return new ProductStockScreen; });
}

} // namespace kavrel::records
