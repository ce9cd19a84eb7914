#include "service/server.h"

#include "service/body_limits.h"
#include "service/body_meter.h"
#include "service/held_streams.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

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

// A reply's JSON; text that is not UTF-8 goes out replaced rather than stopping the service.
std::string replyJson(const Reply &reply) { return reply.body.dump(-1, ' ', false, Json::error_handler_t::replace); }

QHttpServerResponse toQt(const Reply &reply) {
  if (reply.raw) {
    QHttpServerResponse response(reply.raw->second, reply.raw->first, static_cast<QHttpServerResponse::StatusCode>(reply.status));
    for (const auto &[name, value] : reply.headers) response.addHeader(name, value);
    return response;
  }
  QHttpServerResponse response("application/json", QByteArray::fromStdString(replyJson(reply)),
                               static_cast<QHttpServerResponse::StatusCode>(reply.status));
  for (const auto &[name, value] : reply.headers) response.addHeader(name, value);
  return response;
}

// A page elsewhere could point a name of its own at 127.0.0.1 and reach a running demo through
// the browser; its requests carry that name, so only loopback names are answered.
bool loopbackHost(const QByteArray &host) {
  if (host.isEmpty()) return true; // a client that names no host is not a browser
  QByteArray name = host.trimmed().toLower();
  if (name.startsWith('[')) {
    const qsizetype close = name.indexOf(']');
    if (close < 0) return false;
    name = name.mid(1, close - 1);
  } else if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0) {
    name = name.left(colon);
  }
  if (name == "localhost") return true;
  const QHostAddress address(QString::fromLatin1(name));
  return !address.isNull() && address.isLoopback();
}

