/*
 * Holds the student and staff registers as Qt list models and paints their rows. The student model
 * keeps the full roster, a mark for each id, and visible_, a list of roster positions that pass
 * the filter; whatever changes the roster, the filter or the marks has to keep that list current.
 * The staff model holds the rows it is given and keeps its marks apart from them. The delegates
 * read rows through the model's roles, and the staff delegate also turns clicks into setMark
 * calls. marksChanged tells listeners that counts may have changed.
 */
#include "features/attendance/register_models.h"

#include "features/attendance/attendance_parts.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QMouseEvent>
#include <QPainter>

namespace kavrel::attendance {

// ---- students ---------------------------------------------------------------------------

void StudentRegisterModel::setRegister(std::vector<StudentRecord> students, const QHash<QString, QString> &saved) {
  beginResetModel();
  students_ = std::move(students);
  // Marks of the previous roster go first, so none of them lingers. refilter comes after the loop
  // because it reads the new marks.
  marks_.clear();
  for (const StudentRecord &s : students_) marks_.insert(s.id, studentMarkOf(saved.value(s.id)));
  refilter();
  endResetModel();
  // Sent after the reset has ended, so a listener that calls count or data sees the finished
  // register.
  Q_EMIT marksChanged();
}

// Empties roster and marks but leaves the filter as it was.
void StudentRegisterModel::clear() { setRegister({}, {}); }

// visible_ holds positions in students_, so sorting makes it stale and it must be rebuilt inside
// the same reset. Marks are keyed by id and survive, so marksChanged is not sent.
void StudentRegisterModel::reorder(const QString &orderKey) {
  beginResetModel();
  students_ = sortRoster(std::move(students_), orderKey);
  refilter();
  endResetModel();
}

void StudentRegisterModel::setFilter(int filter) {
  if (filter == filter_) return;
  beginResetModel();
  filter_ = filter;
  refilter();
  endResetModel();
}

// Filter 0 keeps everyone, 1 present, 2 absent and 3 late; another value matches nobody. It
// changes the row count without telling the views, so callers wrap it in a model reset.
void StudentRegisterModel::refilter() {
  visible_.clear();
  for (int i = 0; i < int(students_.size()); ++i) {
    const Mark m = markOf(students_[size_t(i)].id);
    const bool keep = filter_ == 0 || (filter_ == 1 && m == Mark::present) || (filter_ == 2 && m == Mark::absent) ||
                      (filter_ == 3 && m == Mark::late);
    if (keep) visible_.push_back(i);
  }
}

// Moves one student to the next mark; an id outside the roster is ignored.
void StudentRegisterModel::cycle(const QString &id) {
  if (!marks_.contains(id)) return;
  marks_[id] = nextMark(marks_.value(id));
  // Under a filter the new mark may take the student out of the list, so the rows are rebuilt.
  // Without one the rows stay put and a dataChanged for that row is enough, which spares the view
  // a reset and the loss of its current row.
  if (filter_ != 0) {
    beginResetModel();
    refilter();
    endResetModel();
  } else {
    for (int r = 0; r < int(visible_.size()); ++r)
      if (students_[size_t(visible_[size_t(r)])].id == id) Q_EMIT dataChanged(index(r), index(r));
  }
  Q_EMIT marksChanged();
}

// Applies to the whole roster, including students the filter hides. With the filter on absent,
// marking all present therefore empties the list.
void StudentRegisterModel::setAll(Mark m) {
  beginResetModel();
  for (const StudentRecord &s : students_) marks_[s.id] = m;
  refilter();
  endResetModel();
  Q_EMIT marksChanged();
}

// Counts over the whole roster, so the totals do not depend on the filter.
qsizetype StudentRegisterModel::count(Mark m) const {
  qsizetype n = 0;
  for (const StudentRecord &s : students_) n += markOf(s.id) == m;
  return n;
}

// Goes from row to roster through visible_: with visible_ {1, 4}, row 1 is the student at position
// 4. Null when out of range; the pointer holds until the roster is next sorted or replaced.
const StudentRecord *StudentRegisterModel::shown(int row) const {
  if (row < 0 || row >= int(visible_.size())) return nullptr;
  return &students_[size_t(visible_[size_t(row)])];
}

// A flat list: a valid parent has no children.
int StudentRegisterModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(visible_.size());
}

