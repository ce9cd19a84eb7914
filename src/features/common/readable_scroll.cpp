#include "features/common/readable_scroll.h"

#include <QHBoxLayout>
#include <QScrollArea>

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

} // namespace kavrel
