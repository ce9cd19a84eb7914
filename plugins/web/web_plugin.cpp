// The Qt WebEngine plug-in library: the embedded web view.
#include "platform/heavy_plugins.h"
#include "web_page.h"

#include <QByteArray>
#include <unistd.h>

namespace kavrel {

class WebPlugin : public QObject, public WebPluginFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID KAVREL_WEB_FACTORY_IID)
  Q_INTERFACES(kavrel::WebPluginFactory)
public:
  std::unique_ptr<WebView> createWebView() override {
    allowRootSandboxless();
    return std::make_unique<EngineWebView>();
  }

private:
  // Chromium refuses to start as root with its sandbox on; only then is it turned off, before
  // the engine first starts.
  static void allowRootSandboxless() {
    if (geteuid() != 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox")) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
  }
};

} // namespace kavrel

#include "web_plugin.moc"
