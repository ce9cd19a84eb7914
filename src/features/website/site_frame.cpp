/*
 * Stacks up to three layers in one widget: the web page body, an optional cover that catches taps,
 * and the loading line on top. The constructor builds them and wires the page's signals, which
 * switch the line and keep the last address in shown_. Each resize runs place(), which sets the
 * geometry, zoom and stacking again. If no page could be created, page_ and body_ stay null and a
 * sentence fills the frame, hence the null checks.
 */
#include "features/website/site_frame.h"

#include "core/session/app_config.h"
#include "core/site/site_logic.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/web_page_body.h"
#include "platform/plugins.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace kavrel::website {

using namespace Qt::StringLiterals;

SiteFrame::SiteFrame(SiteFrameArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"siteFrame"_s);
  setMinimumSize(120, 80);
  origin_ = AppConfig::originOf(args_.address);
  if (WebView *web = Plugins::webView()) page_ = web->createApart(this);
  if (page_) {
    // The filter is a plain callback, not a connection Qt would drop with the frame, so it checks
    // a weak pointer and refuses navigation once the frame is gone.
    QPointer<SiteFrame> self(this);
    // links to other sites do nothing; two addresses without an origin count as the same
    page_->setNavigationFilter([self](const QUrl &url) {
      if (!self) return false;
      return AppConfig::originOf(url.toString()) == self->origin_;
    });
    connect(page_.get(), &WebPage::loadStarted, this, [this] { setLoading(true); });
    connect(page_.get(), &WebPage::urlChanged, this, [this](const QUrl &url) { shown_ = url.toString(); });
    // The result flag is ignored: the line goes away after a failed load too. The path comes from
    // shown_, so it is the last address urlChanged reported.
    connect(page_.get(), &WebPage::loadFinished, this, [this](bool) {
      setLoading(false);
      const std::optional<QString> path = site::previewPagePath(shown_);
      if (path && args_.onPage) args_.onPage(*path);
    });
    // This callback loads the address the frame was given, not the page last reached by links.
    body_ = new WebPageBody(*page_, [this] { page_->load(QUrl(args_.address)); }, this);
  } else {
    noWebPage(u"This computer cannot show web pages inside the app."_s, this)->setObjectName(u"frameUnavailable"_s);
  }
  if (!args_.interactive) {
    // taps reach the control around the frame, never the page
    cover_ = new QWidget(this);
    cover_->setObjectName(u"frameCover"_s);
    // Without a background of its own the cover leaves the page visible beneath it.
    cover_->setAttribute(Qt::WA_NoSystemBackground);
    cover_->setCursor(Qt::PointingHandCursor);
    cover_->installEventFilter(this);
  }
  line_ = new QWidget(this);
  line_->setObjectName(u"frameLoadingLine"_s);
  line_->setAutoFillBackground(true);
  QPalette pal = line_->palette();
  pal.setColor(QPalette::Window, QColor(0x0A, 0x55, 0xEB));
  line_->setPalette(pal);
  place();
  // Loading comes last, when the signals are connected and the zoom is set.
  if (page_ && !args_.address.isEmpty()) page_->load(QUrl(args_.address));
}

SiteFrame::~SiteFrame() = default;

bool SiteFrame::failed() const { return body_ && body_->failed(); }

int SiteFrame::layoutWidth() const { return args_.desktop ? desktopWidth : width(); }

// A desktop frame 320 wide gives 320 / 1280 = 0.25. Zero width falls back to 1.0, so the zoom is
// never zero.
double SiteFrame::scale() const { return args_.desktop && width() > 0 ? double(width()) / desktopWidth : 1.0; }

void SiteFrame::setLoading(bool on) {
  loading_ = on;
  line_->setVisible(on);
}

void SiteFrame::place() {
  // the page fills the frame; a desktop page is laid out 1280 wide and drawn at w / 1280
  if (page_) {
    body_->setGeometry(rect());
    page_->setZoomFactor(scale());
  }
  // No field keeps the sentence widget, so it is found by the object name the constructor gave it;
  // the two names must match.
  for (QWidget *child : findChildren<QWidget *>(u"frameUnavailable"_s, Qt::FindDirectChildrenOnly))
    child->setGeometry(rect());
  if (cover_) {
    cover_->setGeometry(rect());
    cover_->raise();
  }
  line_->setGeometry(0, 0, width(), 2);
  // Raised after the cover, or the cover would lie above it.
  line_->raise();
  line_->setVisible(loading_);
}

void SiteFrame::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  place();
}

void SiteFrame::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

bool SiteFrame::eventFilter(QObject *watched, QEvent *event) {
  // Every release on the cover is swallowed, but only a left one inside it counts as a tap;
  // pressing and then dragging out before letting go emits nothing.
  if (watched == cover_ && event->type() == QEvent::MouseButtonRelease) {
    auto *m = static_cast<QMouseEvent *>(event);
    if (m->button() == Qt::LeftButton && cover_->rect().contains(m->position().toPoint())) Q_EMIT tapped();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace kavrel::website
