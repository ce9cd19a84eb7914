#pragma once
// The two settings documents behind staff page access: the designation entries
// ("designation_privileges") and the per-employee overrides ("employee_privileges"), read from
// what is stored and written back with every key the screen does not edit kept.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

// The entries of a stored value: its `designations` (or the value itself) when a list, as the
// object elements; nothing when neither is a list.
std::optional<std::vector<Json>> designationList(const Json &value);
// One more than the largest numeric id (a fraction counts by its whole part); 1 for none.
qint64 nextDesignationId(const std::vector<Json> &entries);
// The document to write: the stored object (else an empty one) with `designations` set to the
// entries; an entry without a numeric id gets a fresh one, never repeating within the save.
Json designationDoc(const Json &stored, const std::vector<Json> &entries);

// The override entries of a stored value's `employees` list (objects only).
std::vector<Json> employeeEntries(const Json &value);
// The document to write for one employee: the stored object (else an empty one) with the other
// employees' entries kept as they are and, unless `granted` is none (a reset), the employee's
// own entry first.
Json employeeDoc(const Json &stored, const QString &staffId, const QString &name,
                 const std::optional<QStringList> &granted);

} // namespace kavrel
