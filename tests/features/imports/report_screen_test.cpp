// The report page over a report of the test's own: required filters and checks, choices that
// depend on another filter, the table with its totals, replies for filters since changed, and
// the exported file's name.
#include "core/reports/report_table.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/reports/report_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorosignal.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;
using reports::FilterValues;
using reports::ReportFilter;
using reports::ReportSpec;
using reports::ReportTable;
using test::settle;

// Answers handed out by the test, one per parent value, in the order it chooses.
struct Gate : QObject {
  Q_OBJECT
public:
  QHash<QString, QStringList> answers;
  QStringList opened;
  void open(const QString &parent) {
    opened << parent;
    Q_EMIT opens(parent);
  }
Q_SIGNALS:
  void opens(QString parent);
};

Gate *gate = nullptr;
int runs = 0;

QCoro::Task<QStringList> studentsOf(KavrelApi &, QString className) {
  while (true) {
    const QString opened = co_await qCoro(gate, &Gate::opens);
    if (opened == className || opened.isNull()) break; // null: the test ends, every wait with it
  }
  co_return gate->answers.value(className);
}

QCoro::Task<ReportTable> produceTable(KavrelApi &, FilterValues values) {
  ++runs;
  ReportTable t;
  t.columns = {u"Student"_s, u"Amount"_s};
  if (values.value(u"className"_s) == u"Class 5"_s) t.rows = {{u"Asha"_s, u"100"_s}, {u"Ravi"_s, u"50"_s}};
  t.totalRow = QStringList{u"Total"_s, u"150"_s};
  t.note = u"April"_s;
  t.facts = {{u"Receipts"_s, u"2"_s}};
  co_return t;
}

ReportSpec testSpec() {
  ReportSpec s;
  s.href = u"/reports/test"_s;
  s.title = u"Test Receipts"_s;
  s.fileSlug = u"test-receipts"_s;
  s.emptyText = u"No receipts."_s;
  ReportFilter cls;
  cls.key = u"className"_s;
  cls.label = u"Class"_s;
  cls.source = u"fixed"_s;
  cls.options = {u"Class 5"_s, u"Class 6"_s};
  cls.required = true;
  ReportFilter student;
  student.key = u"student"_s;
  student.label = u"Student"_s;
  student.source = u"text"_s;
  student.dependsOn = u"className"_s;
  student.loader = studentsOf;
  ReportFilter from;
  from.key = u"from"_s;
  from.label = u"From"_s;
  from.source = u"date"_s;
  ReportFilter month;
  month.key = u"month"_s;
  month.label = u"Month"_s;
  month.source = u"month"_s;
  s.filters = {cls, student, from, month};
  s.tableBuilder = produceTable;
  s.check = [](const FilterValues &v) -> std::optional<QString> {
    if (v.value(u"from"_s) > u"2030"_s) return u"Too late"_s;
    return std::nullopt;
  };
  return s;
}

// The shown widget of that name (what a redraw replaced is hidden until it is deleted).
template <typename W> W *shown(QWidget *in, const QString &name) {
  for (W *w : in->findChildren<W *>(name))
    if (w->isVisibleTo(in)) return w;
  return nullptr;
}

struct ReportPage : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  Gate g;
  void SetUp() override {
    fakes = test::installFakePlugins();
    gate = &g;
    runs = 0;
    clearLastSnack();
    sw.signIn(1);
  }
  void TearDown() override {
    // lists still waiting to be opened end here, so their frames go with the test
    g.open(QString());
    QCoreApplication::processEvents();
    gate = nullptr;
  }
  ReportScreen *show(ReportSpec spec) {
    auto *w = new ReportScreen(std::move(spec), &sw.window);
    w->resize(1000, 900);
    sw.window.resize(1000, 900);
    sw.window.show();
    w->show();
    settle(10);
    return w;
  }
};

TEST_F(ReportPage, RequiredFiltersAndTheChecksComeBeforeAnyRun) {
  auto *screen = show(testSpec());
  EXPECT_FALSE(screen->ready());
  test::run(screen->run());
  EXPECT_EQ(lastSnack(), u"Class is required."_s);
  screen->set(u"className"_s, u"Class 5"_s);
  screen->set(u"from"_s, u"2031-01-01"_s);
  test::run(screen->run());
  EXPECT_EQ(lastSnack(), u"Too late"_s);
  EXPECT_EQ(runs, 0);
  // the required fixed filter offers no "all" choice; the date keeps its own input
  EXPECT_EQ(screen->choicesOf(u"className"_s), (std::vector<Choice>{{u"Class 5"_s, u"Class 5"_s}, {u"Class 6"_s, u"Class 6"_s}}));
}

