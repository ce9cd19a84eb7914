/*
 * Shows a band while saved changes wait in the outbox, and lets the user retry them or discard
 * those that could not be sent. sync() turns the queue's state into text, colours and visibility,
 * first in the constructor and then at each Outbox::changed. It also refills the open list, so the
 * Discard buttons only call the outbox and leave the rows to sync().
 */
#include "features/shell/outbox_banner.h"

#include "core/values/kv.h"
#include "core/net/outbox.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
constexpr Argb amberBand = opaque(0xFEF3C7);
constexpr Argb blueBand = opaque(0xE7EEFE);
} // namespace

// The stuck changes are counted within the pending ones: 3 and 1 give "1 of 3 saved changes", 2
// and 0 give "2 changes waiting", 1 and 0 "1 change waiting". With nothing pending the text is
// empty.
QString outboxBannerText(qsizetype pending, qsizetype stuck) {
  if (pending <= 0) return {};
  if (stuck > 0)
    return u"%1 of %2 saved changes could not be sent — tap to see"_s.arg(stuck).arg(pending);
  return u"%1 change%2 waiting for the network — tap to retry"_s.arg(pending).arg(pending == 1 ? u""_s : u"s"_s);
}

OutboxBanner::OutboxBanner(Outbox &outbox, QWidget *parent) : QWidget(parent), outbox_(&outbox) {
  setObjectName(u"outboxBanner"_s);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  icon_ = new QLabel(this);
  label_ = new QLabel(this);
  label_->setObjectName(u"outboxBannerText"_s);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  row->addWidget(icon_);
  row->addWidget(label_, 1);
  connect(&outbox, &Outbox::changed, this, &OutboxBanner::sync);
  sync();
}

QString OutboxBanner::text() const { return label_->text(); }

void OutboxBanner::sync() {
  // An outbox that is gone counts as an empty queue, which hides the banner.
  const qsizetype pending = outbox_ ? outbox_->waiting().size() : 0;
  const qsizetype stuck = outbox_ ? outbox_->stuck().size() : 0;
  // a file of saved changes that could not be read is told once, before the counts
  const std::optional<QString> problem = outbox_ ? outbox_->problem() : std::nullopt;
  // A problem takes the warning look too, even with nothing stuck.
  stuckForm_ = stuck > 0 || problem;
  label_->setText(problem ? *problem : outboxBannerText(pending, stuck));
  setAccessibleName(label_->text());
  const Argb ink = stuckForm_ ? Kv::warnText : Kv::brand;
  icon_->setPixmap(kvPixmap(stuckForm_ ? KvIcon::warning : KvIcon::refresh, ink, 18, devicePixelRatioF()));
  label_->setStyleSheet(u"color: %1; font-weight: 600;"_s.arg(kvColor(ink).name()));
  setVisible(pending > 0 || problem);
  if (sheet_) fillStuckList();
  update();
}

void OutboxBanner::tap() {
  if (!outbox_) return;
  // The problem's text stands in place of the counts, so this tap only dismisses it; the queue is
  // left for the next tap.
  if (outbox_->problem()) return outbox_->acknowledgeProblem();
  // Copied before flush(), since a change reported by the queue runs sync(), which sets stuckForm_
  // anew.
  const bool stuck = stuckForm_;
  outbox_->flush(); // never fails; the banner follows the queue's notifications
  if (stuck) openStuckList();
}

void OutboxBanner::mouseReleaseEvent(QMouseEvent *e) {
  // A press that is dragged off the banner and released outside does nothing.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}

void OutboxBanner::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) tap();
  else QWidget::keyPressEvent(e);
}

void OutboxBanner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kvColor(stuckForm_ ? amberBand : blueBand));
}

void OutboxBanner::openStuckList() {
  if (sheet_) return;
  sheet_ = new BottomSheet(window());
  sheet_->setObjectName(u"stuckWritesSheet"_s);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  // fillStuckList() takes the body's layout as given, so it has to be there before the first fill.
  new QVBoxLayout(sheet_->body());
  fillStuckList();
  sheet_->open();
}

void OutboxBanner::fillStuckList() {
  QLayout *column = sheet_->body()->layout();
  while (QLayoutItem *item = column->takeAt(0)) {
    // The refill can be running inside the clicked signal of one of these Discard buttons, so the
    // widgets are deleted later. The layout items belong to the caller after takeAt() and are
    // deleted at once.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const QList<PendingWrite> stuck = outbox_ ? outbox_->stuck() : QList<PendingWrite>{};
  if (stuck.isEmpty()) {
    // Discarding the last stuck change closes the sheet on the next refill.
    sheet_->close();
    return;
  }
  auto *heading = new QLabel(u"Changes that could not be sent"_s);
  heading->setStyleSheet(u"font-weight: 700; font-size: 16px;"_s);
  column->addWidget(heading);
  for (const PendingWrite &w : stuck) {
    auto *row = new QWidget;
    row->setObjectName(u"stuckWrite"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    auto *what = new QLabel(w.label + (w.lastError ? u"\n"_s + *w.lastError : QString()));
    what->setTextFormat(Qt::PlainText);
    what->setWordWrap(true);
    auto *discard = new QPushButton(u"Discard"_s);
    discard->setObjectName(u"discardWrite"_s);
    // The handler runs long after this loop, when w no longer exists, so it keeps its own copy of
    // the id.
    const QString id = w.id;
    connect(discard, &QPushButton::clicked, this, [this, id] {
      if (outbox_) outbox_->discard(id);
    });
    line->addWidget(what, 1);
    line->addWidget(discard);
    column->addWidget(row);
  }
}

} // namespace kavrel
