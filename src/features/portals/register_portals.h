#pragma once
// The family portals' screens in the parent's and the student's route tables and homes.
namespace kavrel::portals {

void registerPortalScreens();

} // namespace kavrel::portals
