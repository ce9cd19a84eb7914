/*
 * Exercises the GET cache inside ApiClient by watching what reaches a fake transport. The
 * fixture's default answer is a rising number, so a repeated number means the reply came from the
 * cache and a higher one means a request was sent. Time is frozen and moved by hand, which makes
 * an entry's age exact. The cases follow entries from storing, through ageing and refresh, to
 * removal by writes, token changes or the size limit. Some start a read and act before awaiting
 * it, to settle what happens to a reply that arrives late.
 */
#include "core/net/api_client.h"
#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

namespace {
struct Fixture {
  // Members are built in this order: the clock is frozen before the client exists, and the
  // transport is there when the client takes it.
  FrozenClock clock;
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient api{fake};
  Fixture() {
    // The counter lives in the mutable lambda, so it is shared by all paths of one fixture and
    // starts again at 1 in the next.
    fake->handler = [n = 0](const HttpRequest &) mutable {
      return Scripted{200, QByteArray::fromStdString(Json{{"n", ++n}}.dump())};
    };
  }
  int n(const QString &path) { return run(api.get(path))["n"].get<int>(); }
};
} // namespace

TEST(ApiCache, TimelineOfOneEntry) {
  Fixture f;
  const QString p = u"/api/erp/students?limit=100"_s;
  EXPECT_EQ(f.n(p), 1);
  f.clock.advance(10s);
  EXPECT_EQ(f.n(p), 1); // served, nothing sent
  EXPECT_EQ(f.fake->requests.size(), 1);
  // The entry is now 20 seconds old: still served, but its reply also starts a refresh. settle()
  // lets that refresh finish; only then are there two requests and a stored value of 2. At 200
  // seconds past the refresh the entry is too old to serve, and the caller waits for 3.
  f.clock.advance(10s);
  EXPECT_EQ(f.n(p), 1); // served stale, refreshed behind
  settle();
  EXPECT_EQ(f.fake->requests.size(), 2);
  EXPECT_EQ(f.n(p), 2);
  f.clock.advance(200s);
  EXPECT_EQ(f.n(p), 3); // too old: waited for
  EXPECT_EQ(f.fake->requests.size(), 3);
}

TEST(ApiCache, JoinsConcurrentGetsAndDecodesEachCopy) {
  Fixture f;
  auto both = [&]() -> QCoro::Task<bool> {
    // A QCoro task starts running when it is called, so the second get begins while the first is
    // still waiting and joins its request.
    auto a = f.api.get(u"/api/erp/classes"_s);
    auto b = f.api.get(u"/api/erp/classes"_s);
    Json ja = co_await a;
    Json jb = co_await b;
    ja["n"] = 99; // each caller owns its copy
    co_return jb["n"] == 1;
  };
  EXPECT_TRUE(run(both()));
  EXPECT_EQ(f.fake->requests.size(), 1);
}

TEST(ApiCache, PathsThatAreNeverCached) {
  Fixture f;
  for (const QString &p : {u"/api/erp/settings/general"_s, u"/api/erp/transport/bus/positions"_s,
                           u"/api/auth/me"_s, u"/api/payments/receipts"_s, u"/api/erp/library/books"_s}) {
    // Two reads in a row must give different numbers, which holds whichever argument is evaluated
    // first.
    EXPECT_NE(f.n(p), f.n(p)) << p.toStdString();
  }
  EXPECT_TRUE(ApiClient::isCacheable(u"/health"_s));
}

TEST(ApiCache, WritesClearUnlessTheirPathIsExempt) {
  Fixture f;
  f.fake->reply("POST", u"/api/erp/students"_s, 201, Json::object());
  f.fake->reply("POST", u"/api/comm/conversations/c1/messages"_s, 201, Json::object());
  f.fake->reply("POST", u"/api/erp/fails"_s, 500, Json::object());
  const QString p = u"/api/erp/classes"_s;
  f.n(p);
  // The message write leaves the cached classes alone, and so does a write that fails. The
  // successful student write empties the whole cache, although the cached entry is for another
  // path.
  run(f.api.post(u"/api/comm/conversations/c1/messages"_s, Json::object()));
  EXPECT_EQ(f.api.cachedCount(), 1);
  EXPECT_THROW(run(f.api.post(u"/api/erp/fails"_s, Json::object())), ApiError);
  EXPECT_EQ(f.api.cachedCount(), 1);
  run(f.api.post(u"/api/erp/students"_s, Json::object()));
  EXPECT_EQ(f.api.cachedCount(), 0);
}