QByteArray hostOf(const QHttpServerRequest &qr) {
  for (const auto &h : qr.headers())
    if (h.first.compare("Host", Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

// How deep a body may nest its lists and objects. Stored bodies are written out again by
// recursion, so a deeper one could end the service; no form of the school's comes near it.
constexpr int deepestBody = 64;

Reply refused(const char *message, const char *code, Json details = Json::object()) {
  return {400, Json{{"error", {{"message", message}, {"code", code}, {"details", std::move(details)}}}}};
}

// Whether a JSON text nests deeper than `limit`, read without building it.
bool nestedDeeper(const QByteArray &text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool utf8(const QByteArray &bytes) { return bytes.isValidUtf8(); }

// A multipart form as JSON: each field as its text, each file part as
// {"file_name", "content_type", "data" (base64)}; nothing when the body is not one. A name or
// field that is not UTF-8 text is refused with the reply that says so.
std::optional<Json> multipartJson(const QByteArray &type, const QByteArray &body, std::optional<Reply> &refusal) {
  const qsizetype at = type.indexOf("boundary=");
  if (!type.trimmed().toLower().startsWith("multipart/form-data") || at < 0) return std::nullopt;
  QByteArray boundary = type.mid(at + 9).trimmed();
  if (boundary.startsWith('"') && boundary.endsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
  const QByteArray marker = "--" + boundary;
  Json out = Json::object();
  qsizetype pos = body.indexOf(marker);
  while (pos >= 0) {
    pos += marker.size();
    if (body.mid(pos, 2) == "--") break;
    const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
    const qsizetype next = body.indexOf(QByteArray("\r\n" + marker), pos);
    if (headEnd < 0 || next < 0 || headEnd > next) return std::nullopt;
    const QByteArray head = body.mid(pos, headEnd - pos);
    const QByteArray value = body.mid(headEnd + 4, next - headEnd - 4);
    auto param = [&head](const QByteArray &key) -> std::optional<QByteArray> {
      const qsizetype k = head.indexOf(QByteArray(key + "=\""));
      if (k < 0) return std::nullopt;
      const qsizetype start = k + key.size() + 2, end = head.indexOf('"', start);
      return end < 0 ? std::nullopt : std::optional(head.mid(start, end - start));
    };
    const auto name = param("name");
    if (!name) return std::nullopt;
    if (!utf8(*name)) {
      refusal = refused("A field name of the form is not valid UTF-8 text.", "invalid_utf8");
      return std::nullopt;
    }
    const auto file = param("filename");
    if (!utf8(file ? *file : value)) {
      refusal = refused(file ? "The file name of the form field is not valid UTF-8 text."
                             : "The form field is not valid UTF-8 text.",
                        "invalid_utf8", Json{{"field", name->toStdString()}});
      return std::nullopt;
    }
    if (file) {
      QByteArray contentType = "application/octet-stream";
      for (const QByteArray &line : head.split('\n'))
        if (line.trimmed().toLower().startsWith("content-type:")) contentType = line.mid(line.indexOf(':') + 1).trimmed();
      out[name->toStdString()] = Json{{"file_name", file->toStdString()}, {"content_type", contentType.toStdString()},
                                      {"data", value.toBase64().toStdString()}};
    } else {
      out[name->toStdString()] = value.toStdString();
    }
    pos = next + 2;
  }
  return out;
}

// "256 KB", "2 MB", "13.6 MB"
std::string sizeText(qint64 bytes) {
  if (bytes < 1024 * 1024) return QByteArray::number((bytes + 1023) / 1024).toStdString() + " KB";
  const double mb = double(bytes) / (1024.0 * 1024.0);
  return (mb == double(qint64(mb)) ? QByteArray::number(qint64(mb)) : QByteArray::number(mb, 'f', 1))
             .toStdString() +
         " MB";
}

// How long the rest of a refused body is awaited in silence, and in all.
constexpr std::chrono::milliseconds drainQuiet{5000};
constexpr std::chrono::milliseconds drainLongest{60'000};

Reply tooLarge(qint64 limit) {
  return {413,
          Json{{"detail", "This is too large to send: this request takes at most " + sizeText(limit) + "."}}};
}

// Answers a connection's requests in place of the HTTP server when the meter stops them: a
// body past its route's limit, or bytes that are no request.
class GuardedListener : public QTcpServer {
public:
  GuardedListener(const Router &router, QObject *parent) : QTcpServer(parent), router_(router) {}

protected:
  void incomingConnection(qintptr descriptor) override {
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    // connected before the HTTP server's own reader, so it sees each byte first
    auto meter = std::make_shared<BodyMeter>(
        [this](const QByteArray &method, const QString &path) { return router_.bodyLimit(method, path); });
    connect(socket, &QTcpSocket::readyRead, socket, [socket, meter] { look(*socket, meter); });
    addPendingConnection(socket);
  }

private:
  // The bytes the HTTP server has not read yet are the new ones.
  static void look(QTcpSocket &socket, const std::shared_ptr<BodyMeter> &meter) {
    meter->take(socket.peek(socket.bytesAvailable()));
    if (meter->unreadable())
      return answerInstead(socket, meter,
                           refused("The request could not be read as HTTP.", "unreadable_request"));
    if (meter->headTooLong()) {
      Reply reply = refused("This request's address and headers are too long to send.", "head_too_large");
      reply.status = 413;
      return answerInstead(socket, meter, std::move(reply));
    }
    if (meter->refused()) return answerInstead(socket, meter, tooLarge(meter->limit()));
  }

  // Answers in place of the HTTP server, which reads no more of this connection. A client
  // still sending reads no answer before it has sent the whole body, and a close with its
  // bytes unread would drop the answer it has not read, so the rest of a refused body is read
  // and dropped, kept nowhere, before the connection closes.
  static void answerInstead(QTcpSocket &socket, const std::shared_ptr<BodyMeter> &meter, const Reply &reply) {
    QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // the HTTP server holds what it reads of a request until it is whole: end that, dropping it
    if (socket.isTransactionStarted()) socket.commitTransaction();
    socket.skip(socket.bytesAvailable());
    const QByteArray body = QByteArray::fromStdString(replyJson(reply));
    socket.write("HTTP/1.1 " + QByteArray::number(reply.status) +
                 (reply.status == 413 ? " Payload Too Large" : " Bad Request") +
                 "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    if (meter->unreadable() || meter->ended()) return socket.disconnectFromHost();
    // a sender that goes quiet, or goes on past any body our screens send, is let go
    auto *quiet = new QTimer(&socket);
    quiet->setSingleShot(true);
    auto letGo = [&socket, quiet] {
      QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
      quiet->stop();
      socket.disconnectFromHost();
    };
    QObject::connect(quiet, &QTimer::timeout, &socket, letGo);
    quiet->start(drainQuiet);
    const QDeadlineTimer deadline(drainLongest);
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&socket, meter, quiet, deadline, letGo] {
      meter->take(socket.read(socket.bytesAvailable()));
      if (meter->ended() || meter->unreadable() || deadline.hasExpired()) return letGo();
      quiet->start(drainQuiet);
    });
  }

  const Router &router_;
};

Reply handle(const Router &router, const QHttpServerRequest &qr) {
  if (!loopbackHost(hostOf(qr)))
    return {421, Json{{"detail", "This service answers only to requests addressed to this machine."}}};
  Request r;
  r.method = methodName(qr.method());
  r.path = qr.url().path(QUrl::FullyEncoded);
  r.query = qr.query();
  r.headers = qr.headers();
  // weighed as it came, by the meter
  const QByteArray body = qr.body();
  QByteArray type;
  for (const auto &h : qr.headers())
    if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0) type = h.second;
  std::optional<Reply> refusal;
  if (auto form = multipartJson(type, body, refusal)) {
    r.body = std::move(*form);
  } else if (refusal) {
    return *refusal;
  } else if (!body.trimmed().isEmpty()) {
    if (nestedDeeper(body, deepestBody))
      return refused("The request body nests lists or objects more than 64 levels deep.", "too_deep");
    r.body = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (r.body.is_discarded())
      return refused("The request body is not valid JSON in UTF-8.", "invalid_json");
  }
  return router.dispatch(std::move(r));
}

} // namespace

quint16 listenGuarded(QHttpServer &server, const Router &router, quint16 port) {
  auto *listener = new GuardedListener(router, &server);
  if (!listener->listen(QHostAddress::LocalHost, port)) return 0;
  server.bind(listener);
  return listener->serverPort();
}

void serve(QHttpServer &server, const Router &router) {
  server.route(u"/<arg>"_s, [&router](const QUrl &, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    const Reply reply = handle(router, request);
    if (reply.held && reply.raw && reply.status == 200)
      return streams::hold(*reply.held, std::move(responder), reply.raw->second, reply.raw->first);
    toQt(reply).write(std::move(responder));
  });
  server.setMissingHandler([&router](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    const Reply reply = handle(router, request);
    responder.write(QByteArray::fromStdString(replyJson(reply)), "application/json",
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
  });
}

} // namespace kavrel::standin
