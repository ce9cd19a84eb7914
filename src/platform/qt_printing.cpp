#include "platform/qt_printing.h"

#include "platform/dialog_wait.h"
#include "platform/downloads_share_sheet.h"
#include "platform/heavy_plugins.h"
#include "platform/lazy_plugins.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Pages of a rasterised PDF are capped so a large page at a high resolution stays in memory.
constexpr double maxDpi = 600.0;

bool looksLikePdf(const QByteArray &bytes) { return bytes.startsWith("%PDF-"); }

// Loads from memory; null when the bytes are not a readable PDF. Qt PDF lives in a plug-in
// library, so start-up never maps it.
std::unique_ptr<PdfPages> openPdf(const QByteArray &pdf) {
  if (!looksLikePdf(pdf)) return nullptr;
  return openPdfPages(pdf);
}

QImage renderPage(PdfPages &doc, int page, double dpi) {
  const QSizeF points = doc.pagePointSize(page);
  const QSize pixels(std::max(1, qRound(points.width() * dpi / 72.0)),
                     std::max(1, qRound(points.height() * dpi / 72.0)));
  return doc.render(page, pixels);
}

} // namespace

std::optional<QByteArray> htmlToPdfBytes(const QString &html) {
  if (html.trimmed().isEmpty()) return std::nullopt;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setCreator(u"Kavrel Bot"_s);
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(&writer);
  }
  if (!looksLikePdf(bytes)) return std::nullopt;
  return bytes;
}

std::vector<QImage> rasterizePdf(const QByteArray &pdf, double dpi) {
  std::vector<QImage> pages;
  if (!(dpi > 0)) return pages;
  dpi = std::min(dpi, maxDpi);
  auto doc = openPdf(pdf);
  if (!doc) return pages;
  for (int i = 0; i < doc->pageCount(); ++i)
    pages.push_back(renderPage(*doc, i, dpi));
  return pages;
}

QCoro::Task<bool> QtPrinting::printPdf(QByteArray pdf, QString jobName) {
  printedToFile_.clear();
  auto doc = openPdf(pdf);
  if (!doc) co_return false;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  printer->setFromTo(1, doc->pageCount());
  // the dialog's "Print to File" proposes a file in the working folder when it lies in the home
  // folder: the Downloads folder is where every other saved file of the app goes
  const QString was = QDir::currentPath();
  const QString downloads = downloadsFolder();
  const bool moved = QDir().mkpath(downloads) && QDir::setCurrent(downloads);
  auto *dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
  if (moved) QDir::setCurrent(was);
  dialog->setMinMax(1, doc->pageCount());
  QPointer<QPrintDialog> guard(dialog);
  const int result = co_await openAndWait(dialog);
  if (guard) guard->deleteLater();
  if (result != QDialog::Accepted) co_return false;
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
    const QFileInfo chosen(printer->outputFileName());
    printedToFile_ = saveWithoutOverwriting(chosen.absolutePath(), chosen.fileName(), pdf);
    co_return true;
  }

  int first = printer->fromPage(), last = printer->toPage();
  if (first <= 0 || last <= 0) first = 1, last = doc->pageCount();
  last = std::min(last, doc->pageCount());
  // Rendered at the printer's resolution, capped at 300 dpi to keep each page in memory.
  const double dpi = std::min<double>(printer->resolution(), 300.0);
  QPainter painter;
  if (!painter.begin(printer.get())) co_return false;
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer->newPage()) co_return false;
    const QImage image = renderPage(*doc, page - 1, dpi);
    const QRect target = painter.viewport();
    const QSize fitted = image.size().scaled(target.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(target.topLeft(), fitted), image);
  }
  co_return painter.end();
}

QCoro::Task<std::optional<QByteArray>> QtPrinting::htmlToPdf(QString html) { co_return htmlToPdfBytes(html); }

std::vector<QImage> QtPrinting::rasterize(const QByteArray &pdf, double dpi) {
  return rasterizePdf(pdf, dpi);
}

} // namespace kavrel
