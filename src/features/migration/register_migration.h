#pragma once

namespace kavrel::migration {

// "/migration" opens the import batches screen.
void registerMigrationScreens();

} // namespace kavrel::migration
