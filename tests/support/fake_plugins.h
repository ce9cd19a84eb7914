#pragma once
// Fakes of the platform plug-ins: each records what it was asked and answers as scripted.
// installFakePlugins() registers one of each (in the host's order) and returns them.
#include <gtest/gtest.h>
#include "platform/plugins.h"

#include <QPointer>
#include <QSet>
#include <deque>

namespace kavrel::test {

struct FakeAudioPlayback : AudioPlayback {
  QCoro::Task<void> play(QByteArray bytes, QString mimeType) override;
  void stop() override { ++stops; }
  std::vector<std::pair<QByteArray, QString>> played;
  int stops = 0;
  bool failing = false;
};

struct FakeFilePicker : FilePicker {
  // Keeps the picker's contract: a file past `maxBytes` comes back unread.
  QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes) override;
  QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes) override;
  std::deque<std::optional<PickedFile>> nextFiles; // an empty queue answers "cancelled"
  bool failingRead = false;                        // the next file cannot be read
  std::vector<PickedFile> nextMany;
  qint64 lastManyLimit = -1; // the limit the last pickFiles was given
  qint64 lastLimit = -1;     // and the last pickFile
  std::vector<std::pair<PickType, QStringList>> asked;
};

struct FakeOpenSavePanels : OpenSavePanels {
  QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
  std::optional<QString> nextPath;
  QStringList suggested;
};

struct FakeExternalSignIn : ExternalSignIn {
  bool available() const override { return false; }
};

struct FakeScannerSession : ScannerSession {
  explicit FakeScannerSession(QWidget *parent);
  ~FakeScannerSession() override;
  QWidget *viewfinder() override { return view; }
  bool hasTorch() const override { return torchAvailable; }
  void setTorch(bool on) override { torchOn = on; }
  void stop() override { stopped = true; }
  void see(const QString &code) { Q_EMIT codeFound(code); }
  void fail(const QString &sentence) { Q_EMIT failed(sentence); }
  QPointer<QWidget> view;
  bool torchAvailable = true;
  bool torchOn = false;
  bool stopped = false;
};

struct FakeBarcodeScanner : BarcodeScanner {
  std::unique_ptr<ScannerSession> start(QWidget *parent) override;
  QPointer<FakeScannerSession> last; // the session most recently started
  int started = 0;
};

struct FakePrinting : Printing {
  QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) override;
  std::vector<QImage> rasterize(const QByteArray &pdf, double dpi) override;
  bool printAnswer = true;
  std::optional<QByteArray> pdfAnswer = QByteArray("%PDF-1.4 fake");
  std::vector<QImage> pages;
  std::vector<std::pair<QByteArray, QString>> printed;
  QStringList htmls;
};

struct FakeShareSheet : ShareSheet {
  struct Shared {
    QString fileName;
    QByteArray bytes;
    QString mimeType;
  };
  QCoro::Task<QString> share(QString fileName, QByteArray bytes, QString mimeType) override;
  QString savedAt; // the path it answers; empty as a share sheet of another application
  std::vector<Shared> shared;
  bool failing = false;
};

struct FakeSpeechRecognition : SpeechRecognition {
  bool available() const override { return isAvailable; }
  QCoro::Task<std::optional<QString>> listen(QString locale) override;
  bool isAvailable = false;
  std::optional<QString> heard;
  QStringList locales;
};

struct FakeUrlLauncher : UrlLauncher {
  QCoro::Task<bool> open(QUrl url) override;
  std::vector<QUrl> opened;
  bool answer = true;
  bool throwing = false;
};

struct FakeWebPage : WebPage {
  explicit FakeWebPage(QWidget *parent);
  ~FakeWebPage() override;
  QWidget *widget() override { return view; }
  void load(const QUrl &url) override;
  void setHtml(const QString &html, const QUrl &baseUrl) override;
  void runJavaScript(const QString &script) override { scripts << script; }
  void setScriptsEnabled(bool on) override { scriptsEnabled = on; }
  void addChannel(const QString &name, std::function<void(QString)> onMessage) override;
  void setNavigationFilter(std::function<bool(const QUrl &)> allow) override { filter = std::move(allow); }
  void setStartScript(const QString &script) override { startScript = script; }
  void setTrustedPages(std::function<bool(const QUrl &)> test) override { trusted = std::move(test); }
  void setZoomFactor(double factor) override { zoom = factor; }

  // Test side: the page posts on a channel; the page tries to go to `url` (the filter decides).
  bool post(const QString &channel, const QString &message);
  bool navigate(const QUrl &url);

  QPointer<QWidget> view;
  QList<QUrl> loads;
  QStringList htmls;
  QStringList scripts;
  QString startScript;
  std::map<QString, std::function<void(QString)>> channels;
  std::function<bool(const QUrl &)> filter;
  std::function<bool(const QUrl &)> trusted;
  double zoom = 1.0;
  bool scriptsEnabled = true;
  bool apart = false; // made in a session of its own
  bool sealed = false; // its session loads nothing from outside
  QSet<QUrl> unreachable; // loads of these fail as a page with no answer does
};

struct FakeWebView : WebView {
  std::unique_ptr<WebPage> create(QWidget *parent) override;
  std::unique_ptr<WebPage> createApart(QWidget *parent) override {
    auto page = create(parent);
    last->apart = true;
    return page;
  }
  std::unique_ptr<WebPage> createSealed(QWidget *parent) override {
    auto page = createApart(parent);
    last->sealed = true;
    return page;
  }
  void endSession() override { ++sessionsEnded; }
  QPointer<FakeWebPage> last;
  int sessionsEnded = 0;
};

struct FakePhotoCamera : PhotoCamera {
  QCoro::Task<CameraPhoto> takePhoto(QWidget *parent, int maxWidth, int quality) override;
  // Answers in turn; an empty queue answers that no camera was found.
  std::deque<CameraPhoto> next;
  std::vector<std::pair<int, int>> asked; // maximum width and quality of each request
};

struct FakePlugins {
  FakeAudioPlayback *audio;
  FakeFilePicker *filePicker;
  FakeOpenSavePanels *panels;
  MemorySecureStorage *storage;
  FakeExternalSignIn *externalSignIn;
  FakeBarcodeScanner *scanner;
  FakePrinting *printing;
  FakeShareSheet *share;
  FakeSpeechRecognition *speech;
  FakeUrlLauncher *urls;
  FakeWebView *webView;
  FakePhotoCamera *photoCamera;
};

// Clears the registry and fills it with fakes; the registry owns them.
FakePlugins installFakePlugins();

// A test with the fakes installed and no snack bar shown yet; the registry is emptied after it.
struct WithFakePlugins : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
  FakePlugins fakes;
};

} // namespace kavrel::test
