/*
 * Holds one paper's sheet in three parallel lists: lines_ has the values that can be edited and
 * sent, rolls_ and grades_ have text that is only shown. The same index means the same student in
 * all three, so they must grow and shrink together. load() and clear() replace everything inside a
 * model reset, while setData() changes one line in place. Each change ends in countChanged, on
 * which the screen refreshes its counter and bar.
 */
#include "features/exams/mark_sheet_model.h"

#include "core/academic/json_read.h"

namespace kavrel::exams {

using namespace academic;

void MarkSheetModel::load(const Json &sheet) {
  beginResetModel();
  lines_.clear();
  rolls_.clear();
  grades_.clear();
  // A sheet that names no maximum is marked out of 100.
  max_ = markSheetMax(sheet).value_or(100);
  for (const Json &row : markSheetRows(sheet)) {
    MarkLine line{markRowKey(row), textAt(row, "student_name"), markText(member(row, "marks_obtained")),
                  isTrueAt(row, "is_absent"), textAt(row, "remarks")};
    const QString roll = textAt(row, "roll_no").trimmed();
    const QString grade = textAt(row, "grade_letter").trimmed();
    // Keys A, B, A give two rows: A keeps its first position but takes the mark, roll and grade of
    // its last entry.
    auto same = std::find_if(lines_.begin(), lines_.end(), [&](const MarkLine &l) { return l.key == line.key; });
    if (same != lines_.end()) {
      const auto at = std::distance(lines_.begin(), same);
      *same = line;
      rolls_[at] = roll;
      grades_[at] = grade;
      continue;
    }
    lines_.push_back(line);
    rolls_ << roll;
    grades_ << grade;
  }
  endResetModel();
  Q_EMIT countChanged();
}

void MarkSheetModel::clear() {
  beginResetModel();
  lines_.clear();
  rolls_.clear();
  grades_.clear();
  max_ = 100;
  endResetModel();
  Q_EMIT countChanged();
}

// A valid parent means a cell, and cells of a table have no children, hence 0.
int MarkSheetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(lines_.size()); }
int MarkSheetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant MarkSheetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(lines_.size())) return {};
  const MarkLine &l = lines_[size_t(index.row())];
  const int c = index.column();
  if (role == Qt::CheckStateRole && c == Absent) return l.absent ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::TextAlignmentRole && (c == Marks || c == Roll || c == Grade)) return int(Qt::AlignCenter);
  if (role == Qt::AccessibleTextRole) {
    // A mark kept under the Absent tick is read out as "absent", not as its value.
    if (c == Marks) return QString(l.student + u", marks: "_s + (l.absent ? u"absent"_s : l.mark));
    if (c == Absent) return QString(l.student + (l.absent ? u", absent"_s : u", present"_s));
    if (c == Remarks) return QString(l.student + u", remarks: "_s + l.remarks);
  }
  // Roll, Student and Grade have no accessible wording of their own and fall through to their
  // plain text.
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) return {};
  switch (c) {
  case Roll: return rolls_.value(index.row());
  case Student: return l.student;
  case Marks: return l.mark;
  case Absent: return role == Qt::DisplayRole ? QVariant(u"Absent"_s) : QVariant();
  case Remarks: return l.remarks;
  case Grade: return grades_.value(index.row());
  default: return {};
  }
}

bool MarkSheetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || index.row() >= int(lines_.size())) return false;
  MarkLine &l = lines_[size_t(index.row())];
  if (index.column() == Absent && role == Qt::CheckStateRole) {
    // Only the flag changes; the typed mark stays in the line.
    l.absent = value.toInt() == Qt::Checked;
    // The tick also changes whether the mark can be edited, so both cells are reported. The range
    // relies on Marks (2) and Absent (3) being neighbours in Column.
    Q_EMIT dataChanged(this->index(index.row(), Marks), this->index(index.row(), Absent));
    Q_EMIT countChanged();
    return true;
  }
  if (role != Qt::EditRole) return false;
  // Text is stored as typed, with no range check here; the screen checks all lines when saving.
  if (index.column() == Marks) l.mark = value.toString();
  else if (index.column() == Remarks) l.remarks = value.toString();
  else return false;
  Q_EMIT dataChanged(index, index);
  Q_EMIT countChanged();
  return true;
}

Qt::ItemFlags MarkSheetModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const MarkLine &l = lines_[size_t(index.row())];
  if (index.column() == Marks) {
    // Leaving out ItemIsEnabled as well greys the cell, and MarkTable opens no editor on it.
    if (l.absent) return Qt::ItemIsSelectable; // the kept mark comes back when Absent is cleared
    f |= Qt::ItemIsEditable;
  }
  if (index.column() == Remarks) f |= Qt::ItemIsEditable;
  if (index.column() == Absent) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant MarkSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
  case Roll: return u"Roll"_s;
  case Student: return u"Student"_s;
  case Marks: return QString(u"Marks /"_s + numberText(max_));
  case Absent: return u"Absent"_s;
  case Remarks: return u"Remarks"_s;
  case Grade: return u"Grade"_s;
  default: return {};
  }
}

} // namespace kavrel::exams
