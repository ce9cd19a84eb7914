#pragma once
// The two daily registers as item models (one row per person, no widget per row) and their
// row painters.
#include "core/values/models.h"
#include "features/attendance/attendance_marks.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <vector>

namespace kavrel::attendance {

enum RegisterRole { subtitleRole = Qt::UserRole + 1, markRole, idRole };

// A read-only list of rows the screen replaces whole; the model over it says what a row shows.
template <class Row> class RowsModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;
  void setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const std::vector<Row> &rows() const { return rows_; }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

protected:
  const Row *rowAt(const QModelIndex &index) const {
    return index.row() < 0 || index.row() >= int(rows_.size()) ? nullptr : &rows_[size_t(index.row())];
  }

private:
  std::vector<Row> rows_;
};

// Students in register order with their marks; a status filter picks the rows shown.
class StudentRegisterModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  // Every student starts from the saved status of the day (absent, late, else present).
  void setRegister(std::vector<StudentRecord> students, const QHash<QString, QString> &saved);
  void clear();
  // Re-sorts by the order key; the marks stay with their students.
  void reorder(const QString &orderKey);
  // 0 all, 1 present, 2 absent, 3 late
  void setFilter(int filter);
  int filter() const { return filter_; }

  const std::vector<StudentRecord> &students() const { return students_; }
  Mark markOf(const QString &id) const { return marks_.value(id, Mark::present); }
  void cycle(const QString &id);
  void setAll(Mark m);
  qsizetype count(Mark m) const;
  // The student shown in a row.
  const StudentRecord *shown(int row) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
  void marksChanged();

private:
  void refilter();
  std::vector<StudentRecord> students_;
  QHash<QString, Mark> marks_;
  std::vector<int> visible_; // indexes into students_
  int filter_ = 0;
};

// A student row: a people icon, the name over the roll line, the status pill at the right.
class StudentRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Employees shown (already filtered by the screen) with their marks.
class StaffRegisterModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;
  void setShown(std::vector<StaffRecord> staff);
  const std::vector<StaffRecord> &shown() const { return shown_; }
  // The marks of every employee, shown or not.
  QHash<QString, Mark> marks;
  Mark markOf(const QString &id) const { return marks.value(id, Mark::present); }
  void setMark(int row, Mark m);

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
  void marksChanged();

private:
  std::vector<StaffRecord> shown_;
};

// An employee row: the name over designation and number, three round status buttons.
class StaffRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  // The round button of `m` in a row drawn in `row`.
  static QRect buttonRect(const QRect &row, Mark m);
};

// The line under an employee's name: designation and number, the non-empty ones.
QString staffLine(const StaffRecord &s);

} // namespace kavrel::attendance
