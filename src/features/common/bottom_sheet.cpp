#include "features/common/bottom_sheet.h"

#include "features/common/kv_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QRegion>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel {

namespace {
constexpr int corner = 22;

// The window a sheet takes its share of: a sheet opened from inside another sheet rises over the
// window below both, not over the other sheet, which may be only a few rows tall.
QWidget *placementHost(QWidget *parent) {
  while (auto *outer = qobject_cast<BottomSheet *>(parent)) {
    if (!outer->parentWidget()) break;
    parent = outer->parentWidget();
  }
  return parent;
}
} // namespace

BottomSheet::BottomSheet(QWidget *parent, double maxHeightRatio, bool dragHandle)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      maxHeightRatio_(maxHeightRatio) {
  setObjectName(u"sheet"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, dragHandle ? 22 : 8, 0, 0);
  box->setSpacing(0);
  // the body scrolls only when its least height passes the sheet's share of the window
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(u"sheetScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QWidget;
  body_->setObjectName(u"sheetBody"_s);
  // the body is laid out at the sheet's width: a wide child is narrowed with it rather than
  // pushing the rest past the window's edge, where the sheet does not scroll
  body_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  scroll->setWidget(body_);
  // the sheet paints its own white under the body
  scroll->viewport()->setAutoFillBackground(false);
  body_->setAutoFillBackground(false);
  box->addWidget(scroll);
  body_->installEventFilter(this);
  if (parentWidget()) parentWidget()->installEventFilter(this);
  if (QWidget *host = placementHost(parentWidget()); host && host != parentWidget()) host->installEventFilter(this);
  setProperty("dragHandle", dragHandle);
  // opened from a page: the sheet goes with it, so no page that replaces it shows a sheet of
  // the page before
  if (parent && parent != parent->window())
    connect(parent, &QObject::destroyed, this, [this] {
      if (isVisible()) reject();
    });
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *e) {
  // the content grew or shrank, or the window changed its size
  // the content of a scroll in the body grew or shrank, or the scroll took a new width
  if (watchedScrolls_.contains(watched) &&
      e->type() == (qobject_cast<QScrollArea *>(watched) ? QEvent::Resize : QEvent::LayoutRequest))
    placeSoon();
  if ((watched == body_ && e->type() == QEvent::LayoutRequest) ||
      ((watched == parentWidget() || watched == placementHost(parentWidget())) &&
       (e->type() == QEvent::Resize || e->type() == QEvent::Move)))
    placeSoon();
  return QDialog::eventFilter(watched, e);
}

void BottomSheet::keepRoomAbove(int px) {
  if (px == roomAbove_) return;
  roomAbove_ = px;
  if (isVisible()) place();
}

void BottomSheet::holdBodyStill() {
  if (fieldScroll_) return;
  // the body's own scroll: a direct child stretched in its column
  auto *column = qobject_cast<QBoxLayout *>(body_->layout());
  if (!column) return;
  for (int i = 0; i < column->count(); ++i) {
    auto *area = qobject_cast<QScrollArea *>(column->itemAt(i)->widget());
    if (area && area->widget() && area->widgetResizable() && column->stretch(i) > 0) {
      fieldScroll_ = area;
      break;
    }
  }
  if (!fieldScroll_) return;
  auto *scroll = findChild<QScrollArea *>(u"sheetScroll"_s, Qt::FindDirectChildrenOnly);
  scroll->takeWidget();
  layout()->addWidget(body_);
  body_->show();
  delete scroll;
}

int BottomSheet::scrollsShortfall(int width) {
  auto *column = qobject_cast<QBoxLayout *>(body_->layout());
  if (!column) return 0;
  const QMargins sides = column->contentsMargins();
  int more = 0;
  for (int i = 0; i < column->count(); ++i) {
    auto *area = qobject_cast<QScrollArea *>(column->itemAt(i)->widget());
    if (!area || !area->widget() || !area->widgetResizable()) continue;
    for (QObject *o : {static_cast<QObject *>(area), static_cast<QObject *>(area->widget())})
      if (!watchedScrolls_.contains(o)) {
        watchedScrolls_.removeAll(nullptr);
        watchedScrolls_ << o;
        o->installEventFilter(this);
      }
    if (!area->isVisibleTo(this)) continue;
    const QWidget *inner = area->widget();
    const int frame = 2 * area->frameWidth();
    const int at = area->width() > 0 && area->width() <= width ? area->viewport()->width()
                                                               : width - sides.left() - sides.right() - frame;
    // what the scroll lays its content out at: its height at that width, or its least where that is more
    const int content =
        std::max(inner->hasHeightForWidth() ? inner->heightForWidth(at) : inner->sizeHint().height(),
                 inner->minimumSizeHint().height());
    more += std::max(0, content + frame - area->sizeHint().height());
  }
  return more;
}

void BottomSheet::placeSoon() {
  if (placing_ || !isVisible()) return;
  placing_ = true;
  QTimer::singleShot(0, this, [this] {
    placing_ = false;
    if (isVisible()) place();
  });
}

void BottomSheet::finishWith(QVariant value) {
  value_ = std::move(value);
  accept();
}

BottomSheet *BottomSheet::of(QWidget *w) {
  for (QWidget *at = w; at; at = at->parentWidget()) {
    if (auto *sheet = qobject_cast<BottomSheet *>(at)) return sheet;
  }
  return nullptr;
}

void BottomSheet::place() {
  const QWidget *host = placementHost(parentWidget());
  if (!host) return;
  const QRect area = host->geometry();
  const int width = std::min(area.width(), 720);
  // the body's own height at this width, not the scroll area's capped hint
  int wants = body_->hasHeightForWidth() ? std::max(body_->heightForWidth(width), body_->sizeHint().height())
                                         : body_->sizeHint().height();
  // a scroll in the body's column asks for its content's hint, capped and read at no width: the
  // sheet wants all of that content at the width it is laid out at
  wants += scrollsShortfall(width);
  // the sheet's scroll lays a body that wraps out at its height for this width, not at the sum of
  // its children's least heights, which a wrapping child reads at its narrowest
  if (!fieldScroll_) body_->setMinimumHeight(body_->hasHeightForWidth() ? body_->heightForWidth(width) : 0);
  const int height =
      std::min({wants + layout()->contentsMargins().top(), static_cast<int>(area.height() * maxHeightRatio_),
                area.height() - roomAbove_});
  resize(width, height);
  move(area.x() + (area.width() - this->width()) / 2, area.y() + area.height() - this->height());
}

void BottomSheet::resizeEvent(QResizeEvent *e) {
  // the rounded top corners are cut from the window itself: without a compositor a
  // translucent window's unpainted corners show black
  QPainterPath top;
  top.addRoundedRect(QRectF(0, 0, width(), height() + 30), corner, corner);
  setMask(QRegion(top.toFillPolygon().toPolygon()));
  QDialog::resizeEvent(e);
}

void BottomSheet::showEvent(QShowEvent *e) {
  holdBodyStill();
  place();
  QDialog::showEvent(e);
}

void BottomSheet::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF r = rect();
  path.addRoundedRect(r.adjusted(0, 0, 0, 30), corner, corner); // top corners only: the bottom ones fall outside
  p.setClipRect(r);
  p.fillPath(path, kvColor(Kv::white));
  if (property("dragHandle").toBool()) {
    p.setBrush(kvColor(Kv::rim));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(r.center().x() - 18, 9, 36, 4), 2, 2);
  }
}

} // namespace kavrel
