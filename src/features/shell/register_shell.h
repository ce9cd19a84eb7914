#pragma once
// Puts the shell on the root's `ready` stage.
namespace kavrel {

void registerShellScreens();

} // namespace kavrel
