/*
 * Drives ApiClient through a fake transport, from the shape of a request to the error a caller
 * sees, with token renewal and line streams between. Replies are scripted by method and path, or
 * by a handler that reads the request where the answer must depend on the token. A token that is
 * due is renewed before sending, and a 401 leads to a renewal and one repeat of the call. Here
 * run() waits for a task's result, and errorOf() gives the ApiError it ends in. Where due times
 * matter, the clock is frozen before the token is set.
 */
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "support/client_fixture.h"
#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <qcoro6/qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

namespace {

// Times are in seconds. The tag changes nothing but the token's text, so two tokens with the same
// lifetime can be told apart in a header.
QString jwt(qint64 iat, qint64 exp, const char *tag = "a") { return tokenWith(Json{{"iat", iat}, {"exp", exp}, {"t", tag}}); }

using ApiClientFixture = ClientFixture;

} // namespace

TEST(ApiClientErrors, MapsEveryStatusToItsSentence) {
  struct Case { QString path; int status; QByteArray body; QString message; };
  // On the two login paths a 401 keeps the server's own sentence, since there it means wrong
  // credentials; elsewhere it becomes the expired sentence, and a 403 becomes the fixed forbidden
  // one. Otherwise the text comes from "detail" or "error.message": a list is shown as its JSON
  // and a number as its digits. When the text is null or missing, or the body is not JSON, the
  // sentence names the status instead.
  const Case cases[] = {
      {u"/api/auth/login"_s, 401, R"({"detail":"Wrong password"})", u"Wrong password"_s},
      {u"/api/auth/login-by-id"_s, 401, R"({"error":{"message":"No such ID"}})", u"No such ID"_s},
      {u"/api/erp/students"_s, 401, R"({"detail":"expired"})", ApiError::expired},
      {u"/api/erp/students"_s, 403, R"({"detail":"Nope"})", ApiError::forbidden},
      {u"/api/erp/x"_s, 404, R"({"detail":"Not here"})", u"Not here"_s},
      {u"/api/erp/x"_s, 422, R"({"detail":[{"loc":"a"}]})", u"[{\"loc\":\"a\"}]"_s},
      {u"/api/erp/x"_s, 409, R"({"error":{"code":"x"}})", u"Something went wrong (409)."_s},
      {u"/api/erp/x"_s, 400, R"({"error":{"message":12}})", u"12"_s},
      {u"/api/erp/x"_s, 400, R"({"error":{"message":null}})", u"Something went wrong (400)."_s},
      {u"/api/erp/x"_s, 404, R"({"detail":null})", u"Something went wrong (404)."_s},
      {u"/api/erp/x"_s, 502, "<html>bad gateway</html>", u"Something went wrong (502)."_s},
      {u"/api/erp/x"_s, 500, "", u"Something went wrong (500)."_s},
  };
  for (const auto &c : cases) {
    ApiError e = ApiClient::errorFor(c.status, c.path, c.body);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.message, c.message) << c.path.toStdString() << " " << c.status;
  }
  // Field errors under "details" are kept beside the message, so a form can point at the field.
  ApiError withDetails = ApiClient::errorFor(422, u"/x"_s, R"({"error":{"message":"Bad","details":{"f":"x"}}})");
  ASSERT_TRUE(withDetails.details);
  EXPECT_EQ((*withDetails.details)["f"], "x");
}

TEST(ApiClientErrors, TransportFailuresAndBadBodies) {
  ApiClientFixture f;
  f.fake->reply("GET", u"/api/auth/me"_s, Scripted{.fail = true});
  EXPECT_EQ(errorOf(f.api.get(u"/api/auth/me"_s)).message, ApiError::noAnswer);
  // A delay of 31 seconds is past the default limit. Status 0 marks a call that got no HTTP
  // answer, which keeps it apart from an error sent by the server.
  f.fake->reply("GET", u"/api/erp/slow"_s, Scripted{.delay = 31s});
  ApiError slow = errorOf(f.api.get(u"/api/erp/slow"_s));
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.message, ApiError::timedOut);
  // a per-call limit raises the bar
  f.fake->reply("POST", u"/api/ai/long"_s, Scripted{.status = 200, .body = "{}", .delay = 100s});
  EXPECT_NO_THROW(run(f.api.postSlow(u"/api/ai/long"_s, Json::object(), 120s)));
  // 2xx bodies that are not JSON or not UTF-8 are a readable error, not a crash
  f.fake->replyText("GET", u"/api/erp/html"_s, 200, "<html>");
  // The error keeps status 200: the server did answer, but the body could not be read.
  EXPECT_EQ(errorOf(f.api.get(u"/api/erp/html"_s)).status, 200);
  // The byte E9 is é in Latin-1 but not valid UTF-8 before a closing quote, so decoding fails.
  f.fake->replyText("GET", u"/api/erp/latin"_s, 200, "\"caf\xe9\"");
  EXPECT_THROW(run(f.api.get(u"/api/erp/latin"_s)), ApiFormatError);
  // An empty body is a valid reply and decodes to null, not to a format error.
  f.fake->replyText("GET", u"/api/erp/empty"_s, 204, "");
  EXPECT_TRUE(run(f.api.get(u"/api/erp/empty"_s)).is_null());
}

