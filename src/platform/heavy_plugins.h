#pragma once
// Factories exported by the heavy plug-in libraries (Qt Multimedia, Qt WebEngine, Qt PDF). The registry
// holds light stand-ins that load a library with QPluginLoader on first use, so start-up never
// maps those frameworks.
#include "platform/plugins.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QtPlugin>
#include <memory>

namespace kavrel {

class MediaPluginFactory {
public:
  virtual ~MediaPluginFactory() = default;
  virtual std::unique_ptr<AudioPlayback> createAudio() = 0;
  virtual std::unique_ptr<BarcodeScanner> createScanner() = 0;
  virtual std::unique_ptr<PhotoCamera> createPhotoCamera() = 0;
};

// A PDF read from memory, page by page.
class PdfPages {
public:
  virtual ~PdfPages() = default;
  virtual int pageCount() const = 0;
  virtual QSizeF pagePointSize(int page) const = 0;
  virtual QImage render(int page, QSize pixels) = 0;
};

class PdfPluginFactory {
public:
  virtual ~PdfPluginFactory() = default;
  // Null when the bytes are not a readable PDF with at least one page.
  virtual std::unique_ptr<PdfPages> open(const QByteArray &pdf) = 0;
};

class WebPluginFactory {
public:
  virtual ~WebPluginFactory() = default;
  virtual std::unique_ptr<WebView> createWebView() = 0;
};

} // namespace kavrel

#define KAVREL_MEDIA_FACTORY_IID "app.kavrel.MediaPluginFactory/2"
#define KAVREL_WEB_FACTORY_IID "app.kavrel.WebPluginFactory/1"
#define KAVREL_PDF_FACTORY_IID "app.kavrel.PdfPluginFactory/1"
Q_DECLARE_INTERFACE(kavrel::MediaPluginFactory, KAVREL_MEDIA_FACTORY_IID)
Q_DECLARE_INTERFACE(kavrel::WebPluginFactory, KAVREL_WEB_FACTORY_IID)
Q_DECLARE_INTERFACE(kavrel::PdfPluginFactory, KAVREL_PDF_FACTORY_IID)
