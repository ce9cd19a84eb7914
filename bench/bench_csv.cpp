// Reading CSV: the 10,001-line, 8-column sheet of the workbook benchmark, written as CSV.
#include "core/files/csv.h"
#include "core/values/export_text.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// The same rows as the workbook benchmark: a header and 10,000 students, every seventh remark
// quoted for its comma and quotes.
QString sheetCsv() {
  const QStringList header{u"Roll"_s, u"Name"_s, u"Class"_s, u"Section"_s, u"Admission no"_s, u"Fee due"_s, u"Paid"_s, u"Remark"_s};
  ExportRows rows;
  rows.reserve(10'000);
  for (int i = 0; i < 10'000; ++i)
    rows.append({QString::number(i + 1), u"Student "_s + QString::number(i) + u" Kumar"_s, u"Class 10"_s, u"A"_s,
                 u"ADM/2025/"_s + QString::number(100000 + i), QString::number(12500 + i % 700),
                 QString::number((i % 40) * 312.5), i % 7 ? u""_s : u"Paid, \"late\" & partly"_s});
  return csvText(header, rows);
}
const QString kText = sheetCsv();
} // namespace

static void BM_ParseCsv(benchmark::State &state) {
  state.counters["bytes"] = double(kText.toUtf8().size());
  for (auto _ : state) benchmark::DoNotOptimize(parseCsv(kText));
}
BENCHMARK(BM_ParseCsv)->Unit(benchmark::kMillisecond);

// The file as it arrives: UTF-8 bytes decoded, then parsed (what an import does with a picked file).
static void BM_DecodeAndParseCsv(benchmark::State &state) {
  const QByteArray bytes = kText.toUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(parseCsv(QString::fromUtf8(bytes)));
}
BENCHMARK(BM_DecodeAndParseCsv)->Unit(benchmark::kMillisecond);

// "--write-csv=PATH" writes the benchmarked file, so another reader can time the same bytes.
int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    constexpr const char *flag = "--write-csv=";
    if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
    QFile out(QString::fromLocal8Bit(argv[i] + std::strlen(flag)));
    if (!out.open(QIODevice::WriteOnly) || out.write(kText.toUtf8()) < 0) return 1;
    return 0;
  }
  if (parseCsv(kText).size() != 10'001) return 1; // the benchmark reads what it claims
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
