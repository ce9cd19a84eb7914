#pragma once
// One paper's mark sheet as an item model: a row per student with the mark, the Absent tick
// and the remarks editable in place. Typing never waits on the network; the sheet is sent
// whole by the screen.
#include "core/academic/mark_sheet.h"

#include <QAbstractTableModel>

namespace kavrel::exams {

class MarkSheetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Roll, Student, Marks, Absent, Remarks, Grade, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the rows from a sheet reply; a later row with the same key replaces an earlier one.
  void load(const Json &sheet);
  void clear();
  const std::vector<academic::MarkLine> &lines() const { return lines_; }
  double maximum() const { return max_; }
  int marked() const { return academic::markedCount(lines_); }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
  void countChanged();

private:
  std::vector<academic::MarkLine> lines_;
  QStringList rolls_, grades_;
  double max_ = 100;
};

} // namespace kavrel::exams
