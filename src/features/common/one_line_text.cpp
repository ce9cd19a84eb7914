/*
 * Keeps the whole text in full_ and shows only what fits: each resize and each new text elides
 * again from full_, never from the already shortened label text.
 */
#include "features/common/one_line_text.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

namespace kavrel {

OneLineText::OneLineText(const QString &text, const QFont &font, Argb color, QWidget *parent)
    : QLabel(parent), full_(text) {
  setTextFormat(Qt::PlainText);
  setFont(font);
  setTextColor(this, color);
  setToolTip(plainToolTip(text));
  setAccessibleName(text);
  setMinimumWidth(0);
  // Ignored lets a layout squeeze the label below the width of its text; the zero width in
  // minimumSizeHint serves the same end.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setText(text);
}

void OneLineText::setFullText(const QString &text) {
  full_ = text;
  setToolTip(plainToolTip(text));
  setAccessibleName(text);
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

QSize OneLineText::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void OneLineText::resizeEvent(QResizeEvent *e) {
  QLabel::resizeEvent(e);
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

} // namespace kavrel
