#pragma once
// The school's access screens: the members console and the designations with their page privileges.

namespace kavrel::access {

void registerAccessScreens();

} // namespace kavrel::access
