#pragma once
// Fills the plug-in registry with the real implementations, in the host's order. The heavy
// kinds are light stand-ins that load their libraries on first use.
namespace kavrel {

void registerPlugins();

} // namespace kavrel
