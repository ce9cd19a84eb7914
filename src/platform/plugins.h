#pragma once
// The platform services the application reaches, one interface per kind, looked up in one
// registry that the host fills at start (in the order of `PluginKind`). Each has a real
// implementation on Qt and a fake in tests/support/.
#include "core/values/json.h"
#include "core/session/secure_storage.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel {

enum class PluginKind {
  audioPlayback = 1,
  filePicker,
  openSavePanels,
  secureStorage,
  externalSignIn,
  barcodeScanner,
  printing,
  shareSheet,
  speechRecognition,
  urlLauncher,
  webView,
  photoCamera,
};

struct PickedFile {
  QString name;
  QByteArray bytes;
  // Set to the file's size when it was past the limit the picker was given: the file was not
  // read and `bytes` is empty.
  std::optional<qint64> skippedSize;
  // The text after the last "."; nothing when there is none, or it is first or last.
  std::optional<QString> extension() const;
};

enum class PickType { any, images, custom };

class AudioPlayback {
public:
  virtual ~AudioPlayback() = default;
  // Plays received audio bytes; completes when playback ends or is stopped.
  virtual QCoro::Task<void> play(QByteArray bytes, QString mimeType) = 0;
  virtual void stop() = 0;
};

class FilePicker {
public:
  virtual ~FilePicker() = default;
  // A file larger than `maxBytes` (when not negative) is not read; see PickedFile::skippedSize.
  // A file that cannot be read throws SaveError with the sentence to show.
  virtual QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions,
                                                          qint64 maxBytes) = 0;
  // Each file larger than `maxBytes` (when not negative) comes back unread, as for pickFile.
  virtual QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes) = 0;
};

class OpenSavePanels {
public:
  virtual ~OpenSavePanels() = default;
  virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
};

class ExternalSignIn {
public:
  virtual ~ExternalSignIn() = default;
  virtual bool available() const = 0;
};

// A live camera feed that reports decoded codes.
class ScannerSession : public QObject {
  Q_OBJECT
public:
  virtual QWidget *viewfinder() = 0; // owned by the session
  virtual bool hasTorch() const = 0;
  virtual void setTorch(bool on) = 0;
  virtual void stop() = 0;
Q_SIGNALS:
  void codeFound(QString code);
  void failed(QString sentence); // no camera, permission refused …
};

class BarcodeScanner {
public:
  virtual ~BarcodeScanner() = default;
  virtual std::unique_ptr<ScannerSession> start(QWidget *parent) = 0;
};

// A still photo from the camera.
struct CameraPhoto {
  QByteArray jpeg; // empty when none was taken
  QString failure; // why the camera could not be used; empty when the user closed it
};

class PhotoCamera {
public:
  virtual ~PhotoCamera() = default;
  // Shows the camera (the back one where there is one) until the user takes a photo or closes
  // it; the photo is a JPEG at most `maxWidth` pixels wide at `quality`.
  virtual QCoro::Task<CameraPhoto> takePhoto(QWidget *parent, int maxWidth, int quality) = 0;
};

// The picture as a JPEG, scaled down to `maxWidth` when wider; empty for a null picture.
QByteArray photoJpeg(const QImage &image, int maxWidth, int quality);

class Printing {
public:
  virtual ~Printing() = default;
  // Shows the print dialog for a PDF; false when the user cancels or it cannot print.
  virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
  // The file the last printPdf wrote when the user chose to print into a file; empty otherwise.
  virtual QString printedToFile() const { return {}; }
  // Nothing when the HTML cannot be converted.
  virtual QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) = 0;
  virtual std::vector<QImage> rasterize(const QByteArray &pdf, double dpi) = 0;
};

class ShareSheet {
public:
  virtual ~ShareSheet() = default;
  // Hands the file over and completes when that is done (here: saved to Downloads and shown).
  // Gives the path the file was saved at, or nothing when another application took it.
  virtual QCoro::Task<QString> share(QString fileName, QByteArray bytes, QString mimeType) = 0;
};

