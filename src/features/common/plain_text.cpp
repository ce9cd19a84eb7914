#include "features/common/plain_text.h"

#include <QTextDocument>

namespace kavrel {

using namespace Qt::StringLiterals;

QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  setPlainText(label, text);
  return label;
}

void setPlainText(QLabel *label, const QString &text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

QString plainToolTip(const QString &text) {
  if (!Qt::mightBeRichText(text)) return text;
  // pre keeps the line breaks and runs of spaces a plain tooltip would show
  return u"<p style=\"white-space:pre\">"_s + text.toHtmlEscaped() + u"</p>"_s;
}

} // namespace kavrel
