/*
 * Builds the scrolling body of a preview sheet; widget, layout and scroll area start without a
 * parent and get their owners when nested into `sheetColumn`.
 */
#include "features/certificates/certificates_kit.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

QVBoxLayout *certificatePage(QVBoxLayout *sheetColumn, int spacing) {
  auto *inner = new QWidget;
  auto *body = new QVBoxLayout(inner);
  body->setSpacing(spacing);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  sheetColumn->addWidget(scroll, 1);
  return body;
}

} // namespace kavrel
