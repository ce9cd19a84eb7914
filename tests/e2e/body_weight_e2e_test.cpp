// What a request body may weigh: a body past what its route's screen sends is refused 413 with a
// sentence, from its head alone or, sent in chunks, at the chunk that passes the limit, while the
// rest still comes and with nothing of it kept; a file route takes its screen's file; a
// connection that sends several requests keeps its requests apart; the client reads the
// refusal as the service's sentence, and queues nothing for it.
#include "core/net/outbox.h"
#include "e2e/standin_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

constexpr qint64 MB = 1024 * 1024;

struct Answer {
  int status = 0;
  Json body;
};

class BodyWeightE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    enterDemoSchool("parent");
    token = client->token().value_or(QString()).toLatin1();
  }

  QByteArray head(const QByteArray &method, const QByteArray &path, const QByteArray &length) const {
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\n" + length + "\r\n";
  }

  // The next answer on `socket`, whole.
  static Answer answerOn(QTcpSocket &socket, QByteArray &buffer) {
    while (!buffer.contains("\r\n\r\n") && socket.waitForReadyRead(30'000))
      buffer += socket.readAll();
    const qsizetype split = buffer.indexOf("\r\n\r\n");
    if (split < 0) return {};
    const QByteArray headers = buffer.left(split).toLower();
    const qsizetype at = headers.indexOf("content-length:");
    const qint64 length =
        at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    while (buffer.size() < split + 4 + length && socket.waitForReadyRead(30'000))
      buffer += socket.readAll();
    Answer a{buffer.mid(9, 3).toInt(),
             Json::parse(buffer.mid(split + 4, length).toStdString(), nullptr, false)};
    buffer.remove(0, split + 4 + length);
    return a;
  }

  // One request on a connection of its own: `bytes` as they are, the answer read.
  Answer send(const QByteArray &bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    socket.write(bytes);
    QByteArray buffer;
    return answerOn(socket, buffer);
  }

  Answer json(const QByteArray &method, const QByteArray &path, const QByteArray &body) {
    return send(head(method, path, "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body);
  }

  // Sends `start`, then `piece` up to `most` times, until an answer comes; the answer, and how
  // much of the body went before it.
  struct Race {
    Answer answer;
    qint64 sent = 0;
  };
  static Race sendUntilAnswered(QTcpSocket &socket, QByteArray &buffer, const QByteArray &start,
                                const QByteArray &piece, int most) {
    Race race;
    socket.write(start);
    for (int i = 0; i < most && socket.state() == QAbstractSocket::ConnectedState; ++i) {
      if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(0)) break;
      socket.write(piece);
      race.sent += piece.size();
      // a few pieces at most wait here, so what was sent is what the stand-in could read
      while (socket.bytesToWrite() > 2 * piece.size() && socket.waitForBytesWritten(30'000)) {
      }
    }
    buffer += socket.readAll();
    race.answer = answerOn(socket, buffer);
    return race;
  }

  // The stand-in's peak memory so far, in bytes.
  qint64 peakMemory() const {
    QFile status(u"/proc/%1/status"_s.arg(standin.pid()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
  }

  int health() const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return 0;
    socket.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray buffer;
    return answerOn(socket, buffer).status;
  }

  static QByteArray chunk(const QByteArray &bytes) {
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
  }

  QByteArray token;
};

// A parent stored a 60 MB preference: its head alone is answered, and nothing of it is kept.
TEST_F(BodyWeightE2e, ABodyPastItsRoutesLimitIsRefusedFromItsHead) {
  const QByteArray path = "/api/erp/preferences/notifications";
  const Answer refused = send(head("PUT", path, "Content-Length: " + QByteArray::number(60 * MB) + "\r\n"));
  ASSERT_EQ(refused.status, 413) << "the answer came before any of the body was sent";
  EXPECT_EQ(refused.body.value("detail", ""),
            "This is too large to send: this request takes at most 256 KB.");
  // a length past any number is past every limit too
  EXPECT_EQ(send(head("PUT", path, "Content-Length: 99999999999999999999999\r\n")).status, 413);
  // the same route still takes a preference of its size, on a new connection
  const Answer kept = json("PUT", path, R"({"value":{"voice":"calm"}})");
  EXPECT_EQ(kept.status, 200) << kept.body.dump();
}

// A route's limit is the largest its screen sends: a form's for a form, a file's for a file
// route, each refused one byte past it and taken at it.
TEST_F(BodyWeightE2e, EachRouteTakesWhatItsScreenSends) {
  struct Case {
    const char *what;
    QByteArray method, path;
    qint64 limit;
  };
  const Case cases[] = {
      {"a form", "POST", "/api/erp/student-leave/mine", 2 * MB},
      {"a preference", "PUT", "/api/erp/preferences/ai_tutor", 256 * 1024},
      {"a message with its files", "POST", "/api/comm/conversations/x1/messages",
       8 * ((5 * MB + 2) / 3 * 4) + 256 * 1024},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Answer over =
        send(head(c.method, c.path, "Content-Length: " + QByteArray::number(c.limit + 1) + "\r\n"));
    EXPECT_EQ(over.status, 413);
    // at the limit the body goes to the route, which answers it for itself
    const QByteArray body = R"({"pad":")" + QByteArray(c.limit - 10, 'a') + R"("})";
    ASSERT_EQ(body.size(), c.limit);
    const Answer at = json(c.method, c.path, body);
    EXPECT_NE(at.status, 413);
    EXPECT_NE(at.status, 0);
  }
}

// A body sent in chunks names no length: it is counted as it comes and refused at the chunk that
// passes the limit, while the rest is still on its way; nothing of it is kept, the next request
// on a connection is weighed from its head, and the service goes on answering.
TEST_F(BodyWeightE2e, AChunkedBodyIsRefusedAsItComes) {
  const QByteArray path = "/api/erp/preferences/notifications";
  const QByteArray sentence = "This is too large to send: this request takes at most 256 KB.";
  const QByteArray megabyte(MB, 'a');
  const qint64 before = peakMemory();
  ASSERT_GT(before, 0);
  {
    SCOPED_TRACE("200 MB in chunks");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray buffer;
    const Race race = sendUntilAnswered(socket, buffer, head("PUT", path, "Transfer-Encoding: chunked\r\n"),
                                        chunk(megabyte), 200);
    ASSERT_EQ(race.answer.status, 413);
    EXPECT_EQ(race.answer.body.value("detail", ""), sentence.toStdString());
    EXPECT_LT(race.sent, 200 * MB) << "refused while the body still came";
  }
  {
    SCOPED_TRACE("a chunked request within its limit, then a long one on the same connection");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(head("PUT", path, "Transfer-Encoding: chunked\r\n") + chunk(R"({"value":)") +
                 chunk(R"({"voice":"calm"}})") + "0\r\n\r\n");
    QByteArray buffer;
    const Answer small = answerOn(socket, buffer);
    EXPECT_EQ(small.status, 200) << small.body.dump();
    const Race race = sendUntilAnswered(
        socket, buffer, head("PUT", path, "Content-Length: " + QByteArray::number(100 * MB) + "\r\n"), megabyte, 100);
    ASSERT_EQ(race.answer.status, 413);
    EXPECT_EQ(race.answer.body.value("detail", ""), sentence.toStdString());
    EXPECT_LT(race.sent, 100 * MB);
  }
  {
    SCOPED_TRACE("a few bytes behind long chunk extensions: the framing weighs too");
    const QByteArray framed = "1;" + QByteArray(3000, 'x') + "\r\n \r\n";
    const Answer a = send(head("PUT", path, "Transfer-Encoding: chunked\r\n") + framed.repeated(100) + "0\r\n\r\n");
    EXPECT_EQ(a.status, 413) << a.body.dump();
  }
  // chunks the meter cannot follow are answered, never passed on unweighed
  EXPECT_EQ(send(head("PUT", path, "Transfer-Encoding: chunked\r\n") + "zz\r\n{}\r\n0\r\n\r\n").status, 400);
  EXPECT_LT(peakMemory() - before, 64 * MB);
  EXPECT_EQ(health(), 200);
}

// A chunked body weighs its framing too: sixteen senders at once, each sending a body of
// one-byte chunks (six bytes on the wire for each byte of it) far past the limit, are each
// refused, and what the stand-in holds meanwhile stays near the limit of each, not six times
// the body.
TEST_F(BodyWeightE2e, OneByteChunksCostNoMoreThanTheirLimit) {
  constexpr int senders = 16, pieces = 220;
  const QByteArray piece = QByteArray("1\r\n \r\n").repeated(10'000); // 2,200,000 chunks in all
  const qint64 before = peakMemory();
  ASSERT_GT(before, 0);
  struct Sender {
    QTcpSocket socket;
    int sent = -1; // pieces; -1: the head not yet
    QByteArray got;
  };
  std::vector<std::unique_ptr<Sender>> all;
  for (int i = 0; i < senders; ++i) {
    auto &s = *all.emplace_back(std::make_unique<Sender>());
    s.socket.connectToHost(QHostAddress::LocalHost, standin.port());
    ASSERT_TRUE(s.socket.waitForConnected(5000));
  }
  const auto answered = [](const Sender &s) { return s.got.contains("\r\n\r\n"); };
  // a stand-in that holds more than the bound is found at once, not when it runs out of memory
  const QDeadlineTimer deadline(120'000);
  for (bool busy = true; busy && !deadline.hasExpired() && peakMemory() - before <= 128 * MB;) {
    busy = false;
    for (auto &s : all) {
      const bool connected = s->socket.state() == QAbstractSocket::ConnectedState;
      // a sender stops once answered: the answer is what was weighed before it
      if (connected && s->sent <= pieces && !answered(*s) && s->socket.bytesToWrite() < piece.size()) {
        if (s->sent < 0) s->socket.write(head("POST", "/api/erp/staff", "Transfer-Encoding: chunked\r\n"));
        else s->socket.write(s->sent < pieces ? piece : QByteArray("0\r\n\r\n"));
        ++s->sent;
      }
      if (connected && s->socket.bytesToWrite() > 0) s->socket.waitForBytesWritten(10);
      s->got += s->socket.readAll();
      busy = busy || (connected && !answered(*s));
    }
  }
  ASSERT_LE(peakMemory() - before, 128 * MB);
  for (const auto &s : all) {
    ASSERT_TRUE(answered(*s)) << "a sender got no answer";
    const int status = s->got.mid(9, 3).toInt();
    EXPECT_GE(status, 400) << s->got.left(200).toStdString();
    EXPECT_LT(status, 500) << s->got.left(200).toStdString();
  }
  EXPECT_EQ(health(), 200);
}

// One connection, several requests, a body read in pieces that holds what reads like a request
// head: each request is weighed as its own.
TEST_F(BodyWeightE2e, RequestsOnOneConnectionStayApart) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, standin.port());
  ASSERT_TRUE(socket.waitForConnected(5000));
  const QByteArray lookalike = "PUT /api/erp/preferences/x HTTP/1.1 Content-Length: 99999999 ";
  const QByteArray body = R"({"value":{"pad":")" + lookalike.repeated(3000) + R"("}})";
  ASSERT_LT(body.size(), 256 * 1024);
  socket.write(head("PUT", "/api/erp/preferences/notifications",
                    "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
               body);
  QByteArray buffer;
  const Answer one = answerOn(socket, buffer);
  EXPECT_EQ(one.status, 200) << one.body.dump();
  // the next request on the same connection is weighed from its own head, a blank line before it
  // passed over
  socket.write("\r\n" +
               head("PUT", "/api/erp/preferences/ai_tutor", "Content-Length: " + QByteArray::number(MB) + "\r\n"));
  const Answer two = answerOn(socket, buffer);
  EXPECT_EQ(two.status, 413) << two.body.dump();
}

// Sent by the client, a body past its route's limit is refused with the service's own sentence,
// not as a lost connection, and the outbox keeps no such write for later.
TEST_F(BodyWeightE2e, TheClientShowsTheRefusalAndQueuesNothing) {
  struct Case {
    const char *what;
    bool put;
    QString path;
    qint64 size;
    QString sentence;
  };
  const Case cases[] = {
      {"a preference, sent before the answer", true, u"/api/erp/preferences/ai_tutor"_s, 300 * 1024,
       u"This is too large to send: this request takes at most 256 KB."_s},
      {"a homework, still sending when the answer comes", false, u"/api/erp/homework"_s, 64 * MB,
       u"This is too large to send: this request takes at most 53.6 MB."_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Json body{{"value", {{"pad", std::string(c.size, 'a')}}}};
    const ApiError e = failureOf(c.put ? client->put(c.path, body) : client->post(c.path, body));
    EXPECT_EQ(e.status, 413);
    EXPECT_EQ(e.message, c.sentence);
  }

  QTemporaryDir dir;
  Outbox outbox(*client, dir.path(), [] { return OutboxScope{u"u1"_s, u"s1"_s, u"parent"_s}; });
  outbox.load();
  const ApiError sent = failureOf(outbox.send(u"/api/erp/student-leave/mine"_s,
                                              Json{{"reason", std::string(3 * MB, 'a')}}, u"Leave"_s));
  EXPECT_EQ(sent.status, 413);
  EXPECT_EQ(sent.message, u"This is too large to send: this request takes at most 2 MB."_s);
  EXPECT_TRUE(outbox.queue().empty());
}

} // namespace
