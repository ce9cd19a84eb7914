#pragma once
// Printing and PDF: the print dialog (opened with open()), HTML to PDF through QTextDocument,
// PDF pages to images through Qt PDF.
#include "platform/plugins.h"

namespace kavrel {

class QtPrinting : public Printing {
public:
  // Printing into a file saves the PDF itself there (never over another file), not its pages
  // as pictures; printedToFile() then names it.
  QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
  QString printedToFile() const override { return printedToFile_; }
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) override;
  std::vector<QImage> rasterize(const QByteArray &pdf, double dpi) override;

private:
  QString printedToFile_;
};

// The conversions themselves, for callers that need no dialog.
std::optional<QByteArray> htmlToPdfBytes(const QString &html);
std::vector<QImage> rasterizePdf(const QByteArray &pdf, double dpi);

} // namespace kavrel
