/*
 * Checks when a repeated write carries the same Idempotency-Key and when it gets a new one. A
 * OnceKey holds the keys, and through(client) gives a view that adds them to writes made with it.
 * The requests end in a FakeTransport, which plays the scripted outcomes and records what was
 * sent, so the tests compare keys by the position of each request. A test that reuses the fixture
 * must therefore clear the recorded requests or count on from the earlier ones.
 */
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/once_key.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {
const QString kVoucher = u"/api/erp/ledger/entries"_s;
const Json kBody = Json{{"kind", "payment"}, {"amount", 500}};

// Turns the outcome into a number: the error's status if the call failed, 0 when no answer came,
// and 200 for every success, whatever 2xx was sent.
QCoro::Task<int> statusOf(QCoro::Task<Json> task) {
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    co_return e.status;
  }
  co_return 200;
}

struct OnceKeyTest : ::testing::Test {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  OnceKey once;

  // Each press makes a new view, so a key that survives between presses is held by once and not by
  // the view.
  int post(const Json &body = kBody) { return run(statusOf(once.through(client).post(kVoucher, body))); }
  QByteArray keyOf(int i) const { return fake->requests.at(i).header("Idempotency-Key"); }
};
} // namespace

// What happens to the key of a second press after the first one's outcome.
TEST_F(OnceKeyTest, SecondPressKeepsTheKeyOnlyWhileTheFirstMayHaveBeenStored) {
  struct Case {
    const char *name;
    Scripted first;
    bool sameKey;
  };
  // The key is kept where the outcome is unknown: a reply that comes too late may belong to a
  // write that was stored, and so may a 503. A 409 is a definite refusal, so the next press is a
  // new write.
  const Case cases[] = {
      {"no answer", Scripted{.fail = true}, true},
      {"timed out", Scripted{.status = 200, .body = "{}", .delay = std::chrono::minutes(5)}, true},
      {"server failure", Scripted{503, R"({"detail":"busy"})"}, true},
      {"refused", Scripted{409, R"({"detail":"Period closed"})"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fake->requests.clear();
    // Drops any key still held, so that each case starts without one from the case before.
    once.forget();
    fake->reply("POST", kVoucher, c.first);
    fake->reply("POST", kVoucher, Scripted{200, R"({"id":"e1"})"});
    post();
    EXPECT_EQ(post(), 200);
    ASSERT_EQ(fake->requests.size(), 2);
    EXPECT_FALSE(keyOf(0).isEmpty());
    EXPECT_EQ(keyOf(0) == keyOf(1), c.sameKey);
  }
}

// Keys are remembered per body, so sending another amount does not displace the key of a lost
// write. By request: 500 gets key A and is lost, 600 gets B, 500 goes again with A and is stored,
// and the last 500 gets a new key C.
TEST_F(OnceKeyTest, AnsweredOrChangedIsANewWrite) {
  fake->reply("POST", kVoucher, Scripted{.fail = true});
  fake->reply("POST", kVoucher, Scripted{200, R"({"id":"e1"})"});
  post();                                        // lost
  post(Json{{"kind", "payment"}, {"amount", 600}}); // changed, stored
  post();                                        // the first again: still its key
  post();                                        // stored before, so a new voucher
  ASSERT_EQ(fake->requests.size(), 4);
  EXPECT_NE(keyOf(0), keyOf(1));
  EXPECT_EQ(keyOf(0), keyOf(2));
  EXPECT_NE(keyOf(2), keyOf(3));
  // another form's keys are its own
  OnceKey other;
  fake->reply("POST", kVoucher, Scripted{.fail = true});
  post();
  run(statusOf(other.through(client).post(kVoucher, kBody)));
  EXPECT_NE(keyOf(4), keyOf(5));
}

// A submission of two writes that failed after the first: the retry replays the first.
TEST_F(OnceKeyTest, ASubmissionKeepsItsKeysUntilItSucceeded) {
  // With this span a write's own success does not drop its key; forget() does. Even positions are
  // /a and odd ones /b, so requests 2 and 3 repeat the keys of 0 and 1, while 4 and 5, sent after
  // forget(), have new ones.
  OnceKey parts(OnceKey::Span::submission);
  fake->reply("POST", u"/a"_s, Scripted{200, "{}"});
  fake->reply("POST", u"/b"_s, Scripted{.fail = true});
  fake->reply("POST", u"/b"_s, Scripted{200, "{}"});
  const auto submit = [&] {
    run(statusOf(parts.through(client).post(u"/a"_s, kBody)));
    return run(statusOf(parts.through(client).post(u"/b"_s, kBody)));
  };
  EXPECT_EQ(submit(), 0);
  EXPECT_EQ(submit(), 200);
  parts.forget();
  submit();
  ASSERT_EQ(fake->requests.size(), 6);
  EXPECT_EQ(keyOf(0), keyOf(2));
  EXPECT_EQ(keyOf(1), keyOf(3));
  EXPECT_NE(keyOf(0), keyOf(4));
  EXPECT_NE(keyOf(1), keyOf(5));
}

TEST_F(OnceKeyTest, FacadesOnTheViewCarryKeysAndTheClientItselfDoesNot) {
  fake->reply("PATCH", u"/api/erp/hr/leave/l1"_s, Scripted{200, "{}"});
  fake->reply("PUT", u"/api/erp/x"_s, Scripted{200, "{}"});
  fake->reply("DELETE", u"/api/erp/x"_s, Scripted{200, "{}"});
  fake->reply("GET", u"/api/erp/x"_s, Scripted{200, "{}"});
  ErpApi erp(once.through(client));
  run(erp.decideLeave(u"l1"_s, u"approved"_s));
  run(once.through(client).put(u"/api/erp/x"_s, Json::object()));
  run(once.through(client.fresh()).del(u"/api/erp/x"_s));
  run(once.through(client).get(u"/api/erp/x"_s));
  run(client.put(u"/api/erp/x"_s, Json::object()));
  ASSERT_EQ(fake->requests.size(), 5);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(keyOf(i).isEmpty()) << i;
  EXPECT_TRUE(keyOf(3).isEmpty());
  EXPECT_TRUE(keyOf(4).isEmpty());
  // a key given by hand is kept
  run(once.through(client).writeOnce("PUT", u"/api/erp/x"_s, Json::object(), u"mine"_s));
  EXPECT_EQ(fake->requests.back().header("Idempotency-Key"), "mine");
}
