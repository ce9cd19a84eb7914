#pragma once
// The library's routes: the catalogue for the principal and the staff side's librarians.

namespace kavrel::library {

void registerLibraryScreens();

} // namespace kavrel::library