class SpeechRecognition {
public:
  virtual ~SpeechRecognition() = default;
  virtual bool available() const = 0;
  // What was heard, or nothing.
  virtual QCoro::Task<std::optional<QString>> listen(QString locale) = 0;
};

class UrlLauncher {
public:
  virtual ~UrlLauncher() = default;
  // True when the system took the address.
  virtual QCoro::Task<bool> open(QUrl url) = 0;
};

// An embedded page with JavaScript channels and a veto on navigation.
class WebPage : public QObject {
  Q_OBJECT
public:
  virtual QWidget *widget() = 0; // owned by the page
  virtual void load(const QUrl &url) = 0;
  virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
  virtual void runJavaScript(const QString &script) = 0;
  // Off: the document's own scripts never run.
  virtual void setScriptsEnabled(bool on) = 0;
  // Messages the page posts on channel `name` arrive at `onMessage`.
  virtual void addChannel(const QString &name, std::function<void(QString)> onMessage) = 0;
  // Asked before every navigation of the main frame; false refuses it.
  virtual void setNavigationFilter(std::function<bool(const QUrl &)> allow) = 0;
  // Script run at document start of every page that the filter allowed.
  virtual void setStartScript(const QString &script) = 0;
  // Once set, only pages this test passes get the start script and reach the channels.
  virtual void setTrustedPages(std::function<bool(const QUrl &)> trusted) = 0;
  // Lays the page out 1/factor times as wide as the view and draws it scaled.
  virtual void setZoomFactor(double factor) { (void)factor; }
Q_SIGNALS:
  void loadStarted();
  void loadFinished(bool ok);
  // The main frame's page could not be had (no answer, refused); a load that a newer one cut
  // short is no failure.
  void loadFailed(QUrl url);
  void urlChanged(QUrl url);
};

class WebView {
public:
  virtual ~WebView() = default;
  // Pages share one private browsing session (cookies, storage, cache) that lives in memory.
  virtual std::unique_ptr<WebPage> create(QWidget *parent) = 0;
  // A page in a session of its own, empty and in memory, that no other page shares: nothing
  // of the signed-in user (tokens, cookies, storage) reaches it.
  virtual std::unique_ptr<WebPage> createApart(QWidget *parent) { return create(parent); }
  // A page apart that loads nothing from outside: its session refuses every request but for
  // data: and about: addresses, styles, images and frames included. For documents shown as
  // they print. Null when the view cannot promise it.
  virtual std::unique_ptr<WebPage> createSealed(QWidget *parent) = 0;
  // Ends that session: it is dropped once its pages are gone, and later pages start a new one.
  virtual void endSession() {}
};

// Filled once by the host (or a test). A kind not registered reads as null.
class Plugins {
public:
  static AudioPlayback *audio();
  static FilePicker *filePicker();
  static OpenSavePanels *panels();
  static SecureStorage *storage();
  static ExternalSignIn *externalSignIn();
  static BarcodeScanner *scanner();
  static Printing *printing();
  static ShareSheet *share();
  static SpeechRecognition *speech();
  static UrlLauncher *urls();
  static WebView *webView();
  static PhotoCamera *photoCamera();

  static void set(std::unique_ptr<AudioPlayback> p);
  static void set(std::unique_ptr<FilePicker> p);
  static void set(std::unique_ptr<OpenSavePanels> p);
  static void set(std::unique_ptr<SecureStorage> p); // also becomes secureStorage()
  static void set(std::unique_ptr<ExternalSignIn> p);
  static void set(std::unique_ptr<BarcodeScanner> p);
  static void set(std::unique_ptr<Printing> p);
  static void set(std::unique_ptr<ShareSheet> p);
  static void set(std::unique_ptr<SpeechRecognition> p);
  static void set(std::unique_ptr<UrlLauncher> p);
  static void set(std::unique_ptr<WebView> p);
  static void set(std::unique_ptr<PhotoCamera> p);

  // Kinds in the order they were registered (the host's order is checked by a test).
  static const std::vector<PluginKind> &registered();
  static void resetForTest();
};

} // namespace kavrel
