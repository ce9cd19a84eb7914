// A 2,000-row, 6-column table laid out over A4 pages and written to a PDF file.
#include "features/print/pdf_print.h"
#include "platform/plugins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
struct FilePrinting : Printing {
  QString path = QDir::temp().filePath(u"bench_print_table.pdf"_s);
  QCoro::Task<bool> printPdf(QByteArray pdf, QString) override {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) co_return false;
    f.write(pdf);
    co_return true;
  }
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString) override { co_return std::nullopt; }
  std::vector<QImage> rasterize(const QByteArray &, double) override { return {}; }
};

std::vector<std::vector<PdfValue>> rows(int n) {
  std::vector<std::vector<PdfValue>> out;
  for (int i = 0; i < n; ++i)
    out.push_back({QString::number(i + 1), u"Student "_s + QString::number(i) + u" Kumar"_s, u"Class 10 A"_s,
                   u"ADM/2025/"_s + QString::number(100000 + i), u"₹ "_s + QString::number(12500 + i % 700),
                   i % 7 ? u"Paid"_s : u"Due since the first term, reminded twice"_s});
  return out;
}

void runTask(QCoro::Task<void> task) {
  bool done = false;
  auto wrap = [](QCoro::Task<void> t, bool *d) -> QCoro::Task<void> {
    co_await t;
    *d = true;
  }(std::move(task), &done);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

static void BM_PrintTable(benchmark::State &state) {
  const auto body = rows(2000);
  const std::vector<PdfValue> head{u"Roll"_s, u"Name"_s, u"Class"_s, u"Admission no"_s, u"Fee"_s, u"Remark"_s};
  auto *printing = new FilePrinting;
  Plugins::set(std::unique_ptr<Printing>(printing));
  for (auto _ : state) runTask(printTable(nullptr, nullptr, head, body, u"Fee register"_s, u"2025-26"_s));
  QPdfDocument doc;
  doc.load(printing->path);
  state.counters["pages"] = doc.pageCount();
  state.counters["bytes"] = double(QFile(printing->path).size());
}
BENCHMARK(BM_PrintTable)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
