// The dataset screen on a scripted service: every page read once with no row twice, figures
// that wait for the last page, a failed refresh that keeps the rows, row actions that report
// their failure, the selection bar over the rows shown, and the export of a list with no row.
#include "core/records/dataset_config.h"
#include "core/net/api_error.h"
#include "core/net/swr.h"
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "features/records/dataset_detail.h"
#include "features/records/dataset_screen.h"
#include "features/records/record_actions.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::records {
namespace {

using test::run;
using test::ScopedWindow;
using test::settle;

const QString kList = u"/api/erp/people"_s;

Json person(int id, const char *status = "active") {
  return Json{{"id", id}, {"first_name", "P" + std::to_string(id)}, {"status", status}};
}

// The smallest list the tests need; each adds its own figures, row actions or selection actions to
// this copy.
DatasetConfig people() {
  DatasetConfig c;
  c.key = c.href = u"/people"_s;
  c.path = kList;
  c.title = u"People"_s;
  c.titleFields = {u"first_name"_s};
  c.trailing = DatasetField{u"status"_s, u"Status"_s, u"badge"_s};
  c.fields = {{u"status"_s, u"Status"_s, u"badge"_s}};
  c.emptyTitle = u"Nobody here."_s;
  return c;
}

// Answers the list's reads from the pages map and logs each in asked, so a test changes the
// service by editing the map between reads and checks the traffic by the log.
struct DatasetScreens : ::testing::Test {
  ScopedWindow sw;
  QStringList asked;
  // the list's pages by offset; a missing offset answers 500
  std::map<int, Json> pages;
  void SetUp() override {
    // The last message and the stored replies outlive a test. A list left over from an earlier one
    // could fill the screen before the scripted service is asked.
    clearLastSnack();
    Swr::clear();
    sw.signIn(1);
    // Taken after signIn() and before the handler is replaced, so requests other than list reads
    // still get their usual answers.
    const auto scripted = sw.fake->handler;
    sw.fake->handler = [this, scripted](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (r.method == "GET" && path.startsWith(kList)) {
        asked << path;
        // "offset=" has seven characters, so "?limit=100&offset=100" yields 100. The first page
        // carries no offset and counts as 0.
        const qsizetype at = path.indexOf(u"offset="_s);
        const int offset = at < 0 ? 0 : path.mid(at + 7).toInt();
        const auto it = pages.find(offset);
        if (it == pages.end()) return {500, R"({"detail": "Service down"})"};
        return {200, QByteArray::fromStdString(it->second.dump())};
      }
      return scripted(r);
    };
  }
  // Both ends are included and ids start at 1, so page(1, 100, …) holds 100 rows and reports
  // offset 0.
  static Json page(int from, int to, bool more, int total) {
    Json items = Json::array();
    for (int i = from; i <= to; ++i) items.push_back(person(i));
    return Json{{"items", items}, {"meta", {{"total", total}, {"has_next", more}, {"limit", 100}, {"offset", from - 1}}}};
  }
  // The window owns the screen, so tests do not delete it. Not being busy means that the first
  // read is over; further pages may still be on their way, which hasMore() tells.
  DatasetScreen *show(DatasetConfig c) {
    auto *s = new DatasetScreen(std::move(c), &sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    // An EXPECT, since the fatal form cannot be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    settle();
    return s;
  }
};

TEST_F(DatasetScreens, FiguresWaitForEveryPageAndNoRowComesTwice) {
  DatasetConfig c = people();
  // The first figure has no test and counts all rows; the second counts those its test accepts.
  c.kpis = {{.label = u"Total"_s}, {.label = u"Inactive"_s, .test = [](const Json &r) { return r.value("status", "") == "inactive"; }}};
  pages[0] = page(1, 100, true, 150);
  // Row 100 closes the first page and opens the second, as happens when a row is added between two
  // reads.
  Json second = page(100, 150, false, 150); // row 100 again
  second["items"].push_back(person(151, "inactive"));
  pages[100] = second;
  DatasetScreen *s = show(c);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->hasMore(); }, 5000));
  settle();
  EXPECT_EQ(asked, (QStringList{kList + u"?limit=100"_s, kList + u"?limit=100&offset=100"_s}));
  // 100 + 51 + 1 rows were sent, and the repeated one is dropped, which leaves 151. The service
  // claims a total of 150, so the figures and the search hint below must come from the rows held.
  EXPECT_EQ(s->rows().size(), 151u);
  QStringList figures;
  for (KpiTile *t : s->kpiRow()->findChildren<KpiTile *>()) figures << t->valueLabel()->text();
  EXPECT_EQ(figures, (QStringList{u"151"_s, u"1"_s}));
  EXPECT_EQ(s->searchField()->placeholderText(), u"Search 151…"_s);
}

