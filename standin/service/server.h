#pragma once
// Glue between Qt's HTTP server and the router.
#include "service/router.h"

#include <QHttpServer>

namespace kavrel::standin {

// Serves every path through `router`; replies are JSON.
void serve(QHttpServer &server, const Router &router);

} // namespace kavrel::standin
