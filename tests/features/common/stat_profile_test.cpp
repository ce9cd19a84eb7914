/*
 * Builds stat cards and profile blocks directly, without a screen around them, and reads back
 * their positions, labels, signals and pixels. The grid tests give a grid its size and show it
 * before they read where its children lie. The backdrop test renders a card to images and compares
 * them channel by channel, so small rounding passes and a lost label does not. Clicks are checked
 * by what comes out, a signal from a card or a key handed to the callback of the tabs.
 */
#include "features/common/profile_blocks.h"
#include "features/common/stat_widgets.h"
#include "features/common/kv_theme.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

// Five cards make rows of 2, 2 and 1. The last keeps the width of the first, so it is not
// stretched across the empty half.
TEST(StatGridTest, PairsWithAnOddLastOnTheLeft) {
  QList<Stat> stats;
  for (int i = 0; i < 5; ++i) stats.append(Stat{u"S"_s, i});
  StatGrid grid(stats);
  grid.resize(400, 400);
  grid.show();
  QCoreApplication::processEvents();
  const auto cards = grid.cards();
  ASSERT_EQ(cards.size(), 5);
  EXPECT_EQ(cards[0]->y(), cards[1]->y());
  EXPECT_LT(cards[1]->y(), cards[2]->y());
  EXPECT_LT(cards[3]->y(), cards[4]->y());
  EXPECT_EQ(cards[4]->x(), 0);
  EXPECT_EQ(cards[4]->width(), cards[0]->width());
}

TEST(StatCardTest, HrefMakesTheCardTappableAndShowsTheArrow) {
  StatCard linked(Stat{u"Dues"_s, 5, {}, false, u"wallet"_s, StatTone::amber, u"/fees"_s, u"To date"_s});
  QSignalSpy spy(&linked, &StatCard::openHref);
  EXPECT_TRUE(linked.showsArrow());
  // mouseClick aims at the middle of the widget, so the card gets a real size first, with the
  // height it asks for.
  linked.resize(200, linked.sizeHint().height());
  QTest::mouseClick(&linked, Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toString(), u"/fees"_s);

  StatCard plain(Stat{u"Dues"_s, 5, {}, false, std::nullopt, StatTone::slate, std::nullopt, u"Waiting on you"_s});
  QSignalSpy none(&plain, &StatCard::openHref);
  EXPECT_FALSE(plain.showsArrow());
  EXPECT_EQ(plain.textLeft(), 12); // no icon square
  QTest::mouseClick(&plain, Qt::LeftButton);
  EXPECT_EQ(none.count(), 0);
}

