#pragma once
// The school's access screens: the members console.

namespace kavrel::access {

void registerAccessScreens();

} // namespace kavrel::access
