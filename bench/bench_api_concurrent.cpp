// 30 GETs of distinct paths at once through ApiClient to the stand-in, against one GET.
// Goal: the 30 take less than 3 times the one.
#include "core/net/api_client.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kavrel;

namespace {

struct Demo {
  // Declared before client, so the process object is destroyed after the client that talks to it.
  test::StandinProcess standin{QStringLiteral(KAVREL_STANDIN_PATH)};
  std::unique_ptr<ApiClient> client;
  QString failure;

  Demo() {
    if (!standin.port()) {
      failure = standin.failure();
      return;
    }
    client = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    try {
      const Json pair = test::run(client->post(u"/api/auth/login"_s, Json{{"email", "principal@demo.kavrel.example"},
                                                                          {"password", test::StandinProcess::demoPassword}}));
      // The sign-in token must be in place before the memberships are read. The context switch
      // then answers with a token for one school and role, which replaces it for the timed calls.
      client->setToken(qs(pair["access_token"]));
      // An empty membership list makes at(0) below throw, and the catch turns that into failure.
      const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
      const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                   Json{{"school_id", memberships.at(0)["school_id"]}, {"role", "principal"}},
                                                   client->token()));
      client->setToken(qs(scoped["access_token"]));
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
  }
};

Demo &demo() {
  static Demo d;
  return d;
}

// Each index gives its own query, from limit=1 for 0 to limit=30 for 29, so none of the thirty can
// be answered by another's cache entry.
QString pathOf(int i) { return u"/api/erp/sections?limit="_s + QString::number(i + 1); }

// Awaiting one task after another does not make the requests sequential: a QCoro::Task starts
// running when it is created, so all are under way before the first co_await. The vector is taken
// by value to keep the tasks alive in this coroutine's frame.
QCoro::Task<int> allOf(std::vector<QCoro::Task<Json>> tasks) {
  int rows = 0;
  for (auto &t : tasks) rows += int(ApiClient::items(co_await t).size());
  co_return rows;
}

void OneGet(benchmark::State &state) {
  Demo &d = demo();
  if (!d.failure.isEmpty()) return state.SkipWithError(d.failure.toStdString().c_str());
  for (auto _ : state) {
    // Without this, every round after the first could be answered from the cache. The clearing is
    // timed in both benchmarks.
    d.client->clearCache();
    benchmark::DoNotOptimize(test::run(d.client->get(pathOf(0))));
  }
}

void ThirtyConcurrentGets(benchmark::State &state) {
  Demo &d = demo();
  if (!d.failure.isEmpty()) return state.SkipWithError(d.failure.toStdString().c_str());
  for (auto _ : state) {
    d.client->clearCache();
    std::vector<QCoro::Task<Json>> tasks;
    for (int i = 0; i < 30; ++i) tasks.push_back(d.client->get(pathOf(i)));
    benchmark::DoNotOptimize(test::run(allOf(std::move(tasks))));
  }
}

// Most of a round is spent waiting for replies, which CPU time would not show, so wall time is
// measured.
BENCHMARK(OneGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ThirtyConcurrentGets)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // demo() is a static, destroyed only after main has returned and app is gone. Stopping the
  // process here does it while the application still exists.
  demo().standin.stop();
  return 0;
}
