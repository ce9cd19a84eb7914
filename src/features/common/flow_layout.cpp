#include "features/common/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kavrel {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line of everything: the width the items would like, the height of the tallest.
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? gap_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    hint.setWidth(std::min(hint.width(), std::max(1, area.width())));
    if (x > area.x() && x + hint.width() > area.x() + area.width()) {
      x = area.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  return y + lineHeight - rect.y() + m.bottom();
}

StackingRow::StackingRow(int stackBelow, int spacing) : stackBelow_(stackBelow), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

StackingRow::~StackingRow() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void StackingRow::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *StackingRow::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *StackingRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

bool StackingRow::stacks(int width) const {
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right();
  if (inner < stackBelow_) return true;
  int shown = 0;
  for (const QLayoutItem *item : items_) shown += item->isEmpty() ? 0 : 1;
  if (shown < 2) return false;
  const int share = (inner - gap_ * (shown - 1)) / shown;
  return std::any_of(items_.begin(), items_.end(),
                     [share](const QLayoutItem *item) { return !item->isEmpty() && item->sizeHint().width() > share; });
}

int StackingRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize StackingRow::minimumSize() const {
  // stacked, the row is as narrow as its widest item
  QSize size;
  for (const QLayoutItem *item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize StackingRow::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? gap_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void StackingRow::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int StackingRow::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  QList<QLayoutItem *> shown;
  for (QLayoutItem *item : items_)
    if (!item->isEmpty()) shown.append(item);
  const auto heightOf = [](const QLayoutItem *item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
  };
  int used = 0;
  if (stacks(rect.width())) {
    int y = area.y();
    for (QLayoutItem *item : shown) {
      const int h = heightOf(item, area.width());
      if (apply) item->setGeometry(QRect(area.x(), y, area.width(), h));
      y += h + gap_;
    }
    used = shown.isEmpty() ? 0 : y - gap_ - area.y();
  } else if (!shown.isEmpty()) {
    const int n = static_cast<int>(shown.size());
    const int share = (area.width() - gap_ * (n - 1)) / n;
    for (const QLayoutItem *item : shown) used = std::max(used, heightOf(item, share));
    int x = area.x();
    for (int i = 0; i < n; ++i) {
      // the last takes what rounding left over
      const int w = i == n - 1 ? area.x() + area.width() - x : share;
      if (apply) shown[i]->setGeometry(QRect(x, area.y(), w, used));
      x += w + gap_;
    }
  }
  const QMargins m = contentsMargins();
  return used + m.top() + m.bottom();
}

} // namespace kavrel
