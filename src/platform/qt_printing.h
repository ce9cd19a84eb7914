#pragma once
// Printing and PDF: the print dialog (opened with open()), HTML to PDF through QTextDocument,
// PDF pages to images through Qt PDF.
#include "platform/plugins.h"

namespace kavrel {

class QtPrinting : public Printing {
public:
  QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) override;
  std::vector<QImage> rasterize(const QByteArray &pdf, double dpi) override;
};

// The conversions themselves, for callers that need no dialog.
std::optional<QByteArray> htmlToPdfBytes(const QString &html);
std::vector<QImage> rasterizePdf(const QByteArray &pdf, double dpi);

} // namespace kavrel
