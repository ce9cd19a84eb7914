// One printed fee receipt: the counter's receipt page laid out and written as an A4 PDF, as it
// goes to the print dialog (no letterhead, so only the page itself is timed).
#include "features/fees/fee_receipt.h"
#include "features/print/pdf_document.h"
#include "support/run_task.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace kavrel::fees;
using namespace Qt::StringLiterals;

namespace {

FeeReceipt receipt() {
  FeeReceipt r;
  r.number = u"RCP/2026/000412, RCP/2026/000413, RCP/2026/000414"_s;
  r.mode = u"upi"_s;
  r.reference = u"4152000000009021"_s;
  r.studentName = u"Aarav Kumar"_s;
  r.admissionNo = u"ADM20150001"_s;
  r.klass = u"Class 5 – A"_s;
  r.session = u"2026-27"_s;
  r.at = QDateTime(QDate(2026, 11, 20), QTime(14, 7));
  r.items = {{36000, 430, u"Tuition Fee — Term 2 2026-27"_s},
             {9000, 0, u"Transport Fee — Term 2 2026-27"_s},
             {800, 0, u"Examination Fee — Half Yearly"_s}};
  return r;
}
} // namespace

static void BM_FeeReceiptPage(benchmark::State &state) {
  const FeeReceipt r = receipt();
  qint64 bytes = 0;
  for (auto _ : state) {
    test::run([](const FeeReceipt &r, qint64 *bytes) -> QCoro::Task<void> {
      std::vector<PdfSection> sections;
      sections.push_back(feeReceiptSection(r, u"Kavrel Demo School"_s));
      const QByteArray pdf = co_await buildPrintPdf(std::move(sections));
      *bytes = pdf.size();
    }(r, &bytes));
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FeeReceiptPage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
