// The snack bar: a message that closes by itself, and one that stays with its action.
#include "features/common/snack.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

struct Snack : ::testing::Test {
  QWidget window;
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }
  QWidget *bar() const { return window.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly); }
  QTimer *closing() const { return bar()->findChild<QTimer *>(u"snackTimer"_s); }
  QPushButton *action() const { return bar()->findChild<QPushButton *>(u"snackAction"_s); }
};

TEST_F(Snack, AStayingMessageWaitsForItsActionATapOrTheNextMessage) {
  int printed = 0;
  showStickySnack(&window, u"Collected ₹500 from Asha"_s, u"Print receipt"_s, [&] { ++printed; });
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_FALSE(closing()->isActive()) << "it does not close by itself";
  EXPECT_EQ(action()->text(), u"Print receipt"_s);
  QTest::mouseClick(action(), Qt::LeftButton);
  EXPECT_EQ(printed, 1);
  EXPECT_FALSE(bar()->isVisible());

  showStickySnack(&window, u"Collected ₹500 from Asha"_s, u"Print receipt"_s, [&] { ++printed; });
  QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_FALSE(bar()->isVisible()) << "a tap puts it away";
  EXPECT_EQ(printed, 1);

  showStickySnack(&window, u"Collected ₹500 from Asha"_s, u"Print receipt"_s, [&] { ++printed; });
  showSnack(&window, u"Saved"_s);
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_TRUE(closing()->isActive()) << "the message that replaced it closes as any other";
  EXPECT_FALSE(action()->isVisible());
  QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_TRUE(bar()->isVisible()) << "a passing message is not put away by a tap";
  hideSnack(&window);
}

} // namespace
} // namespace kavrel
