#pragma once
// The principal's ID card template in the route table.
namespace kavrel::school_config {

void registerIdCardScreens();

} // namespace kavrel::school_config
