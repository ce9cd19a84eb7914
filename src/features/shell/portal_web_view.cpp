/*
 * Shows a portal page in an embedded WebPage and writes the session into its local storage around
 * page loads. boot() first primes a portal that is not in the primed set: it loads the root,
 * waits, seeds, records the portal and then loads the wanted page. After that pageStarted and
 * pageFinished seed again for the address at hand. The same events fill history_, which handleBack
 * walks, while goingBack_ keeps reloads and back steps from adding entries. The primed set and the
 * delay are static and shared between views.
 */
#include "features/shell/portal_web_view.h"

#include "core/net/reply_end.h"
#include "core/session/app_config.h"
#include "core/values/kv.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/web_page_body.h"
#include "features/shell/portal_seed.h"
#include "platform/plugins.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
QSet<QString> &primedSet() {
  static QSet<QString> s;
  return s;
}
int &primeDelay() {
  static int ms = 250;
  return ms;
}
} // namespace

const QSet<QString> &PortalWebView::primed() { return primedSet(); }
void PortalWebView::forgetPrimed() { primedSet().clear(); }
void PortalWebView::setPrimeDelay(int ms) { primeDelay() = ms; }

PortalWebView::PortalWebView(PortalWebViewArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"portalWebView"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *reload = new QToolButton;
  reload->setObjectName(u"portalReload"_s);
  reload->setToolTip(u"Reload"_s);
  reload->setAccessibleName(u"Reload"_s);
  reload->setIcon(kvIcon(KvIcon::refresh, Kv::ink));
  reload->setAutoRaise(true);
  connect(reload, &QToolButton::clicked, this, &PortalWebView::reload);
  progress_ = new QProgressBar;
  progress_->setObjectName(u"portalProgress"_s);
  // An empty range makes the bar a busy indicator, since no percentage is known.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(2);
  progress_->setStyleSheet(u"QProgressBar { border: 0; background: transparent; } QProgressBar::chunk { background: %1; }"_s
                               .arg(kvColor(Kv::brand).name()));
  auto *bar = new KvAppBar({.title = args_.title, .actions = {reload}, .bottom = progress_}, this);
  column->addWidget(bar);

  WebView *web = Plugins::webView();
  page_ = web ? web->create(this) : nullptr;
  if (!page_) {
    // no web engine on this machine: the shared failure state says so, with nothing to retry
    column->addWidget(noWebPage(u"This page could not be shown."_s, this), 1);
    setLoading(false);
    return;
  }
  // The body calls loadAgain through this callback, so a retry started there also goes through the
  // history rules here.
  body_ = new WebPageBody(*page_, [this] { loadAgain(); }, this);
  column->addWidget(body_, 1);
  page_->setNavigationFilter([](const QUrl &url) {
    const QString text = url.toString();
    if (AppConfig::isTrustedPortalUrl(text)) return true;
    // the origin only: a path or query may carry tokens or personal data
    qDebug().noquote() << u"PortalWebView: blocked navigation to "_s + AppConfig::originOf(text).value_or(u"(no origin)"_s);
    return false;
  });
  // the start script and the channels reach the portal's own pages only
  page_->setTrustedPages([](const QUrl &url) { return AppConfig::isTrustedPortalUrl(url.toString()); });
  connect(page_.get(), &WebPage::urlChanged, this, &PortalWebView::pageStarted);
  connect(page_.get(), &WebPage::loadFinished, this, &PortalWebView::pageFinished);
  boot();
}

// page_ is destroyed after history_ and current_, which are declared below it. A signal sent while
// it goes down would otherwise reach pageStarted and write to members that no longer exist.
PortalWebView::~PortalWebView() {
  if (page_) disconnect(page_.get(), nullptr, this, nullptr);
}

QString PortalWebView::base() const { return AppConfig::portalFor(args_.role); }
QString PortalWebView::pageUrl() const { return args_.url.value_or(base() + args_.path); }
QString PortalWebView::prefix() const { return AppConfig::storagePrefix(args_.role); }

QCoro::Task<void> PortalWebView::boot() {
  // The coroutine may resume after the view is gone, so self is checked before any member is used.
  QPointer<PortalWebView> self(this);
  const QString portal = base();
  if (!primedSet().contains(portal)) {
    page_->load(QUrl(portal + u"/"_s));
    // a view closed during the wait frees it at once
    const bool waited = co_await pauseFor(std::chrono::milliseconds(primeDelay()), this);
    if (!waited || !self) co_return;
    seed(std::nullopt);
    // Recorded only after the wait and the seeding: a view closed early leaves the portal
    // unprimed, and the next view repeats the step.
    primedSet().insert(portal);
  }
  page_->load(QUrl(pageUrl()));
}

void PortalWebView::seed(const std::optional<QString> &url) {
  // Without a token of its own the view seeds nothing, even if the session map holds one.
  if (!args_.token || args_.token->isEmpty()) return;
  const QString u = url.value_or(pageUrl());
  if (!AppConfig::isTrustedPortalUrl(u)) {
    qDebug().noquote() << u"PortalWebView: refusing to seed the session into "_s + AppConfig::originOf(u).value_or(u"(no origin)"_s);
    return;
  }
  if (!page_) return;
  page_->runJavaScript(portalSeedScript(prefix(), args_.session, *args_.token));
}

void PortalWebView::pageStarted(const QUrl &url) {
  current_ = url;
  // An address equal to the last entry is not added twice. goingBack_ covers a single address
  // change and is cleared right after, so the next link followed is recorded again.
  if (!goingBack_ && (history_.isEmpty() || history_.last() != url)) history_ << url;
  goingBack_ = false;
  seed(url.toString());
  setLoading(true);
}

void PortalWebView::pageFinished() {
  // Repeats the write made at the start of the load; setting the same keys to the same values
  // changes nothing.
  seed(current_.toString());
  setLoading(false);
}

// body_ stays null without a web engine, and the view then does not count as failed.
bool PortalWebView::failed() const { return body_ && body_->failed(); }

// Retry after a failure: the same page again, without a new history entry
void PortalWebView::loadAgain() {
  setLoading(true);
  goingBack_ = true;
  // current_ is still invalid if the load failed before any address was reported; the wanted page
  // is used then.
  page_->load(current_.isValid() ? current_ : QUrl(pageUrl()));
}

void PortalWebView::setLoading(bool on) {
  loading_ = on;
  if (progress_) progress_->setVisible(on);
}

void PortalWebView::reload() {
  if (failed()) {
    body_->retry();
    return;
  }
  if (page_ && current_.isValid()) {
    goingBack_ = true; // the same page again: no new history entry
    page_->load(current_);
  }
}

// Entries before pageUrl() are cut first. With root, page and detail in the history, the root
// goes, detail is removed and page is loaded, giving true. With root and page alone, one entry is
// left and the result is false, so the caller closes the view.
bool PortalWebView::handleBack() {
  // the priming load of the portal's root is not a page the user went to
  while (history_.size() > 1 && history_.first() != QUrl(pageUrl())) history_.removeFirst();
  if (!page_ || history_.size() < 2) return false;
  history_.removeLast();
  goingBack_ = true;
  page_->load(history_.last());
  return true;
}

// A navigator that can pop this view goes first; the portal's own history is tried here only when
// none can, and closing comes last.
void PortalWebView::back() {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator && scope->navigator->canPop(this)) scope->navigator->pop(this);
  else if (!handleBack()) closePage();
}

void PortalWebView::closePage() {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator && scope->navigator->canPop(this)) scope->navigator->pop(this);
  else if (isWindow()) close();
}

} // namespace kavrel
