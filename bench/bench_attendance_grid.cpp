// The month grid of a 60-student class over 31 days painted through its item model and cell
// painter, against a plain QTableView over the same texts, in the same run. Target: the grid
// in at most twice the plain view's time.
#include "features/attendance/month_grid.h"
#include "features/common/kv_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace kavrel;
using namespace kavrel::attendance;
using namespace Qt::StringLiterals;

namespace {
// 60 students over the 31 days of this month make 1,860 day cells.
constexpr int students = 60;
const QString month = u"2026-07"_s;

// Builds the grid in two passes: first every student's marks, then each row's month from the
// finished marks and the holidays. The model belongs to parent.
MonthGridModel *gridModel(QObject *parent) {
  const QStringList days = monthDates(month);
  MonthMarks marks;
  std::vector<GridRow> rows;
  // Four of the seven entries are "present". The day moves the index by 3, which shares no factor
  // with 7, so any seven days in a row use each entry once.
  static const char *const statuses[] = {"present", "present", "present", "absent", "late", "present", "leave"};
  for (int s = 0; s < students; ++s) {
    StudentRecord r;
    r.id = u"s"_s + QString::number(s);
    r.firstName = u"Student"_s;
    r.lastName = u"Number "_s + QString::number(s);
    for (int d = 0; d < days.size(); ++d)
      marks.insert(r.id + u'|' + days[d], QString::fromLatin1(statuses[(s * 7 + d * 3) % 7]));
    // The month is left empty here and filled by monthlyRow below, once marks and holidays are
    // complete.
    rows.push_back({r, {}});
  }
  Holidays holidays{{month + u"-15"_s, u"Holiday"_s}};
  for (GridRow &row : rows) row.month = monthlyRow(row.student.id, days, marks, holidays);
  auto *model = new MonthGridModel(parent);
  model->setGrid(days, std::move(rows), holidays);
  return model;
}

// The same cells as plain texts.
QStandardItemModel *plainModel(const MonthGridModel &grid, QObject *parent) {
  // Takes its size, headers and texts from the grid model, so both views have the same cells to
  // draw. The model owns the items set on it.
  auto *model = new QStandardItemModel(grid.rowCount(), grid.columnCount(), parent);
  for (int c = 0; c < grid.columnCount(); ++c)
    model->setHorizontalHeaderItem(c, new QStandardItem(grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < grid.columnCount(); ++c) model->setItem(r, c, new QStandardItem(grid.index(r, c).data().toString()));
  return model;
}

void paintOnce(QTableView &view, QImage &target) {
  // Clears the last frame, so that each round starts from the same pixels. Both views pay for it
  // equally.
  target.fill(Qt::white);
  QPainter p(&target);
  view.render(&p);
}

// Member order matters. The two views are members and also children of holder; being declared
// after it, they are destroyed first and leave its child list, so holder does not delete them a
// second time. The models are plain children, and holder deletes those.
struct Views {
  QWidget holder;
  MonthGridView grid{&holder};
  QTableView plain{&holder};
  QImage target;
  Views() {
    grid.setModel(gridModel(&holder));
    grid.fitColumns();
    // Reads the model back from the grid, so it has to come after grid.setModel; the cast holds
    // because gridModel made that object.
    plain.setModel(plainModel(*static_cast<MonthGridModel *>(grid.model()), &holder));
    // Copies the widths that fitColumns has just set, so a plain cell is as wide as its
    // counterpart.
    for (int c = 0; c < plain.model()->columnCount(); ++c) plain.setColumnWidth(c, grid.columnWidth(c));
    plain.verticalHeader()->setDefaultSectionSize(30);
    // every cell on screen at once
    const QSize size(1500, 31 * (students + 1) + 10);
    // The height is 31 * 61 + 10 = 1,901 pixels. The plain view's 60 rows of 30 take 1,800 of
    // them, leaving 101 for its header and frame.
    grid.resize(size);
    plain.resize(size);
    target = QImage(size, QImage::Format_ARGB32_Premultiplied);
  }
};

std::unique_ptr<Views> shared; // made and dropped inside main, while the application lives

Views &views() { return *shared; }
} // namespace

static void BM_MonthGridPaint(benchmark::State &state) {
  Views &v = views();
  for (auto _ : state) paintOnce(v.grid, v.target);
  state.counters["cells"] = double(v.grid.model()->rowCount() * v.grid.model()->columnCount());
}
BENCHMARK(BM_MonthGridPaint)->Unit(benchmark::kMillisecond);

static void BM_PlainTableViewPaint(benchmark::State &state) {
  Views &v = views();
  for (auto _ : state) paintOnce(v.plain, v.target);
  state.counters["cells"] = double(v.plain.model()->rowCount() * v.plain.model()->columnCount());
}
BENCHMARK(BM_PlainTableViewPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  installKvTheme(app);
  // Widgets need a live QApplication, and the theme goes in first so that the views are built and
  // measured under it.
  shared = std::make_unique<Views>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // the ratio of the two, each the median of a few rounds
  const auto median = [](QTableView &view, QImage &target) {
    std::vector<double> ms;
    // An odd number of rounds has a true middle: after sorting, ms[7] has seven values on either
    // side, so a few slow rounds do not move the result.
    for (int i = 0; i < 15; ++i) {
      QElapsedTimer t;
      t.start();
      paintOnce(view, target);
      ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  };
  Views &v = views();
  const double grid = median(v.grid, v.target), plain = median(v.plain, v.target);
  std::printf("month grid %.2f ms, plain view %.2f ms, ratio %.2fx (target: at most 2x)\n", grid, plain, grid / plain);
  std::fflush(stdout);
  shared.reset();
  return 0;
}
