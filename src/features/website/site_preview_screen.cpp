/*
 * Wraps a replaceable site frame in a fixed column of app bar, note, layout switch and optional
 * action button. Changing the layout or reloading goes through buildFrame(), which throws away the
 * old frame and makes another from the same address. act() runs the caller's coroutine and closes
 * the page only when it yields true.
 */
#include "features/website/site_preview_screen.h"

#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/website/site_frame.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::website {

SitePreviewScreen::SitePreviewScreen(SitePreviewArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"sitePreviewScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  QToolButton *reload = kvRefreshButton(this, u"reloadPreview"_s, [this] { reloadFrame(); });
  reload->setToolTip(u"Reload"_s);
  reload->setAccessibleName(u"Reload"_s);
  col->addWidget(new KvAppBar({.title = args_.title, .actions = {reload}}, this));
  auto *top = new QWidget;
  auto *tl = new QVBoxLayout(top);
  tl->setContentsMargins(16, 10, 16, 10);
  tl->setSpacing(8);
  tl->addWidget(plainLine(args_.note, nullptr, Kv::muted, 12.5));
  // Index 0 is Phone, which matches desktop_ starting false; the two must agree at the start.
  segments_ = new PlatformSegments({u"Phone"_s, u"Desktop"_s}, 0, [this](int i) { setDesktop(i == 1); });
  segments_->setObjectName(u"previewLayout"_s);
  segments_->setAccessibleName(u"Layout"_s);
  tl->addWidget(segments_);
  col->addWidget(top);
  frameBox_ = new QVBoxLayout;
  frameBox_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(frameBox_, 1);
  // Without an action the button is never made and action_ stays null, so act() tests onAction
  // before touching it.
  if (args_.onAction) {
    action_ = new QPushButton(args_.actionLabel.value_or(u"Done"_s));
    action_->setObjectName(u"previewAction"_s);
    action_->setProperty("kind", u"filled"_s);
    connect(action_, &QPushButton::clicked, this, [this] { act(); });
    auto *bottom = new QWidget;
    auto *bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(16, 10, 16, 14);
    bl->addWidget(action_);
    col->addWidget(bottom);
  }
  buildFrame();
}

void SitePreviewScreen::setDesktop(bool on) {
  // Choosing the current layout again must not rebuild the frame, as that would reload the page.
  if (desktop_ == on) return;
  desktop_ = on;
  buildFrame();
}

void SitePreviewScreen::reloadFrame() {
  ++reloads_;
  buildFrame();
}

// A new frame for every reload and layout: it loads the address afresh.
void SitePreviewScreen::buildFrame() {
  clearLayout(frameBox_);
  // Cleared at once so that frame() does not return the discarded frame; with an empty address it
  // stays null.
  frame_ = nullptr;
  if (args_.address.isEmpty()) {
    auto *wait = new QProgressBar;
    wait->setObjectName(u"previewWaiting"_s);
    // An equal minimum and maximum of 0 makes the bar a busy indicator with no percentage.
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setMaximumWidth(160);
    frameBox_->addWidget(wait, 0, Qt::AlignCenter);
    return;
  }
  frame_ = new SiteFrame({.address = args_.address, .desktop = desktop_, .interactive = true});
  frameBox_->addWidget(frame_, 1);
}

QCoro::Task<void> SitePreviewScreen::act() {
  // A second call while the first is suspended returns here, so the action never runs twice at
  // once.
  if (!args_.onAction || acting_) co_return;
  QPointer<SitePreviewScreen> self(this);
  acting_ = true;
  action_->setEnabled(false);
  bool done = false;
  try {
    QCoro::Task<bool> action = args_.onAction();
    done = co_await std::move(action);
  } catch (const std::exception &) {
    done = false; // the action tells its own failure
  }
  // The page may have been destroyed during the await; no member can be used before this check.
  if (!self) co_return;
  acting_ = false;
  action_->setEnabled(true);
  // On false or an exception the page stays open with its button enabled for another try.
  if (!done) co_return;
  // Emitted before the pop, while the page is still in place for its listeners.
  Q_EMIT acted();
  popPageOf(this);
}

} // namespace kavrel::website