TEST(ApiClientHeaders, BearerIdentityAndBodies) {
  ApiClientFixture f;
  f.fake->reply("POST", u"/api/erp/a"_s, 200, Json::object());
  f.fake->reply("POST", u"/api/auth/login"_s, 200, Json::object());
  f.api.setToken(u"tok"_s);
  f.api.setIdentity(u"second"_s);
  // The keys are given as b, then a, and the body must keep that order instead of sorting them.
  run(f.api.post(u"/api/erp/a"_s, Json{{"b", 1}, {"a", 2}}));
  const HttpRequest &r = f.fake->requests.last();
  EXPECT_EQ(r.header("Authorization"), "Bearer tok");
  EXPECT_EQ(r.header("X-Kavrel-Identity"), "second");
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.body, R"({"b":1,"a":2})");
  // Without a body there is no Content-Type either, since nothing is there to describe.
  run(f.api.post(u"/api/erp/a"_s));
  EXPECT_FALSE(f.fake->requests.last().hasHeader("Content-Type"));
  EXPECT_TRUE(f.fake->requests.last().body.isEmpty());
  // postAs with no token sends no Authorization even though the client holds one
  run(f.api.postAs(u"/api/auth/login"_s, Json::object(), std::nullopt));
  EXPECT_FALSE(f.fake->requests.last().hasHeader("Authorization"));
  // The token passed to postAs is used for that call in place of the one the client holds.
  run(f.api.postAs(u"/api/auth/login"_s, Json::object(), u"other"_s));
  EXPECT_EQ(f.fake->requests.last().header("Authorization"), "Bearer other");
}

// A path that climbs, skips a segment or carries a fragment would land on another route than
// the one meant: the call fails with a sentence and nothing is sent. An id percent-encoded stays
// inside its segment and goes out as it is.
TEST(ApiClientPaths, PathsThatReachAnotherRouteAreNeverSent) {
  ApiClientFixture f;
  // Dots written as %2e count as dots in either case and in any mix, because a server may decode
  // them before it picks the route. An empty segment and a # are refused too. Reads are held to
  // the same rule as writes, and the 400 is made by the client: the transport records no request.
  for (const QString &path : {u"/api/erp/x/5/../../admin"_s, u"/api/erp/x/.."_s, u"/api/erp/x/./pay"_s,
                              u"/api/erp/x/%2e%2E/pay"_s, u"/api/erp/x/.%2E"_s, u"/api/erp/x//pay"_s,
                              u"/api/erp/x/5#/pay"_s, u"/api/erp/x/../admin?q=1"_s}) {
    const ApiError write = errorOf(f.api.patch(path, Json::object()));
    EXPECT_EQ(write.status, 400) << path.toStdString();
    EXPECT_EQ(write.message, u"This record's address is not valid, so nothing was sent."_s) << path.toStdString();
    EXPECT_EQ(errorOf(f.api.get(path)).status, 400) << path.toStdString();
  }
  EXPECT_TRUE(f.fake->requests.isEmpty());
  // encodeComponent turns each slash of the id into %2F, so the dots no longer stand alone between
  // slashes and the id remains one segment.
  const QString crafted = u"/api/erp/x/"_s + encodeComponent(u"5/../../admin"_s) + u"/pay"_s;
  // These must pass: the encoded id, two dots inside a longer segment, dots in the query, and a
  // trailing slash. Each goes out exactly as written.
  for (const QString &path : {crafted, u"/api/erp/x/5..6/pay?next=../a"_s, u"/api/erp/x/"_s}) {
    f.fake->reply("PATCH", path, 200, Json::object());
    EXPECT_NO_THROW(run(f.api.patch(path, Json::object()))) << path.toStdString();
    EXPECT_EQ(FakeTransport::pathOf(f.fake->requests.last()), path);
  }
}

