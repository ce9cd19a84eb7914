// A fee run trial over 500 students and 12 fee heads (prices school-wide, per class and per
// section, a few concessions) against summing the same amounts, in paise, in a plain loop over
// the same rows. The trial's arithmetic should cost at most twice the plain loop.
#include "fees/fee_run.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

using namespace kavrel::standin;

namespace {

constexpr int kStudents = 500, kHeads = 12, kClasses = 12, kSections = 36;

struct Fixture {
  std::vector<RunStudent> students;
  std::vector<RunPrice> prices;
  std::vector<RunConcession> concessions;
  std::vector<std::int64_t> amounts; // the amount of each head for each student, row by row
};

Fixture build() {
  Fixture f;
  for (int s = 0; s < kStudents; ++s) f.students.push_back({(s / 14) % kClasses, (s / 14) % kSections});
  for (int h = 0; h < kHeads; ++h) {
    f.prices.push_back({h, -1, -1, 50000 + 1000 * h, RunFrequency::monthly});
    if (h % 3 == 0)
      for (int c = 0; c < kClasses; ++c) f.prices.push_back({h, c, -1, 150000 + 10000 * c, RunFrequency::monthly});
    if (h == 5)
      for (int sec = 0; sec < kSections; sec += 4) f.prices.push_back({h, sec % kClasses, sec, 99900, RunFrequency::monthly});
  }
  for (int s = 0; s < kStudents; s += 25) f.concessions.push_back({s, -1, true, 1000, 0});
  // the same amounts laid out as rows, as the plain loop reads them
  const FeeRunTrial probe = computeFeeRun(f.students, f.prices, kHeads, kClasses, kSections, {}, {0});
  (void)probe;
  f.amounts.assign(size_t(kStudents) * kHeads, 0);
  for (int s = 0; s < kStudents; ++s)
    for (int h = 0; h < kHeads; ++h) {
      std::int64_t v = 50000 + 1000 * h;
      if (h % 3 == 0) v = 150000 + 10000 * f.students[size_t(s)].classIndex;
      if (h == 5 && f.students[size_t(s)].sectionIndex % 4 == 0) v = 99900;
      f.amounts[size_t(s) * kHeads + size_t(h)] = v;
    }
  return f;
}

const Fixture kFixture = build();

} // namespace

static void BM_FeeRunTrial(benchmark::State &state) {
  for (auto _ : state) {
    FeeRunTrial t = computeFeeRun(kFixture.students, kFixture.prices, kHeads, kClasses, kSections, kFixture.concessions, {0});
    benchmark::DoNotOptimize(t.total);
  }
  state.SetItemsProcessed(state.iterations() * kStudents * kHeads);
}
BENCHMARK(BM_FeeRunTrial)->Unit(benchmark::kMicrosecond);

// The peer: each student's amounts summed into one invoice total, nothing else.
static void BM_PlainSumOfRows(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<std::int64_t> invoices;
    invoices.reserve(kStudents);
    std::int64_t total = 0;
    for (int s = 0; s < kStudents; ++s) {
      std::int64_t amount = 0;
      for (int h = 0; h < kHeads; ++h) amount += kFixture.amounts[size_t(s) * kHeads + size_t(h)];
      invoices.push_back(amount);
      total += amount;
    }
    benchmark::DoNotOptimize(invoices.data());
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kStudents * kHeads);
}
BENCHMARK(BM_PlainSumOfRows)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
