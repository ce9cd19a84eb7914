#pragma once
// A staff record as the service writes it, so a screen that keeps its fetch as JSON reads the
// same record back with StaffRecord::fromJson.
#include "core/values/json.h"
#include "core/values/models.h"

namespace kavrel {

Json staffRecordJson(const StaffRecord &s);

} // namespace kavrel
