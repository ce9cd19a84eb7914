// The exams hub on a scripted service: the class's first section, its exams and summary.
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/exams/exams_screen.h"
#include "support/json_literal.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Runs an ExamsScreen against scripted HTTP replies and reads back its state, buttons, menus and
// labels. SetUp puts a handler in front of the one already in place: a request whose method and
// path start with a prefix in answers gets that reply, the rest go to the earlier handler. The
// handler reads answers when a request arrives, so a test that needs other data replaces an entry
// first and only then creates the screen. The tests then compare what the screen holds with what
// its widgets show, at a wide and a narrow size.
struct Hub : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // The first matching prefix wins. Tests also replace entries by position, counted from 0 in
  // SetUp's list: answers[3] is the summary and answers[4] the exam list, so a new entry belongs
  // at the end.
  std::vector<std::pair<QString, Json>> answers; // "METHOD path" prefix → reply

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // Copied before the handler is replaced: taken afterwards, base would be the new lambda and
    // call itself without end for a request that matches no prefix.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      for (const auto &[prefix, reply] : answers)
        if (key.startsWith(prefix)) return {200, QByteArray::fromStdString(reply.dump())};
      return base(r);
    };
    // Exams and summary are scripted for section sA alone, so a screen that opened on sB would not
    // get them. The total is the text "2" on purpose, next to counts sent as numbers.
    answers = {
        {u"GET /api/erp/classes"_s, J(R"({"items": [{"id": "c1", "name": "Class 1"}]})")},
        {u"GET /api/erp/sections"_s,
         J(R"({"items": [{"id": "sA", "class_id": "c1", "name": "A"}, {"id": "sB", "class_id": "c1", "name": "B"}]})")},
        {u"GET /api/erp/staff"_s, J(R"({"items": []})")},
        {u"GET /api/erp/exams/summary?section_id=sA"_s,
         J(R"({"total": "2", "results_published": 1, "pending_marks": 1, "avg_pass_rate": 80, "results": [{"status": "draft", "value": 1}]})")},
        {u"GET /api/erp/exams?limit=100&section_id=sA"_s,
         J(R"({"items": [{"id": 1, "name": "Half Yearly", "section_id": "sA", "result_status": "draft"},
                         {"id": 2, "name": "Unit Test", "section_id": "sA", "result_status": "published"}]})")},
    };
  }
  ExamsScreen *openWide() {
    auto *screen = new ExamsScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    // Comes after setParent, since changing a widget's parent hides it.
    screen->show();
    settle(80);
    return screen;
  }
};

TEST_F(Hub, OpensOnTheClassesFirstSection) {
  auto *screen = openWide();
  // The message dereferences error() only when the assertion fails, which is when there is a
  // value.
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  EXPECT_EQ(screen->sectionId(), u"sA"_s);
  ASSERT_EQ(screen->exams().size(), 2u);
  // The reply's text "2" is held as the number 2.
  EXPECT_EQ(screen->summary()["total"], Json(2));
  // only the draft offers publishing; the published one offers no marks entry
  QStringList items;
  // Collects one string per visible Actions menu, its entries joined with a bar, so the contains()
  // checks below look for part of that string. The buttons are expected in the order of the exams:
  // items[0] is the draft, items[1] the published one.
  for (QToolButton *b : screen->findChildren<QToolButton *>())
    if (b->text() == u"Actions"_s && b->isVisible() && b->menu()) {
      QStringList one;
      for (QAction *a : b->menu()->actions()) one << a->text();
      items << one.join(u'|');
    }
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0].contains(u"Publish results"_s));
  EXPECT_TRUE(items[0].contains(u"Enter marks"_s));
  EXPECT_FALSE(items[1].contains(u"Enter marks"_s));
}

