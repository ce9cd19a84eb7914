/*
 * Exercises the child switcher, the count tiles and the privacy rows against fake storage and a
 * fake URL opener. A click on a chip sets the active child and stores its id, then calls the
 * callback; a failed write does not hold that back. The tiles choose their columns from the width,
 * so those tests resize and show the widget before they read positions.
 */
#include "core/session/active_child.h"
#include "features/common/family_bits.h"
#include "features/common/glue_snack.h"
#include "features/common/platform_widgets.h"
#include "features/common/privacy_rows.h"
#include "core/session/app_config.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own fakes. Widgets local to a test body are destroyed before TearDown runs,
// so they do not outlive the plugins.
struct Family : ::testing::Test {
  void SetUp() override { fakes = test::installFakePlugins(); }
  void TearDown() override { Plugins::resetForTest(); }
  test::FakePlugins fakes;
};

} // namespace

TEST_F(Family, OneChildShowsNoSwitcher) {
  ChildSwitcher one({{u"s1"_s, u"Asha"_s}}, u"s1"_s, {});
  EXPECT_TRUE(one.chips().isEmpty());
  EXPECT_EQ(one.height(), 0);
  EXPECT_TRUE(one.isHidden());
}

TEST_F(Family, ChoosingAnotherChildRemembersItThenReports) {
  QStringList reported;
  // Read inside the callback, this records the order: the active child must already be the new one
  // when the owner hears of the change.
  QString activeWhenReported;
  ChildSwitcher sw({{u"s1"_s, u"Asha"_s}, {u"s2"_s, u"Ravi"_s}}, u"s1"_s, [&](QString id) {
    reported << id;
    activeWhenReported = ActiveChild::id();
  });
  ASSERT_EQ(sw.chips().size(), 2);
  EXPECT_TRUE(sw.chips()[0]->isChecked());
  EXPECT_FALSE(sw.chips()[1]->isChecked());

  sw.chips()[0]->click(); // the selected chip does nothing
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(sw.chips()[0]->isChecked());

  sw.chips()[1]->click();
  test::settle();
  EXPECT_EQ(reported, QStringList{u"s2"_s});
  EXPECT_EQ(activeWhenReported, u"s2"_s);
  // The choice is saved under this exact key; renaming the key would lose choices already stored.
  EXPECT_EQ(fakes.storage->values.value(u"kavrel.parent.activeChildId"_s), u"s2"_s);
  EXPECT_TRUE(sw.chips()[1]->isChecked());
  EXPECT_FALSE(sw.chips()[0]->isChecked());
}

TEST_F(Family, StorageFailureDoesNotStopTheChange) {
  fakes.storage->failing = true;
  QStringList reported;
  // With no child selected at the start, even the first chip counts as a change and is reported.
  ChildSwitcher sw({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}}, std::nullopt, [&](QString id) { reported << id; });
  sw.chips()[0]->click();
  test::settle();
  EXPECT_EQ(reported, QStringList{u"a"_s});
  EXPECT_EQ(ActiveChild::id(), u"a"_s);
}

TEST_F(Family, CountTilesLayOutByWidth) {
  auto tiles = [](int n) {
    QList<CountTile> out;
    for (int i = 0; i < n; ++i) out.append({u"Tile"_s, i, KvIcon::users, opaque(0x0A55EB)});
    return out;
  };
  // At 800 wide four tiles fit in a row, so the fifth wraps to the left edge of a second row.
  // Three gaps of 8 leave (800 - 24) / 4 = 194 for each tile.
  CountTiles five(tiles(5));
  five.resize(800, five.heightForWidth(800));
  five.show();
  EXPECT_EQ(five.tileWidgets()[3]->y(), 0);
  EXPECT_GT(five.tileWidgets()[4]->y(), 0);
  EXPECT_EQ(five.tileWidgets()[4]->x(), 0);
  EXPECT_EQ(five.tileWidgets()[0]->width(), (800 - 3 * 8) / 4);

  CountTiles three(tiles(3));
  three.resize(400, three.heightForWidth(400));
  three.show();
  EXPECT_EQ(three.tileWidgets()[2]->y(), 0);

  QList<int> chosen;
  // At 500 wide four tiles stand two by two, so tile 2 starts the second row. The callback
  // receives the index of the clicked tile.
  CountTiles four(tiles(4), 1, [&](int i) { chosen << i; });
  four.resize(500, four.heightForWidth(500));
  four.show();
  EXPECT_EQ(four.tileWidgets()[2]->x(), 0);
  EXPECT_GT(four.tileWidgets()[2]->y(), 0);
  QTest::mouseClick(four.tileWidgets()[3], Qt::LeftButton);
  EXPECT_EQ(chosen, QList<int>{3});
}

TEST_F(Family, ALongTileLabelTakesTwoLinesRatherThanBeingCut) {
  // four tiles in a row 900 wide: one long label sends the whole row to the taller layout
  for (const bool longLabel : {false, true}) {
    SCOPED_TRACE(longLabel);
    CountTiles row({{u"Total fee"_s, 120000, KvIcon::wallet, opaque(0x0A55EB)},
                    {longLabel ? u"Paid · 55% completed of the year's instalments"_s : u"Paid"_s, 66000,
                     KvIcon::checkCircle, opaque(0x0A55EB)},
                    {u"Outstanding"_s, 54000, KvIcon::warning, opaque(0x0A55EB)},
                    {u"Next due date"_s, 5, KvIcon::document, opaque(0x0A55EB)}});
    row.resize(900, row.heightForWidth(900));
    row.show();
    const int high = row.tileWidgets()[0]->height();
    // The first tile has a short label in both passes, so its height shows that the whole row
    // grows with the long one: 66 becomes 84.
    EXPECT_EQ(high, longLabel ? 84 : 66);
    EXPECT_EQ(row.tileWidgets()[3]->height(), high) << "the row stands level";
    EXPECT_EQ(row.heightForWidth(900), high);
  }
}

TEST_F(Family, PrivacyRowsOpenTheTwoPages) {
  PrivacyRows rows;
  EXPECT_EQ(rows.policyRow()->titleLabel()->text(), u"Privacy policy"_s);
  EXPECT_EQ(rows.deletionRow()->subtitleLabel()->text(), u"How to have your account and data deleted"_s);
  rows.policyRow()->click();
  // Settling after each click keeps the two openings in click order, which the indexes below rely
  // on.
  test::settle();
  rows.deletionRow()->click();
  test::settle();
  ASSERT_EQ(fakes.urls->opened.size(), 2u);
  EXPECT_EQ(fakes.urls->opened[0].toString(), AppConfig::privacyUrl());
  EXPECT_EQ(fakes.urls->opened[1].toString(), AppConfig::dataDeletionUrl());
}
