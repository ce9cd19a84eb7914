#pragma once
// The embedded page on Qt WebEngine: channels through QWebChannel, a navigation filter on the
// main frame, and a start script injected at document creation. Every page of one signed-in
// session shares an off-the-record profile, so nothing it holds reaches the disk.
#include "platform/plugins.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace kavrel {

class FilteringPage;

// One JavaScript channel: the page calls window[name].postMessage(text).
class ChannelBridge : public QObject {
  Q_OBJECT
public:
  ChannelBridge(std::function<void(QString)> onMessage, std::function<bool()> open, QObject *parent)
      : QObject(parent), onMessage_(std::move(onMessage)), open_(std::move(open)) {}
public Q_SLOTS:
  void postMessage(const QString &message) {
    // a page of an origin that is not trusted is never answered
    if (onMessage_ && (!open_ || open_())) onMessage_(message);
  }

private:
  std::function<void(QString)> onMessage_;
  std::function<bool()> open_;
};

class EngineWebPage : public WebPage {
  Q_OBJECT
public:
  EngineWebPage(QWidget *parent, std::shared_ptr<QWebEngineProfile> profile);
  ~EngineWebPage() override;
  QWidget *widget() override;
  void load(const QUrl &url) override;
  void setHtml(const QString &html, const QUrl &baseUrl) override;
  void runJavaScript(const QString &script) override;
  void setScriptsEnabled(bool on) override;
  void addChannel(const QString &name, std::function<void(QString)> onMessage) override;
  void setNavigationFilter(std::function<bool(const QUrl &)> allow) override;
  void setStartScript(const QString &script) override;
  void setTrustedPages(std::function<bool(const QUrl &)> trusted) override;
  void setZoomFactor(double factor) override;
  // The main frame is about to show `url`: scripts and channels only for a trusted page.
  void prepareFor(const QUrl &url);

private:
  void installScripts();
  bool trusted(const QUrl &url) const { return !trusted_ || trusted_(url); }

  QPointer<QWebEngineView> view_;
  FilteringPage *page_ = nullptr;
  QWebChannel *channel_ = nullptr;
  QStringList channelNames_;
  QString startScript_;
  std::function<bool(const QUrl &)> trusted_;
  bool scriptsOn_ = true;
  QUrl htmlBase_;
  // released after the page itself, so the profile outlives every page made in it
  std::shared_ptr<QWebEngineProfile> profile_;
};

class EngineWebView : public WebView {
public:
  std::unique_ptr<WebPage> create(QWidget *parent) override;
  std::unique_ptr<WebPage> createApart(QWidget *parent) override;
  std::unique_ptr<WebPage> createSealed(QWidget *parent) override;
  void endSession() override;

private:
  std::shared_ptr<QWebEngineProfile> profile_;
};

// The script that makes each channel a window object at document creation; messages posted
// before the channel is connected are queued and sent once it is.
QString channelBootstrap(const QStringList &names);

} // namespace kavrel
