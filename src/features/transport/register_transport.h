#pragma once

namespace kavrel::transport {

// The office's transport screens.
void registerTransportScreens();

} // namespace kavrel::transport
