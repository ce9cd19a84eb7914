#include "support/fake_plugins.h"

#include "core/files/file_save.h"
#include "features/common/snack.h"

#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace kavrel::test {

using namespace Qt::StringLiterals;

QCoro::Task<void> FakeAudioPlayback::play(QByteArray bytes, QString mimeType) {
  played.emplace_back(bytes, mimeType);
  if (failing) throw std::runtime_error("The audio could not be played.");
  co_return;
}

// Takes one queued answer per call; a queued nullopt cancels just as an empty queue does. A
// negative limit means no limit. With a limit of 10, a file of 10 bytes comes back whole, and one
// of 11 comes back with no bytes but its size still given as 11.
QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickFile(PickType type, QStringList allowedExtensions,
                                                                qint64 maxBytes) {
  asked.emplace_back(type, allowedExtensions);
  lastLimit = maxBytes;
  if (nextFiles.empty()) co_return std::nullopt;
  std::optional<PickedFile> next = nextFiles.front();
  nextFiles.pop_front();
  // The entry has already left the queue, so a failed read uses it up. A queued cancel wins over
  // the failure.
  if (next && failingRead) throw SaveError(u"The file "_s + next->name + u" could not be read (Permission denied)."_s);
  if (next && maxBytes >= 0 && next->bytes.size() > maxBytes) next = PickedFile{next->name, {}, next->bytes.size()};
  co_return next;
}

QCoro::Task<std::vector<PickedFile>> FakeFilePicker::pickFiles(QStringList allowedExtensions, qint64 maxBytes) {
  asked.emplace_back(PickType::custom, allowedExtensions);
  lastManyLimit = maxBytes;
  std::vector<PickedFile> out = std::move(nextMany);
  // A moved-from vector has no promised content; clearing it makes the next call answer with no
  // files unless the test sets more.
  nextMany.clear();
  // Files past the limit are emptied in place, so the count and order of the picked files stay the
  // same.
  for (PickedFile &f : out)
    if (maxBytes >= 0 && f.bytes.size() > maxBytes) f = PickedFile{f.name, {}, f.bytes.size()};
  co_return out;
}

QCoro::Task<std::optional<QString>> FakeOpenSavePanels::chooseSavePath(QString suggestedName) {
  suggested << suggestedName;
  co_return std::optional<QString>(nextPath);
}

FakeScannerSession::FakeScannerSession(QWidget *parent) : view(new QWidget(parent)) {
  view->setObjectName(u"fakeViewfinder"_s);
}

// The parent widget may have deleted the view already; the QPointer is null then and the delete
// does nothing.
FakeScannerSession::~FakeScannerSession() { delete view.data(); }

std::unique_ptr<ScannerSession> FakeBarcodeScanner::start(QWidget *parent) {
  ++started;
  auto session = std::make_unique<FakeScannerSession>(parent);
  // The caller owns the session; this pointer turns null by itself once the session is destroyed.
  last = session.get();
  return session;
}

QCoro::Task<bool> FakePrinting::printPdf(QByteArray pdf, QString jobName) {
  printed.emplace_back(pdf, jobName);
  co_return printAnswer;
}

QCoro::Task<std::optional<QByteArray>> FakePrinting::htmlToPdf(QString html) {
  htmls << html;
  co_return std::optional<QByteArray>(pdfAnswer);
}

std::vector<QImage> FakePrinting::rasterize(const QByteArray &, double) { return pages; }

QCoro::Task<QString> FakeShareSheet::share(QString fileName, QByteArray bytes, QString mimeType) {
  if (failing) throw std::runtime_error("The file could not be saved.");
  shared.push_back(Shared{fileName, bytes, mimeType});
  co_return savedAt;
}

QCoro::Task<std::optional<QString>> FakeSpeechRecognition::listen(QString locale) {
  locales << locale;
  // While recognition is unavailable the scripted text is held back, though the locale is still
  // recorded.
  co_return std::optional<QString>(isAvailable ? heard : std::nullopt);
}

QCoro::Task<bool> FakeUrlLauncher::open(QUrl url) {
  opened.push_back(url);
  if (throwing) throw std::runtime_error("no handler");
  co_return answer;
}

FakeWebPage::FakeWebPage(QWidget *parent) : view(new QWidget(parent)) {
  view->setObjectName(u"fakeWebPage"_s);
}

