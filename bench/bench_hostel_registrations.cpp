// The principal's hostel registrations page, shown at the atlas's size, filled as a load fills
// it (into the shown page), its layouts settled by the event loop and painted: with a seeded
// school's 106 registrations and a large school's 500, against the same page with none (its
// words, links, count tiles and view chips over the empty note).
// Goal: 500 registrations cost at most 1.2 times the 106 of the seeded school: what the page
// draws does not grow with the school. The page with none is printed for scale, and "Show
// more" pressed on the large school's page (its next 40 cards) is timed beside them.
#include "features/common/kv_theme.h"
#include "features/hostel/hostel_registrations_screen.h"
#include "rounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace kavrel;
using namespace kavrel::hostel;

using kavrel::bench::median;

namespace {

// The page, given a reply as its load would give it.
class Probe : public HostelRegistrationsScreen {
public:
  void fill(const Json &data) {
    present(data);
    showContent();
  }
};

// `n` registrations as the seed has them: most in a bed, some waiting, a few gone.
Json reply(int n) {
  Json items = Json::array();
  for (int i = 0; i < n; ++i) {
    const std::string no = std::to_string(i);
    const char *status = i % 10 == 0 ? "applied" : i % 17 == 0 ? "left" : "allotted";
    Json r{{"id", "r" + no},          {"status", status},        {"name", "Resident Student Number " + no},
           {"class_name", "Class 9 B"}, {"admission_no", "ADM/2025/" + no}, {"session", "2025-26"},
           {"wanted_from", "2025-06-01"}, {"room_type", "Double sharing"}, {"meal_plan", "Veg mess"},
           {"applied_on", "2025-05-20T09:00:00Z"}};
    if (std::string(status) != "applied")
      r["bed"] = Json{{"block", "Boys Block A"}, {"room_no", std::to_string(100 + i / 2)}, {"bed_no", i % 2 + 1},
                      {"room_fee", 4500},       {"mess_fee", 3400},                      {"monthly_fee", 7900}};
    if (std::string(status) == "left") r["closed_reason"] = "Moved to a day school nearer home";
    items.push_back(r);
  }
  return Json{{"view", "open"},
              {"reply", Json{{"counts", Json{{"applied", n / 10}, {"allotted", n - n / 10}}}, {"items", items}}},
              {"candidates", Json::array()}};
}

const int kWidth = 1280;

void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// A shown page in a shown window, not yet filled (no session: its own load fails at once).
Probe *shownPage() {
  static QWidget *window = [] {
    auto *w = new QWidget;
    w->resize(kWidth, 800);
    w->show();
    return w;
  }();
  auto *w = new Probe;
  w->setParent(window);
  w->resize(kWidth, 800);
  w->show();
  settle();
  return w;
}

void paint(QWidget *w) {
  QImage frame(kWidth, 800, QImage::Format_ARGB32_Premultiplied);
  w->render(&frame);
  benchmark::DoNotOptimize(frame.constBits());
}

void fillAndPaint(Probe *w, const Json &data) {
  w->fill(data);
  settle();
  paint(w);
}

void close(Probe *w) {
  delete w;
  QApplication::processEvents();
}

void page(benchmark::State &state, int n) {
  const Json data = reply(n);
  for (auto _ : state) {
    state.PauseTiming();
    Probe *screen = shownPage();
    state.ResumeTiming();
    fillAndPaint(screen, data);
    state.PauseTiming();
    close(screen);
    state.ResumeTiming();
  }
}

// "Show more" pressed once on the large school's shown page: its next 40 cards.
void ShowMore(benchmark::State &state) {
  const Json data = reply(500);
  for (auto _ : state) {
    state.PauseTiming();
    Probe *screen = shownPage();
    screen->fill(data);
    settle();
    auto *more = screen->findChild<QPushButton *>(u"registrationsMore"_s);
    if (!more) state.SkipWithError("no \"Show more\"");
    state.ResumeTiming();
    if (more) more->click();
    settle();
    paint(screen);
    state.PauseTiming();
    close(screen);
    state.ResumeTiming();
  }
}

void NoRegistrations(benchmark::State &state) { page(state, 0); }
void SeededSchool(benchmark::State &state) { page(state, 106); }
void LargeSchool(benchmark::State &state) { page(state, 500); }

double framesMs(const Json &data, int n) {
  QElapsedTimer timer;
  qint64 ns = 0;
  for (int i = 0; i < n; ++i) {
    Probe *screen = shownPage();
    timer.start();
    fillAndPaint(screen, data);
    ns += timer.nsecsElapsed();
    close(screen);
  }
  return double(ns) / 1e6 / n;
}

} // namespace

BENCHMARK(NoRegistrations)->Unit(benchmark::kMillisecond);
BENCHMARK(SeededSchool)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeSchool)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowMore)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  installKvTheme(app); // the client's style sheet: what every size asked of a widget goes through
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Rounds that alternate the pages, so that a machine slowing down between them slows all.
  const Json none = reply(0), seeded = reply(106), large = reply(500);
  std::vector<double> ratios, largeMs, seededMs, noneMs;
  for (int round = 0; round < 7; ++round) {
    const double l = framesMs(large, 3), s = framesMs(seeded, 3), e = framesMs(none, 3);
    ratios.push_back(l / s), largeMs.push_back(l), seededMs.push_back(s), noneMs.push_back(e);
  }
  std::printf("500 registrations %.3f ms, 106 %.3f ms, none %.3f ms: ratio %.2fx (target: at most 1.2x)\n", median(largeMs),
              median(seededMs), median(noneMs), median(ratios));
  return 0;
}
