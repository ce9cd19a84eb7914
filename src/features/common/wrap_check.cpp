/*
 * Lets a check box and a push button grow taller when their text does not fit the width. The check
 * box measures and paints wrapped text itself, while the button leaves painting to Qt and swaps
 * its text between one line and two. Both report a height for each width, which the layout asks
 * for through the size policy set in the constructors.
 */
#include "features/common/wrap_check.h"

#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cstdlib>

namespace kavrel {

namespace {
// Shared by measuring and painting; if the two differed, the reserved height would not match the
// lines drawn.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

WrapCheck::WrapCheck(const QString &text, QWidget *parent) : QCheckBox(text, parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrapCheck::textLeft() const {
  return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect WrapCheck::textBounds(int width) const {
  // At least 1, so a width smaller than the indicator still gives a valid rectangle. The height of
  // 100000 leaves room for any number of lines.
  const int room = std::max(1, width - textLeft());
  return fontMetrics().boundingRect(QRect(0, 0, room, 100000), wrapFlags, text());
}

int WrapCheck::heightForWidth(int width) const {
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  // The 4 is two units above the text and two below; painting starts at 2 to match.
  return std::max(indicator, textBounds(width).height()) + 4;
}

QSize WrapCheck::sizeHint() const {
  const int one = textLeft() + fontMetrics().horizontalAdvance(text()) + 2;
  return {one, heightForWidth(one)};
}

QSize WrapCheck::minimumSizeHint() const {
  // as narrow as its longest word
  int widest = 0;
  for (const QString &word : text().split(u' ', Qt::SkipEmptyParts))
    widest = std::max(widest, fontMetrics().horizontalAdvance(word));
  const int w = textLeft() + widest + 2;
  return {w, heightForWidth(w)};
}

void WrapCheck::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const int indicatorW = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  const int indicatorH = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
  // the box sits beside the first line
  const int top = std::max(0, (fontMetrics().height() - indicatorH) / 2) + 2;
  QStyleOptionButton box = option;
  box.rect = QRect(0, top, indicatorW, indicatorH);
  p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
  const QRect text(textLeft(), 2, width() - textLeft(), height() - 2);
  p.drawItemText(text, wrapFlags, option.palette, isEnabled(), this->text(), QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = textBounds(width()).translated(textLeft(), 2).adjusted(-1, -1, 1, 1);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

WrapButton::WrapButton(const QString &text, QWidget *parent) : QPushButton(text, parent), whole_(text) {
  setAccessibleName(text);
  // narrower than its one line, down to its two
  QSizePolicy policy = sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrapButton::setWholeText(const QString &text) {
  whole_ = text;
  setAccessibleName(text);
  // Compares with the width of the whole text, not of the text now shown, which may already be
  // broken.
  setText(width() >= hintFor(whole_).width() ? whole_ : broken());
  updateGeometry();
}

// Replaces the space nearest the middle with a line break. "Send to all parents" has 19
// characters, so the middle is 9; the spaces at 4, 7 and 11 lie 5, 2 and 2 away, and the earlier
// one wins a tie, giving "Send to" over "all parents". A text without spaces comes back whole.
QString WrapButton::broken() const {
  const qsizetype middle = whole_.size() / 2;
  qsizetype best = -1;
  for (qsizetype i = whole_.indexOf(u' '); i >= 0; i = whole_.indexOf(u' ', i + 1))
    if (best < 0 || std::abs(i - middle) < std::abs(best - middle)) best = i;
  if (best < 0) return whole_;
  QString out = whole_;
  out[best] = u'\n';
  return out;
}

// Works out the button's size for a given text without setting it, so the one-line and two-line
// sizes can be compared whichever is on show.
QSize WrapButton::hintFor(const QString &text) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = text;
  QSize size = fontMetrics().size(Qt::TextShowMnemonic, text);
  if (!icon().isNull()) {
    size.rwidth() += iconSize().width() + 4;
    size.setHeight(std::max(size.height(), iconSize().height()));
  }
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, size, this);
}

int WrapButton::heightForWidth(int width) const {
  const QSize one = hintFor(whole_);
  return width >= one.width() ? one.height() : hintFor(broken()).height();
}

void WrapButton::resizeEvent(QResizeEvent *e) {
  QPushButton::resizeEvent(e);
  const QString want = width() >= hintFor(whole_).width() ? whole_ : broken();
  // Set only on a real change, since a new text asks for another layout and so could bring another
  // resize.
  if (text() != want) setText(want);
}

} // namespace kavrel
