/*
 * Connects Qt's HTTP server to the Router. Each request, whether the catch-all route or the
 * missing handler receives it, goes through handle, which copies it into a Request and dispatches
 * it, or answers 400 itself when the body is not JSON.
 */
#include "server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
  switch (m) {
  case QHttpServerRequest::Method::Get: return "GET";
  case QHttpServerRequest::Method::Put: return "PUT";
  case QHttpServerRequest::Method::Delete: return "DELETE";
  case QHttpServerRequest::Method::Post: return "POST";
  case QHttpServerRequest::Method::Head: return "HEAD";
  case QHttpServerRequest::Method::Options: return "OPTIONS";
  case QHttpServerRequest::Method::Patch: return "PATCH";
  default: return "OTHER";
  }
}

// A raw reply is a pair of content first and its MIME type second, the reverse of the order Qt's
// constructor takes.
QHttpServerResponse toQt(const Reply &reply) {
  if (reply.raw)
    return QHttpServerResponse(reply.raw->second, reply.raw->first, static_cast<QHttpServerResponse::StatusCode>(reply.status));
  return QHttpServerResponse("application/json", QByteArray::fromStdString(reply.body.dump()),
                             static_cast<QHttpServerResponse::StatusCode>(reply.status));
}

Reply handle(const Router &router, const QHttpServerRequest &qr) {
  Request r;
  r.method = methodName(qr.method());
  // The path stays percent-encoded, so an encoded slash (%2F) inside a segment is not mistaken for
  // a separator.
  r.path = qr.url().path(QUrl::FullyEncoded);
  r.query = qr.query();
  r.headers = qr.headers();
  const QByteArray body = qr.body();
  // A blank body is not parsed, since empty text is not valid JSON and requests without a body
  // would be refused.
  if (!body.trimmed().isEmpty()) {
    // The last argument turns exceptions off: bad input comes back as a discarded value, tested
    // next.
    r.body = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (r.body.is_discarded())
      return {400, Json{{"error", {{"message", "The request body is not valid JSON."}, {"code", "invalid_json"}, {"details", Json::object()}}}}};
  }
  return router.dispatch(std::move(r));
}

} // namespace

// Both handlers keep a reference to the router, so it must outlive the server.
void serve(QHttpServer &server, const Router &router) {
  server.route(u"/<arg>"_s, [&router](const QUrl &, const QHttpServerRequest &request) {
    return toQt(handle(router, request));
  });
  server.setMissingHandler([&router](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    const Reply reply = handle(router, request);
    responder.write(QByteArray::fromStdString(reply.body.dump()), "application/json",
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
  });
}

} // namespace kavrel::standin
