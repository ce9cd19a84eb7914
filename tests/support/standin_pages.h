#pragma once
// The stand-in runs on a port of its own, not at the configured service address. Pages the web
// view would load from the configured service are fetched from the stand-in and shown in their
// place, under their own address, so a web screen shows what the demo shows; a stand-in that
// does not answer fails the load as an unreachable service does.
#include "platform/plugins.h"

#include <memory>

namespace kavrel::test {

// Wraps the registered web view; pages elsewhere load as they would.
std::unique_ptr<WebView> standinPages(std::unique_ptr<WebView> inner, quint16 port);

} // namespace kavrel::test
