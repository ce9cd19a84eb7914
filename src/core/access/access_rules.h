#pragma once
// Which grants a staff member has: an employee entry first, else a matching designation entry
// (of the two school settings documents), else no restriction.
#include "core/access/privilege_tree.h"

#include <vector>

namespace kavrel {

GrantList resolveAccess(const std::optional<QString> &designation,
                        const std::vector<Json> &designationEntries, const std::vector<Json> &employeeEntries,
                        const std::optional<QString> &profileRole, const std::optional<QString> &staffId);
bool designationMatches(const std::optional<QString> &name, const QStringList &candidates);
QString normalizeDesignation(const std::optional<QString> &text);
bool isLibrarianLabel(const QList<std::optional<QString>> &labels);

} // namespace kavrel
