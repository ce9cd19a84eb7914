/*
 * Pins the exact results of small helpers: heading styles and card shadows from Kv, starred
 * captions and choice rows, table and tile sizes, role keys with their assistant texts, and
 * tryLoad's handling of an exception. The tests call the helpers directly with literal input and
 * share no state, so their order doesn't matter. Several thresholds are held by two neighbouring
 * inputs, one on each side, so moving such a threshold means changing both lines.
 */
#include "core/values/kv.h"
#include "core/values/kv_rules.h"
#include "core/session/role_key.h"
#include "core/net/try_load.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kavrel;

TEST(KvHead, LetterSpacingFollowsTheSize) {
  // 18 already takes the tighter spacing: -0.36 is -0.02 times 18. At 17.9 the same factor would
  // give -0.358, but -0.1 is expected, so the spacing jumps at 18.
  EXPECT_DOUBLE_EQ(Kv::head(18).letterSpacing, -0.36);
  EXPECT_DOUBLE_EQ(Kv::head(17.9).letterSpacing, -0.1);
  // An explicit 0 must win over the spacing derived from the size, so 0 can't stand for "not
  // given".
  EXPECT_DOUBLE_EQ(Kv::head(26, {.letterSpacing = 0}).letterSpacing, 0);
  const KvHeadStyle s = Kv::head(15.5, {.color = Kv::brand, .height = 1.2, .weight = 600});
  EXPECT_EQ(s.color, Kv::brand);
  EXPECT_EQ(s.weight, 600);
  EXPECT_EQ(s.height, 1.2);
  EXPECT_EQ(Kv::head(19).color, Kv::ink);
  EXPECT_EQ(Kv::head(19).weight, 700);
  EXPECT_FALSE(Kv::head(19).height);
}

TEST(KvCardBox, ShadowsAndLip) {
  const KvCardBox card = Kv::cardBox();
  ASSERT_EQ(card.shadows.size(), 3u);
  EXPECT_EQ(card.radius, 20);
  EXPECT_EQ(card.border, Kv::rim);
  EXPECT_EQ(card.shadows[0].color, 0x0F0B1220u);
  EXPECT_EQ(card.shadows[1].spread, -6);
  // The lip is read with back() because a sheet has one more shadow, which moves the lip from
  // index 2 to 3.
  const KvShadow lip = card.shadows.back();
  EXPECT_EQ(lip.color, Kv::rim);
  EXPECT_EQ(lip.dy, 1);
  EXPECT_EQ(lip.blur, 0);
  EXPECT_EQ(lip.spread, -1);

  const KvCardBox sheet = Kv::cardBox({.radius = 18, .rim = Kv::brand, .sheet = true});
  ASSERT_EQ(sheet.shadows.size(), 4u);
  EXPECT_EQ(sheet.border, Kv::brand);
  EXPECT_EQ(sheet.shadows[2].color, 0x140A55EBu);
  EXPECT_EQ(sheet.shadows[2].dy, 28);
  EXPECT_EQ(sheet.shadows.back().color, Kv::rim); // the rim never colours the lip
  EXPECT_EQ(sheet.shadows.back().dy, 2);
}

TEST(KvRules, StarredCaptions) {
  EXPECT_EQ(parseStarred(u"Class *"_s).text, u"Class"_s);
  EXPECT_TRUE(parseStarred(u"Class *"_s).required);
  EXPECT_EQ(parseStarred(u"Class *"_s).spoken(), u"Class, required"_s);
  // The star counts only at the end and after a space; otherwise the text comes back whole, star
  // included.
  for (const QString &plain : {u"Class*"_s, u"* Class"_s, u"Cl * ass"_s, u""_s}) {
    EXPECT_FALSE(parseStarred(plain).required) << plain.toStdString();
    EXPECT_EQ(parseStarred(plain).text, plain);
  }
}

TEST(KvRules, ChoicesFromRows) {
  const Json rows =
      Json::parse(R"([{"id": 7, "name": "Seven"}, {"id": "a"}, {"name": "none"}, {"id": 2.5}])");
  // A row without an id is kept, with the id "null", and numeric ids become text.
  const auto choices = choicesFrom(rows, [](const Json &r) { return strOf(r, "name"); });
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0], (Choice{u"7"_s, u"Seven"_s}));
  EXPECT_EQ(choices[1].id, u"a"_s);
  EXPECT_EQ(choices[2].id, u"null"_s);
  EXPECT_EQ(choices[3].id, u"2.5"_s);
}

TEST(KvRules, TableCellsAndWidths) {
  // Short rows are padded with empty cells and long ones are cut to the column count.
  EXPECT_EQ(tableCells({u"x"_s}, 2), (QStringList{u"x"_s, u""_s}));
  EXPECT_EQ(tableCells({u"a"_s, u"b"_s, u"c"_s}, 2), (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(kpiTilesPerLine(520), 2);
  EXPECT_EQ(kpiTilesPerLine(521), 4);
  // The widths fit a gap of 8 between tiles: (520 - 8) / 2 = 256 and (528 - 3 * 8) / 4 = 126.
  EXPECT_DOUBLE_EQ(kpiTileWidth(520), 256);
  EXPECT_DOUBLE_EQ(kpiTileWidth(528), 126);
  // A width limit is given only once the space exceeds it; at the limit itself there is none.
  EXPECT_FALSE(formMaxWidthFor(560));
  EXPECT_EQ(formMaxWidthFor(561), 560);
  EXPECT_FALSE(contentMaxWidthFor(1100));
  EXPECT_EQ(contentMaxWidthFor(1101), 1100);
}

TEST(RoleKey, KeysAndAssistantTexts) {
  EXPECT_EQ(roleKey(u"librarian"_s), u"teacher"_s);
  EXPECT_EQ(roleKey(u"accountant"_s), u"teacher"_s);
  EXPECT_EQ(roleKey(std::nullopt), u"teacher"_s);
  for (const QString &kept : {u"principal"_s, u"student"_s, u"parent"_s, u"superadmin"_s})
    EXPECT_EQ(roleKey(kept), kept);
  EXPECT_EQ(assistantBlurb(u"admin"_s), assistantBlurb(u"principal"_s));
  EXPECT_EQ(assistantPrompts(u"superadmin"_s).first(), u"How many students are enrolled?"_s);
  EXPECT_EQ(assistantBlurb(u"student"_s), u"Ask about your own attendance, homework, fees and timetable."_s);
  EXPECT_EQ(assistantPrompts(u"student"_s).last(), u"Do I have any fees pending?"_s);
  EXPECT_EQ(assistantPrompts(u"parent"_s).size(), 4);
  EXPECT_TRUE(assistantBlurb(u"teacher"_s).startsWith(u"Ask about your classes"_s));
}

TEST(TryLoad, FailureBecomesNothing) {
  auto ok = test::run(tryLoad<int>([]() -> QCoro::Task<int> { co_return 5; }));
  EXPECT_EQ(ok, 5);
  auto failed = test::run(tryLoad<int>([]() -> QCoro::Task<int> {
    throw std::runtime_error("down");
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception comes
    // out of the awaited task.
    co_return 0;
  }));
  EXPECT_FALSE(failed);
}
