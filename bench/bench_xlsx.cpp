// Workbook and CSV export of a 10,000-row, 8-column sheet.
#include "core/values/export_text.h"
#include "core/files/xlsx.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// Makes a sheet whose first row is the header, and times building a workbook from it, parsing one
// and exporting CSV. The workbook cases share one sheet, while the CSV case makes its own at each
// size. Input is made before the timed loops, so only the conversion is measured. The first data
// row and every seventh after it carry a comma, quotes and an ampersand, characters that CSV or
// XML must escape.
XlsxRows sheet(int rowCount) {
  XlsxRows rows;
  rows.reserve(rowCount + 1);
  rows.append({u"Roll"_s, u"Name"_s, u"Class"_s, u"Section"_s, u"Admission no"_s, u"Fee due"_s, u"Paid"_s,
               u"Remark"_s});
  for (int i = 0; i < rowCount; ++i)
    rows.append({QString::number(i + 1), u"Student "_s + QString::number(i) + u" Kumar"_s, u"Class 10"_s,
                 u"A"_s, u"ADM/2025/"_s + QString::number(100000 + i), QString::number(12500 + i % 700),
                 QString::number((i % 40) * 312.5), i % 7 ? u""_s : u"Paid, \"late\" & partly"_s});
  return rows;
}
const XlsxRows kRows = sheet(10'000);
} // namespace

static void BM_BuildXlsx(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildXlsx(kRows, u"Report"_s));
}
BENCHMARK(BM_BuildXlsx)->Unit(benchmark::kMillisecond);

static void BM_ParseXlsx(benchmark::State &state) {
  const QByteArray book = buildXlsx(kRows, u"Report"_s);
  state.counters["bytes"] = double(book.size());
  for (auto _ : state) benchmark::DoNotOptimize(parseXlsx(book));
}
BENCHMARK(BM_ParseXlsx)->Unit(benchmark::kMillisecond);

// Over 1,000 to 100,000 rows, so the fitted complexity shows the cost grows with the rows alone.
static void BM_ExportCsv(benchmark::State &state) {
  const XlsxRows all = sheet(int(state.range(0)));
  const QStringList header = all.first();
  // The header is passed to csvExport separately, so it is cut off here; left in, it would go in
  // twice.
  const XlsxRows rows = all.mid(1);
  for (auto _ : state) benchmark::DoNotOptimize(csvExport(u"report.csv"_s, header, rows));
  // N counts the data rows without the header: 1,000, 10,000 and 100,000.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExportCsv)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// "--write-book=PATH" writes the benchmarked workbook, so another reader can time the same file.
int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    constexpr const char *flag = "--write-book=";
    // Looked for before Initialize, since the check for unrecognized arguments below would reject
    // this flag.
    if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
    QFile out(QString::fromLocal8Bit(argv[i] + std::strlen(flag)));
    if (!out.open(QIODevice::WriteOnly) || out.write(buildXlsx(kRows, u"Report"_s)) < 0) return 1;
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
