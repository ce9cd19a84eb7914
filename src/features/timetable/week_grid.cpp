/*
 * Turns a section's slots into a Week, cells keyed by day and period plus an ordered list of rows,
 * and paints it as a grid that mouse and keyboard can drive. Rows are indexes into week_.periods
 * and not period numbers, so methods convert a row to its period before looking up a cell. One
 * focus cell, day_ and row_, is shared by keys, clicks, painting and the accessible description.
 * Activating a cell only emits cellActivated; the grid changes no slot itself.
 */
#include "features/timetable/week_grid.h"

#include "features/timetable/timetable_export.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <cmath>
#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <set>

namespace kavrel::timetable {

using namespace Qt::StringLiterals;

namespace {
constexpr Argb emptyFill = opaque(0xF3F5FA);
constexpr Argb breakFill = opaque(0xFEF3C7);
constexpr Argb breakRim = opaque(0xFCD34D);
constexpr Argb breakText = opaque(0x92400E);

QString fieldWeekGrid(const Json &slot, const char *key) {
  auto it = slot.find(key);
  if (it == slot.end() || it->is_null()) return {};
  return textOf(*it);
}
} // namespace

const QStringList WeekGrid::dayHeads{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s};

// Gives 0 for a missing, null or non-numeric value: " 4 " reads as 4, "4a" as 0. A slot without a
// usable day_of_week therefore lands on day 0, Monday.
int slotNumber(const Json &slot, const char *key) {
  auto it = slot.find(key);
  if (it == slot.end() || it->is_null()) return 0;
  bool ok = false;
  const int n = textOf(*it).trimmed().toInt(&ok);
  return ok ? n : 0;
}

// A day and period without a slot give a default cell, so callers need no check of their own.
WeekCell Week::at(int day, int period) const {
  auto it = cells.find({day, period});
  return it == cells.end() ? WeekCell{} : it->second;
}

// Cells and rows are built separately: the loop fills the cells, and timetablePeriods() decides
// which rows exist.
Week weekOf(const std::vector<Json> &slots, const QHash<QString, QString> &subjects,
            const QHash<QString, QString> &teachers) {
  Week w;
  for (const Json &s : slots) {
    if (!s.is_object()) continue;
    const int period = timetablePeriodOf(s);
    const int day = slotNumber(s, "day_of_week");
    // Only days 0 to 5, Monday to Saturday, have a column. A slot on another day gets no cell, yet
    // it is still in the list passed to timetablePeriods() below.
    if (day < 0 || day > 5) continue;
    WeekCell c;
    c.slot = s;
    // Keeps hours and minutes: "08:30:00" becomes "08:30".
    c.time = fieldWeekGrid(s, "start_time").left(5);
    // A missing is_break counts as false, which makes the slot a lesson.
    if (s.value("is_break", Json(false)) == Json(true)) {
      c.kind = WeekCell::Kind::pause;
      c.title = fieldWeekGrid(s, "label");
      if (c.title.isEmpty()) c.title = u"Break"_s;
    } else {
      c.kind = WeekCell::Kind::lesson;
      // An id missing from the map gives an empty string, so an unknown subject and a nameless one
      // both end up as "Subject".
      c.title = subjects.value(fieldWeekGrid(s, "subject_id"));
      if (c.title.isEmpty()) c.title = u"Subject"_s;
      c.teacher = teachers.value(fieldWeekGrid(s, "teacher_id"));
      if (c.teacher.isEmpty()) c.teacher = u"Unassigned"_s;
    }
    // When two slots share a day and period, the later one in the list replaces the earlier.
    w.cells[{day, period}] = std::move(c);
  }
  // the same rows as the print and the CSV, in time order
  w.periods = timetablePeriods(slots);
  // The name is needed only if there is a row 0; numbered rows are named from their number when
  // painted.
  for (int p : w.periods)
    if (p == 0) w.breakName = timetableRowName(0, slots);
  return w;
}

WeekGrid::WeekGrid(QWidget *parent) : QWidget(parent) {
  setObjectName(u"weekGrid"_s);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(u"Weekly timetable"_s);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // The grid neither stretches nor shrinks; its size follows from the number of rows alone.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WeekGrid::setWeek(Week week) {
  week_ = std::move(week);
  // Keeps the focus cell inside the new week: row index 9 becomes 7 when only 8 rows remain, and 0
  // when there are none.
  row_ = std::clamp(row_, 0, std::max(0, int(week_.periods.size()) - 1));
  updateGeometry();
  // Inside a scroll area that does not resize its widget, the grid has to take its new size
  // itself.
  resize(sizeHint());
  announce();
  update();
}

QSize WeekGrid::sizeHint() const {
  return {headWidth + 6 * cellWidth + 1, headHeight + int(week_.periods.size()) * cellHeight + 1};
}

QRect WeekGrid::cellRect(int day, int row) const {
  return {headWidth + day * cellWidth, headHeight + row * cellHeight, cellWidth, cellHeight};
}

std::optional<std::pair<int, int>> WeekGrid::cellAt(QPoint p) const {
  // Must come before the division, which rounds toward zero: a point 5 pixels left of the first
  // column would otherwise count as day 0.
  if (p.x() < headWidth || p.y() < headHeight) return std::nullopt;
  const int day = (p.x() - headWidth) / cellWidth, row = (p.y() - headHeight) / cellHeight;
  if (day < 0 || day > 5 || row < 0 || row >= int(week_.periods.size())) return std::nullopt;
  return std::pair(day, row);
}

// The one text for both screen readers and tooltips, such as "Tue, period 3: Maths, Unassigned,
// 09:15" or "Mon, period 2: free". A cell outside the grid gives an empty string.
QString WeekGrid::cellDescription(int day, int row) const {
  if (row < 0 || row >= int(week_.periods.size()) || day < 0 || day > 5) return {};
  const int period = week_.periods[size_t(row)];
  const WeekCell c = week_.at(day, period);
  QString out = dayHeads[day] + (period == 0 ? u", "_s + week_.breakName : u", period "_s + QString::number(period)) + u": "_s;
  switch (c.kind) {
  case WeekCell::Kind::empty: return out + u"free"_s;
  case WeekCell::Kind::pause: out += c.title; break;
  case WeekCell::Kind::lesson: out += c.title + u", "_s + c.teacher; break;
  }
  if (!c.time.isEmpty()) out += u", "_s + c.time;
  return out;
}

// Clamping lets the arrow keys pass day_ - 1 or row_ + 1 unchecked; at an edge the focus cell
// stays where it is.
void WeekGrid::setFocusCell(int day, int row) {
  if (week_.periods.empty()) return;
  day_ = std::clamp(day, 0, 5);
  row_ = std::clamp(row, 0, int(week_.periods.size()) - 1);
  announce();
  update();
}

// The description is updated even without focus, but the event goes out only when the grid has
// focus and an accessibility client is active.
void WeekGrid::announce() {
  const QString text = cellDescription(day_, row_);
  setAccessibleDescription(text);
  if (hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent ev(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
  }
}

// The signal carries the period and not the row. With rows 1, 2, 0, 3, row index 2 sends period 0
// and row index 3 sends period 3.
void WeekGrid::activate(int day, int row) {
  if (row < 0 || row >= int(week_.periods.size()) || day < 0 || day > 5) return;
  setFocusCell(day, row);
  const int period = week_.periods[size_t(row)];
  Q_EMIT cellActivated(day, period, week_.at(day, period).slot);
}

void WeekGrid::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
  case Qt::Key_Left: setFocusCell(day_ - 1, row_); break;
  case Qt::Key_Right: setFocusCell(day_ + 1, row_); break;
  case Qt::Key_Up: setFocusCell(day_, row_ - 1); break;
  case Qt::Key_Down: setFocusCell(day_, row_ + 1); break;
  case Qt::Key_Home: setFocusCell(0, row_); break;
  case Qt::Key_End: setFocusCell(5, row_); break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space: activate(day_, row_); break;
  // Returns before accept(), leaving other keys such as Tab to the base class.
  default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}

void WeekGrid::mousePressEvent(QMouseEvent *e) {
  // A press with another button, or outside the cells, clears the remembered cell, so the release
  // that follows activates nothing.
  pressed_ = e->button() == Qt::LeftButton ? cellAt(e->position().toPoint()) : std::nullopt;
  if (pressed_) setFocusCell(pressed_->first, pressed_->second);
  QWidget::mousePressEvent(e);
}

void WeekGrid::mouseReleaseEvent(QMouseEvent *e) {
  const auto at = cellAt(e->position().toPoint());
  // Counts as a click only when press and release fall on the same cell; dragging to another cell
  // before letting go cancels it.
  if (e->button() == Qt::LeftButton && pressed_ && at == pressed_) activate(at->first, at->second);
  pressed_.reset();
  QWidget::mouseReleaseEvent(e);
}

void WeekGrid::focusInEvent(QFocusEvent *e) {
  announce();
  update();
  QWidget::focusInEvent(e);
}

// a cell's whole text under the pointer, as its lines may be cut short
bool WeekGrid::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    const auto at = cellAt(help->pos());
    if (at) QToolTip::showText(help->globalPos(), plainToolTip(cellDescription(at->first, at->second)), this);
    else QToolTip::hideText();
    // Handled even where there is no cell, after hiding any tooltip still showing from the last
    // one.
    return true;
  }
  return QWidget::event(e);
}

