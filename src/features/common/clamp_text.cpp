#include "features/common/clamp_text.h"
#include "features/common/plain_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <algorithm>

namespace kavrel {

using namespace Qt::StringLiterals;

ClampText::ClampText(const QString &text, int lines, QWidget *parent) : QLabel(parent), full_(text), lines_(lines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setText(text);
  setAccessibleName(text);
}

void ClampText::setFullText(const QString &text) {
  full_ = text;
  setAccessibleName(text);
  setText(width() > 0 ? elide(width()) : text);
  updateGeometry();
}

int ClampText::heightForWidth(int w) const {
  const int full = QLabel::heightForWidth(w);
  return std::min(full, fontMetrics().lineSpacing() * lines_ + contentsMargins().top() + contentsMargins().bottom());
}

void ClampText::resizeEvent(QResizeEvent *e) {
  QLabel::resizeEvent(e);
  const QString cut = elide(contentsRect().width());
  if (cut != text()) setText(cut);
  // a cut text keeps the whole in its tooltip, which Qt would read as markup if it looked so
  setToolTip(cut == full_ ? QString() : plainToolTip(full_));
}

QString ClampText::elide(int w) const {
  const QFontMetrics fm(font());
  QString out, rest = full_;
  bool whole = true; // every line broke at a space and the last one fits
  for (int i = 0; i < lines_ && !rest.isEmpty(); ++i) {
    if (i == lines_ - 1 || fm.horizontalAdvance(rest) <= w) {
      const QString last = fm.elidedText(rest, Qt::ElideRight, w);
      whole = whole && last == rest;
      out += (out.isEmpty() ? QString() : u"\n"_s) + last;
      break;
    }
    int n = static_cast<int>(rest.size());
    while (n > 1 && fm.horizontalAdvance(rest.left(n)) > w) --n;
    const qsizetype space = rest.left(n).lastIndexOf(u' ');
    if (space > 0) n = static_cast<int>(space);
    else whole = false;
    out += (out.isEmpty() ? QString() : u"\n"_s) + rest.left(n);
    rest = rest.mid(n).trimmed();
  }
  // what wraps within its lines is shown as it is, so the text stays the text
  return whole ? full_ : out;
}

namespace {
// A button narrower than its label breaks it onto two lines at a space, so the count and the
// amount of "Raise 504 invoice(s) for ₹18,10,850" both stay in sight; "…" only past that.
class TwoLineLabel : public QObject {
public:
  TwoLineLabel(QPushButton *button) : QObject(button), full_(button->text()) {}

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    // the type first: a button being destroyed is sent its hide as a plain widget
    if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
      fit(static_cast<QPushButton *>(watched));
    return false;
  }

private:
  void fit(QPushButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = full_;
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
                     (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    const QFontMetrics fm = button->fontMetrics();
    QString shown = full_;
    if (fm.horizontalAdvance(full_) > room) {
      shown = fm.elidedText(full_, Qt::ElideRight, room);
      int best = -1;
      for (qsizetype i = full_.indexOf(u' '); i > 0; i = full_.indexOf(u' ', i + 1))
        if (std::max(fm.horizontalAdvance(full_.left(i)), fm.horizontalAdvance(full_.mid(i + 1))) <= room &&
            (best < 0 || std::abs(full_.size() - 2 * i) < std::abs(full_.size() - 2 * best)))
          best = int(i);
      if (best > 0) {
        shown = full_.left(best) + u'\n' + full_.mid(best + 1);
      } else {
        // no break gives two whole lines: the first takes every word it holds, so the amount at
        // the front stays whole, and only the second line ends in "…"
        int first = -1;
        for (qsizetype i = full_.indexOf(u' '); i > 0; i = full_.indexOf(u' ', i + 1))
          if (fm.horizontalAdvance(full_.left(i)) <= room) first = int(i);
        if (first > 0) shown = full_.left(first) + u'\n' + fm.elidedText(full_.mid(first + 1), Qt::ElideRight, room);
      }
    }
    if (shown != button->text()) {
      button->setText(shown);
      button->updateGeometry();
    }
  }
  QString full_;
};
} // namespace

void twoLineButton(QPushButton *button) {
  button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
  button->setMinimumWidth(0);
  if (button->toolTip().isEmpty()) button->setToolTip(plainToolTip(button->text()));
  if (button->accessibleName().isEmpty()) button->setAccessibleName(QString(button->text()).remove(u'&'));
  button->installEventFilter(new TwoLineLabel(button));
}

} // namespace kavrel