QVariant StudentRegisterModel::data(const QModelIndex &index, int role) const {
  const StudentRecord *s = shown(index.row());
  if (!s) return {};
  switch (role) {
  case Qt::DisplayRole: return s->name();
  case subtitleRole: return rollLine(*s);
  // Passed as an int, which the delegate casts back to Mark.
  case markRole: return int(markOf(s->id));
  case idRole: return s->id;
  case Qt::AccessibleTextRole: return QString(s->name() + u", "_s + rollLine(*s) + u", "_s + labelOf(markOf(s->id)));
  case Qt::AccessibleDescriptionRole: return u"Press Space to change the mark"_s;
  case Qt::ToolTipRole: return plainToolTip(s->name());
  default: return {};
  }
}

namespace {
void paintRowCard(QPainter *p, const QStyleOptionViewItem &option) {
  // Leaves 3 pixels free above and below, which makes a 6 pixel gap between neighbouring cards.
  const QRectF card = QRectF(option.rect).adjusted(0, 3, 0, -3);
  const bool focused = option.state & QStyle::State_HasFocus;
  paintRoundedBox(*p, card, 14, Kv::white, focused ? Kv::brand : Kv::rim, focused ? 1.6 : 1);
}
} // namespace

// The pill on the right is measured first, since its width varies with the label and decides how
// much room is left for the text.
void StudentRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  paintRowCard(p, option);
  const QRect r = option.rect.adjusted(14, 3, -14, -3);
  const QRectF icon(r.left(), r.center().y() - 11, 22, 22);
  kvPaintIcon(*p, u"users"_s, icon, kvColor(Kv::muted));

  const Mark m = Mark(index.data(markRole).toInt());
  const int chipWidth = statusPillWidth(labelOf(m));
  const QRectF chip(r.right() - chipWidth, r.center().y() - 13, chipWidth, 26);
  paintStatusPill(*p, chip, labelOf(m), inkOf(m), tintOf(m));

  const int textLeft = int(icon.right()) + 12;
  const QRect text(textLeft, r.top() + 8, int(chip.left()) - 10 - textLeft, r.height() - 16);
  const QFont nameFont = kvFont(14.5, 600), lineFont = kvFont(12.5);
  p->setFont(nameFont);
  p->setPen(kvColor(Kv::ink));
  // In a 64 pixel row the text area is 64 - 6 - 16 = 42 high: 23 for the name and 19 for the line
  // below. Both are cut with an ellipsis to the same width.
  const QRect nameBox(text.left(), text.top(), text.width(), text.height() / 2 + 2);
  p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
  p->setFont(lineFont);
  p->setPen(kvColor(Kv::muted));
  const QRect lineBox(text.left(), nameBox.bottom(), text.width(), text.height() - nameBox.height());
  p->drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(lineFont).elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, text.width()));
  p->restore();
}

QSize StudentRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {320, 64}; }

// ---- staff ------------------------------------------------------------------------------

QString staffLine(const StaffRecord &s) {
  QStringList parts;
  if (!s.designation.isEmpty()) parts << s.designation;
  if (!s.employeeNo.isEmpty()) parts << s.employeeNo;
  return parts.join(u" · "_s);
}

// Replaces the rows but not the marks, which are keyed by id, so an employee left out of this list
// keeps the mark already set.
void StaffRegisterModel::setShown(std::vector<StaffRecord> staff) {
  beginResetModel();
  shown_ = std::move(staff);
  endResetModel();
}

// Also reached from clicks through the delegate; a row out of range is ignored. dataChanged
// repaints the row, marksChanged updates what depends on the marks.
void StaffRegisterModel::setMark(int row, Mark m) {
  if (row < 0 || row >= int(shown_.size())) return;
  marks[shown_[size_t(row)].id] = m;
  Q_EMIT dataChanged(index(row), index(row));
  Q_EMIT marksChanged();
}

int StaffRegisterModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant StaffRegisterModel::data(const QModelIndex &index, int role) const {
  if (index.row() < 0 || index.row() >= int(shown_.size())) return {};
  const StaffRecord &s = shown_[size_t(index.row())];
  switch (role) {
  case Qt::DisplayRole: return s.name();
  case subtitleRole: return staffLine(s);
  case markRole: return int(markOf(s.id));
  case idRole: return s.id;
  // The middle part brings its own comma, so an employee without designation or number does not
  // get two in a row.
  case Qt::AccessibleTextRole: {
    const QString line = staffLine(s);
    return QString(s.name() + (line.isEmpty() ? QString() : QString(u", "_s + line)) + u", "_s + labelOf(markOf(s.id)));
  }
  case Qt::AccessibleDescriptionRole: return u"Press P, A or L to set the mark"_s;
  case Qt::ToolTipRole: return plainToolTip(s.name());
  default: return {};
  }
}

// Used for painting as well as for hit testing, so a click lands on the button that was drawn. For
// a row from x 0 to 319, `right` is 305 and the slots 2, 1 and 0 start at x 188, 230 and 272, each
// 34 wide with a gap of 8.
QRect StaffRowDelegate::buttonRect(const QRect &row, Mark m) {
  const int size = 34, gap = 8;
  const int right = row.right() - 14;
  const int slot = 2 - int(m); // present leftmost
  const int x = right - size - slot * (size + gap) + 1;
  return {x, row.center().y() - size / 2, size, size};
}

void StaffRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  paintRowCard(p, option);
  const Mark current = Mark(index.data(markRole).toInt());
  const QFont letterFont = kvFont(13, 700);
  p->setFont(letterFont);
  for (Mark m : {Mark::present, Mark::absent, Mark::late}) {
    // Drawn half a pixel inside the button's square to leave room for the outline.
    const QRectF b = QRectF(buttonRect(option.rect, m)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m == current) {
      p->setPen(QPen(kvColor(inkOf(m)), 1.4));
      p->setBrush(kvColor(tintOf(m)));
    } else {
      p->setPen(QPen(kvColor(Kv::rim), 1.2));
      p->setBrush(Qt::NoBrush);
    }
    p->drawEllipse(b);
    p->setPen(kvColor(m == current ? inkOf(m) : Kv::muted));
    p->drawText(b, Qt::AlignCenter, letterOf(m));
  }
  const int textLeft = option.rect.left() + 16;
  const int textRight = buttonRect(option.rect, Mark::present).left() - 10;
  // In a very narrow row the buttons can reach past the text's start, so the width is held at zero
  // and does not go negative.
  const int width = std::max(0, textRight - textLeft);
  const QString line = index.data(subtitleRole).toString();
  const QFont nameFont = kvFont(14.5, 600), lineFont = kvFont(12.5);
  const QRect r = option.rect.adjusted(0, 11, 0, -11);
  p->setFont(nameFont);
  p->setPen(kvColor(Kv::ink));
  // Without a second line the name gets the full height and is centred in the row.
  const QRect nameBox(textLeft, r.top(), width, line.isEmpty() ? r.height() : r.height() / 2 + 2);
  p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, width));
  if (!line.isEmpty()) {
    p->setFont(lineFont);
    p->setPen(kvColor(Kv::muted));
    p->drawText(QRect(textLeft, nameBox.bottom(), width, r.bottom() - nameBox.bottom()), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(lineFont).elidedText(line, Qt::ElideRight, width));
  }
  p->restore();
}

QSize StaffRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {320, 64}; }

bool StaffRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) {
  // Acts when the button is released. The check also has to come before the cast to QMouseEvent
  // below.
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto *staff = qobject_cast<StaffRegisterModel *>(model);
  const auto *mouse = static_cast<QMouseEvent *>(event);
  // The cast gives null for another kind of model, including a proxy around this one, and the
  // event is then left unhandled.
  if (!staff || mouse->button() != Qt::LeftButton) return false;
  for (Mark m : {Mark::present, Mark::absent, Mark::late}) {
    // The whole square counts, so a click just outside the circle's curve still sets the mark.
    if (buttonRect(option.rect, m).contains(mouse->position().toPoint())) {
      staff->setMark(index.row(), m);
      return true;
    }
  }
  return false;
}

} // namespace kavrel::attendance
