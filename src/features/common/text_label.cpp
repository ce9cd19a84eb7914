/*
 * Builds a label that shows its text literally, so any markup characters in it appear as typed.
 */
#include "features/common/text_label.h"

#include "features/common/kv_theme.h"

#include <QLabel>

namespace kavrel {

QLabel *textLabel(const QString &text, double size, int weight, Argb color, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

} // namespace kavrel
