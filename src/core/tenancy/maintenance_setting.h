#pragma once
// The platform's "maintenance" setting document: its values with their defaults, and the
// canonical text by which two sets of values are compared.
#include "core/values/json.h"

#include <QString>

namespace kavrel {

// {"enabled": false, "allow_superadmin": true} with every stored entry laid over them (a stored
// null wins too).
Json effectiveMaintenance(const Json &value);
// Keys sorted; nulls and texts blank after trimming left out, other texts trimmed.
QString normalizePlatformSetting(const Json &value);

} // namespace kavrel
