// A 2,000-row, 6-column table laid out over A4 pages and written to a PDF file.
#include "features/print/pdf_print.h"
#include "print_bench.h"

#include <QDir>
#include <QFile>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// Builds one table body before timing starts and prints it with the same headings on each pass, so
// generating the cells is not measured. The passes share one output file, whose pages and bytes
// are counted after the last of them. One row in seven, starting with the first, has a long remark
// among short ones.
std::vector<std::vector<PdfValue>> rows(int n) {
  std::vector<std::vector<PdfValue>> out;
  for (int i = 0; i < n; ++i)
    out.push_back({QString::number(i + 1), u"Student "_s + QString::number(i) + u" Kumar"_s, u"Class 10 A"_s,
                   u"ADM/2025/"_s + QString::number(100000 + i), u"₹ "_s + QString::number(12500 + i % 700),
                   i % 7 ? u"Paid"_s : u"Due since the first term, reminded twice"_s});
  return out;
}
} // namespace

static void BM_PrintTable(benchmark::State &state) {
  const auto body = rows(2000);
  const std::vector<PdfValue> head{u"Roll"_s, u"Name"_s, u"Class"_s, u"Admission no"_s, u"Fee"_s, u"Remark"_s};
  bench::measurePrint(state, u"bench_print_table.pdf"_s,
                      [&] { return printTable(nullptr, nullptr, head, body, u"Fee register"_s, u"2025-26"_s); });
}
BENCHMARK(BM_PrintTable)->Unit(benchmark::kMillisecond);

// With no dump function given, --dump is not looked for.
int main(int argc, char **argv) { return bench::printBenchMain(argc, argv); }