TEST(ApiClientRenewal, DueTimesFromTheTokenLifetime) {
  FrozenClock clock;
  const QDateTime now = Clock::now();
  // The due time counts from now, not from the token's own issue time. Short tokens are renewed at
  // two thirds of their life (120 s gives 80), long ones a minute before the end (3600 s gives
  // 3540). The rules meet at 180 s, where both give 120; at 181 s the minute rule gives 121.
  EXPECT_EQ(ApiClient::renewDueFor(jwt(1000, 1120)), now.addSecs(80));
  EXPECT_EQ(ApiClient::renewDueFor(jwt(1000, 4600)), now.addSecs(3540));
  EXPECT_EQ(ApiClient::renewDueFor(jwt(0, 181)), now.addSecs(121));
  EXPECT_EQ(ApiClient::renewDueFor(jwt(0, 180)), now.addSecs(120));
  // No due time can be worked out from text that is not a token in three parts, from a middle part
  // that does not decode, or from a lifetime of zero. Such tokens are not renewed ahead of time.
  EXPECT_FALSE(ApiClient::renewDueFor(u"opaque-token"_s));
  EXPECT_FALSE(ApiClient::renewDueFor(u"a.b"_s));
  EXPECT_FALSE(ApiClient::renewDueFor(u"a.!!!.c"_s));
  EXPECT_FALSE(ApiClient::renewDueFor(jwt(100, 100)));
  EXPECT_FALSE(ApiClient::renewDueFor(std::nullopt));
  EXPECT_EQ(ApiClient::lifetimeOf(jwt(10, 130)), 120s);
}

TEST(ApiClientRenewal, RenewsBeforeSendingOnceDue) {
  // The clock must be frozen before setToken, which starts the token's life: with 120 seconds it
  // falls due after 80.
  FrozenClock clock;
  ApiClientFixture f;
  int refreshes = 0;
  f.api.setToken(jwt(0, 120, "old"));
  f.api.setRefresher([&]() -> QCoro::Task<std::optional<QString>> {
    ++refreshes;
    co_return jwt(0, 120, "new");
  });
  f.fake->reply("GET", u"/api/erp/a"_s, 200, Json::object());
  run(f.api.get(u"/api/erp/a"_s));
  EXPECT_EQ(refreshes, 0);
  clock.advance(81s);
  // Without this the second read could be answered from the cache, and no request would show which
  // token is in use.
  f.api.clearCache();
  run(f.api.get(u"/api/erp/a"_s));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(f.fake->requests.last().header("Authorization"), "Bearer " + jwt(0, 120, "new").toLatin1());
}

TEST(ApiClientRenewal, ConcurrentUnauthorisedCallsShareOneRefresh) {
  ApiClientFixture f;
  int refreshes = 0;
  f.api.setToken(u"stale"_s);
  f.api.setRefresher([&]() -> QCoro::Task<std::optional<QString>> {
    ++refreshes;
    // The pause keeps the refresh open long enough for the second call's 401 to arrive while it
    // runs, so that call has to wait for the same refresh instead of starting its own.
    co_await QCoro::sleepFor(5ms);
    co_return u"fresh"_s;
  });
  f.fake->handler = [](const HttpRequest &r) {
    return r.header("Authorization") == "Bearer fresh" ? Scripted{200, R"({"ok":true})"} : Scripted{401, "{}"};
  };
  auto both = [&]() -> QCoro::Task<int> {
    auto a = f.api.post(u"/api/erp/one"_s, Json::object());
    auto b = f.api.post(u"/api/erp/two"_s, Json::object());
    Json ra = co_await a;
    Json rb = co_await b;
    co_return int(ra["ok"].get<bool>()) + int(rb["ok"].get<bool>());
  };
  EXPECT_EQ(run(both()), 2);
  EXPECT_EQ(refreshes, 1);
  // Each call is sent twice, once with the stale token and once with the fresh one.
  EXPECT_EQ(f.fake->count("POST", u"/api/erp/one"_s), 2);
  EXPECT_EQ(f.fake->count("POST", u"/api/erp/two"_s), 2);
}

