// The principal's dashboard opened from a warm cache (its three analytics replies in Swr) to its
// first painted frame, against an empty load screen opened and painted the same way: the
// dashboard itself with nothing cached (its app bar over the spinner), and a bare load screen
// with the same app bar, its Refresh button in it.
// Goal: the warm dashboard costs at most one and a half times the empty load screen.
// Every turn starts alike: the screen goes before its next turn of the event loop, so the warm
// page's lower panels, queued for that turn, are never built between two timed frames.
#include "core/net/swr.h"
#include "features/common/kv_app_bar.h"
#include "features/common/loading_screen.h"
#include "features/home/dashboard_screen.h"
#include "rounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QToolButton>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace kavrel;

using kavrel::bench::median;

namespace {

// A page's load screen before anything came: its app bar over the busy line.
class EmptyScreen : public LoadingScreen {
public:
  EmptyScreen() {
    setHeader(new KvAppBar({.title = u"Dashboard"_s, .actions = {refreshButton()}}, this));
    refreshButton()->show();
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
    state.PauseTiming();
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

// The mean time of `n` first frames of what `make` opens, each torn down untimed.
template <typename Make> double framesMs(Make make, int n) {
  QElapsedTimer timer;
  qint64 ns = 0;
  for (int i = 0; i < n; ++i) {
    timer.start();
    QWidget *screen = make();
    openAndPaint(screen);
    ns += timer.nsecsElapsed();
    delete screen;
    QApplication::processEvents();
  }
  return double(ns) / 1e6 / n;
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
  // The ratio from rounds that alternate the two, so that a machine slowing down between them
  // slows both: the median of the rounds' ratios.
  warm();
  std::vector<double> ratios, warmMs, emptyMs;
  for (int round = 0; round < 21; ++round) {
    const double w = framesMs([] { return new home::DashboardScreen(false); }, 40);
    const double e = framesMs([] { return new EmptyScreen; }, 40);
    ratios.push_back(w / e), warmMs.push_back(w), emptyMs.push_back(e);
  }
  std::printf("warm dashboard %.3f ms, empty load screen %.3f ms, ratio %.2fx (target: at most 1.5x)\n",
              median(warmMs), median(emptyMs), median(ratios));
  return 0;
}
