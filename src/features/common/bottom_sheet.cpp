#include "features/common/bottom_sheet.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel {

BottomSheet::BottomSheet(QWidget *parent, double maxHeightRatio, bool dragHandle)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      maxHeightRatio_(maxHeightRatio) {
  setObjectName(u"sheet"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, dragHandle ? 22 : 8, 0, 0);
  box->setSpacing(0);
  body_ = new QWidget(this);
  body_->setObjectName(u"sheetBody"_s);
  box->addWidget(body_);
  setProperty("dragHandle", dragHandle);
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
  const QWidget *host = parentWidget();
  if (!host) return;
  const QRect area = host->geometry();
  const int width = std::min(area.width(), 720);
  const int height = std::min(sizeHint().height(), static_cast<int>(area.height() * maxHeightRatio_));
  resize(width, height);
  move(area.x() + (area.width() - width) / 2, area.y() + area.height() - height);
}

void BottomSheet::showEvent(QShowEvent *e) {
  place();
  QDialog::showEvent(e);
}

void BottomSheet::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF r = rect();
  path.addRoundedRect(r.adjusted(0, 0, 0, 30), 22, 22); // top corners only: the bottom ones fall outside
  p.setClipRect(r);
  p.fillPath(path, kvColor(Kv::white));
  if (property("dragHandle").toBool()) {
    p.setBrush(kvColor(Kv::rim));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(r.center().x() - 18, 9, 36, 4), 2, 2);
  }
}

} // namespace kavrel
