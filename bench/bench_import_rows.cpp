// Validating a student file of 10,000 rows (naming its rows and checking every one) against
// reading it with parseCsv, on the same text in the same run: the check should take at most
// twice the reading.
#include "core/files/csv.h"
#include "features/imports/import_specs.h"

#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
QString tenThousandRows() {
  QString text = u"Name,Phone,Email,Gender,DOB,Roll No,Admission No\n"_s;
  for (int i = 0; i < 10'000; ++i)
    text += u"Student "_s + QString::number(i) + u" Rao,98450 "_s + QString::number(10000 + i) + u",parent"_s +
            QString::number(i) + u"@mail.example,"_s + (i % 2 ? u"Female"_s : u"m"_s) + u","_s +
            (i % 3 ? u"18/04/2012"_s : u"2012-4-8"_s) + u","_s + QString::number(i % 40 + 1) + u",ADM-"_s +
            QString::number(i) + u"\n"_s;
  return text;
}
const QString kText = tenThousandRows();
} // namespace

static void BM_ReadStudentFile(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(parseCsv(kText));
}
BENCHMARK(BM_ReadStudentFile)->Unit(benchmark::kMillisecond);

static void BM_ValidateStudentRows(benchmark::State &state) {
  const CsvRows rows = parseCsv(kText);
  const QStringList columns = studentImportSpec().columns;
  for (auto _ : state) {
    const NamedImport named = namedImport(rows, columns, false);
    benchmark::DoNotOptimize(checkStudentRows(named.rows, named.firstRow));
  }
}
BENCHMARK(BM_ValidateStudentRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
