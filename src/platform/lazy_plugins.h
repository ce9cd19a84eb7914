#pragma once
// Light stand-ins for the heavy kinds: each loads its plug-in library on first use. When the
// library is missing or refuses to load, the kind still answers: audio fails with a sentence,
// the scanner and the photo camera report that the camera could not start, the web view shows that it could not.
#include "platform/plugins.h"

namespace kavrel {

// The plug-in object of library `baseName` (e.g. "kavrel_media"), loaded once and kept for the
// run; null when it cannot be found or loaded (the reason goes to the log).
QObject *loadHeavyPlugin(const QString &baseName);
// Where plug-in libraries are looked for, beside the program first. The build folder
// (`buildPlugins`, may be empty) is searched only when the program runs from `buildTree`:
// elsewhere that folder may be anyone's.
QStringList heavyPluginFolders(const QString &appDir, const QString &buildTree, const QString &buildPlugins);
// The full path of library `baseName` in those folders, or empty when none holds it.
QString findHeavyLibrary(const QString &baseName);

class PdfPages;
// Opens a PDF through the Qt PDF plug-in library, loaded on first use; null when the bytes are
// no readable PDF or the library is missing.
std::unique_ptr<PdfPages> openPdfPages(const QByteArray &pdf);

class LazyAudioPlayback : public AudioPlayback {
public:
  QCoro::Task<void> play(QByteArray bytes, QString mimeType) override;
  void stop() override;

private:
  AudioPlayback *real();
  std::unique_ptr<AudioPlayback> real_;
  bool tried_ = false;
};

class LazyBarcodeScanner : public BarcodeScanner {
public:
  std::unique_ptr<ScannerSession> start(QWidget *parent) override;

private:
  std::unique_ptr<BarcodeScanner> real_;
  bool tried_ = false;
};

class LazyPhotoCamera : public PhotoCamera {
public:
  QCoro::Task<CameraPhoto> takePhoto(QWidget *parent, int maxWidth, int quality) override;

private:
  std::unique_ptr<PhotoCamera> real_;
  bool tried_ = false;
};

class LazyWebView : public WebView {
public:
  std::unique_ptr<WebPage> create(QWidget *parent) override;
  std::unique_ptr<WebPage> createApart(QWidget *parent) override;
  std::unique_ptr<WebPage> createSealed(QWidget *parent) override;
  void endSession() override;

private:
  WebView *real();
  std::unique_ptr<WebView> real_;
  bool tried_ = false;
};

} // namespace kavrel
