#pragma once
// Fills the plug-in registry with the real implementations, in the host's order. The heavy
// kinds are light stand-ins that load their libraries on first use. Best called before the
// QApplication is built (it sets the shared GL contexts that the web view needs then).
namespace kavrel {

void registerPlugins();

} // namespace kavrel
