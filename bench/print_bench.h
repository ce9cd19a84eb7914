#pragma once
// What the print benchmarks share: the printed document goes to a file, whose pages and bytes
// are counted after the runs, and a main that either runs the benchmarks or, with
// `--dump FOLDER`, writes the same documents' data for the Node peer.
#include "platform/plugins.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <benchmark/benchmark.h>

namespace kavrel::bench {

struct FilePrinting : Printing {
  explicit FilePrinting(const QString &fileName) : path(QDir::temp().filePath(fileName)) {}
  QString path;
  QCoro::Task<bool> printPdf(QByteArray pdf, QString) override {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) co_return false;
    f.write(pdf);
    co_return true;
  }
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString) override { co_return std::nullopt; }
  std::vector<QImage> rasterize(const QByteArray &, double) override { return {}; }
};

// Prints with `print()` (a task) once per iteration into `fileName`, then counts the file.
template <typename Print> void measurePrint(benchmark::State &state, const QString &fileName, Print print) {
  auto *printing = new FilePrinting(fileName);
  Plugins::set(std::unique_ptr<Printing>(printing));
  for (auto _ : state) test::run(print());
  QPdfDocument doc;
  doc.load(printing->path);
  state.counters["pages"] = doc.pageCount();
  state.counters["bytes"] = double(QFile(printing->path).size());
}

inline int printBenchMain(int argc, char **argv, int (*dump)(const QString &folder) = nullptr) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (int i = 1; dump && i + 1 < argc; ++i)
    if (QByteArrayView(argv[i]) == "--dump") return dump(QString::fromLocal8Bit(argv[i + 1]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace kavrel::bench