// A card told the colour it sits on keeps its box opaque; what it shows must not change.
TEST(StatCardTest, ABackdropLeavesThePictureAsItWas) {
  const QColor page = kvColor(Kv::page);
  const auto picture = [&](bool backdrop) {
    QWidget host;
    // The host paints the same colour that setBackdrop is given. With another colour beneath, the
    // two pictures would differ for a reason that has nothing to do with the card.
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, page);
    host.setPalette(pal);
    auto *card = new StatCard(Stat{u"Fee Collected"_s, "13520000.00", {}, true, u"wallet"_s, StatTone::rose,
                                   u"/billing"_s, u"To date"_s},
                              &host);
    if (backdrop) card->setBackdrop(Kv::page);
    host.resize(320, 130);
    card->setGeometry(10, 10, 300, card->sizeHint().height());
    // The image starts with undefined pixels, and the host's filled background covers them all.
    QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
    host.render(&out);
    return out;
  };
  const QImage blended = picture(false), copied = picture(true);
  int worst = 0;
  for (int y = 0; y < blended.height(); ++y)
    for (int x = 0; x < blended.width(); ++x) {
      const QRgb a = blended.pixel(x, y), b = copied.pixel(x, y);
      // Keeps the largest difference of any one channel: (250, 240, 230) against (251, 238, 230)
      // gives 2, which still passes. Alpha is not compared.
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_LE(worst, 2); // rounding of the two blends, nothing a reader could see

  // under the pointer the card is drawn afresh with its tint: the same labels, a shade darker
  QWidget host;
  auto *card = new StatCard(Stat{u"Fee Collected"_s, "13520000.00", {}, true, u"wallet"_s, StatTone::rose,
                                 u"/billing"_s, u"To date"_s},
                            &host);
  host.resize(320, 130);
  card->setGeometry(10, 10, 300, card->sizeHint().height());
  const auto shot = [&] {
    QImage out(card->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(page);
    // DrawChildren alone leaves out the card's window background, so the page colour filled in
    // above is what lies beneath the card in both shots.
    card->render(&out, {}, {}, QWidget::DrawChildren);
    return out;
  };
  const QImage resting = shot();
  // The event is sent by hand, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
  QCoreApplication::sendEvent(card, &enter);
  const QImage hovered = shot();
  int most = 0;
  for (int y = 0; y < resting.height(); ++y)
    for (int x = 0; x < resting.width(); ++x) {
      const QRgb a = resting.pixel(x, y), b = hovered.pixel(x, y);
      most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
  // Above 0 proves that the tint was painted. The upper limit catches a label missing from one of
  // the shots, as text against its box would normally differ by far more than 24.
  EXPECT_GT(most, 0);
  EXPECT_LE(most, 24);
}

// Extra spaces are skipped and only the first two words count, so three words give "AR". One word
// gives one letter, and a blank name gives an empty string.
TEST(ProfileInitials, Words) {
  EXPECT_EQ(profileInitials(u"  asha   rani  kumar "_s), u"AR"_s);
  EXPECT_EQ(profileInitials(u"r"_s), u"R"_s);
  EXPECT_EQ(profileInitials(u"   "_s), u""_s);
}

TEST(ProfileStatGridTest, TilesPerLine) {
  // The width decides: three tiles share a line at 600 but drop to two at 520.
  EXPECT_EQ(profileTilesPerLine(3, 600), 3);
  EXPECT_EQ(profileTilesPerLine(4, 600), 4);
  EXPECT_EQ(profileTilesPerLine(3, 520), 2);
  QList<QWidget *> tiles;
  for (int i = 0; i < 3; ++i) tiles.append(new ProfileStatTile(u"L"_s, u"1"_s, KvIcon::award, opaque(0x0A55EB)));
  ProfileStatGrid grid(tiles);
  grid.resize(600, grid.heightForWidth(600));
  grid.show();
  EXPECT_EQ(tiles[2]->y(), 0);
  // 194.67 is (600 - 16) / 3, where 16 is left for the two gaps between three tiles. The tolerance
  // allows for widths in whole pixels.
  EXPECT_NEAR(tiles[1]->width(), 194.67, 1.0);
}

// An empty value shows a dash. A control takes the place of the value, so no value label exists
// even though text was passed, and an empty note makes no label.
TEST(ProfileBlocks, EmptyValuesAndNotes) {
  ProfileKeyValue kv(u"Phone"_s, QString());
  EXPECT_EQ(kv.valueLabel()->text(), u"—"_s);
  ProfileKeyValue control(u"Status"_s, u"ignored"_s, profileStatusPill(u"Active"_s, true));
  EXPECT_EQ(control.valueLabel(), nullptr);
  ProfileStatTile tile(u"Due"_s, u"₹0"_s, KvIcon::wallet, opaque(0xE11D48), QString(), true);
  EXPECT_EQ(tile.noteLabel(), nullptr);
}

// A count of 0 is treated like no count at all: only the tab with 3 has a count label.
TEST(ProfileTabsTest, CountsKeysAndChoices) {
  QStringList chosen;
  ProfileTabs tabs({{3, u"docs"_s, u"Documents"_s}, {0, u"fees"_s, u"Fees"_s}, {std::nullopt, u"notes"_s, u"Notes"_s}},
                   u"docs"_s, [&](QString k) { chosen << k; });
  ASSERT_NE(tabs.tab(u"docs"_s), nullptr);
  EXPECT_TRUE(tabs.tab(u"docs"_s)->isChecked());
  EXPECT_NE(tabs.tab(u"docs"_s)->findChild<QLabel *>(u"profileTabCount"_s), nullptr);
  EXPECT_EQ(tabs.tab(u"fees"_s)->findChild<QLabel *>(u"profileTabCount"_s), nullptr);
  EXPECT_EQ(tabs.tab(u"notes"_s)->findChild<QLabel *>(u"profileTabCount"_s), nullptr);
  tabs.tab(u"fees"_s)->click();
  EXPECT_EQ(chosen, QStringList{u"fees"_s});
  EXPECT_FALSE(tabs.tab(u"fees"_s)->isChecked()); // the screen passes the selection back in
}

// Image data that cannot be decoded falls back to the initials, a blank name without a source to
// the person icon, and an address is trimmed before it is fetched.
TEST(ProfileTileTest, Sources) {
  EXPECT_EQ(ProfileTile(u"Asha Rani"_s, u"data:image/png;base64,@@@"_s).shows(), ProfileTile::Shows::initials);
  EXPECT_EQ(ProfileTile(u"   "_s, QString()).shows(), ProfileTile::Shows::personIcon);
  ProfileTile web(u"A"_s, u"  https://img.example/a.png "_s);
  EXPECT_EQ(web.fetching(), u"https://img.example/a.png"_s);
}