TEST_F(DatasetScreens, AFailedFirstReadSaysSoAndAFailedRefreshKeepsTheRows) {
  // The map is still empty, so the first read is answered with 500.
  DatasetScreen *s = show(people());
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(s->error().value_or(QString()).contains(u"Service down"_s));
  pages[0] = page(1, 3, false, 3);
  run(s->reload());
  settle();
  ASSERT_EQ(s->rows().size(), 3u);
  // From here the service fails again, now with three rows on screen.
  pages.clear();
  const qsizetype before = asked.size();
  run(s->reload());
  settle();
  EXPECT_EQ(asked.size(), before + 1); // past the cache
  // The failed refresh leaves no trace in the state: the rows stay and the error page does not
  // replace them.
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(s->error());
  EXPECT_EQ(s->rows().size(), 3u);
}

TEST_F(DatasetScreens, ASearchWithNoMatchSaysSoAndTheEmptyListOffersNothingToExport) {
  pages[0] = page(1, 3, false, 3);
  DatasetScreen *s = show(people());
  QTest::keyClicks(s->searchField(), u"zzz"_s);
  settle();
  // The first label inside the block is its title.
  auto *title = s->findChild<QWidget *>(u"noMatch"_s)->findChildren<QLabel *>().first();
  EXPECT_EQ(title->text(), u"Nothing matches “zzz”."_s);
  // Three rows are loaded but the search hides them all. Export works on the rows shown, so it has
  // nothing to write and says so.
  run(s->exportRows(u"csv"_s));
  EXPECT_EQ(lastSnack(), u"Nothing to export yet"_s);
}

TEST_F(DatasetScreens, ARowActionThatFailsNamesItselfAndOneThatWorksReadsTheListAgain) {
  DatasetConfig c = people();
  int calls = 0;
  DatasetRowAction inactive;
  inactive.label = u"Mark inactive"_s;
  inactive.callback = u"_testInactive"_s;
  inactive.run = [&calls](KavrelApi &, Json) -> QCoro::Task<QString> {
    // The first call fails and the second succeeds, so one action covers both outcomes.
    if (++calls == 1) throw ApiError(409, u"Already on leave"_s);
    co_return u"Marked inactive"_s;
  };
  c.rowActions = {inactive};
  pages[0] = page(1, 2, false, 2);
  DatasetScreen *s = show(c);
  const qsizetype before = asked.size();
  run(s->runRowAction(s->rows()[0], 0));
  // The label "Mark inactive" is worked into the sentence with a small first letter, followed by
  // the service's own reason.
  EXPECT_EQ(lastSnack(), u"Could not mark inactive — Already on leave"_s);
  EXPECT_EQ(asked.size(), before); // a failure reads nothing
  run(s->runRowAction(s->rows()[0], 0));
  settle();
  EXPECT_EQ(lastSnack(), u"Marked inactive"_s);
  // Exactly one more read: success fetches the list again, so the row shows its new status.
  EXPECT_EQ(asked.size(), before + 1);
}

