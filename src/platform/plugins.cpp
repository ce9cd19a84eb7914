/*
 * Keeps one process-wide slot per service kind and hands out raw pointers to what the slots own.
 * The set overloads all go through put, which swaps the slot's object and updates the registration
 * order, while the getters only read a slot and give null until it is filled. A pointer from a
 * getter therefore lasts only until its kind is set again or the registry is reset.
 */
#include "platform/plugins.h"

#include <QBuffer>

namespace kavrel {

std::optional<QString> PickedFile::extension() const {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot at 0 or -1 and a dot at the end are both refused: in "a.txt" the dot is at 1 of 5, so
  // mid(2) gives "txt", while ".profile" and "name." give nothing.
  if (dot <= 0 || dot == name.size() - 1) return std::nullopt;
  return name.mid(dot + 1);
}

QByteArray photoJpeg(const QImage &image, int maxWidth, int quality) {
  if (image.isNull()) return {};
  // Only shrinks, keeping the proportions: 4000x3000 with a maxWidth of 1000 becomes 1000x750, and
  // a narrower picture keeps its size.
  const QImage fitted = image.width() > maxWidth ? image.scaledToWidth(maxWidth, Qt::SmoothTransformation) : image;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!fitted.save(&buffer, "JPEG", quality)) return {};
  return bytes;
}

namespace {
struct Registry {
  std::unique_ptr<AudioPlayback> audio;
  std::unique_ptr<FilePicker> filePicker;
  std::unique_ptr<OpenSavePanels> panels;
  std::unique_ptr<SecureStorage> storage;
  std::unique_ptr<ExternalSignIn> externalSignIn;
  std::unique_ptr<BarcodeScanner> scanner;
  std::unique_ptr<Printing> printing;
  std::unique_ptr<ShareSheet> share;
  std::unique_ptr<SpeechRecognition> speech;
  std::unique_ptr<UrlLauncher> urls;
  std::unique_ptr<WebView> webView;
  std::unique_ptr<PhotoCamera> photoCamera;
  std::vector<PluginKind> order;
};
Registry &reg() {
  static Registry r;
  return r;
}
// Dropping the kind before appending it keeps each kind in the order at most once. Setting audio
// again in [audio, filePicker] gives [filePicker, audio]; a null p empties the slot and leaves the
// kind out.
template <typename T> void put(std::unique_ptr<T> &slot, std::unique_ptr<T> p, PluginKind kind) {
  slot = std::move(p);
  auto &order = reg().order;
  order.erase(std::remove(order.begin(), order.end(), kind), order.end());
  if (slot) order.push_back(kind);
}
} // namespace

AudioPlayback *Plugins::audio() { return reg().audio.get(); }
FilePicker *Plugins::filePicker() { return reg().filePicker.get(); }
OpenSavePanels *Plugins::panels() { return reg().panels.get(); }
SecureStorage *Plugins::storage() { return reg().storage.get(); }
ExternalSignIn *Plugins::externalSignIn() { return reg().externalSignIn.get(); }
BarcodeScanner *Plugins::scanner() { return reg().scanner.get(); }
Printing *Plugins::printing() { return reg().printing.get(); }
ShareSheet *Plugins::share() { return reg().share.get(); }
SpeechRecognition *Plugins::speech() { return reg().speech.get(); }
UrlLauncher *Plugins::urls() { return reg().urls.get(); }
WebView *Plugins::webView() { return reg().webView.get(); }
PhotoCamera *Plugins::photoCamera() { return reg().photoCamera.get(); }

void Plugins::set(std::unique_ptr<AudioPlayback> p) { put(reg().audio, std::move(p), PluginKind::audioPlayback); }
void Plugins::set(std::unique_ptr<FilePicker> p) { put(reg().filePicker, std::move(p), PluginKind::filePicker); }
void Plugins::set(std::unique_ptr<OpenSavePanels> p) { put(reg().panels, std::move(p), PluginKind::openSavePanels); }
void Plugins::set(std::unique_ptr<SecureStorage> p) {
  put(reg().storage, std::move(p), PluginKind::secureStorage);
  // Read from the slot because p was moved away; the registry stays the owner, and a null p passes
  // null on.
  setSecureStorage(reg().storage.get());
}
void Plugins::set(std::unique_ptr<ExternalSignIn> p) {
  put(reg().externalSignIn, std::move(p), PluginKind::externalSignIn);
}
void Plugins::set(std::unique_ptr<BarcodeScanner> p) { put(reg().scanner, std::move(p), PluginKind::barcodeScanner); }
void Plugins::set(std::unique_ptr<Printing> p) { put(reg().printing, std::move(p), PluginKind::printing); }
void Plugins::set(std::unique_ptr<ShareSheet> p) { put(reg().share, std::move(p), PluginKind::shareSheet); }
void Plugins::set(std::unique_ptr<SpeechRecognition> p) {
  put(reg().speech, std::move(p), PluginKind::speechRecognition);
}
void Plugins::set(std::unique_ptr<UrlLauncher> p) { put(reg().urls, std::move(p), PluginKind::urlLauncher); }
void Plugins::set(std::unique_ptr<WebView> p) { put(reg().webView, std::move(p), PluginKind::webView); }
void Plugins::set(std::unique_ptr<PhotoCamera> p) {
  put(reg().photoCamera, std::move(p), PluginKind::photoCamera);
}

const std::vector<PluginKind> &Plugins::registered() { return reg().order; }

void Plugins::resetForTest() {
  // Must come before the registry is replaced, which destroys the storage object that
  // secureStorage() would otherwise still point to.
  setSecureStorage(nullptr);
  reg() = Registry{};
}

} // namespace kavrel
