/*
 * Fills and paints the month grid. setGrid() hands the model its days, rows and holidays in one
 * reset, and the cell texts, tooltips and headers are worked out from them on request. The columns
 * are the student, one per day, then four figures, and firstCountColumn() is the border that the
 * model and the delegate both rely on. The delegate paints those texts by column kind, and the
 * view fixes the sizes, so fitColumns() has to run after the model has its days.
 */
#include "features/attendance/month_grid.h"

#include "features/attendance/attendance_marks.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QHeaderView>
#include <QPainter>

namespace kavrel::attendance {

// The first three letters share the colours of the marks used elsewhere. H takes the same blue
// that headerData() gives to the number of a holiday.
Argb letterInk(const QString &letter) {
  if (letter == u"P") return inkOf(Mark::present);
  if (letter == u"L") return inkOf(Mark::late);
  if (letter == u"A") return inkOf(Mark::absent);
  if (letter == u"H") return 0xFF0A55EB;
  return 0xFF6B7690;
}

// No value means no box at all: paint() then draws just the character, which is how an unmarked
// day stays plain.
std::optional<Argb> letterTint(const QString &letter) {
  if (letter == u"P") return tintOf(Mark::present);
  if (letter == u"L") return tintOf(Mark::late);
  if (letter == u"A") return tintOf(Mark::absent);
  if (letter == u"H") return 0xFFE7EEFE;
  return std::nullopt;
}

// The column count follows from days_, and data() reads the rows against it, so all three members
// change inside one reset. Changed outside it, an attached view would keep sections and indexes of
// the old shape.
void MonthGridModel::setGrid(QStringList days, std::vector<GridRow> rows, Holidays holidays) {
  beginResetModel();
  days_ = std::move(days);
  rows_ = std::move(rows);
  holidays_ = std::move(holidays);
  endResetModel();
}

// Only the rows go. The days and holidays stay, so the column count and the headers are unchanged
// until the next setGrid().
void MonthGridModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int MonthGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
// A month of 31 days gives 1 + 31 + 4 = 36 columns. A valid parent gets 0 because table cells have
// no children.
int MonthGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : 1 + int(days_.size()) + 4;
}

QVariant MonthGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const GridRow &row = rows_[size_t(index.row())];
  const int c = index.column();
  // With 31 days this is 32: columns 1 to 31 read cells 0 to 30, and 32 to 35 hold present, late,
  // absent and the percentage.
  const int first = firstCountColumn();
  const Tally &t = row.month.tally;
  QString text;
  // One text is worked out for the cell first, and the roles below reuse it. A student with no
  // marks gets a dash in the last column, so that it does not read as 0%.
  if (c == 0) text = row.student.name();
  else if (c < first) text = row.month.cells.value(c - 1);
  else if (c == first) text = QString::number(t.present);
  else if (c == first + 1) text = QString::number(t.late);
  else if (c == first + 2) text = QString::number(t.absent);
  else text = t.marked() ? QString::number(t.pct()) + u"%"_s : u"—"_s;
  switch (role) {
  case Qt::DisplayRole: return text;
  case Qt::ToolTipRole:
    if (c == 0) return plainToolTip(text);
    if (c < first) return plainToolTip(days_.value(c - 1) + u" · "_s + (text.isEmpty() ? u"not marked"_s : text));
    return {};
  // A lone letter means little when read aloud, so a day cell also speaks its date, and an empty
  // one says "not marked".
  case Qt::AccessibleTextRole:
    if (c > 0 && c < first) return QString(days_.value(c - 1) + u", "_s + (text.isEmpty() ? u"not marked"_s : text));
    return text;
  default: return {};
  }
}

QVariant MonthGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  const int first = firstCountColumn();
  if (role == Qt::DisplayRole) {
    if (section == 0) return u"Student"_s;
    // Column 0 is the student, so the section number is already the day of the month: section 1 is
    // the 1st.
    if (section < first) return QString::number(section);
    static const QString tail[] = {u"P"_s, u"L"_s, u"A"_s, u"%"_s};
    return section - first < 4 ? tail[section - first] : QString();
  }
  if (role == Qt::ForegroundRole && section > 0 && section < first)
    return kvColor(holidays_.contains(days_.value(section - 1)) ? 0xFF0A55EB : 0xFF4B5A75);
  if (role == Qt::ToolTipRole && section > 0 && section < first) {
    const QString day = days_.value(section - 1);
    // the holiday's name is the school's own text: shown as typed, never as markup
    return plainToolTip(holidays_.contains(day) ? QString(day + u" · "_s + holidays_.value(day)) : day);
  }
  if (role == Qt::FontRole) return kvFont(12, 700);
  return {};
}

void MonthCellDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // The cast is unchecked, so the view must show a MonthGridModel directly; a proxy model in
  // between would break it.
  const auto *model = static_cast<const MonthGridModel *>(index.model());
  const int c = index.column();
  const QString text = index.data().toString();
  const QRect r = option.rect;
  // The base paint() is not called, so the keyboard focus frame has to be drawn here.
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(kvColor(Kv::brand), 1.5));
    p->drawRect(r.adjusted(1, 1, -2, -2));
  }
  if (c == 0) {
    p->setFont(kvFont(13, 500));
    p->setPen(kvColor(Kv::ink));
    // The 14 taken from the width is the left inset of 10 plus the right inset of 4.
    p->drawText(r.adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(text, Qt::ElideRight, r.width() - 14));
    return;
  }
  if (c < model->firstCountColumn()) {
    const QString shown = text.isEmpty() ? u"·"_s : text;
    if (const auto tint = letterTint(text)) {
      // In a cell 28 wide and 30 high the side is 22, which leaves 3 pixels left and right and 4
      // above and below. The + 1 makes up for QRect::center() rounding down on even sizes.
      const int side = std::min(r.width(), r.height()) - 6;
      const QRect box(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side, side);
      p->fillRect(box, kvColor(*tint));
    }
    p->setFont(kvFont(12, 700));
    p->setPen(kvColor(text.isEmpty() ? 0xFF6B7690 : letterInk(text)));
    p->drawText(r, Qt::AlignCenter, shown);
    return;
  }
  const bool pct = c == model->firstCountColumn() + 3;
  p->setFont(kvFont(12.5, pct ? 700 : 500));
  p->setPen(kvColor(Kv::ink));
  p->drawText(r, Qt::AlignCenter, text);
}

MonthGridView::MonthGridView(QWidget *parent) : QTableView(parent) {
  setObjectName(u"monthGrid"_s);
  setAccessibleName(u"Month grid"_s);
  setItemDelegate(new MonthCellDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed sections cannot be dragged by the user, so the widths set in fitColumns() hold.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(false);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
}

// Widths go by position from both ends, so the model must already have its days. For 31 days they
// add up to 180 + 31 × 28 + 3 × 36 + 52 = 1208 pixels.
void MonthGridView::fitColumns() {
  if (!model()) return;
  const int columns = model()->columnCount();
  for (int c = 0; c < columns; ++c) {
    int w = 28;
    if (c == 0) w = 180;
    else if (c >= columns - 4) w = c == columns - 1 ? 52 : 36;
    setColumnWidth(c, w);
  }
}

} // namespace kavrel::attendance
