#pragma once
// The principal's structural set-up screens in the route table.
namespace kavrel::setup {

void registerSetupScreens();

} // namespace kavrel::setup
