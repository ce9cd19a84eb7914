// The real transport against two servers on this machine: a redirect to another origin is
// not followed, so the token, the identity and a 307's body stay with the service.
#include "core/net/http_transport.h"
#include "support/run_task.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {

// Both tests use this reply as the mark of a followed redirect: a status of 200 can only come from
// the request after it.
const QByteArray kOk = ScriptedServer::ok("{}");

// An absolute address in Location leads to another server, a bare path back to the same one. The
// zero length ends the reply at its headers.
QByteArray redirectTo(const QString &where, int status) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + where.toUtf8() +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace

TEST(Redirects, AnotherOriginNeverReceivesCredentials) {
  // Following a 307 repeats the method and body, while a 302 commonly turns a POST into a GET, so
  // both are tried.
  for (int status : {302, 307}) {
    SCOPED_TRACE(status);
    ScriptedServer elsewhere({kOk});
    ScriptedServer service({redirectTo(elsewhere.base() + u"/steal"_s, status)});
    auto transport = makeNetworkTransport();
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl(service.base() + u"/api/erp/students"_s);
    r.headers = {{"Authorization", "Bearer secret-token"}, {"X-Kavrel-Identity", "second-id"},
                 {"Content-Type", "application/json"}};
    r.body = R"({"password":"pw"})";
    // Declared outside the try because the transport may throw or hand back the redirect itself;
    // either passes while the status is not 200.
    HttpReply reply;
    try {
      reply = run(transport->send(r));
    } catch (const TransportError &) {
    }
    EXPECT_EQ(service.received.size(), 1);
    EXPECT_TRUE(elsewhere.received.isEmpty());
    // Has something to loop over only when the check above failed, and then tells which secret got
    // out.
    for (const QByteArray &sent : elsewhere.received) {
      EXPECT_FALSE(sent.contains("secret-token"));
      EXPECT_FALSE(sent.contains("second-id"));
      EXPECT_FALSE(sent.contains("password"));
    }
    EXPECT_NE(reply.status, 200);
  }
}

TEST(Redirects, TheSameOriginIsFollowed) {
  ScriptedServer front({redirectTo(u"/api/next"_s, 302), kOk});
  auto transport = makeNetworkTransport();
  HttpRequest r;
  r.method = "GET";
  r.url = QUrl(front.base() + u"/api/erp/students"_s);
  HttpReply reply;
  try {
    reply = run(transport->send(r));
  } catch (const TransportError &) {
  }
  EXPECT_EQ(reply.status, 200);
  // Must hold before the second request is indexed.
  ASSERT_EQ(front.received.size(), 2);
  EXPECT_TRUE(front.received[1].startsWith("GET /api/next "));
}
