// The snack bar: a message that closes by itself, and one that stays with its action.
#include "features/common/snack.h"

#include "features/common/bottom_sheet.h"
#include "features/common/readable_scroll.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// The fixture shows an 800 by 600 window, and its lookups search by object name on each call, so a
// test reads the bar as it is now. closing() and action() go through bar() unchecked, so a message
// must have been shown before either is called.
struct Snack : ::testing::Test {
  QWidget window;
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }
  // Direct children only: a bar parented to a page inside the window would not be found, and the
  // result would be null.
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
  // The click is sent to the bar itself and not to its button, so the count staying at 1 shows
  // that putting the message away does not run the action.
  QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_FALSE(bar()->isVisible()) << "a tap puts it away";
  EXPECT_EQ(printed, 1);

  showStickySnack(&window, u"Collected ₹500 from Asha"_s, u"Print receipt"_s, [&] { ++printed; });
  // The next message has to start the timer and hide the action, or it would stay open and offer a
  // button that belongs to the message before it.
  showSnack(&window, u"Saved"_s);
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_TRUE(closing()->isActive()) << "the message that replaced it closes as any other";
  EXPECT_FALSE(action()->isVisible());
  QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_TRUE(bar()->isVisible()) << "a passing message is not put away by a tap";
  hideSnack(&window);
}

// The button fills the strip from 540 down to the window's end, so a bar above it must have its
// bottom edge between 401 and 539.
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

// The button is given back in two ways: it is enabled again while in view, or it is shown after
// having been hidden.
TEST_F(Snack, AButtonGivenBackAfterTheMessageIsNotCovered) {
  // a save says it is done while its button still reads "Saving…", then gives the button back
  for (const bool laterShown : {false, true}) {
    SCOPED_TRACE(laterShown);
    auto *save = new QPushButton(u"Save register · 32 marks"_s, &window);
    save->setGeometry(0, 540, 800, 60);
    if (laterShown)
      save->hide();
    else
      save->show();
    // Just one condition is missing in each round: false leaves the button in view but disabled,
    // true leaves it enabled but hidden.
    save->setEnabled(laterShown);
    showSnack(&window, u"Attendance saved for 8-A"_s);
    if (laterShown)
      save->show();
    else
      save->setEnabled(true);
    // The bar took its place before the button came back, so it has to move afterwards, and the
    // check waits for that.
    test::settle();
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_FALSE(bar()->geometry().intersects(save->geometry())) << "it moves off the button it now covers";
    hideSnack(&window);
    // Deleted here, or the old button would still fill the same strip in the next round.
    delete save;
  }
}

TEST_F(Snack, APageScrolledUnderTheMessageMovesItOffItsControls) {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  // The 0 stands for the button: 1000 of filler, a 40 high button, then 1000 more, so the button
  // can be scrolled to any height in the window.
  for (const int high : {1000, 0, 1000}) {
    if (high == 0) {
      auto *pay = new QPushButton(u"Pay"_s);
      pay->setObjectName(u"pay"_s);
      pay->setFixedHeight(40);
      column->addWidget(pay);
      continue;
    }
    auto *filler = new QLabel(u"Invoices"_s);
    filler->setFixedHeight(high);
    column->addWidget(filler);
  }
  auto *scroll = new QScrollArea(&window);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  scroll->setGeometry(0, 0, 800, 600);
  scroll->show();
  test::settle();
  showSnack(&window, u"Payment recorded"_s);
  // The scroll area starts at the window's corner, so page and window heights differ by the scroll
  // value alone. With the button at 1010 and the bar at 540, the value is 1010 - 536 = 474, which
  // puts the button at 536 to 575, across the bar's top edge.
  auto *pay = page->findChild<QPushButton *>(u"pay"_s);
  // bring the button up under where the message sits
  scroll->verticalScrollBar()->setValue(pay->y() - (bar()->y() - 4));
  test::settle();
  const QRect button(pay->mapTo(&window, QPoint()), pay->size());
  // Without this, a button scrolled out of the window would pass the overlap check for the wrong
  // reason.
  ASSERT_TRUE(window.rect().contains(button));
  EXPECT_FALSE(bar()->geometry().intersects(button));
  hideSnack(&window);
  delete scroll;
}

