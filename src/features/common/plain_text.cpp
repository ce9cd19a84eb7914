#include "features/common/plain_text.h"

namespace kavrel {

QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  setPlainText(label, text);
  return label;
}

void setPlainText(QLabel *label, const QString &text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

} // namespace kavrel
