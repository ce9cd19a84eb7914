// A long conversation paged backwards: an earlier page of 100 merged under 4,900 held messages,
// and the newest page merged over them, as a poll does.
#include "core/messaging/messaging.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Both benchmarks build a held thread once, outside the timed loop, and merge a ready page into a
// fresh copy on each pass, so the copying counts in the measured time. The range is half-open, and
// an index always gives the same id and minute. Indexes 0 to 99 are therefore new to a thread
// holding 100 to 4,999, while 4,900 to 4,999 repeat ids it already has.
std::vector<Json> messages(int from, int to) {
  const QDateTime start(QDate(2026, 4, 1), QTime(8, 0), Qt::UTC);
  std::vector<Json> out;
  for (int i = from; i < to; ++i)
    out.push_back(Json{{"id", std::to_string(100000 + i)},
                       {"sender_id", i % 2 ? "u1" : "p2"},
                       {"body", "Message " + std::to_string(i)},
                       {"created_at", start.addSecs(60LL * i).toString(Qt::ISODate).toStdString()}});
  return out;
}

} // namespace

static void BM_EarlierPageUnderALongThread(benchmark::State &state) {
  MessageThread held;
  held.addLatest(messages(100, 5000), 5000);
  const std::vector<Json> page = messages(0, 100);
  for (auto _ : state) {
    // Without the copy, later passes would merge into the result of the one before.
    MessageThread t = held;
    t.addEarlier(page);
    benchmark::DoNotOptimize(t.messages().size());
  }
}
BENCHMARK(BM_EarlierPageUnderALongThread)->Unit(benchmark::kMillisecond);

static void BM_NewestPageOverALongThread(benchmark::State &state) {
  MessageThread held;
  held.addLatest(messages(0, 5000), 5000);
  const std::vector<Json> page = messages(4900, 5000);
  for (auto _ : state) {
    MessageThread t = held;
    t.addLatest(page, 5000);
    benchmark::DoNotOptimize(t.messages().size());
  }
}
BENCHMARK(BM_NewestPageOverALongThread)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
