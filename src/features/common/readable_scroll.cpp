#include "features/common/readable_scroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace kavrel {

QWidget *readableBand(QWidget *page, int maxWidth) {
  auto *holder = new QWidget;
  auto *line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  page->setMaximumWidth(maxWidth);
  line->addStretch(0);
  line->addWidget(page, 1);
  line->addStretch(0);
  return holder;
}

QScrollArea *readableScroll(QWidget *page, int maxWidth) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(readableBand(page, maxWidth));
  return scroll;
}

namespace {

// The first push button laid out after `message` in `layout`, once `passed` it.
QPushButton *buttonAfter(QLayout *layout, const QWidget *message, bool &passed) {
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (QLayout *inner = item->layout()) {
      if (QPushButton *b = buttonAfter(inner, message, passed)) return b;
    } else if (QWidget *w = item->widget()) {
      if (w == message) passed = true;
      else if (auto *b = qobject_cast<QPushButton *>(w); b && passed && !b->isHidden()) return b;
    }
  }
  return nullptr;
}

} // namespace

void keepInSight(QWidget *message, QWidget *button) {
  if (!button && message && message->parentWidget()) {
    bool passed = false;
    button = buttonAfter(message->parentWidget()->layout(), message, passed);
  }
  if (!button) button = message;
  if (!button) return;
  const auto ensure = [message = QPointer(message), button = QPointer(button)] {
    if (!button) return;
    // the message's room reaches the page through a layout request at each level: take them all
    // in before measuring
    for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *p = button->parentWidget(); p; p = p->parentWidget()) {
      auto *area = qobject_cast<QScrollArea *>(p);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(button)) continue;
      if (message && message->isVisible() && area->widget()->isAncestorOf(message)) area->ensureWidgetVisible(message, 0, 16);
      area->ensureWidgetVisible(button, 0, 16);
      return;
    }
  };
  // once as the layout takes the message in, and once more after: a message above the scrolling
  // page shrinks its view only when the page's own column is laid out again
  QTimer::singleShot(0, button, [button = QPointer(button), ensure] {
    ensure();
    if (button) QTimer::singleShot(0, button, ensure);
  });
}

} // namespace kavrel
