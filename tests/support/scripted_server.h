#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the real network code.
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kavrel::test {

// Answers requests with its replies in turn (the last repeats) and keeps what it was sent.
class ScriptedServer {
public:
  // `port` 0 takes any free port
  explicit ScriptedServer(QList<QByteArray> replies, quint16 port = 0) : replies_(std::move(replies)) {
    server_.listen(QHostAddress::LocalHost, port);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          QByteArray &got = pending_[s];
          got += s->readAll();
          const qsizetype head = got.indexOf("\r\n\r\n");
          if (head < 0) return;
          qsizetype length = 0;
          for (const QByteArray &line : got.left(head).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
          if (got.size() < head + 4 + length) return;
          received.append(got);
          pending_.remove(s);
          s->write(replies_[std::min<qsizetype>(received.size() - 1, replies_.size() - 1)]);
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  static QByteArray ok(const QByteArray &body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
  }
  bool listening() const { return server_.isListening(); }
  QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(server_.serverPort()); }
  QList<QByteArray> received;

private:
  QTcpServer server_;
  QList<QByteArray> replies_;
  QHash<QTcpSocket *, QByteArray> pending_;
};

} // namespace kavrel::test
