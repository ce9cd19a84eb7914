// One long lesson line arriving in 4 KB pieces, read through the stream reader, against a bare
// parse of the same line. Goal: the reader stays linear in the line's length (1, 2 and 4 MB
// each cost about twice the one before, and at most 3 times the bare parse).
#include "core/net/api_client.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

QByteArray longLine(qsizetype bytes) { return "{\"text\":\"" + QByteArray(bytes, 'x') + "\"}\n"; }

void StreamReader(benchmark::State &state) {
  const QByteArray line = longLine(state.range(0));
  std::vector<Piece> pieces;
  for (qsizetype at = 0; at < line.size(); at += 4096) pieces.push_back({line.mid(at, 4096)});
  for (auto _ : state) {
    auto fake = std::make_shared<FakeTransport>();
    fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 200, .pieces = pieces});
    ApiClient api(fake);
    auto lines = run(api.postLines(Json::object()));
    benchmark::DoNotOptimize(run(lines->next()));
  }
  state.SetBytesProcessed(state.iterations() * line.size());
}

void BareParse(benchmark::State &state) {
  const QByteArray line = longLine(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(line.constData(), line.constData() + line.size()));
  state.SetBytesProcessed(state.iterations() * line.size());
}

BENCHMARK(StreamReader)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BareParse)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