TEST(ApiCache, TokenChangeClearsAndDropsRepliesOfTheOldToken) {
  Fixture f;
  f.api.setToken(u"a"_s);
  f.n(u"/api/erp/classes"_s);
  // Setting the same token again is not a change and keeps the entry.
  f.api.setToken(u"a"_s);
  EXPECT_EQ(f.api.cachedCount(), 1);
  f.api.setToken(u"b"_s);
  EXPECT_EQ(f.api.cachedCount(), 0);
  auto changeMidway = [&]() -> QCoro::Task<void> {
    // The read goes out under token b and its reply arrives under c. The caller still gets the
    // reply, but storing it would show one user's data to the next.
    auto pending = f.api.get(u"/api/erp/sections"_s);
    f.api.setToken(u"c"_s);
    co_await pending;
  };
  run(changeMidway());
  EXPECT_EQ(f.api.cachedCount(), 0);
}

TEST(ApiCache, ReplyThatPredatesAWriteIsNotStored) {
  Fixture f;
  f.fake->reply("PUT", u"/api/erp/classes/1"_s, 200, Json::object());
  auto readThenWrite = [&]() -> QCoro::Task<void> {
    // The read starts before the write and is awaited after it, so its reply may hold the classes
    // as they were before the change. It is returned but not stored.
    auto pending = f.api.get(u"/api/erp/classes"_s);
    co_await f.api.put(u"/api/erp/classes/1"_s, Json::object());
    co_await pending;
  };
  run(readThenWrite());
  EXPECT_EQ(f.api.cachedCount(), 0);
}

TEST(ApiCache, HoldsTwoHundredAndDropsTheEarliest) {
  Fixture f;
  // The clock stands still, so no entry ages and only the limit of 200 can remove one. The 201st
  // path pushes out p0; p1 and p200 are still served without a request.
  for (int i = 0; i < 201; ++i) f.n(u"/api/erp/p"_s + QString::number(i));
  EXPECT_EQ(f.api.cachedCount(), 200);
  const auto before = f.fake->requests.size();
  f.n(u"/api/erp/p200"_s);
  f.n(u"/api/erp/p1"_s);
  EXPECT_EQ(f.fake->requests.size(), before);
  f.n(u"/api/erp/p0"_s);
  EXPECT_EQ(f.fake->requests.size(), before + 1);
}

TEST(ApiCache, FreshBypassesTheLookupAndRefreshesTheEntry) {
  Fixture f;
  const QString p = u"/api/erp/classes"_s;
  EXPECT_EQ(f.n(p), 1);
  // The fresh read ignores the stored 1 and replaces it, so the plain read after it gives 2
  // without a third request. Asking a fresh view for its fresh view gives the same object.
  EXPECT_EQ(run(f.api.fresh().get(p))["n"], 2);
  EXPECT_EQ(f.n(p), 2);
  EXPECT_EQ(&f.api.fresh().fresh(), &f.api.fresh());
}

// Only the reads made through the fresh view skip the cache, not every read made while one waits.
TEST(ApiCache, OtherReadsKeepTheCacheWhileAFreshReadWaits) {
  Fixture f;
  const QString a = u"/api/erp/classes"_s, b = u"/api/comm/messages/unread-count"_s;
  EXPECT_EQ(f.n(a), 1);
  auto both = [&]() -> QCoro::Task<int> {
    auto waiting = f.api.fresh().get(b); // suspended until its reply arrives
    const Json other = co_await f.api.get(a);
    co_await std::move(waiting);
    co_return other["n"].get<int>();
  };
  EXPECT_EQ(run(both()), 1);
  EXPECT_EQ(f.fake->count("GET", a), 1);
}

// A 2xx body that does not decode (a cut reply, a portal's HTML) reaches the caller as a format
// error and is never served again from the cache.
TEST(ApiCache, OnlyDecodedRepliesAreStored) {
  for (const QByteArray &bad : {QByteArray("<html>Sign in to the Wi-Fi</html>"), QByteArray(R"({"items":[{"id")")}) {
    Fixture f;
    const QString p = u"/api/erp/students"_s;
    // Replies queued for one path are used in order: the bad body first, then the good one. A
    // count of 2 shows that the second read went to the transport instead of meeting the bad body
    // again.
    f.fake->replyText("GET", p, 200, bad);
    f.fake->replyText("GET", p, 200, R"({"n":5})");
    EXPECT_THROW(run(f.api.get(p)), ApiFormatError);
    EXPECT_EQ(f.api.cachedCount(), 0);
    EXPECT_EQ(f.n(p), 5);
    EXPECT_EQ(f.fake->count("GET", p), 2);
  }
}

TEST(ApiCache, FailuresAreNotCached) {
  Fixture f;
  // The transport fails once and then answers; the 7 proves that the failure was not remembered.
  f.fake->reply("GET", u"/api/erp/flaky"_s, Scripted{.fail = true});
  f.fake->reply("GET", u"/api/erp/flaky"_s, Scripted{200, "{\"n\":7}"});
  EXPECT_THROW(run(f.api.get(u"/api/erp/flaky"_s)), ApiError);
  EXPECT_EQ(f.api.cachedCount(), 0);
  EXPECT_EQ(f.n(u"/api/erp/flaky"_s), 7);
}
