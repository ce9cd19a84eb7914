/*
 * Holds a paper's stored rows beside what the teacher has typed, and offers both to a table view.
 * load() replaces everything; later edits pass through set(), which changes one student's entry,
 * has the row repainted and emits edited() so the screen can recount. The delegate builds the cell
 * editors and gives the marks field a validator that refuses bad keystrokes while letting a mark
 * above the maximum through. Rows, ids and entries belong together: ids_ follows the order of
 * rows_, and entries are found by id.
 */
#include "features/teacher/teacher_mark_model.h"

#include "core/academic/json_read.h"
#include "core/values/bounded_number.h"

#include <QBrush>
#include <QColor>
#include "features/common/plain_text.h"
#include "features/common/length_limit.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QValidator>

namespace kavrel::teacher {

using academic::textAt;

namespace {

// Drops what is no digit or point, and refuses a third decimal saying why on the cell. A mark
// past the paper's maximum is kept as typed: the cell and the sheet's bar say it is out of
// range and Save waits, so no key is lost without a word.
class MarkValidator : public QValidator {
public:
  MarkValidator(double maximum, QLineEdit *line) : QValidator(line), max_(maximum), line_(line) {}

  // Invalid makes the line edit undo the change, so it is used only for foreign characters and too
  // many decimals. With a maximum of 25, "26" is Acceptable and merely brings up the hint "0–25";
  // text that is not a number yet is Intermediate and stays in the field.
  State validate(QString &input, int &) const override {
    // A change with a foreign character is refused whole: pasting "12a" leaves the field as it was
    // and does not enter 12.
    if (markDigits(input) != input) return Invalid;
    // Clears the reason left by the previous keystroke; the checks below set a new one if it is
    // still needed.
    say({});
    if (input.isEmpty()) return Acceptable;
    // the bound is the sheet's to check; only the number of decimals is the field's
    const BoundedNumber n = readBounded(input, u"Marks"_s, markRule());
    if (n.fault == NumberFault::decimals) {
      say(*n.problem);
      return Invalid;
    }
    // A maximum of 0 or less means that no bound is known, and then no range hint appears.
    if (max_ > 0 && n.ok() && n.value && *n.value > max_)
      say(u"0–"_s + maximumLabel(max_));
    return n.ok() ? Acceptable : Intermediate;
  }

private:
  void say(const QString &why) const {
    // The reason last shown is remembered as a property on the field, so an unchanged reason does
    // not touch the tooltip again.
    if (!line_ || line_->property("refusal").toString() == why) return;
    line_->setProperty("refusal", why);
    line_->setToolTip(plainToolTip(why));
    line_->setAccessibleDescription(why);
    if (why.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(line_->mapToGlobal(QPoint(0, line_->height())), why, line_);
  }

  double max_;
  QPointer<QLineEdit> line_;
};

} // namespace

QString markDigits(const QString &typed) {
  QString out;
  for (QChar c : typed)
    if (c.isDigit() && c.unicode() < 128) out += c;
    else if (c == u'.') out += c;
  return out;
}

// Drops the former rows and everything typed on them. Two rows with the same student id would
// share one entry.
void TeacherMarkModel::load(std::vector<Json> rows, double maximum, bool locked) {
  beginResetModel();
  rows_ = std::move(rows);
  ids_.clear();
  entries_.clear();
  for (const Json &r : rows_) {
    const QString id = textAt(r, "student_id");
    ids_ << id;
    entries_.insert(id, markEditOf(r));
  }
  max_ = maximum;
  locked_ = locked;
  endResetModel();
  // Sent after the reset has ended, so a listener that reads the model finds the new rows,
  // entries, maximum and lock together.
  Q_EMIT edited();
}

void TeacherMarkModel::clear() { load({}, 0, false); }

int TeacherMarkModel::rowOf(const QString &studentId) const { return int(ids_.indexOf(studentId)); }

// An unset argument leaves that part as it is, while an empty string clears it. The lock is tested
// in setData(), not here.
void TeacherMarkModel::set(const QString &studentId, std::optional<bool> absent, std::optional<QString> marks,
                           std::optional<QString> remarks) {
  auto it = entries_.find(studentId);
  if (it == entries_.end()) return;
  if (absent) it->absent = *absent;
  if (marks) it->marks = *marks;
  if (remarks) it->remarks = *remarks;
  const int r = rowOf(studentId);
  // The range also covers Absent, which lies between the two columns; ticking it changes the text
  // and colour of the Marks cell.
  Q_EMIT dataChanged(index(r, Marks), index(r, Remarks));
  Q_EMIT edited();
}

int TeacherMarkModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int TeacherMarkModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TeacherMarkModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Json &row = rows_[size_t(index.row())];
  const MarkEdit e = entries_.value(ids_[index.row()]);
  const int c = index.column();
  const QString name = textAt(row, "student_name");
  const bool bad = c == Marks && markOutOfRange(e, max_);
  if (role == Qt::CheckStateRole && c == Absent) return e.absent ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::TextAlignmentRole && (c == Marks || c == Roll || c == Grade)) return int(Qt::AlignCenter);
  if (role == Qt::ForegroundRole) {
    if (bad) return QBrush(QColor(0xC6, 0x28, 0x28));
    if (c == Marks && (e.absent || e.marks.isEmpty())) return QBrush(QColor(0x8A, 0x93, 0xA6));
    return {};
  }
  if (role == Qt::ToolTipRole && bad) return QString(u"0–"_s + maximumLabel(max_));
  // Roll, Student and Grade have no sentence of their own here and fall through to their display
  // text below.
  if (role == Qt::AccessibleTextRole) {
    if (c == Marks)
      return QString(name + u", marks: "_s + (e.absent ? u"absent"_s : e.marks) +
                     (bad ? u", must be 0–"_s + maximumLabel(max_) : QString()));
    if (c == Absent) return QString(name + (e.absent ? u", absent"_s : u", present"_s));
    if (c == Remarks) return QString(name + u", remarks: "_s + e.remarks);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) return {};
  switch (c) {
  case Roll: {
    const QString roll = textAt(row, "roll_no");
    // Without a roll number the admission number stands in, without the "Roll" prefix.
    if (!roll.isEmpty()) return QString(u"Roll "_s + roll);
    return textAt(row, "admission_no");
  }
  case Student: return name;
  case Marks:
    if (role == Qt::EditRole) return e.marks;
    if (e.absent) return u"absent"_s;
    if (e.marks.isEmpty()) return QString(u"/"_s + maximumLabel(max_));
    return e.marks;
  case Absent: return role == Qt::DisplayRole ? QVariant(u"Absent"_s) : QVariant();
  case Remarks: return e.remarks;
  case Grade: {
    const QString g = textAt(row, "grade_letter");
    return g.isEmpty() ? u"—"_s : g;
  }
  default: return {};
  }
}

