// The exam forms' school hours, read once and kept for every later ask.
#include "features/exams/exams_kit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

TEST(SchoolHoursOnce, KeptHoursStayWholeAfterEachAsk) {
  SchoolHoursOnce once;
  once.read = SchoolHours(600, 900, u"Asia/Dubai"_s, std::chrono::seconds(4 * 3600));
  for (int ask = 0; ask < 2; ++ask) {
    const SchoolHours got = test::run(once.get(nullptr));
    EXPECT_EQ(got.timezone(), u"Asia/Dubai"_s) << "ask " << ask;
  }
  ASSERT_TRUE(once.read);
  EXPECT_EQ(once.read->timezone(), u"Asia/Dubai"_s);
}

} // namespace
} // namespace kavrel::exams
