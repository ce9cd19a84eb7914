/*
 * Builds the frame that payroll forms stand in. framedPage() gives the owner its layout and
 * returns the inner column, where a form adds its rows; fieldsCard() appends a card to such a
 * column and returns the card's own.
 */
#include "features/payroll/form_page.h"

#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::payroll_hr {

QVBoxLayout *framedPage(QWidget *owner, const QString &title, int maxWidth, int top, int spacing) {
  // The owner must have no layout yet, since Qt does not install a second one.
  auto *outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = title}, owner));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, top, 16, 24);
  col->setSpacing(spacing);
  // The stretch of 1 gives the scroll area the height the app bar leaves.
  outer->addWidget(readableScroll(page, maxWidth), 1);
  return col;
}

QVBoxLayout *fieldsCard(QVBoxLayout *col) {
  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  col->addWidget(new KvCard(form));
  return f;
}

QLabel *textLine(const QString &text, Argb colour, double size, int weight) {
  return plainLine(text, nullptr, colour, size, weight);
}

} // namespace kavrel::payroll_hr
