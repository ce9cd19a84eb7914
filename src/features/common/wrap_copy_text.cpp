/*
 * Strips a text edit down to look like a label: read-only, no frame, no scroll bars, no margin.
 * With no scroll bars the widget must be given its full height, so it works out the height for a
 * width and asks for a new layout when a resize leaves the two apart.
 */
#include "features/common/wrap_copy_text.h"

#include "features/common/kv_theme.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <cmath>
#include <memory>

namespace kavrel {

using namespace Qt::StringLiterals;

WrapCopyText::WrapCopyText(const QString &text, QWidget *parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setPlainText(text);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Qt's default document margin would set the text in from its neighbours.
  document()->setDocumentMargin(0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(text);
  setColor(Kv::ink);
}

void WrapCopyText::setColor(Argb color) {
  // the shared look gives every text box a white field and a rim; this one reads as a line of text
  setStyleSheet(u"QTextEdit { background: transparent; border: none; padding: 0; color: %1; }"_s.arg(kvCss(color)));
}

int WrapCopyText::heightForWidth(int width) const {
  // Measured on a copy, because setting a width on the live document would lay out the shown text
  // again.
  std::unique_ptr<QTextDocument> d(document()->clone());
  d->setDefaultFont(font());
  // Kept at 1 or more, since a negative text width tells Qt not to wrap.
  d->setTextWidth(std::max(1, width - frameWidth() * 2));
  // Rounded up, so a height of 40.2 takes 41 and the last line is not cut.
  return int(std::ceil(d->size().height())) + frameWidth() * 2;
}

QSize WrapCopyText::sizeHint() const {
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(toPlainText()) + frameWidth() * 2 + 2;
  return {w, heightForWidth(w)};
}

QSize WrapCopyText::minimumSizeHint() const {
  const QFontMetrics fm(font());
  return {fm.averageCharWidth() * 4, fm.lineSpacing()};
}

void WrapCopyText::resizeEvent(QResizeEvent *e) {
  QTextEdit::resizeEvent(e);
  // a new width may need another number of lines
  if (heightForWidth(width()) != height()) updateGeometry();
}

} // namespace kavrel
