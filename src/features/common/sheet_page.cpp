#include "features/common/sheet_page.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

QVBoxLayout *scrollingSheetPage(QWidget *body, QMargins margins, int spacing) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(margins);
  box->setSpacing(spacing);
  scroll->setWidget(page);
  auto *outer = new QVBoxLayout(body);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return box;
}

} // namespace kavrel
