#include "web_page.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
const QString channelScriptName = u"kavrel-channels"_s;
const QString startScriptName = u"kavrel-start"_s;

QString webChannelSource() {
  static const QString source = [] {
    QFile file(u":/qtwebchannel/qwebchannel.js"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }();
  return source;
}
} // namespace

class FilteringPage : public QWebEnginePage {
public:
  FilteringPage(QWebEngineProfile *profile, EngineWebPage *owner, QObject *parent)
      : QWebEnginePage(profile, parent), owner_(owner) {}
  std::function<bool(const QUrl &)> allow;

protected:
  bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override {
    if (isMainFrame && allow && !allow(url)) return false;
    if (isMainFrame) owner_->prepareFor(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  }

private:
  EngineWebPage *owner_;
};

QString channelBootstrap(const QStringList &names) {
  const QString list =
      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
  return webChannelSource() + uR"(
(function () {
  var names = )"_s +
         list + uR"(;
  var queue = [];
  names.forEach(function (name) {
    window[name] = { postMessage: function (m) { queue.push([name, String(m)]); } };
  });
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    names.forEach(function (name) {
      var target = channel.objects[name];
      if (target) window[name] = { postMessage: function (m) { target.postMessage(String(m)); } };
    });
    queue.forEach(function (item) { window[item[0]].postMessage(item[1]); });
    queue = [];
  });
})();
)"_s;
}

EngineWebPage::EngineWebPage(QWidget *parent, std::shared_ptr<QWebEngineProfile> profile)
    : view_(new QWebEngineView(parent)), profile_(std::move(profile)) {
  page_ = new FilteringPage(profile_.get(), this, view_);
  view_->setPage(page_);
  channel_ = new QWebChannel(page_);
  page_->setWebChannel(channel_);
  connect(page_, &QWebEnginePage::loadStarted, this, &WebPage::loadStarted);
  connect(page_, &QWebEnginePage::loadFinished, this, &WebPage::loadFinished);
  // whoever waits on the screen (the atlas) reads how the load ended and what the page says
  // held as a plain object: the page answers its last text while the view is being torn down,
  // when the view is no longer a QWebEngineView
  const QPointer<QObject> shown(view_.data());
  connect(page_, &QWebEnginePage::loadStarted, view_, [view = shown] {
    if (view) view->setProperty("loading", true);
  });
  connect(page_, &QWebEnginePage::loadFinished, view_, [view = shown, page = page_](bool ok) {
    if (!view) return;
    view->setProperty("loadFailed", !ok);
    page->toPlainText([view](const QString &text) {
      if (!view) return;
      view->setProperty("pageText", text.trimmed().left(200));
      view->setProperty("loading", false);
    });
  });
  connect(page_, &QWebEnginePage::urlChanged, this, &WebPage::urlChanged);
  connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    // a server that answered shows its own page, whatever its status
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) return;
    // ERR_ABORTED: a newer load took over; ERR_BLOCKED_BY_CLIENT: the navigation filter said no
    constexpr int aborted = -3, refused = -20;
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain &&
        (info.errorCode() == aborted || info.errorCode() == refused))
      return;
    Q_EMIT loadFailed(info.url());
  });
}

EngineWebPage::~EngineWebPage() { delete view_.data(); }

QWidget *EngineWebPage::widget() { return view_; }

void EngineWebPage::load(const QUrl &url) { page_->load(url); }

void EngineWebPage::setHtml(const QString &html, const QUrl &baseUrl) {
  htmlBase_ = baseUrl; // the page's origin, though the engine navigates to a data address
  page_->setHtml(html, baseUrl);
}

void EngineWebPage::runJavaScript(const QString &script) { page_->runJavaScript(script); }

void EngineWebPage::setScriptsEnabled(bool on) {
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
}

void EngineWebPage::addChannel(const QString &name, std::function<void(QString)> onMessage) {
  if (QObject *old = channel_->registeredObjects().value(name)) {
    channel_->deregisterObject(old);
    old->deleteLater();
  } else {
    channelNames_ << name;
  }
  QPointer<FilteringPage> page = page_;
  auto open = [this, page] { return page && trusted(page->url()); };
  channel_->registerObject(name, new ChannelBridge(std::move(onMessage), open, channel_));
  installScripts();
}

void EngineWebPage::setNavigationFilter(std::function<bool(const QUrl &)> allow) {
  page_->allow = std::move(allow);
}

void EngineWebPage::setStartScript(const QString &script) {
  startScript_ = script;
  installScripts();
}

void EngineWebPage::setTrustedPages(std::function<bool(const QUrl &)> trusted) {
  trusted_ = std::move(trusted);
  prepareFor(page_->url());
}

void EngineWebPage::setZoomFactor(double factor) { view_->setZoomFactor(factor); }

void EngineWebPage::prepareFor(const QUrl &url) {
  const QUrl shown = url.scheme() == u"data" && htmlBase_.isValid() ? htmlBase_ : url;
  const bool on = trusted(shown);
  if (on == scriptsOn_) return;
  scriptsOn_ = on;
  page_->setWebChannel(on ? channel_ : nullptr);
  installScripts();
}

void EngineWebPage::installScripts() {
  QWebEngineScriptCollection &scripts = page_->scripts();
  for (const QString &name : {channelScriptName, startScriptName})
    for (const QWebEngineScript &old : scripts.find(name))
      scripts.remove(old);
  if (!scriptsOn_) return;
  auto add = [&](const QString &name, const QString &source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
  };
  // Channels first, so the start script can already post on them.
  if (!channelNames_.isEmpty()) add(channelScriptName, channelBootstrap(channelNames_));
  if (!startScript_.isEmpty()) add(startScriptName, startScript_);
}

namespace {
// No storage name: off the record, cookies, storage and cache in memory only.
std::shared_ptr<QWebEngineProfile> memoryProfile() {
  auto profile = std::shared_ptr<QWebEngineProfile>(new QWebEngineProfile, [](QWebEngineProfile *p) { p->deleteLater(); });
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  return profile;
}
} // namespace

std::unique_ptr<WebPage> EngineWebView::create(QWidget *parent) {
  if (!profile_) profile_ = memoryProfile();
  return std::make_unique<EngineWebPage>(parent, profile_);
}

std::unique_ptr<WebPage> EngineWebView::createApart(QWidget *parent) {
  return std::make_unique<EngineWebPage>(parent, memoryProfile());
}

namespace {
// Refuses every request of its profile but data: and about:, whatever asks for it: the main
// frame, a sub-frame, a style sheet, an image, a font or a socket.
class InlineOnly : public QWebEngineUrlRequestInterceptor {
public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo &info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != u"data" && scheme != u"about") info.block(true);
  }
};
} // namespace

std::unique_ptr<WebPage> EngineWebView::createSealed(QWidget *parent) {
  std::shared_ptr<QWebEngineProfile> profile = memoryProfile();
  // owned by the profile, which outlives every page made in it
  profile->setUrlRequestInterceptor(new InlineOnly(profile.get()));
  return std::make_unique<EngineWebPage>(parent, std::move(profile));
}

void EngineWebView::endSession() {
  if (!profile_) return;
  // pages still open lose the session at once; the profile goes with the last of them
  profile_->cookieStore()->deleteAllCookies();
  profile_->clearHttpCache();
  profile_->clearAllVisitedLinks();
  profile_.reset();
}

} // namespace kavrel