FakeWebPage::~FakeWebPage() { delete view.data(); }

// The address is recorded even when the filter then refuses it.
void FakeWebPage::load(const QUrl &url) {
  loads << url;
  navigate(url);
}

// Asks neither the filter nor the unreachable set, and both signals are emitted before the call
// returns.
void FakeWebPage::setHtml(const QString &html, const QUrl &baseUrl) {
  htmls << html;
  Q_EMIT urlChanged(baseUrl);
  Q_EMIT loadFinished(true);
}

void FakeWebPage::addChannel(const QString &name, std::function<void(QString)> onMessage) {
  channels[name] = std::move(onMessage);
}

// Runs the handler before returning; false means that the channel was never added or has an empty
// handler.
bool FakeWebPage::post(const QString &channel, const QString &message) {
  auto it = channels.find(channel);
  if (it == channels.end() || !it->second) return false;
  it->second(message);
  return true;
}

// The result tells whether the filter let the page go, not whether it loaded: an unreachable
// address still returns true, after urlChanged, loadFailed and loadFinished(false). A refused one
// emits nothing.
bool FakeWebPage::navigate(const QUrl &url) {
  if (filter && !filter(url)) return false;
  Q_EMIT urlChanged(url);
  if (unreachable.contains(url)) {
    Q_EMIT loadFailed(url);
    Q_EMIT loadFinished(false);
    return true;
  }
  Q_EMIT loadFinished(true);
  return true;
}

std::unique_ptr<WebPage> FakeWebView::create(QWidget *parent) {
  auto page = std::make_unique<FakeWebPage>(parent);
  // createApart and createSealed mark the new page through this pointer, so it must be set before
  // they go on.
  last = page.get();
  return page;
}

QCoro::Task<CameraPhoto> FakePhotoCamera::takePhoto(QWidget *, int maxWidth, int quality) {
  asked.emplace_back(maxWidth, quality);
  if (next.empty()) co_return CameraPhoto{{}, QStringLiteral("No camera was found on this computer.")};
  CameraPhoto photo = std::move(next.front());
  next.pop_front();
  co_return photo;
}

FakePlugins installFakePlugins() {
  Plugins::resetForTest();
  FakePlugins f{};
  // Notes the pointer under the fake's own type before the unique_ptr is converted to the
  // interface, where the test's fields can't be reached.
  auto keep = [](auto p, auto *&slot) {
    slot = p.get();
    return p;
  };
  Plugins::set(std::unique_ptr<AudioPlayback>(keep(std::make_unique<FakeAudioPlayback>(), f.audio)));
  Plugins::set(std::unique_ptr<FilePicker>(keep(std::make_unique<FakeFilePicker>(), f.filePicker)));
  Plugins::set(std::unique_ptr<OpenSavePanels>(keep(std::make_unique<FakeOpenSavePanels>(), f.panels)));
  Plugins::set(std::unique_ptr<SecureStorage>(keep(std::make_unique<MemorySecureStorage>(), f.storage)));
  Plugins::set(
      std::unique_ptr<ExternalSignIn>(keep(std::make_unique<FakeExternalSignIn>(), f.externalSignIn)));
  Plugins::set(std::unique_ptr<BarcodeScanner>(keep(std::make_unique<FakeBarcodeScanner>(), f.scanner)));
  Plugins::set(std::unique_ptr<Printing>(keep(std::make_unique<FakePrinting>(), f.printing)));
  Plugins::set(std::unique_ptr<ShareSheet>(keep(std::make_unique<FakeShareSheet>(), f.share)));
  Plugins::set(std::unique_ptr<SpeechRecognition>(keep(std::make_unique<FakeSpeechRecognition>(), f.speech)));
  Plugins::set(std::unique_ptr<UrlLauncher>(keep(std::make_unique<FakeUrlLauncher>(), f.urls)));
  Plugins::set(std::unique_ptr<WebView>(keep(std::make_unique<FakeWebView>(), f.webView)));
  Plugins::set(std::unique_ptr<PhotoCamera>(keep(std::make_unique<FakePhotoCamera>(), f.photoCamera)));
  return f;
}

void WithFakePlugins::SetUp() {
  fakes = installFakePlugins();
  clearLastSnack();
}

// The pointers in `fakes` dangle from here on, as the registry owned what they point to.
void WithFakePlugins::TearDown() { Plugins::resetForTest(); }

} // namespace kavrel::test
