// The roster editor over a roster of its own: changes counted against what was loaded, one
// save of every change, and the promotion's question first.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/rosters/roster_edit_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::rosters {
namespace {

using test::ScopedWindow;
using test::settle;

// What the scripted roster was asked to do. The test and the spec's callbacks share one instance
// through a shared_ptr, so it stays alive however long the screen keeps the spec.
struct Calls {
  int reads = 0;
  std::vector<RosterFilters> readWith;
  std::vector<RosterChanges> saved;
};

// With required set, the class filter holds back the load on opening. Without withPreview,
// s.preview stays unset and a save goes ahead without a question.
RosterSpec spec(std::shared_ptr<Calls> calls, bool required, bool withPreview) {
  RosterSpec s;
  s.href = u"/test/roster"_s;
  s.title = u"Test roster"_s;
  s.saveLabel = u"Save all"_s;
  s.filters = {{u"className"_s, u"Class"_s, u"text"_s, {}, {u"Class 5"_s, u"Class 6"_s}, required}};
  s.fields = {{u"rollNo"_s, u"Roll No."_s, u"text"_s}, {u"promote"_s, u"Promote"_s, u"checkbox"_s}};
  // The filters are taken by value, so the coroutine's own frame holds them rather than a
  // reference to something of the caller's.
  s.rows = [calls](KavrelApi &, RosterFilters f) -> QCoro::Task<std::vector<RosterRow>> {
    ++calls->reads;
    calls->readWith.push_back(f);
    // Neither row has a promote value, so a tick counts as a change against a missing value.
    co_return std::vector<RosterRow>{{u"st1"_s, u"Anu Rao"_s, u"Roll 1"_s, {{u"rollNo"_s, u"1"_s}}},
                                     {u"st2"_s, u"Ravi Kumar"_s, u"Roll 2"_s, {{u"rollNo"_s, u"2"_s}}}};
  };
  s.save = [calls](KavrelApi &, RosterFilters, RosterChanges c) -> QCoro::Task<QString> {
    calls->saved.push_back(c);
    co_return u"Updated "_s + QString::number(c.size());
  };
  if (withPreview)
    s.preview = [](const RosterFilters &, const RosterChanges &c) -> std::optional<QString> {
      // A changed roll number alone falls through to nullopt, which the screen takes as nobody
      // ticked; one promote value of true is enough for the question.
      for (const auto &[id, values] : c)
        if (values.value(u"promote"_s) == u"true") return u"Move the ticked students?"_s;
      return std::nullopt;
    };
  return s;
}

struct RosterScreen : ::testing::Test {
  ScopedWindow sw;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();

