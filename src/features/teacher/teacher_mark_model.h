#pragma once
// The rows of one paper's mark sheet as the teacher edits them: each student's entry kept as
// typed beside the stored row, so the changed rows and the out-of-range marks can be told at
// every keystroke. Locked sheets are not editable.
#include "features/teacher/teacher_parity.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace kavrel::teacher {

class TeacherMarkModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Roll, Student, Marks, Absent, Remarks, Grade, ColumnCount };
  using QAbstractTableModel::QAbstractTableModel;

  void load(std::vector<Json> rows, double maximum, bool locked);
  void clear();
  const std::vector<Json> &rows() const { return rows_; }
  const MarkEdits &entries() const { return entries_; }
  double maximum() const { return max_; }
  bool locked() const { return locked_; }
  // Replaces the given parts of a student's entry; a student without one is ignored.
  void set(const QString &studentId, std::optional<bool> absent, std::optional<QString> marks,
           std::optional<QString> remarks);
  int rowOf(const QString &studentId) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
  void edited();

private:
  std::vector<Json> rows_;
  QStringList ids_;
  MarkEdits entries_;
  double max_ = 0;
  bool locked_ = false;
};

// Marks fields take digits and the point only; remarks at most 255 characters.
class TeacherMarkDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Only the digits and the point of a typed text.
QString markDigits(const QString &typed);

} // namespace kavrel::teacher
