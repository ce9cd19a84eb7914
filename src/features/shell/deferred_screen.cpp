/*
 * Runs a loader the first time the widget is shown, with a busy bar up meanwhile, then puts the
 * built screen or a message in its place. Control goes from showEvent to start to settle, at once
 * when the future is already finished and through a watcher otherwise. settle alone moves the page
 * out of the loading state, and each outcome is added to stack_ and made current.
 */
#include "features/shell/deferred_screen.h"

#include "core/values/kv.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavrel {

DeferredScreen::DeferredScreen(Loader loader, Builder builder, QWidget *parent)
    : QWidget(parent), loader_(std::move(loader)), builder_(std::move(builder)) {
  setObjectName(u"deferredScreen"_s);
  stack_ = new QStackedLayout(this);
  auto *waiting = new QWidget;
  auto *column = new QVBoxLayout(waiting);
  auto *spinner = new QProgressBar;
  spinner->setObjectName(u"deferredSpinner"_s);
  // An empty range makes the bar a busy indicator with no percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(120);
  spinner->setAccessibleName(u"Loading"_s);
  column->addStretch();
  column->addWidget(spinner, 0, Qt::AlignCenter);
  column->addStretch();
  stack_->addWidget(waiting);
}

void DeferredScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  start();
}

void DeferredScreen::start() {
  // asked once per page, when it is first drawn
  if (started_) return;
  // Set before the loader runs and never cleared, so hiding and showing the page does not load
  // again, even after a failure.
  started_ = true;
  QFuture<void> ready = loader_ ? loader_() : QtFuture::makeReadyFuture();
  if (ready.isFinished()) {
    // A canceled future and a stored exception, which waitForFinished rethrows, both count as a
    // failed load.
    settle(!ready.isCanceled() && [&] {
      try {
        ready.waitForFinished();
        return true;
      } catch (...) {
        return false;
      }
    }());
    return;
  }
  auto *watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    bool ok = !watcher->future().isCanceled();
    if (ok) {
      try {
        watcher->future().waitForFinished();
      } catch (...) {
        ok = false;
      }
    }
    watcher->deleteLater();
    settle(ok);
  });
  // Set after the connect, so a future that finishes right now is still noticed.
  watcher->setFuture(ready);
}

void DeferredScreen::settle(bool ok) {
  if (!ok) {
    state_ = State::failed;
    showMessage(u"This screen could not be loaded. Check the connection and open it again."_s, "deferredFailed");
    return;
  }
  screen_ = builder_ ? builder_() : nullptr;
  if (!screen_) {
    state_ = State::notWired;
    showMessage(u"This screen is not wired in."_s, "deferredNotWired");
    return;
  }
  state_ = State::shown;
  // The layout makes this widget the screen's parent, which then owns it.
  stack_->addWidget(screen_);
  stack_->setCurrentWidget(screen_);
}

void DeferredScreen::showMessage(const QString &text, const char *name) {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  // The deferred page has no bar of its own, so the message brings one.
  column->addWidget(new KvAppBar({.showAi = false}, page));
  auto *label = new QLabel(text, page);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(u"color: %1;"_s.arg(kvColor(Kv::muted).name()));
  column->addStretch();
  column->addWidget(label);
  column->addStretch();
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
}

} // namespace kavrel
