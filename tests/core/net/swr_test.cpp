/*
 * Checks a process-wide cache of Json values by key: how long an entry lives, how it is loaded
 * ahead and how it is dropped. The state is static, so each test clears it first. Where age
 * matters, a frozen clock is moved by hand, and prefetches run through the event loop until the
 * stored or pending state can be read.
 */
#include "core/net/swr.h"
#include "support/clock_guard.h"
#include "support/run_task.h"

#include "core/net/shared_task.h"
#include <qcoro6/qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

TEST(Swr, PeekAgesOutAfterTenMinutes) {
  FrozenClock clock;
  Swr::clear();
  Swr::put(u"k"_s, Json(5));
  clock.advance(599s);
  // At 599 seconds the entry is still served; two more make 601, past the limit of 600.
  EXPECT_EQ(Swr::peek(u"k"_s), Json(5));
  clock.advance(2s);
  EXPECT_FALSE(Swr::peek(u"k"_s));

  // the device's clock set a day on (or back) neither ages an entry nor keeps it young
  Swr::put(u"k"_s, Json(6));
  Clock::setWallForTest(Clock::now().addDays(1));
  EXPECT_EQ(Swr::peek(u"k"_s), Json(6));
  Clock::setWallForTest(Clock::now().addDays(-2));
  clock.advance(601s);
  EXPECT_FALSE(Swr::peek(u"k"_s));
}

TEST(Swr, PrefetchStoresOnceAndNeverAcrossAClear) {
  FrozenClock clock;
  Swr::clear();
  int loads = 0;
  auto loader = [&]() -> QCoro::Task<Json> {
    ++loads;
    co_return Json(loads);
  };
  Swr::put(u"old"_s, Json(0));
  clock.advance(20min);
  Swr::prefetch(u"old"_s, loader); // an old entry still counts until peeked
  EXPECT_EQ(loads, 0);
  Swr::prefetch(u"new"_s, loader);
  settle();
  // The counter is raised before it is returned, so 1 also proves that the old key started no
  // load.
  EXPECT_EQ(Swr::peek(u"new"_s), Json(1));
  EXPECT_FALSE(Swr::pending(u"new"_s));

  auto slow = []() -> QCoro::Task<Json> {
    // The wait keeps this load unfinished while the cache is cleared under it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return Json("previous school");
  };
  Swr::prefetch(u"late"_s, slow);
  ASSERT_TRUE(Swr::pending(u"late"_s));
  // Taken out before the clear, so the load can still be awaited to its end; only then does a
  // missing entry prove that its late result was discarded.
  auto pendingLoad = *Swr::pending(u"late"_s);
  Swr::clear();
  run(awaitShared(pendingLoad));
  EXPECT_FALSE(Swr::peek(u"late"_s));

  Swr::prefetch(u"bad"_s, []() -> QCoro::Task<Json> { throw std::runtime_error("x"); co_return Json(); });
  settle();
  EXPECT_FALSE(Swr::peek(u"bad"_s));
  EXPECT_FALSE(Swr::pending(u"bad"_s));
}

TEST(Swr, InvalidateByText) {
  Swr::clear();
  Swr::put(u"/api/erp/records/academic-houses"_s, Json(1));
  Swr::put(u"/api/erp/records/academic-terms"_s, Json(1));
  Swr::put(u"/api/erp/records/fees"_s, Json(1));
  Swr::invalidate(u"/api/erp/records/academic-"_s);
  EXPECT_FALSE(Swr::peek(u"/api/erp/records/academic-houses"_s));
  EXPECT_FALSE(Swr::peek(u"/api/erp/records/academic-terms"_s));
  EXPECT_TRUE(Swr::peek(u"/api/erp/records/fees"_s));
}
