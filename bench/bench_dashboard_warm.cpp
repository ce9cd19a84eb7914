// The principal's dashboard opened from a warm cache (its three analytics replies in Swr) to its
// first painted frame, against an empty load screen opened and painted the same way: the
// dashboard itself with nothing cached (its app bar over the spinner), and a bare load screen
// with the same app bar.
// Goal: the warm dashboard costs at most twice the empty load screen.
#include "core/net/swr.h"
#include "features/common/kv_app_bar.h"
#include "features/common/loading_screen.h"
#include "features/home/dashboard_screen.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kavrel;

namespace {

// A page's load screen before anything came: its app bar over the busy line.
class EmptyScreen : public LoadingScreen {
public:
  EmptyScreen() {
    setHeader(new KvAppBar({.title = u"Dashboard"_s}, this));
    setContent(new QWidget);
  }

protected:
  QCoro::Task<Json> fetch() override { co_return Json::object(); }
  void present(const Json &) override {}
};

void warm() {
  Json exams = Json::array();
  for (const char *t : {"Unit Test 1", "Half-Yearly", "Unit Test 2", "Pre-Board"})
    exams.push_back(Json{{"title", t}, {"avg_pct", 61.5}, {"results", 512}});
  Json fees{{"total_billed", "18816000.00"}, {"total_collected", "13520000.00"}, {"outstanding", "5296000.00"},
            {"paid_count", 310}, {"pending_count", 202}};
  Swr::put(u"dash:overview"_s, Json{{"students", 512}, {"classes", 12}, {"staff", 40}, {"exam_avg_pct", 60.5},
                                    {"announcements", 5}, {"fees", fees}});
  Swr::put(u"dash:finance"_s, fees);
  Swr::put(u"dash:academic"_s, Json{{"exam_performance", exams}});
}

// Lays the page out at the atlas's size and paints its first frame.
void openAndPaint(QWidget *w) {
  w->resize(1280, 800);
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  if (w->layout()) w->layout()->activate();
  w->render(&frame);
  benchmark::DoNotOptimize(frame.constBits());
}

void WarmDashboard(benchmark::State &state) {
  warm();
  for (auto _ : state) {
    auto *screen = new home::DashboardScreen(false); // never shown: no read starts
    if (screen->figures().busy) state.SkipWithError("the cache was cold");
    openAndPaint(screen);
    state.PauseTiming(); // what the next turns build comes after the first frame
    QApplication::processEvents();
    delete screen;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void ColdDashboard(benchmark::State &state) {
  Swr::clear();
  for (auto _ : state) {
    auto *screen = new home::DashboardScreen(false);
    if (!screen->figures().busy) state.SkipWithError("the cache was warm");
    openAndPaint(screen);
    state.PauseTiming();
    delete screen;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void EmptyLoadScreen(benchmark::State &state) {
  for (auto _ : state) {
    auto *screen = new EmptyScreen;
    openAndPaint(screen);
    state.PauseTiming();
    delete screen;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(WarmDashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdDashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyLoadScreen)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
