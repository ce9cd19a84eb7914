#pragma once
// The embedded page on Qt WebEngine: channels through QWebChannel, a navigation filter on the
// main frame, and a start script injected at document creation.
#include "platform/plugins.h"

#include <QHash>
#include <QPointer>

class QWebChannel;
class QWebEngineView;

namespace kavrel {

class FilteringPage;

// One JavaScript channel: the page calls window[name].postMessage(text).
class ChannelBridge : public QObject {
  Q_OBJECT
public:
  explicit ChannelBridge(std::function<void(QString)> onMessage, QObject *parent)
      : QObject(parent), onMessage_(std::move(onMessage)) {}
public Q_SLOTS:
  void postMessage(const QString &message) {
    if (onMessage_) onMessage_(message);
  }

private:
  std::function<void(QString)> onMessage_;
};

class EngineWebPage : public WebPage {
  Q_OBJECT
public:
  explicit EngineWebPage(QWidget *parent);
  ~EngineWebPage() override;
  QWidget *widget() override;
  void load(const QUrl &url) override;
  void setHtml(const QString &html, const QUrl &baseUrl) override;
  void runJavaScript(const QString &script) override;
  void addChannel(const QString &name, std::function<void(QString)> onMessage) override;
  void setNavigationFilter(std::function<bool(const QUrl &)> allow) override;
  void setStartScript(const QString &script) override;

private:
  void installScripts();

  QPointer<QWebEngineView> view_;
  FilteringPage *page_ = nullptr;
  QWebChannel *channel_ = nullptr;
  QStringList channelNames_;
  QString startScript_;
};

class EngineWebView : public WebView {
public:
  std::unique_ptr<WebPage> create(QWidget *parent) override;
};

// The script that makes each channel a window object at document creation; messages posted
// before the channel is connected are queued and sent once it is.
QString channelBootstrap(const QStringList &names);

} // namespace kavrel