// A uint64 count read through a signed cast showed -1 exams.
TEST_F(Hub, ACountPastWhatACountHoldsShowsNoneRatherThanAWrappedFigure) {
  // 18446744073709551615 is the largest uint64 and turns into -1 as a signed 64-bit value.
  // 9000000000000000000 still fits a signed 64-bit value, yet it must read 0 as well, so a test
  // for a negative result would not be enough. The plain 2 shows that ordinary counts pass
  // through.
  answers[3].second = J(R"({"total": 18446744073709551615, "pending_marks": 9000000000000000000, "ongoing": 2})");
  auto *screen = openWide();
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(screen->summary()["total"], Json(0));
  EXPECT_EQ(screen->summary()["pending_marks"], Json(0));
  EXPECT_EQ(screen->summary()["ongoing"], Json(2));
  for (QLabel *l : screen->findChildren<QLabel *>()) EXPECT_FALSE(l->text().startsWith(u'-')) << l->text().toStdString();
}

TEST_F(Hub, ANarrowBarKeepsItsActionsInOneMenu) {
  auto *screen = new ExamsScreen;
  screen->setParent(&sw.window);
  // Window and screen both get the narrow size before they are shown, so the first layout is
  // already the narrow one.
  sw.window.resize(390, 800);
  screen->resize(390, 800);
  sw.window.show();
  screen->show();
  settle(80);
  ASSERT_EQ(screen->exams().size(), 2u);
  // one draft: at 390 wide it is published from the menu, and the bar fits the window
  EXPECT_FALSE(screen->publishButton()->isVisibleTo(screen));
  // For an action isVisible() is its own flag, true even while the menu is closed; for the button,
  // isVisibleTo(screen) looks no further up than the screen.
  EXPECT_TRUE(screen->publishAction()->isVisible());
  EXPECT_EQ(screen->publishAction()->text(), u"Publish 1 draft result"_s);
  QStringList menu;
  for (QAction *a : screen->moreButton()->menu()->actions())
    if (a->isVisible()) menu << a->text();
  EXPECT_EQ(menu, (QStringList{u"Publish 1 draft result"_s, u"Export CSV"_s}));
  QWidget *bar = screen->findChild<QWidget *>(u"appBar"_s);
  ASSERT_TRUE(bar);
  int actions = 0;
  // Adds 4 pixels to each button's preferred width for the space around it. With 140 kept for the
  // title, the actions may take at most 250 of the 390.
  for (QToolButton *b : bar->findChildren<QToolButton *>())
    if (b->isVisibleTo(screen)) actions += b->sizeHint().width() + 4;
  EXPECT_LE(actions + 140, 390) << actions; // room left for the title
  // wide again: the bar carries it
  screen->resize(1280, 800);
  settle();
  EXPECT_TRUE(screen->publishButton()->isVisibleTo(screen));
  EXPECT_FALSE(screen->publishAction()->isVisible());
}

// Each card's line and chips: the type's id, the days and the result status as the exam holds them.
TEST_F(Hub, ExamCardsShowTheTypeDaysAndStatusAsStored) {
  // The second exam has no type and no end date, and its status under_review stands beside a true
  // results_published, so the flag and the status have to be shown separately.
  answers[4].second = J(R"({"items": [{"id": 1, "name": "Half Yearly", "section_id": "sA", "result_status": "draft",
                                       "exam_type": "unit_test", "start_date": "2026-07-20", "end_date": "2026-07-24"},
                                      {"id": 2, "name": "Unit Test", "section_id": "sA", "result_status": "under_review",
                                       "results_published": true, "start_date": "2026-08-01"}]})");
  auto *screen = openWide();
  ASSERT_EQ(screen->exams().size(), 2u);
  QStringList chips;
  // The list is compared whole, so order counts: two chips for each card, publication first and
  // then the stored status.
  for (KvChip *c : screen->findChildren<KvChip *>())
    if (c->isVisibleTo(screen)) chips << c->label();
  EXPECT_EQ(chips, (QStringList{u"Not published"_s, u"draft"_s, u"Results published"_s, u"under_review"_s}));
  QStringList lines;
  for (QLabel *l : screen->findChildren<QLabel *>())
    if (l->isVisibleTo(screen)) lines << l->text();
  EXPECT_TRUE(lines.contains(u"unit_test · 2026-07-20 → 2026-07-24"_s)) << lines.join(u" | "_s).toStdString();
  // contains() on a string list compares whole entries: with no type and no end date the line is
  // the bare start date, without a dot or an arrow.
  EXPECT_TRUE(lines.contains(u"2026-08-01"_s));
}

} // namespace
} // namespace kavrel::exams
