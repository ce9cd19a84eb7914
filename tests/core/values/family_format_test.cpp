/*
 * Checks how many count tiles go on one line for a given number of tiles and width.
 */
#include "core/values/family_format.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(CountTilesPerLine, WideAndNarrow) {
  EXPECT_EQ(countTilesPerLine(5, 800), 4);
  EXPECT_EQ(countTilesPerLine(3, 800), 3);
  EXPECT_EQ(countTilesPerLine(3, 400), 3);
  EXPECT_EQ(countTilesPerLine(4, 560), 2);
  EXPECT_EQ(countTilesPerLine(1, 400), 2);
}
