/*
 * Creates one implementation per service kind and hands it to the Plugins registry, which owns it
 * from then on. The order of the calls matters, as the registry records it: it follows PluginKind
 * from audioPlayback to photoCamera. A second call would replace every object and end with the
 * same order.
 */
#include "platform/register_plugins.h"

#include "platform/downloads_share_sheet.h"
#include "platform/file_dialogs.h"
#include "platform/keychain_storage.h"
#include "platform/lazy_plugins.h"
#include "platform/qt_printing.h"
#include "platform/simple_plugins.h"

namespace kavrel {

void registerPlugins() {
  Plugins::set(std::unique_ptr<AudioPlayback>(std::make_unique<LazyAudioPlayback>()));
  Plugins::set(std::unique_ptr<FilePicker>(std::make_unique<QtFilePicker>()));
  Plugins::set(std::unique_ptr<OpenSavePanels>(std::make_unique<QtOpenSavePanels>()));
  // This set also installs the object as secureStorage(), so code that uses that needs this call
  // first.
  Plugins::set(std::unique_ptr<SecureStorage>(std::make_unique<KeychainStorage>()));
  Plugins::set(std::unique_ptr<ExternalSignIn>(std::make_unique<UnusedExternalSignIn>()));
  Plugins::set(std::unique_ptr<BarcodeScanner>(std::make_unique<LazyBarcodeScanner>()));
  Plugins::set(std::unique_ptr<Printing>(std::make_unique<QtPrinting>()));
  Plugins::set(std::unique_ptr<ShareSheet>(std::make_unique<DownloadsShareSheet>()));
  Plugins::set(std::unique_ptr<SpeechRecognition>(std::make_unique<NoSpeechRecognition>()));
  Plugins::set(std::unique_ptr<UrlLauncher>(std::make_unique<DesktopUrlLauncher>()));
  Plugins::set(std::unique_ptr<WebView>(std::make_unique<LazyWebView>()));
  Plugins::set(std::unique_ptr<PhotoCamera>(std::make_unique<LazyPhotoCamera>()));
}

} // namespace kavrel
