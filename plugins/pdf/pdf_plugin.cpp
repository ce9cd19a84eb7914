// The Qt PDF plug-in library: reads printed documents back as pages for the print dialog and
// for previews.
#include "platform/heavy_plugins.h"

#include <QBuffer>
#include <QPdfDocument>

namespace kavrel {

namespace {

class QtPdfPages : public PdfPages {
public:
  explicit QtPdfPages(const QByteArray &pdf) : bytes_(pdf) {
    buffer_.setBuffer(&bytes_);
    if (buffer_.open(QIODevice::ReadOnly)) doc_.load(&buffer_);
  }
  bool ready() const { return doc_.status() == QPdfDocument::Status::Ready && doc_.pageCount() > 0; }
  int pageCount() const override { return doc_.pageCount(); }
  QSizeF pagePointSize(int page) const override { return doc_.pagePointSize(page); }
  QImage render(int page, QSize pixels) override { return doc_.render(page, pixels); }

private:
  // the document reads from the buffer for as long as it is open
  QByteArray bytes_;
  QBuffer buffer_;
  QPdfDocument doc_;
};

} // namespace

class PdfPlugin : public QObject, public PdfPluginFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID KAVREL_PDF_FACTORY_IID)
  Q_INTERFACES(kavrel::PdfPluginFactory)
public:
  std::unique_ptr<PdfPages> open(const QByteArray &pdf) override {
    auto pages = std::make_unique<QtPdfPages>(pdf);
    if (!pages->ready()) return nullptr;
    return pages;
  }
};

} // namespace kavrel

#include "pdf_plugin.moc"
