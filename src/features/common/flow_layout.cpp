/*
 * Implements two layouts that keep their items in a plain list and compute positions in one
 * arrange() routine each. heightForWidth() runs it with `apply` off and setGeometry() with `apply`
 * on, so the height promised and the height laid out come from the same arithmetic. Empty items,
 * such as those of hidden widgets, take neither room nor a gap. FlowLayout fills one line after
 * another, while StackingRow first asks stacks() whether the width calls for a column or for equal
 * shares.
 */
#include "features/common/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kavrel {

namespace {

// Qt walks a layout by raising the index until it gets null, so an index out of range must answer
// nullptr rather than reach QList::at().
QLayoutItem *itemOf(const QList<QLayoutItem *> &items, int index) {
  return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

// The caller owns the item it gets. The null for an empty list is what ends the loops in the
// destructors.
QLayoutItem *takeOf(QList<QLayoutItem *> &items, int index) {
  return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

// As narrow as the widest item: the least room of a layout that wraps or stacks.
QSize widestMinimum(const QList<QLayoutItem *> &items, const QMargins &m) {
  QSize size;
  for (const QLayoutItem *item : items)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// One line of everything: the width the items would like, the height of the tallest.
QSize oneLineHint(const QList<QLayoutItem *> &items, int gap, const QMargins &m) {
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : items) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The gap counts only once an earlier item has given some width: 50 and 70 with a gap of 6
    // make 126.
    width += (width > 0 ? gap : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

} // namespace

FlowLayout::FlowLayout(QWidget *parent, int spacing, Qt::Alignment lines)
    : QLayout(parent), gap_(spacing), lines_(lines) {
  setContentsMargins(0, 0, 0, 0);
}

// The items belong to the layout and are deleted here. Deleting the item of a widget leaves the
// widget itself to its parent.
FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::itemAt(int index) const { return itemOf(items_, index); }

QLayoutItem *FlowLayout::takeAt(int index) { return takeOf(items_, index); }

// arrange() bases nothing on the height of the rectangle, so 0 will do.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const { return widestMinimum(items_, contentsMargins()); }

QSize FlowLayout::sizeHint() const { return oneLineHint(items_, gap_, contentsMargins()); }

void FlowLayout::setGeometry(const QRect &rect) {
  // The base class only records the rectangle for geometry(); placing the items is left to
  // arrange().
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Gathers items with their sizes into `line` and places them when the line is complete, because a
// flush right line needs its whole width before its first x is known. With a width of 200 and a
// gap of 6, items of 80, 90 and 60 break after the second: 80 + 6 + 90 = 176 fits, 176 + 6 + 60 =
// 242 does not.
int FlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int y = area.y();
  int lineHeight = 0;
  int lineWidth = 0;
  QList<std::pair<QLayoutItem *, QSize>> line;
  const auto place = [&] {
    // A right-aligned line of 150 in an area of 200 starts 50 in. The max keeps a line wider than
    // the area from starting left of it.
    int x = area.x() + ((lines_ & Qt::AlignRight) ? std::max(0, area.width() - lineWidth) : 0);
    for (const auto &[item, hint] : line) {
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width() + gap_;
    }
    line.clear();
    lineWidth = 0;
  };
  for (QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    if (item->hasHeightForWidth()) {
      // a wrapping text's hint is a guess at a pleasing shape, often narrower than its words
      // need: it takes the least width that holds it in as few lines as the widest it may be
      // would (the line, or less for an item of a fixed width), and the height its text needs there
      const int widest = std::max(1, std::min(area.width(), item->maximumSize().width()));
      int width = std::max(1, std::min(hint.width(), widest));
      const int fewest = item->heightForWidth(widest);
      if (item->heightForWidth(width) > fewest) {
        int wide = std::max(width, widest);
        // Halves the range down to the least width that needs no more than `fewest`, which relies
        // on an item never growing taller as it gets wider. From 60 to 200 it tries 130 first:
        // still too tall means going on from 131, otherwise 130 becomes the upper end.
        while (width < wide) {
          const int mid = width + (wide - width) / 2;
          if (item->heightForWidth(mid) > fewest) width = mid + 1;
          else wide = mid;
        }
      }
      const int height = item->heightForWidth(width);
      // The hint's height belongs to the hint's width, so it counts only if that width was kept.
      hint = QSize(width, width == hint.width() ? std::max(hint.height(), height) : height);
    } else if (hint.width() > area.width()) {
      // an item wider than the line takes the line's width
      hint.setWidth(std::max(1, area.width()));
    }
    // The first item of a line is never moved on, so an oversized one cannot leave an empty line
    // above it.
    if (!line.isEmpty() && lineWidth + gap_ + hint.width() > area.width()) {
      place();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    lineWidth += (line.isEmpty() ? 0 : gap_) + hint.width();
    line.append({item, hint});
    lineHeight = std::max(lineHeight, hint.height());
  }
  // The last line is still waiting when the loop ends.
  place();
  const QMargins m = contentsMargins();
  // y already includes the top margin, so only the bottom one is added. Without margins, lines of
  // 30 and 40 with a gap of 6 give 36 + 40 = 76.
  return y + lineHeight - rect.y() + m.bottom();
}

StackingRow::StackingRow(int stackBelow, int spacing) : stackBelow_(stackBelow), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

StackingRow::~StackingRow() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void StackingRow::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *StackingRow::itemAt(int index) const { return itemOf(items_, index); }

QLayoutItem *StackingRow::takeAt(int index) { return takeOf(items_, index); }

// Takes the full width, margins included, and removes them itself. With stackBelow at 300, an
// inner width of 330, a gap of 10 and three shown items, a share is (330 - 20) / 3 = 103, so an
// item that hints 110 stacks the row.
bool StackingRow::stacks(int width) const {
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right();
  if (inner < stackBelow_) return true;
  int shown = 0;
  for (const QLayoutItem *item : items_) shown += item->isEmpty() ? 0 : 1;
  // A single item gets the whole width either way, so its hint need not be tested; this also keeps
  // the division below from dividing by zero.
  if (shown < 2) return false;
  const int share = (inner - gap_ * (shown - 1)) / shown;
  return std::any_of(items_.begin(), items_.end(),
                     [share](const QLayoutItem *item) { return !item->isEmpty() && item->sizeHint().width() > share; });
}

int StackingRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// stacked, the row is as narrow as its widest item
QSize StackingRow::minimumSize() const { return widestMinimum(items_, contentsMargins()); }

QSize StackingRow::sizeHint() const { return oneLineHint(items_, gap_, contentsMargins()); }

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
    // Takes off the gap that the loop added after the last item.
    used = shown.isEmpty() ? 0 : y - gap_ - area.y();
  } else if (!shown.isEmpty()) {
    const int n = static_cast<int>(shown.size());
    // Whole pixels only: 100 wide with a gap of 10 and three items gives 80 / 3 = 26, and the last
    // item gets the remaining 28.
    const int share = (area.width() - gap_ * (n - 1)) / n;
    // The tallest item sets the height for the whole row, so it must be known before any item is
    // placed.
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
