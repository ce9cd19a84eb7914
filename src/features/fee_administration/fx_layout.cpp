/*
 * Builds the small widgets that fee screens stack in their layouts, and empties those layouts
 * before a redraw. The builders return widgets without a parent, except the export button, so the
 * layout they are added to takes them over. Typed amounts run through fxAmountProblemText to the
 * label made by fxAmountProblem, which stays hidden while there is nothing to say. Buttons get
 * their width behaviour from fxShrinkable; fxFilled marks the primary look first and then calls
 * it.
 */
#include "features/fee_administration/fx_layout.h"

#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QToolButton>

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

using namespace Qt::StringLiterals;

QLabel *fxAmountProblem(const QString &name) {
  QLabel *l = fxLabel(QString(), Kv::danger, 400, 12.5);
  l->setObjectName(name);
  l->setWordWrap(true);
  l->hide();
  return l;
}

// The amount rule is made optional here, so a blank field is no problem. A figure above the
// maximum gets the sentence of amountTooLarge in place of the one the reading gives.
std::optional<QString> fxAmountProblemText(const QString &typed) {
  const BoundedNumber n = readBounded(typed, u"Amount"_s, optionalRule(amountRule()));
  if (!n.problem) return std::nullopt;
  return n.fault == NumberFault::aboveMax ? amountTooLarge(u"Amount"_s) : *n.problem;
}

// Accepts a null label, so a caller can pass the result of a lookup that found nothing.
void fxShowAmountProblem(QLabel *label, const QString &typed) {
  if (!label) return;
  const std::optional<QString> problem = fxAmountProblemText(typed);
  label->setText(problem.value_or(QString()));
  label->setVisible(problem.has_value());
}

QLabel *fxLabel(const QString &text, Argb colour, int weight, double size) {
  auto *l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  l->setStyleSheet(u"color: %1;"_s.arg(kvCss(colour)));
  return l;
}

// takeAt hands each item to the caller, so the items are deleted here. A nested layout is emptied
// first, because deleting a layout does not delete the widgets it lays out.
void fxClear(QLayout *box) {
  while (QLayoutItem *item = box->takeAt(0)) {
    // gone at once for lookups and painting; deleted once the event that led here is done
    if (QWidget *w = item->widget()) {
      w->hide();
      // Without a parent the old widget is out of reach of findChild, so its replacement can carry
      // the same object name.
      w->setParent(nullptr);
      w->deleteLater();
    }
    if (item->layout()) fxClear(item->layout());
    delete item;
  }
}

void fxNarrow(QWidget *picker) {
  for (QComboBox *box : picker->findChildren<QComboBox *>()) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    // The box may now cut a long choice, so the tooltip holds the one that is current when this
    // runs.
    box->setToolTip(plainToolTip(box->currentText()));
  }
}

void fxFilled(QWidget *button) {
  button->setProperty("kind", u"filled"_s);
  fxShrinkable(button);
}

void fxShrinkable(QWidget *button) {
  // a long label never widens the page past a narrow window; the tooltip keeps it whole
  button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
  button->setMinimumWidth(0);
  // A push button is left to twoLineButton and gets no tooltip here.
  if (auto *push = qobject_cast<QPushButton *>(button)) return twoLineButton(push);
  if (auto *b = qobject_cast<QAbstractButton *>(button)) b->setToolTip(plainToolTip(b->text()));
}

KvCard *fxCard(QWidget *child, const QString &title) {
  auto *card = new KvCard(child, title);
  if (card->titleLabel()) card->titleLabel()->setWordWrap(true);
  return card;
}

QWidget *fxRule() {
  auto *r = new QFrame;
  r->setFrameShape(QFrame::HLine);
  r->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  return r;
}

QWidget *fxFigureRow(const QList<QLabel *> &lines, const QString &figure, bool rule, std::optional<Argb> figureColour) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  if (rule) col->addWidget(fxRule());
  auto *row = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->setSpacing(1);
  for (QLabel *l : lines) left->addWidget(l);
  row->addLayout(left, 1);
  auto *f = fxLabel(figure, figureColour.value_or(Kv::ink), 800, 14.5);
  f->setObjectName(u"fxFigure"_s);
  // fxLabel turns wrapping on, and a figure has to stay on one line.
  f->setWordWrap(false);
  row->addWidget(f, 0, Qt::AlignTop | Qt::AlignRight);
  col->addLayout(row);
  return w;
}

QToolButton *fxExportAction(QWidget *parent, const QString &label) {
  auto *b = new QToolButton(parent);
  b->setObjectName(u"exportAction"_s);
  b->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::ink)));
  b->setToolTip(plainToolTip(label));
  b->setAccessibleName(label);
  b->setAutoRaise(true);
  b->hide();
  return b;
}

} // namespace kavrel::fees_extra