TEST_F(ReportPage, ChangingTheClassClearsTheStudentAndDropsALateListForTheOldClass) {
  g.answers = {{u"Class 5"_s, {u"Asha (A1)"_s}}, {u"Class 6"_s, {u"Zoya (A9)"_s}}};
  auto *screen = show(testSpec());
  screen->set(u"className"_s, u"Class 5"_s);
  settle(2);
  screen->set(u"student"_s, u"Asha (A1)"_s);
  screen->set(u"className"_s, u"Class 6"_s);
  EXPECT_FALSE(screen->values().contains(u"student"_s));
  g.open(u"Class 6"_s);
  settle(5);
  g.open(u"Class 5"_s); // the list asked for first arrives last
  settle(5);
  const std::vector<Choice> shown = screen->choicesOf(u"student"_s);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (Choice{QString(), u"All"_s}));
  EXPECT_EQ(shown[1].id, u"Zoya (A9)"_s);
}

TEST_F(ReportPage, ARunShowsItsTableWithTotalsAndNamesItsFiles) {
  auto *screen = show(testSpec());
  screen->set(u"className"_s, u"Class 5"_s);
  screen->set(u"from"_s, u"2026-04-01"_s);
  test::run(screen->run());
  settle(5);
  ASSERT_TRUE(screen->table());
  EXPECT_EQ(shown<QLabel>(screen, u"rowLine"_s)->text(), u"2 rows"_s);
  EXPECT_EQ(shown<QLabel>(screen, u"resultTitle"_s)->text(), u"Test Receipts · April"_s);
  EXPECT_TRUE(screen->exportButton()->isEnabled());
  // only "from" set: the stem ends with that one date; the test school's slug leads
  EXPECT_EQ(screen->fileStem(), u"s1-test-receipts-2026-04-01"_s);
  test::run(screen->exportAs(u"csv"_s));
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, u"s1-test-receipts-2026-04-01.csv"_s);
  EXPECT_TRUE(QString::fromUtf8(fakes.share->shared.back().bytes).contains(u"Total,150"_s));
  test::run(screen->exportAs(u"xlsx"_s));
  EXPECT_EQ(fakes.share->shared.back().fileName, u"s1-test-receipts-2026-04-01.xlsx"_s);

  // no rows: zero rows, no print button, export off, the report's empty text, even with a total
  screen->set(u"className"_s, u"Class 6"_s);
  test::run(screen->run());
  settle(5);
  EXPECT_EQ(shown<QLabel>(screen, u"rowLine"_s)->text(), u"0 rows"_s);
  EXPECT_FALSE(shown<QPushButton>(screen, u"reportPrint"_s));
  EXPECT_FALSE(screen->exportButton()->isEnabled());
  // the day and month filters show their stored values
  screen->set(u"month"_s, u"2026-12"_s);
  settle(2);
  ASSERT_TRUE(shown<QPushButton>(screen, u"filter_from"_s) && shown<QPushButton>(screen, u"filter_month"_s));
  EXPECT_EQ(shown<QPushButton>(screen, u"filter_from"_s)->text(), u"2026-04-01"_s);
  EXPECT_EQ(shown<QPushButton>(screen, u"filter_month"_s)->text(), u"2026-12"_s);
  EXPECT_EQ(shown<QPushButton>(screen, u"filter_from"_s)->accessibleName(), u"From: 2026-04-01"_s);
}

// A report with a record layout prints each row as its lines under the result title; others
// print the table.
TEST_F(ReportPage, PrintingLaysOutRecordsOrTheTable) {
  for (const bool records : {true, false}) {
    ReportSpec spec = testSpec();
    if (records) spec.printRecord = [](const reports::Row &row) { return QStringList{u"Student: "_s + row.value(0), u"Amount: "_s + row.value(1)}; };
    auto *screen = show(spec);
    screen->set(u"className"_s, u"Class 5"_s);
    test::run(screen->run());
    const size_t before = fakes.printing->printed.size();
    test::run(screen->exportAs(u"pdf"_s));
    ASSERT_EQ(fakes.printing->printed.size(), before + 1) << records;
    EXPECT_EQ(fakes.printing->printed.back().second, u"Test Receipts"_s) << records;
    EXPECT_TRUE(fakes.printing->printed.back().first.startsWith("%PDF")) << records;
    delete screen;
  }
}

// A table that arrives after the user changed a filter is not shown under the new choice.
TEST_F(ReportPage, ATableForFiltersSinceChangedIsDropped) {
  ReportSpec spec = testSpec();
  spec.tableBuilder = [](KavrelApi &api, FilterValues values) -> QCoro::Task<ReportTable> {
    co_await qCoro(gate, &Gate::opens);
    co_return co_await produceTable(api, values);
  };
  auto *screen = show(spec);
  screen->set(u"className"_s, u"Class 5"_s);
  auto running = screen->run();
  settle(2);
  EXPECT_TRUE(screen->running());
  screen->set(u"className"_s, u"Class 6"_s);
  g.open(u"now"_s);
  settle(5);
  EXPECT_FALSE(screen->table());
  EXPECT_FALSE(screen->exportButton()->isEnabled());
  EXPECT_FALSE(shown<QLabel>(screen, u"rowLine"_s));
}

} // namespace
} // namespace kavrel

#include "report_screen_test.moc"
