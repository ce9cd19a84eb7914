#pragma once
// The principal's academic structure pages in the route table.
namespace kavrel::academics {

void registerAcademicsScreens();

} // namespace kavrel::academics
