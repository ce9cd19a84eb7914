#pragma once

namespace kavrel::exams {

// The principal's exam office screens in the route table.
void registerExamsScreens();

} // namespace kavrel::exams
