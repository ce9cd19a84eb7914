#pragma once
// Glue between Qt's HTTP server and the router.
#include "service/router.h"

#include <QHttpServer>

namespace kavrel::standin {

// Serves every path through `router`; replies are JSON.
void serve(QHttpServer &server, const Router &router);
// Listens on 127.0.0.1 at `port` (0: a free one) and answers 413 to a body past its route's
// limit as it comes: from the request's head, or at the chunk that passes it; the port
// listened on, or 0.
quint16 listenGuarded(QHttpServer &server, const Router &router, quint16 port);

} // namespace kavrel::standin