  void SetUp() override {
    // The last snack is kept outside the fixture, so a message left by an earlier test could
    // otherwise satisfy a check here.
    clearLastSnack();
    sw.signIn(1);
  }
  RosterEditScreen *show(RosterSpec s) {
    // The window is the parent and deletes the screen, so tests hold a plain pointer and must not
    // delete it.
    auto *w = new RosterEditScreen(std::move(s), &sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(40);
    return w;
  }
  static QString count(QWidget *w) { return w->findChild<QLabel *>(u"rosterCount"_s)->text(); }
  // Gives the open question or null. Events run first so that a dialog opened by the last click
  // can appear, and the visibility check passes over one that is closed but not yet deleted.
  static QDialog *confirm() {
    settle();
    for (QWidget *t : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(t); d && d->isVisible() && d->objectName() == u"confirmDialog"_s) return d;
    return nullptr;
  }
};

TEST_F(RosterScreen, ChangesCountAgainstTheLoadedValuesAndSaveOnce) {
  RosterEditScreen *w = show(spec(calls, false, false));
  ASSERT_EQ(calls->reads, 1); // no filter is required: it loads on opening
  ASSERT_EQ(w->rows().size(), 2u);
  EXPECT_EQ(count(w), u"2 on the roster"_s);
  auto *roll = w->findChild<QLineEdit *>(u"st1:rollNo"_s);
  ASSERT_TRUE(roll);
  // The field holds 1 with the cursor at its end, so this key makes 10.
  QTest::keyClicks(roll, u"0"_s);
  EXPECT_EQ(count(w), u"1 changed"_s);
  // typing the loaded text back leaves nothing changed
  QTest::keyClick(roll, Qt::Key_Backspace);
  EXPECT_EQ(count(w), u"2 on the roster"_s);
  EXPECT_TRUE(w->changes().isEmpty());
  // This makes 11, the roll number expected in the saved changes.
  QTest::keyClicks(roll, u"1"_s);
  w->findChild<QCheckBox *>(u"st2:promote"_s)->setChecked(true);
  EXPECT_EQ(count(w), u"2 changed"_s);
  w->findChild<QPushButton *>(u"rosterSave"_s)->click();
  settle(40);
  // Both students travel in one call, not one call each.
  ASSERT_EQ(calls->saved.size(), 1u);
  const RosterChanges &sent = calls->saved[0];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, u"st1"_s);
  EXPECT_EQ(sent[0].second.value(u"rollNo"_s), u"11"_s);
  EXPECT_EQ(sent[1].second.value(u"promote"_s), u"true"_s);
  EXPECT_EQ(lastSnack(), u"Updated 2"_s);
  // the roster is read again and shows no changes
  EXPECT_EQ(calls->reads, 2);
  // The scripted loader gives the original rows whatever was saved, so the count falls back
  // because of the new load.
  EXPECT_EQ(count(w), u"2 on the roster"_s);
}

TEST_F(RosterScreen, ARequiredFilterWaitsForLoadAndASearchNarrowsTheCards) {
  RosterEditScreen *w = show(spec(calls, true, false));
  EXPECT_EQ(calls->reads, 0);
  EXPECT_EQ(w->state(), LoadingScreen::State::empty);
  w->setFilter(u"className"_s, u"Class 6"_s);
  // Choosing a filter does not read by itself: the size check of 1 below would fail if setFilter
  // had also loaded.
  test::run(w->loadRoster());
  settle(20);
  ASSERT_EQ(calls->readWith.size(), 1u);
  EXPECT_EQ(calls->readWith[0].value(u"className"_s), u"Class 6"_s);
  w->findChild<QPushButton *>(u"rosterSave"_s)->click();
  settle(10);
  EXPECT_EQ(lastSnack(), u"Nothing has changed."_s);
  // The search is trimmed and ignores letter case, so this matches Anu Rao.
  w->setSearch(u"  ANU "_s);
  settle(10);
  // cards of a redraw still waiting for their deletion are hidden
  const auto shown = [w](const QString &name) {
    // findChild may return such a leftover, so a visible field of the same name takes its place.
    // With no visible field, or none of that name, the answer is false.
    auto *e = w->findChild<QLineEdit *>(name);
    for (QLineEdit *x : w->findChildren<QLineEdit *>(name))
      if (x->isVisibleTo(w)) e = x;
    return e && e->isVisibleTo(w);
  };
  EXPECT_TRUE(shown(u"st1:rollNo"_s));
  EXPECT_FALSE(shown(u"st2:rollNo"_s));
  EXPECT_EQ(count(w), u"2 on the roster"_s); // the bar counts every row, not only those shown
}

TEST_F(RosterScreen, APreviewAsksFirstAndNobodyTickedSendsNothing) {
  RosterEditScreen *w = show(spec(calls, false, true));
  // This is a real change, so the save gets past the test for an unedited roster and is stopped by
  // the preview, which finds no tick.
  QTest::keyClicks(w->findChild<QLineEdit *>(u"st1:rollNo"_s), u"5"_s);
  w->findChild<QPushButton *>(u"rosterSave"_s)->click();
  settle(10);
  EXPECT_EQ(lastSnack(), u"Nobody is ticked."_s);
  w->findChild<QCheckBox *>(u"st2:promote"_s)->setChecked(true);
  w->findChild<QPushButton *>(u"rosterSave"_s)->click();
  QDialog *ask = confirm();
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmCancel"_s)->click();
  settle(20);
  EXPECT_TRUE(calls->saved.empty());
  // Cancelling kept the tick, so the same save asks again without any new edit.
  w->findChild<QPushButton *>(u"rosterSave"_s)->click();
  ask = confirm();
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(40);
  EXPECT_EQ(calls->saved.size(), 1u);
}

TEST(RosterRules, MultiselectPartsAndSearch) {
  // Parts are joined by commas. A new part goes to the end, and neither removing one nor adding to
  // an empty text leaves a stray comma.
  EXPECT_EQ(toggledPart(u"A,B"_s, u"A"_s, false), u"B"_s);
  EXPECT_EQ(toggledPart(u"B"_s, u"C"_s, true), u"B,C"_s);
  EXPECT_EQ(toggledPart(QString(), u"A"_s, true), u"A"_s);
  const std::vector<RosterRow> rows{{u"1"_s, u"Anu"_s, {}, {}}, {u"2"_s, u"Ravi"_s, u"Section Anu-B"_s, {}}, {u"3"_s, u"Sam"_s, {}, {}}};
  // The second row matches through its subtitle, Section Anu-B, not its name; an empty search lets
  // every row through.
  EXPECT_EQ(visibleRows(rows, u" aNu "_s).size(), 2u);
  EXPECT_EQ(visibleRows(rows, {}).size(), 3u);
}

} // namespace
} // namespace kavrel::rosters
