/*
 * Ties the principal's "/migration" path to a function that builds a new MigrationScreen per call,
 * ignoring its argument.
 */
#include "features/migration/register_migration.h"

#include "features/migration/migration_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::migration {

void registerMigrationScreens() {
  registerRoute(u"principal"_s, u"/migration"_s, [](QWidget *) -> QWidget * { return new MigrationScreen; });
}

} // namespace kavrel::migration
