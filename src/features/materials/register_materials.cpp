/*
 * Registers the teacher role's two material routes; both factories build the same MaterialsScreen
 * and differ only in the category string they pass.
 */
#include "features/materials/register_materials.h"

#include "features/materials/materials_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::materials {

void registerMaterialScreens() {
  registerRoute(u"teacher"_s, u"/lesson-plans"_s, [](QWidget *) -> QWidget * { return new MaterialsScreen(u"lesson_plan"_s); });
  registerRoute(u"teacher"_s, u"/resources"_s, [](QWidget *) -> QWidget * { return new MaterialsScreen(u"resource"_s); });
}

} // namespace kavrel::materials
