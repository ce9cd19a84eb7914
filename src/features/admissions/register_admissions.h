#pragma once
// The admission form in the route tables of the roles that open it.
namespace kavrel::admissions {

void registerAdmissionScreens();

} // namespace kavrel::admissions
