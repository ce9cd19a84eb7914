#pragma once
// The school's access screens: the members console, the designations with their page privileges and the parents' logins.

namespace kavrel::access {

void registerAccessScreens();

} // namespace kavrel::access
