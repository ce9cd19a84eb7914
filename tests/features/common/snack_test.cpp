// The snack bar: a message that closes by itself, and one that stays with its action.
#include "features/common/snack.h"

#include "features/common/bottom_sheet.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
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

TEST_F(Snack, AMessageKeepsClearOfTheButtonsBelowAPage) {
  auto *bar = new QPushButton(u"Assign to 18 students"_s, &window);
  bar->setGeometry(0, 540, 800, 60);
  bar->show();
  showSnack(&window, u"Total marks must be a number above 0."_s);
  ASSERT_TRUE(this->bar()->isVisible());
  EXPECT_FALSE(this->bar()->geometry().intersects(bar->geometry())) << "it rises above the button";
  EXPECT_GT(this->bar()->geometry().bottom(), 400) << "and no higher than it must";
  hideSnack(&window);
}

TEST_F(Snack, ASheetThatFillsTheWindowMakesWayForItsMessage) {
  auto *sheet = new BottomSheet(&window, 0.98);
  auto *column = new QVBoxLayout(sheet->body());
  auto *tall = new QLabel(u"Reason"_s);
  tall->setFixedHeight(900);
  column->addWidget(tall);
  column->addWidget(new QPushButton(u"Submit"_s));
  sheet->open();
  test::settle();
  const int fullHeight = sheet->height();
  showSnack(sheet, u"These dates overlap a leave you already applied for."_s);
  test::settle();
  ASSERT_TRUE(bar() && bar()->isVisible()) << "the message shows on the window beneath the sheet";
  EXPECT_GE(bar()->y(), 0);
  EXPECT_LE(bar()->mapToGlobal(QPoint(0, bar()->height())).y(), sheet->frameGeometry().top());
  EXPECT_LT(sheet->height(), fullHeight);
  hideSnack(sheet);
  test::settle();
  EXPECT_EQ(sheet->height(), fullHeight) << "the room is given back";
  sheet->reject();
  delete sheet;
}

} // namespace
} // namespace kavrel
