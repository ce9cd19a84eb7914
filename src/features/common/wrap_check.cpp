#include "features/common/wrap_check.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace kavrel {

namespace {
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
  const int room = std::max(1, width - textLeft());
  return fontMetrics().boundingRect(QRect(0, 0, room, 100000), wrapFlags, text());
}

int WrapCheck::heightForWidth(int width) const {
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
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

} // namespace kavrel
