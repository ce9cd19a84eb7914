#include "support/standin_pages.h"

#include "core/session/app_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace kavrel::test {

using namespace Qt::StringLiterals;

namespace {

bool served(const QUrl &url) {
  return url.scheme() != u"data" && AppConfig::originOf(url.toString()) == AppConfig::originOf(AppConfig::apiBase());
}

class StandinPage : public WebPage {
public:
  StandinPage(std::unique_ptr<WebPage> inner, quint16 port) : inner_(std::move(inner)), port_(port) {
    connect(inner_.get(), &WebPage::loadStarted, this, &WebPage::loadStarted);
    connect(inner_.get(), &WebPage::loadFailed, this, &WebPage::loadFailed);
    connect(inner_.get(), &WebPage::loadFinished, this, &WebPage::loadFinished);
    // the page shown in place of a served one reads as that page
    connect(inner_.get(), &WebPage::urlChanged, this,
            [this](const QUrl &url) { Q_EMIT urlChanged(url.scheme() == u"data" && shown_.isValid() ? shown_ : url); });
  }
  QWidget *widget() override { return inner_->widget(); }
  void load(const QUrl &url) override {
    // Forgetting the earlier reply does not abort it: its handler still runs, finds that pending_
    // differs and drops the result.
    pending_ = nullptr;
    if (!served(url)) {
      shown_ = QUrl();
      return inner_->load(url);
    }
    // The filter is asked here with the service address, since the inner page later sees a data
    // URL, which the filter given to it lets through unasked. A refusal ends the load without a
    // signal.
    if (allow_ && !allow_(url)) return;
    QUrl local = url;
    local.setScheme(u"http"_s);
    local.setHost(u"127.0.0.1"_s);
    local.setPort(port_);
    QNetworkReply *reply = net_.get(QNetworkRequest(local));
    pending_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
      reply->deleteLater();
      if (pending_ != reply) return; // a newer load took over

      if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
        Q_EMIT urlChanged(url);
        Q_EMIT loadFailed(url);
        Q_EMIT loadFinished(false);
        return;
      }
      // Set before setHtml, because the inner page then reports a data URL, which the urlChanged
      // handler swaps for this address.
      shown_ = url;
      // With the service address as base, relative links in the page resolve there and not to
      // 127.0.0.1.
      inner_->setHtml(QString::fromUtf8(reply->readAll()), url);
    });
  }
  void setHtml(const QString &html, const QUrl &baseUrl) override {
    pending_ = nullptr;
    // Cleared so that this document's data URL is reported as it is, not as the last served page.
    shown_ = QUrl();
    inner_->setHtml(html, baseUrl);
  }
  void runJavaScript(const QString &script) override { inner_->runJavaScript(script); }
  void setScriptsEnabled(bool on) override { inner_->setScriptsEnabled(on); }
  void addChannel(const QString &name, std::function<void(QString)> onMessage) override {
    inner_->addChannel(name, std::move(onMessage));
  }
  void setNavigationFilter(std::function<bool(const QUrl &)> allow) override {
    allow_ = allow;
    // the page put in place of a served one arrives as data
    inner_->setNavigationFilter([allow](const QUrl &url) { return url.scheme() == u"data" || !allow || allow(url); });
  }
  void setStartScript(const QString &script) override { inner_->setStartScript(script); }
  void setTrustedPages(std::function<bool(const QUrl &)> trusted) override { inner_->setTrustedPages(std::move(trusted)); }
  void setZoomFactor(double factor) override { inner_->setZoomFactor(factor); }

private:
  std::unique_ptr<WebPage> inner_;
  quint16 port_;
  QPointer<QNetworkReply> pending_;
  QUrl shown_;
  std::function<bool(const QUrl &)> allow_;
  // last, so it goes first: a reply it ends as it goes finds the page whole
  QNetworkAccessManager net_;
};

class StandinView : public WebView {
public:
  StandinView(std::unique_ptr<WebView> inner, quint16 port) : inner_(std::move(inner)), port_(port) {}
  std::unique_ptr<WebPage> create(QWidget *parent) override {
    return std::make_unique<StandinPage>(inner_->create(parent), port_);
  }
  std::unique_ptr<WebPage> createApart(QWidget *parent) override {
    return std::make_unique<StandinPage>(inner_->createApart(parent), port_);
  }
  // a sealed page fetches nothing, from the stand-in or elsewhere
  std::unique_ptr<WebPage> createSealed(QWidget *parent) override { return inner_->createSealed(parent); }
  void endSession() override { inner_->endSession(); }

private:
  std::unique_ptr<WebView> inner_;
  quint16 port_;
};

} // namespace

std::unique_ptr<WebView> standinPages(std::unique_ptr<WebView> inner, quint16 port) {
  return std::make_unique<StandinView>(std::move(inner), port);
}

} // namespace kavrel::test