TEST_F(Snack, AFormsBannerKeepsItsButtonInSight) {
  // a long form scrolled to its end, whose error banner shows above its Save; the button is
  // named, or found as the one laid out after the banner
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *fields = new QLabel(u"Fields"_s);
    fields->setFixedHeight(1500);
    column->addWidget(fields);
    auto *banner = new QLabel(u"Enter the student's date of birth."_s);
    banner->setFixedHeight(80);
    // Hidden while the form is scrolled to its end, the banner takes no room. Showing it then
    // pushes Save down by 80 and the spacing, past the lower edge of the view.
    banner->hide();
    column->addWidget(banner);
    auto *save = new QPushButton(u"Save student"_s);
    save->setFixedHeight(44);
    column->addWidget(save);
    QScrollArea *scroll = readableScroll(page, 1100);
    scroll->setParent(&window);
    scroll->setGeometry(0, 0, 800, 600);
    scroll->show();
    test::settle();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    banner->show();
    // With null, keepInSight has to find the button itself. The banner and Save need 80 + 44 and
    // the spacing, so both fit in a view 600 high.
    keepInSight(banner, named ? save : nullptr);
    test::settle();
    // Mapped to the viewport, the rectangle is where the button appears after scrolling, and
    // contains() fails if even part of it is cut off.
    const QRect seen(save->mapTo(scroll->viewport(), QPoint()), save->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen))
        << "Save ends at " << seen.bottom() << " in a view 600 high";
    const QRect message(banner->mapTo(scroll->viewport(), QPoint()), banner->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(message));
    delete scroll;
  }
}

TEST_F(Snack, ASheetThatFillsTheWindowMakesWayForItsMessage) {
  auto *sheet = new BottomSheet(&window, 0.98);
  auto *column = new QVBoxLayout(sheet->body());
  // The label alone is taller than the window, so it is not a lack of content that makes the sheet
  // shorter later.
  auto *tall = new QLabel(u"Reason"_s);
  tall->setFixedHeight(900);
  column->addWidget(tall);
  column->addWidget(new QPushButton(u"Submit"_s));
  sheet->open();
  test::settle();
  // Taken before the message shows, this is the height that must shrink for it and come back once
  // it is hidden.
  const int fullHeight = sheet->height();
  showSnack(sheet, u"These dates overlap a leave you already applied for."_s);
  test::settle();
  ASSERT_TRUE(bar() && bar()->isVisible()) << "the message shows on the window beneath the sheet";
  EXPECT_GE(bar()->y(), 0);
  // Both edges are compared in screen coordinates, since the bar's own position is relative to the
  // window.
  EXPECT_LE(bar()->mapToGlobal(QPoint(0, bar()->height())).y(), sheet->frameGeometry().top());
  EXPECT_LT(sheet->height(), fullHeight);
  hideSnack(sheet);
  test::settle();
  EXPECT_EQ(sheet->height(), fullHeight) << "the room is given back";
  sheet->reject();
  delete sheet;
}

// Here the message comes first and the sheet second, and the bar is hidden, not moved.
TEST_F(Snack, ASheetOpenedOverTheMessageTakesItAway) {
  showSnack(&window, u"Reminders sent — 505 parent/student account(s) notified"_s);
  test::settle();
  ASSERT_TRUE(bar() && bar()->isVisible());
  auto *sheet = new BottomSheet(&window, 0.6);
  new QVBoxLayout(sheet->body());
  sheet->open();
  test::settle();
  EXPECT_FALSE(bar()->isVisible()) << "a message the sheet covers is not left under it";
  sheet->reject();
  delete sheet;
}

TEST_F(Snack, AMessageOfTheWindowWhileItsSheetIsOpenShowsClearOfTheSheet) {
  auto *sheet = new BottomSheet(&window, 0.6);
  new QVBoxLayout(sheet->body());
  sheet->open();
  test::settle();
  // The message is given the window and not the sheet, so the bar has to allow for a sheet it was
  // not told about.
  showSnack(&window, u"Reminders sent — 505 parent/student account(s) notified"_s); // a reply after the sheet opened
  test::settle();
  ASSERT_TRUE(bar() && bar()->isVisible());
  EXPECT_LE(bar()->mapToGlobal(QPoint(0, bar()->height())).y(), sheet->frameGeometry().top()) << "not under the sheet";
  sheet->reject();
  delete sheet;
}

} // namespace
} // namespace kavrel
