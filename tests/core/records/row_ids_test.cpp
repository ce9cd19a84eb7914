// Ids given to the rows of list values before they are written or extended.
#include "core/records/settings_forms.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

using kavrel::test::J;

// Numbering starts one above the highest numeric id found anywhere in the list, and no lower than
// 1. In the last case the first row gets 8 because 7 comes after it; 2.9 leads to 3, and -4 alone
// leads to 1. Entries that aren't objects are dropped.
TEST(RowIds, NumericIdsStayAndOthersFollowTheHighest) {
  struct Case {
    const char *given, *expected;
  } cases[] = {
      {R"([{"id": 3}, {"a": 1}, {"id": "x", "b": 2}, "plain"])", R"([{"id": 3}, {"a": 1, "id": 4}, {"id": 5, "b": 2}])"},
      {R"([])", R"([])"},
      {R"(["a", 1, null])", R"([])"},
      {R"([{"id": -4}, {"id": null}])", R"([{"id": -4}, {"id": 1}])"},
      {R"([{"id": 2.9}, {}])", R"([{"id": 2.9}, {"id": 3}])"},
      {R"([{"label": "New"}, {"id": 2}, {"id": 7}])", R"([{"label": "New", "id": 8}, {"id": 2}, {"id": 7}])"},
  };
  for (const Case &c : cases) EXPECT_EQ(withRowIds(J(c.given)), J(c.expected)) << c.given;
}

TEST(RowIds, TheListGivenIsLeftAsItWas) {
  const Json given = J(R"([{"a": 1}])");
  // Taken before the call, so ids written into the given rows would show up as a difference.
  const Json copy = given;
  EXPECT_EQ(withRowIds(given)[0]["id"], 1);
  EXPECT_EQ(given, copy);
}

} // namespace
