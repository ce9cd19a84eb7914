#include "features/common/sheet_page.h"

#include "features/common/bottom_sheet.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

QVBoxLayout *scrollingSheetPage(QWidget *body, QMargins margins, int spacing) {
  // a bottom sheet scrolls its body itself: a second scroll inside it would lay the page out at
  // the width from before either scroll bar showed
  if (BottomSheet *sheet = BottomSheet::of(body); sheet && sheet->body() == body) {
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(margins);
    box->setSpacing(spacing);
    return box;
  }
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