bool TeacherMarkModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || index.row() >= int(rows_.size()) || locked_) return false;
  const QString id = ids_[index.row()];
  if (index.column() == Absent && role == Qt::CheckStateRole) {
    set(id, value.toInt() == Qt::Checked, std::nullopt, std::nullopt);
    return true;
  }
  if (role != Qt::EditRole) return false;
  // Filtered once more because a value can reach setData() without passing through the validated
  // editor: "1a2.5" is stored as 12.5.
  if (index.column() == Marks) set(id, std::nullopt, markDigits(value.toString()), std::nullopt);
  else if (index.column() == Remarks) set(id, std::nullopt, std::nullopt, value.toString());
  else return false;
  return true;
}

Qt::ItemFlags TeacherMarkModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A locked sheet can still be selected and read, but has no editable cell and no tick box to
  // change.
  if (locked_) return f;
  const MarkEdit e = entries_.value(ids_.value(index.row()));
  if (index.column() == Marks) {
    if (e.absent) return Qt::ItemIsSelectable; // the typed mark comes back when Absent is cleared
    f |= Qt::ItemIsEditable;
  }
  if (index.column() == Remarks) f |= Qt::ItemIsEditable;
  if (index.column() == Absent) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TeacherMarkModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
  case Roll: return u"Roll"_s;
  case Student: return u"Student"_s;
  case Marks: return QString(u"Marks /"_s + maximumLabel(max_));
  case Absent: return u"Absent"_s;
  case Remarks: return u"Remarks"_s;
  case Grade: return u"Grade"_s;
  default: return {};
  }
}

QWidget *TeacherMarkDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const {
  QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto *line = qobject_cast<QLineEdit *>(w)) {
    if (index.column() == TeacherMarkModel::Marks) {
      // The cast gives null when the view does not sit directly on this model; the validator then
      // gets 0 and shows no range hint.
      const auto *model = qobject_cast<const TeacherMarkModel *>(index.model());
      // The line edit owns the validator, so the two go away together when the editor closes.
      line->setValidator(new MarkValidator(model ? model->maximum() : 0, line));
      line->setAlignment(Qt::AlignCenter);
      line->setObjectName(u"markField"_s);
    } else if (index.column() == TeacherMarkModel::Remarks) {
      limitLength(line, kMaxRemarks);
      line->setObjectName(u"remarksField"_s);
    }
  }
  return w;
}

} // namespace kavrel::teacher