TEST(ApiClientRenewal, FailedRenewalEndsInTheExpiredSentence) {
  ApiClientFixture f;
  f.api.setToken(u"stale"_s);
  f.api.setRefresher([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
  f.fake->reply("GET", u"/api/erp/a"_s, 401, Json{{"detail", "token expired"}});
  // With no new token there is nothing to repeat the call with, so it is sent once, and the caller
  // gets the expired sentence instead of the server's detail.
  ApiError e = errorOf(f.api.get(u"/api/erp/a"_s));
  EXPECT_EQ(e.status, 401);
  EXPECT_EQ(e.message, ApiError::expired);
  EXPECT_EQ(f.fake->count("GET", u"/api/erp/a"_s), 1);
  // renewal-exempt paths are never retried
  f.fake->reply("POST", u"/api/auth/refresh"_s, 401, Json{{"detail", "no"}});
  errorOf(f.api.post(u"/api/auth/refresh"_s, Json::object()));
  EXPECT_EQ(f.fake->count("POST", u"/api/auth/refresh"_s), 1);
}

TEST(ApiClientRenewal, RenewSharesAndSkipsWhenAlreadyRenewed) {
  ApiClientFixture f;
  int calls = 0;
  f.api.setRefresher([&]() -> QCoro::Task<std::optional<QString>> {
    ++calls;
    QString next = u"t"_s + QString::number(calls);
    co_return next;
  });
  f.api.setToken(u"t0"_s);
  // The second argument is the token the caller saw fail. It is not the one held, so a renewal has
  // already happened: the held token is returned and the refresher is not called. When they match,
  // a renewal runs; passing true renews in any case.
  EXPECT_EQ(run(f.api.renew(false, u"older"_s)), u"t0"_s); // someone already renewed
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(run(f.api.renew(false, u"t0"_s)), u"t1"_s);
  EXPECT_EQ(run(f.api.renew(true, std::nullopt)), u"t2"_s);
  EXPECT_EQ(f.api.token(), u"t2"_s);
}

// A call answered 401 is repeated only with a renewal of the same user's token: when someone
// else signed in meanwhile, it fails as expired and is never sent with their token.
TEST(ApiClientRenewal, RetryOnlyWithTheSameUsersToken) {
  // The "sub" value names the user. The two tokens of user-a differ only in n, as a renewed token
  // differs from the one it replaces.
  const QString a1 = tokenWith({{"sub", "user-a"}, {"n", 1}}), a2 = tokenWith({{"sub", "user-a"}, {"n", 2}});
  const QString b = tokenWith({{"sub", "user-b"}});
  struct Case {
    QString renewed;
    bool retried;
  };
  for (const Case &c : {Case{a2, true}, Case{b, false}}) {
    ApiClientFixture f;
    f.api.setToken(a1);
    f.api.setRefresher([&]() -> QCoro::Task<std::optional<QString>> { co_return c.renewed; });
    f.fake->handler = [&](const HttpRequest &r) {
      // Any token but a1 would be accepted, so a repeat sent with b would succeed and show up in
      // the count. The checks below expect one request and a 401 in that case.
      return r.header("Authorization") == "Bearer " + a1.toLatin1() ? Scripted{401, "{}"} : Scripted{201, "{}"};
    };
    const QString path = u"/api/erp/attendance/bulk"_s;
    if (c.retried) {
      EXPECT_EQ(run(f.api.post(path, Json::object())), Json::object());
    } else {
      EXPECT_EQ(errorOf(f.api.post(path, Json::object())).status, 401);
    }
    EXPECT_EQ(f.fake->count("POST", path), c.retried ? 2 : 1);
    for (const auto &r : f.fake->requests) EXPECT_NE(r.header("Authorization"), "Bearer " + b.toLatin1());
  }
}

TEST(ApiClientValues, ItemsAndMeta) {
  // Rows come from a bare array or from an "items" array; any other shape gives an empty list
  // instead of an error.
  EXPECT_EQ(ApiClient::items(Json::array({{{"a", 1}}})).size(), 1u);
  EXPECT_EQ(ApiClient::items(Json{{"items", Json::array({Json::object(), Json::object()})}}).size(), 2u);
  EXPECT_TRUE(ApiClient::items(Json{{"items", 3}}).empty());
  EXPECT_TRUE(ApiClient::items(Json(3)).empty());
  // Without "has_next" the answer is worked out: 200 + 100 reaches past 250, so there is no next
  // page, while 0 + 100 does not, so there is one. A "has_next" from the server wins over the sum.
  // A total sent as text gives no meta at all.
  auto m = ApiClient::meta(Json{{"meta", {{"total", 250}, {"offset", 200}, {"limit", 100}}}});
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->hasNext);
  m = ApiClient::meta(Json{{"meta", {{"total", 250}, {"offset", 200}, {"limit", 100}, {"has_next", true}}}});
  EXPECT_TRUE(m->hasNext);
  EXPECT_TRUE(ApiClient::meta(Json{{"meta", {{"total", 250}, {"offset", 0}, {"limit", 100}}}})->hasNext);
  EXPECT_FALSE(ApiClient::meta(Json{{"meta", {{"total", "250"}, {"offset", 0}, {"limit", 100}}}}));
  EXPECT_FALSE(ApiClient::meta(Json::array()));
}

TEST(ApiClientValues, MultipartBody) {
  // The boundary is made from the clock, so the time must be fixed for the body to be compared
  // byte for byte.
  FrozenClock clock(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
  auto [body, type] = ApiClient::multipartBody({{u"title"_s, u"Näme"_s}, {u"a\"b"_s, u"v"_s}}, "BYTES",
                                               u"application/pdf"_s, u"my \"file\".pdf"_s);
  // The boundary holds the time in microseconds, written in base 36. Double quotes in field and
  // file names become underscores, as a quote would end the quoted value in the header early.
  const QByteArray boundary = "kavrel-" + QByteArray::number(1'700'000'000'000'000LL, 36);
  EXPECT_EQ(type, "multipart/form-data; boundary=" + boundary);
  const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" +
                              QString(u"Näme"_s).toUtf8() + "\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"a_b\"\r\n\r\nv\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"my _file_.pdf\"\r\n"
                              "Content-Type: application/pdf\r\n\r\nBYTES\r\n--" +
                              boundary + "--\r\n";
  EXPECT_EQ(body, expected);
}

TEST(ApiClientStream, LinesBadLinesAndSilence) {
  ApiClientFixture f;
  // The pieces cut one object in the middle and one line ending between its \r and \n, so a line
  // must be put together across pieces. Blank lines are skipped, and the last line counts although
  // no line break follows it.
  f.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s,
                Scripted{.status = 200,
                         .pieces = {{"{\"type\":\"lesson\"}\r\n\r\n{\"type\":"}, {"\"step\"}\r"}, {"\n  \n{\"type\":\"done\"}"}}});
  auto lines = run(f.api.postLines(Json{{"topic", "x"}}));
  EXPECT_EQ(f.fake->requests.last().header("Accept"), "application/x-ndjson");
  std::vector<std::string> types;
  while (auto m = run(lines->next())) types.push_back((*m)["type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"lesson", "step", "done"}));

  ApiClientFixture bad;
  // The second line is valid JSON but not an object. The good line before it is still delivered,
  // and the error comes only when the bad one is asked for.
  bad.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 200, .pieces = {{"{\"a\":1}\n[1,2]\n"}}});
  auto b = run(bad.api.postLines(Json::object()));
  EXPECT_TRUE(run(b->next()));
  EXPECT_THROW(run(b->next()), ApiFormatError);

  ApiClientFixture quiet;
  quiet.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s,
                    Scripted{.status = 200, .pieces = {{"{\"a\":1}\n"}, {"{\"b\":1}\n", 90s}}});
  auto q = run(quiet.api.postLines(Json::object()));
  EXPECT_TRUE(run(q->next()));
  try {
    run(q->next());
    // Reached only if the read does not throw, in which case the test would otherwise pass without
    // checking anything.
    ADD_FAILURE();
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.message, ApiError::silent);
  }

  ApiClientFixture refused;
  // The error body arrives in two pieces and is valid JSON only when joined, so a refused stream
  // must be read to its end before its message is taken.
  refused.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 429, .pieces = {{R"({"detail":"Quota")"}, {"}"}}});
  EXPECT_EQ(errorOf(refused.api.postLines(Json::object())).message, u"Quota"_s);
}

TEST(ApiClientStream, RetriesOnceAfterUnauthorised) {
  ApiClientFixture f;
  f.api.setToken(u"old"_s);
  f.api.setRefresher([]() -> QCoro::Task<std::optional<QString>> { co_return u"new"_s; });
  // The 401 arrives before any line, so the stream can be opened again with the new token and the
  // caller sees only the second one; that makes two requests.
  f.fake->handler = [](const HttpRequest &r) {
    return r.header("Authorization") == "Bearer new" ? Scripted{.status = 200, .pieces = {{"{\"type\":\"done\"}\n"}}}
                                                     : Scripted{.status = 401};
  };
  auto lines = run(f.api.postLines(Json::object()));
  EXPECT_TRUE(run(lines->next()));
  EXPECT_EQ(f.fake->requests.size(), 2);

  ApiClientFixture none;
  none.api.setToken(u"old"_s);
  none.api.setRefresher([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
  none.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 401});
  // When renewal gives no token, opening the stream itself fails, and no line reader is returned.
  EXPECT_EQ(errorOf(none.api.postLines(Json::object())).message, ApiError::expired);
}
