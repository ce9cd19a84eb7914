// The principal's dashboard opened from a warm cache (its three analytics replies in Swr) and
// painted, against an empty load screen opened and painted the same way.
// Goal: the warm dashboard costs at most 3 times the empty load screen.
#include "core/net/swr.h"
#include "features/common/loading_screen.h"
#include "features/home/dashboard_screen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kavrel;

namespace {

class EmptyScreen : public LoadingScreen {
public:
  EmptyScreen() { setContent(new QWidget); }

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

// Lays the page out at the atlas's size and paints it once, as the first frame would.
void openAndPaint(QWidget *w) {
  w->resize(1280, 800);
  w->setAttribute(Qt::WA_DontShowOnScreen);
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  w->ensurePolished();
  w->adjustSize();
  w->resize(1280, 800);
  QApplication::processEvents();
  w->render(&frame);
  benchmark::DoNotOptimize(frame.constBits());
}

void WarmDashboard(benchmark::State &state) {
  warm();
  for (auto _ : state) {
    auto *screen = new home::DashboardScreen(false); // never shown: no read starts
    if (screen->state().busy) state.SkipWithError("the cache was cold");
    openAndPaint(screen);
    delete screen;
  }
}

void EmptyLoadScreen(benchmark::State &state) {
  for (auto _ : state) {
    auto *screen = new EmptyScreen;
    openAndPaint(screen);
    delete screen;
  }
}

} // namespace

BENCHMARK(WarmDashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyLoadScreen)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
