/*
 * Builds a labelled single-line or multi-line text control and gives both the same reading,
 * writing and change signal. The constructor makes exactly one of line_ and box_; the other stays
 * null, and text, setText and field choose by testing line_.
 */
#include "features/college/form_text.h"

#include "features/common/kv_controls.h"
#include "features/common/length_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kavrel::college_extras {

FormText::FormText(FormTextArgs a, QWidget *parent) : QWidget(parent), max_(a.maxLength) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  QWidget *control = nullptr;
  if (a.lines <= 1) {
    line_ = new QLineEdit(a.text);
    line_->setPlaceholderText(a.hint);
    if (a.maxLength) limitLength(line_, *a.maxLength);
    if (a.number) line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(line_, &QLineEdit::textChanged, this, &FormText::changed);
    control = line_;
  } else {
    box_ = new QPlainTextEdit(a.text);
    box_->setPlaceholderText(a.hint);
    // Tab moves on to the next field instead of being typed.
    box_->setTabChangesFocus(true);
    // The heights follow the font, with 16 pixels to spare: at a line spacing of 16, three lines
    // give at least 64 and at most 112.
    const int step = box_->fontMetrics().lineSpacing();
    box_->setMinimumHeight(step * a.lines + 16);
    box_->setMaximumHeight(step * (a.lines + 3) + 16);
    if (a.maxLength) limitLength(box_, *a.maxLength);
    connect(box_, &QPlainTextEdit::textChanged, this, &FormText::changed);
    control = box_;
  }
  col->addWidget(new FieldLabel(a.label, control));
}

QString FormText::text() const { return line_ ? line_->text() : box_->toPlainText(); }

void FormText::setText(const QString &text) {
  if (line_) line_->setText(text);
  else box_->setPlainText(text);
}

QWidget *FormText::field() const { return line_ ? static_cast<QWidget *>(line_) : box_; }

} // namespace kavrel::college_extras
