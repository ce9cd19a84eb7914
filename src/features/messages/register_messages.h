#pragma once

namespace kavrel::messages {

// "/messages" for the school's staff, students and parents.
void registerMessageScreens();

} // namespace kavrel::messages
