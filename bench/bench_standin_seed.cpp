// The stand-in's start with its demo school seeded in memory (about 500 students with their
// families, 40 staff, the year's calendar and its registers): the target is under a second.
#include "support/standin_process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using kavrel::test::StandinProcess;

void StandinSeedsTheDemoSchool(benchmark::State &state) {
  for (auto _ : state) {
    // timed from the start of the process to its "PORT" line, which follows the seed
    StandinProcess standin(QStringLiteral(KAVREL_STANDIN_PATH), {}, StandinProcess::Seeding::fresh);
    state.PauseTiming();
    if (standin.port() == 0) state.SkipWithError(standin.failure().toStdString().c_str());
    standin.stop();
    state.ResumeTiming();
  }
}
BENCHMARK(StandinSeedsTheDemoSchool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same school copied from the template a stand-in seeded before, as the tests start it.
void StandinCopiesTheSeededSchool(benchmark::State &state) {
  { StandinProcess first(QStringLiteral(KAVREL_STANDIN_PATH)); } // leaves the template when there is none
  for (auto _ : state) {
    StandinProcess standin(QStringLiteral(KAVREL_STANDIN_PATH));
    state.PauseTiming();
    if (standin.port() == 0) state.SkipWithError(standin.failure().toStdString().c_str());
    standin.stop();
    state.ResumeTiming();
  }
}
BENCHMARK(StandinCopiesTheSeededSchool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