void WeekGrid::focusOutEvent(QFocusEvent *e) {
  // Repaints so that the focus ring disappears, as it is drawn only while the grid has focus.
  update();
  QWidget::focusOutEvent(e);
}

// Draws the day heads, then row by row the row name and six cells. Within a cell the title comes
// first, the teacher under it and the time at the bottom.
void WeekGrid::paintEvent(QPaintEvent *ev) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont head = kvFont(12, 700), title = kvFont(12.5, 700), small = kvFont(11, 500), time = kvFont(10, 600);
  const QFontMetricsF titleMetrics(title), smallMetrics(small);
  p.setFont(head);
  p.setPen(kvColor(Kv::secondary));
  for (int d = 0; d < 6; ++d)
    p.drawText(QRect(headWidth + d * cellWidth, 0, cellWidth, headHeight), Qt::AlignCenter, dayHeads[d]);
  for (int r = 0; r < int(week_.periods.size()); ++r) {
    const int period = week_.periods[size_t(r)];
    const QRect rowHead(0, headHeight + r * cellHeight, headWidth, cellHeight);
    // Rows outside the area to be repainted are skipped, which saves their text measuring and
    // drawing.
    if (!ev->rect().intersects(QRect(0, rowHead.y(), width(), cellHeight))) continue;
    p.setFont(head);
    p.setPen(kvColor(Kv::secondary));
    const QString name = period == 0 ? week_.breakName : u"P"_s + QString::number(period);
    const QRect nameBox = rowHead.adjusted(4, 2, -4, -2);
    const QFontMetrics fm(head);
    // a long break name takes two lines; only what still does not fit ends in "…"
    if (fm.horizontalAdvance(name) <= nameBox.width())
      p.drawText(nameBox, Qt::AlignCenter, name);
    else
      p.drawText(nameBox, Qt::AlignCenter | Qt::TextWordWrap,
                 fm.elidedText(name, Qt::ElideRight, nameBox.width() * 2 - fm.averageCharWidth()));
    for (int d = 0; d < 6; ++d) {
      const WeekCell c = week_.at(d, period);
      const QRectF box = QRectF(cellRect(d, r)).adjusted(3, 3, -3, -3);
      // The focus cell gets a brand-coloured rim 2 wide in place of the usual 1.
      const bool focused = hasFocus() && d == day_ && r == row_;
      Argb fill = Kv::white, rim = Kv::rim;
      if (c.kind == WeekCell::Kind::empty) fill = emptyFill;
      if (c.kind == WeekCell::Kind::pause) fill = breakFill, rim = breakRim;
      p.setPen(QPen(kvColor(focused ? Kv::brand : rim), focused ? 2 : 1));
      p.setBrush(kvColor(fill));
      p.drawRoundedRect(box, 10, 10);
      const QRectF inner = box.adjusted(9, 5, -9, -5);
      if (c.kind == WeekCell::Kind::empty) {
        p.setFont(title);
        p.setPen(kvColor(Kv::muted));
        p.drawText(box, Qt::AlignCenter, u"\u2014"_s);
        // An empty cell has only its dash, so the title, teacher and time steps are passed over.
        continue;
      }
      p.setFont(title);
      p.setPen(kvColor(c.kind == WeekCell::Kind::pause ? breakText : Kv::ink));
      // a long subject name ("Environmental Studies") takes a second line rather than being cut
      const bool twoLines = titleMetrics.horizontalAdvance(c.title) > inner.width();
      // The teacher line starts below this height, so a wrapped title pushes it down and does not
      // overlap it.
      const qreal titleHeight = twoLines ? std::ceil(2 * titleMetrics.lineSpacing()) : 18;
      // Two lines offer twice the inner width; one average character is taken off because wrapping
      // at words rarely fills the first line.
      if (twoLines)
        p.drawText(QRectF(inner.x(), inner.y(), inner.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   titleMetrics.elidedText(c.title, Qt::ElideRight, inner.width() * 2 - titleMetrics.averageCharWidth()));
      else
        p.drawText(QRectF(inner.x(), inner.y(), inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, c.title);
      if (c.kind == WeekCell::Kind::lesson) {
        p.setFont(small);
        p.setPen(kvColor(Kv::secondary));
        p.drawText(QRectF(inner.x(), inner.y() + titleHeight, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   smallMetrics.elidedText(c.teacher, Qt::ElideRight, inner.width()));
      }
      if (!c.time.isEmpty()) {
        p.setFont(time);
        p.setPen(kvColor(c.kind == WeekCell::Kind::pause ? breakText : Kv::muted));
        // Placed from the bottom edge, so times line up across a row whether titles take one line
        // or two.
        p.drawText(QRectF(inner.x(), inner.bottom() - 14, inner.width(), 14), Qt::AlignLeft | Qt::AlignVCenter, c.time);
      }
    }
  }
}

} // namespace kavrel::timetable
