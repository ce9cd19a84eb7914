/*
 * Keeps HTTP connections open after their first bytes so that later events can be written to them
 * by channel name. A connection is handed over with its responder, gets its response head written
 * straight to the socket, and is then filed in one process-wide map that sending and closing look
 * up. The map has no lock, so calls belong on the thread that owns the sockets.
 */
#include "service/held_streams.h"

#include <QHash>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace kavrel::standin::streams {

namespace {

// The QPointer turns null when the socket is destroyed, so alive() can still be asked afterwards.
struct Reader {
  std::unique_ptr<QHttpServerResponder> responder; // the connection stays the server's
  QPointer<QTcpSocket> socket;
};

// Never freed: at exit the server's sockets are gone before statics would be.
QMultiHash<QString, std::shared_ptr<Reader>> &readers() {
  static auto *all = new QMultiHash<QString, std::shared_ptr<Reader>>;
  return *all;
}

bool alive(const Reader &r) { return r.socket && r.socket->state() == QAbstractSocket::ConnectedState; }

// Readers that hung up are let go.
void prune(const QString &channel) {
  auto &all = readers();
  for (auto it = all.find(channel); it != all.end() && it.key() == channel;)
    it = alive(**it) ? std::next(it) : all.erase(it);
}

} // namespace

bool open(const QString &channel) {
  prune(channel);
  return readers().contains(channel);
}

bool send(const QString &channel, const QByteArray &bytes) {
  prune(channel);
  bool sent = false;
  // values() copies the shared pointers, so the loop does not depend on the map staying unchanged.
  for (const std::shared_ptr<Reader> &r : readers().values(channel)) {
    r->socket->write(bytes);
    r->socket->flush();
    sent = true;
  }
  return sent;
}

// disconnectFromHost() lets bytes already queued go out before closing.
void end(const QString &channel) {
  for (const std::shared_ptr<Reader> &r : readers().values(channel))
    if (alive(*r)) r->socket->disconnectFromHost();
  readers().remove(channel);
}

void hold(const QString &channel, QHttpServerResponder &&responder, const QByteArray &type, const QByteArray &first) {
  auto reader = std::make_shared<Reader>();
  reader->responder = std::make_unique<QHttpServerResponder>(std::move(responder));
  reader->socket = reader->responder->socket();
  if (!reader->socket) return;
  // no length: the body runs until the connection closes
  reader->socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                        "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" + first);
  reader->socket->flush();
  readers().insert(channel, std::move(reader));
}

} // namespace kavrel::standin::streams
