#include "features/common/readable_scroll.h"

#include <QHBoxLayout>
#include <QPointer>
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

void keepInSight(QWidget *message, QWidget *button) {
  if (!button) return;
  QTimer::singleShot(0, button, [message = QPointer(message), button = QPointer(button)] {
    if (!button) return;
    for (QWidget *p = button->parentWidget(); p; p = p->parentWidget()) {
      auto *area = qobject_cast<QScrollArea *>(p);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(button)) continue;
      if (message && message->isVisible() && area->widget()->isAncestorOf(message)) area->ensureWidgetVisible(message, 0, 16);
      area->ensureWidgetVisible(button, 0, 16);
      return;
    }
  });
}

} // namespace kavrel
