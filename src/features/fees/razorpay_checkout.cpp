/*
 * Runs one payment attempt in a web page and turns its outcome into a value the caller can await.
 * openRazorpayCheckout pushes a CheckoutPage and suspends on a future; the page's script posts
 * text over the "Pay" channel, message() decides whether that text ends the attempt, and the
 * finished signal fulfils the promise and pops the page. Destroying a page that has no answer yet
 * emits finished with none, so the caller resumes in that case too.
 */
#include "features/fees/razorpay_checkout.h"

#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "platform/plugins.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::fees {

namespace {
bool sameOrigin(const QUrl &a, const QUrl &b) {
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}
} // namespace

CheckoutPage::CheckoutPage(Json order, std::optional<QString> name, std::optional<QString> email,
                           std::optional<QString> method, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"checkoutPage"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(new KvAppBar({.title = u"Pay online"_s, .showAi = false}, this));
  WebView *view = Plugins::webView();
  // Without a web view web_ stays null and no message can arrive, so the result then comes from
  // the destructor.
  if (!view) {
    box->addWidget(new Note(u"Online payment cannot open on this device."_s, KvIcon::cloudOff, this), 1);
    return;
  }
  web_ = view->create(this);
  // the page talks to us only from the gateway's origin, and goes nowhere but the gateway and the school
  const QUrl origin = checkoutOrigin();
  web_->setTrustedPages([origin](const QUrl &url) { return sameOrigin(url, origin); });
  web_->setNavigationFilter([](const QUrl &url) { return checkoutMayOpen(url); });
  QPointer<CheckoutPage> self(this);
  web_->addChannel(u"Pay"_s, [self](QString text) {
    if (self) self->message(text);
  });
  // The HTML gets the gateway's origin as its base, the same URL the trusted-page test compares
  // against; both filters and the channel are in place before any content loads.
  web_->setHtml(checkoutPage(checkoutOptions(order, name, email, method)), origin);
  box->addWidget(web_->widget(), 1);
}

// The QObject part is still alive here, so existing connections receive this last signal.
CheckoutPage::~CheckoutPage() {
  if (!answered_) {
    answered_ = true;
    Q_EMIT finished(std::nullopt);
  }
}

void CheckoutPage::message(const QString &text) {
  if (answered_ || !isVisible()) return;
  if (!checkoutMessageKnown(text)) return; // the payer can still pay, or leave by the back arrow
  answered_ = true;
  Q_EMIT finished(checkoutResultOf(text));
}

QCoro::Task<std::optional<CheckoutResult>> openRazorpayCheckout(QWidget *context, std::optional<QString> email,
                                                                std::optional<QString> method,
                                                                std::optional<QString> name, Json order) {
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  if (!scope || !scope->navigator) co_return std::nullopt;
  auto *page = new CheckoutPage(std::move(order), std::move(name), std::move(email), std::move(method));
  auto promise = std::make_shared<QPromise<std::optional<CheckoutResult>>>();
  promise->start();
  QFuture<std::optional<CheckoutResult>> future = promise->future();
  Navigator *navigator = scope->navigator;
  QPointer<CheckoutPage> guard(page);
  // Connected before the push, so an answer cannot come before there is a listener.
  QObject::connect(page, &CheckoutPage::finished, [promise, guard, navigator](std::optional<CheckoutResult> r) {
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(r));
    promise->finish();
    // the first message closes the page; going back has closed it already
    if (guard && guard->isVisible()) navigator->pop(guard);
  });
  navigator->push(page);
  // Awaiting suspends this coroutine and leaves the event loop running, which the page needs to
  // work at all.
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel::fees