TEST_F(DatasetScreens, TheDetailSheetAsksBeforeADestructiveActionAndCancelRunsNothing) {
  DatasetConfig c = people();
  bool ran = false;
  DatasetRowAction del;
  del.label = u"Delete"_s;
  del.callback = u"_testDelete"_s;
  del.destructive = true;
  del.confirm = u"It cannot be undone."_s;
  del.run = [&ran](KavrelApi &, Json) -> QCoro::Task<QString> {
    ran = true;
    co_return u"Deleted"_s;
  };
  // A copy that differs in label and condition, so its absence can be put down to visibleWhen
  // alone.
  DatasetRowAction hidden = del;
  hidden.label = u"Restore"_s;
  hidden.visibleWhen = [](const Json &r) { return r.value("status", "") == "inactive"; };
  c.rowActions = {del, hidden};
  // An empty name and a status of one space both count as no value: the title falls back to that
  // of the list and the sheet has no field to show.
  pages[0] = Json{{"items", {Json{{"id", 1}, {"first_name", ""}, {"status", " "}}}}};
  DatasetScreen *s = show(c);
  s->openDetail(0);
  settle();
  auto *sheet = sw.window.findChild<DatasetDetailSheet *>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLabel *>(u"detailTitle"_s)->text(), u"People"_s); // no name: the list's title
  QStringList texts;
  for (QLabel *l : sheet->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains(u"This record carries no further detail."_s));
  ASSERT_EQ(sheet->buttons().size(), 1); // "Restore" is not offered for an active row
  QTest::mouseClick(sheet->buttons()[0], Qt::LeftButton);
  settle();
  QDialog *ask = nullptr;
  // The sheet is a dialog in the same window too, so it is left out when looking for the question.
  for (QDialog *d : sw.window.findChildren<QDialog *>())
    if (d != sheet && d->isVisible()) ask = d;
  ASSERT_TRUE(ask);
  for (QPushButton *b : ask->findChildren<QPushButton *>())
    if (b->text() == u"Cancel"_s) QTest::mouseClick(b, Qt::LeftButton);
  settle();
  EXPECT_FALSE(ran);
  // Cancel answers the question and nothing more; the sheet behind it stays open.
  EXPECT_TRUE(sheet->isVisible());
  sheet->reject();
}

TEST_F(DatasetScreens, TheSelectionBarCountsTickedRowsThatASearchHides) {
  DatasetConfig c = people();
  c.selectionActions = {{u"Print ID Cards"_s, {}, u"_testPrintPicked"_s}};
  int printed = -1;
  // The action is found by its name, which is why this one has a name of its own. It receives the
  // picked rows under "rows"; -1 in printed means that it has not run.
  provideScreenAction(u"_testPrintPicked"_s, [&printed](QWidget *, KavrelApi &, Json data) -> QCoro::Task<void> {
    printed = int(data["rows"].size());
    co_return;
  });
  pages[0] = page(1, 5, false, 5);
  DatasetScreen *s = show(c);
  for (const char *id : {"1", "2", "3"}) s->setTicked(QString::fromLatin1(id), true);
  // Three of five rows are ticked, neither none nor all.
  EXPECT_EQ(s->tickAllBox()->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(s->selectionLabel()->text(), u"3 selected"_s);
  EXPECT_EQ(s->selectionButtons()[0]->text(), u"Print ID Cards (3)"_s);
  // From a partial state the toggle ticks the rest, giving five.
  s->toggleAll();
  EXPECT_EQ(s->ticked().size(), 5);
  // Leaves P1 as the single row shown out of P1 to P5.
  QTest::keyClicks(s->searchField(), u"P1"_s);
  settle();
  s->toggleAll(); // every shown row ticked: untick them, the hidden ones stay
  EXPECT_EQ(s->ticked().size(), 4);
  EXPECT_EQ(s->selectionLabel()->text(), u"4 selected"_s);
  run(s->runSelection(0));
  // P2 to P5 are hidden by the search, yet all four are handed over: the selection follows the
  // ticks, not the view.
  EXPECT_EQ(printed, 4);

  // ticked ids whose rows are no longer loaded: the button is on, pressing it does nothing
  printed = -1;
  // The next read brings a single row with id 9, so the ticked id 1 no longer belongs to a loaded
  // row.
  pages[0] = Json{{"items", Json::array({person(9)})}};
  s->clearTicked();
  s->setTicked(u"1"_s, true);
  // Choosing a section reads the list again with the section in the address. It has no offset, so
  // the new first page answers.
  s->chooseSection(u"12"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->busy() && s->rows().size() == 1; }, 5000));
  EXPECT_TRUE(asked.last().endsWith(u"&section_id=12"_s));
  EXPECT_TRUE(s->selectionButtons()[0]->isEnabled());
  // The button goes by the ticked ids, the action by the rows found for them. None is found, so
  // the action is not called and printed keeps -1.
  run(s->runSelection(0));
  EXPECT_EQ(printed, -1);
}

} // namespace
} // namespace kavrel::records
