// A GET answered from the cache against a bare parse of the same reply text.
// Goal: the cache hit costs at most 1.3 times the parse.
#include "core/net/api_client.h"
#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kavrel;

namespace {

// The scripted reply and the client's request both use this constant, so the two cannot drift
// apart.
const QString path = u"/api/erp/students?limit=100"_s;

// 100 student rows, about 60 KB of JSON.
QByteArray listReply() {
  Json items = Json::array();
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    // 10000 + i is always five digits, so the last group of the id stays at 12 characters and each
    // row has the same id length.
    items.push_back(Json{{"id", "5f0c7a52-1d3e-4b8a-9c11-0000000" + std::to_string(10000 + i)},
                         {"admission_no", "ADM-2026-" + n},
                         {"first_name", "Student" + n},
                         {"last_name", "Kumar"},
                         {"roll_no", n},
                         {"section_id", "b1d4c9e0-6a2f-4e37-8d55-3c9a1f2e7b40"},
                         {"status", "active"},
                         {"gender", i % 2 ? "female" : "male"},
                         {"date_of_birth", "2016-05-14"},
                         {"academic_year_id", "a7e2f3c1-0b9d-4c6a-8e14-2d5f7a9b3c60"},
                         {"profile",
                          {{"father_name", "Rajesh Kumar"},
                           {"mother_name", "Sunita Kumar"},
                           {"phone", "98450" + std::to_string(10000 + i)},
                           {"address", "Flat " + n + ", Lakeview Apartments, 4th Cross, Indiranagar, Bengaluru 560038"},
                           {"blood_group", "B+"},
                           {"transport_route", "Route 7 - Indiranagar"},
                           {"house", "Tagore"}}},
                         {"orig_admission_date", "2021-06-01"},
                         {"created_at", "2026-04-02T09:15:00Z"}});
  }
  // The meta block describes a complete single page: total equals limit, and has_next is false.
  Json reply{{"items", items}, {"meta", {{"total", 100}, {"offset", 0}, {"limit", 100}, {"has_next", false}, {"pages", 1}}}};
  return QByteArray::fromStdString(reply.dump());
}

// Times the whole path a caller takes on a hit, including the work of running the client's
// coroutine to its end through test::run.
void CacheHit(benchmark::State &state) {
  test::FrozenClock clock; // every iteration is a fresh hit, never a background refresh
  // The pointer is shared with the client so that the request count can still be read here after
  // the loop.
  auto fake = std::make_shared<test::FakeTransport>();
  const QByteArray body = listReply();
  fake->reply("GET", path, test::Scripted{200, body});
  ApiClient client(fake);
  // This first call is the one that reaches the transport. It runs before the loop, so its cost is
  // not in the measured time.
  test::run(client.get(path)); // fills the cache
  for (auto _ : state) benchmark::DoNotOptimize(test::run(client.get(path)));
  // Exactly one request means that only the filling call went out. Any higher count shows that
  // some timed round went to the transport, and the result is then reported as an error instead of
  // a time.
  if (fake->requests.size() != 1) state.SkipWithError("the cache was missed");
  // Both benchmarks count the reply's size per round, so their bytes per second compare directly
  // even if the reply changes.
  state.SetBytesProcessed(state.iterations() * body.size());
}

void BareParse(benchmark::State &state) {
  const QByteArray body = listReply();
  // Parsing from a pointer pair reads the bytes in place, with no copy into a string first. The
  // parsed value is a temporary, so freeing it is part of each timed round.
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(body.constData(), body.constData() + body.size()));
  state.SetBytesProcessed(state.iterations() * body.size());
}

BENCHMARK(BareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(CacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
