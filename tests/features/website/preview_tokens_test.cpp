// A draft preview's token opens its school's draft until the moment its reply said it ends.
#include "website/preview_tokens.h"

#include <gtest/gtest.h>

using namespace kavrel::standin;
using namespace Qt::StringLiterals;

TEST(PreviewTokens, ATokenOpensItsSchoolUntilItEndsAndNotAfter) {
  PreviewTokens tokens;
  const qint64 start = 1'000'000;
  tokens.issue(u"a"_s, u"school-1"_s, start);
  tokens.issue(u"b"_s, u"school-2"_s, start + 600);
  EXPECT_EQ(tokens.schoolOf(u"a"_s, start), u"school-1"_s);
  EXPECT_EQ(tokens.schoolOf(u"a"_s, start + PreviewTokens::lifetimeSeconds - 1), u"school-1"_s);
  EXPECT_EQ(tokens.schoolOf(u"a"_s, start + PreviewTokens::lifetimeSeconds), QString());
  EXPECT_EQ(tokens.schoolOf(u"a"_s, start), QString()); // once ended, gone for good
  EXPECT_EQ(tokens.schoolOf(u"b"_s, start + PreviewTokens::lifetimeSeconds), u"school-2"_s);
  EXPECT_EQ(tokens.schoolOf(u"unknown"_s, start), QString());
}
