#pragma once
// The registry's tables are written as rows of plain literals; these turn them into entries.
#include "core/registry/module_entry.h"

#include <span>
#include <vector>

namespace kavrel::registry {

struct ModuleRow {
  const char16_t *group;
  const char16_t *href;
  const char16_t *title;
  const char16_t *treeId = nullptr;
  ModuleTier tier = ModuleTier::native;
};

// A role's table in one of the extra-module sets.
struct RoleRows {
  const char16_t *roleKey;
  std::span<const ModuleRow> rows;
};

std::vector<ModuleEntry> entriesOf(std::span<const ModuleRow> rows);

// The role lists (principal, teacher, student, parent, superadmin) as rows.
std::span<const ModuleRow> principalRows();
std::span<const ModuleRow> teacherRows();
std::span<const ModuleRow> studentRows();
std::span<const ModuleRow> parentRows();
std::span<const ModuleRow> superadminRows();
// The eight extra-module tables in order, each a list of role tables.
std::span<const std::span<const RoleRows>> extraTables();

} // namespace kavrel::registry
