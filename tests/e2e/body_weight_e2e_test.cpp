// What a request body may weigh: a body past what its route's screen sends is refused 413 with a
// sentence, from its head alone (the stand-in reads no more of it) or, sent in chunks, once read;
// a file route takes its screen's file; a connection that sends several requests keeps its
// requests apart.
#include "e2e/standin_fixture.h"

#include <QTcpSocket>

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

// A body sent in chunks names no length: it is weighed once read.
TEST_F(BodyWeightE2e, AChunkedBodyIsWeighedOnceRead) {
  QByteArray chunked;
  const QByteArray piece = QByteArray(64 * 1024, 'a');
  chunked += QByteArray::number(1, 16) + "\r\n{\r\n";
  for (int i = 0; i < 5; ++i)
    chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
  chunked += "0\r\n\r\n";
  const Answer a =
      send(head("PUT", "/api/erp/preferences/ai_tutor", "Transfer-Encoding: chunked\r\n") + chunked);
  EXPECT_EQ(a.status, 413) << a.body.dump();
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
  // the next request on the same connection is weighed from its own head
  socket.write(
      head("PUT", "/api/erp/preferences/ai_tutor", "Content-Length: " + QByteArray::number(MB) + "\r\n"));
  const Answer two = answerOn(socket, buffer);
  EXPECT_EQ(two.status, 413) << two.body.dump();
}

} // namespace
