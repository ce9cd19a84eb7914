#pragma once
// The principal's configuration screens of the school set-up in the route table.
namespace kavrel::school_config {

void registerSchoolConfigScreens();

} // namespace kavrel::school_config
