#pragma once
// The month grid of a class as an item model: a line per student, a column per day with the
// day's letter, then the present, late and absent counts and the percentage. Its painter
// draws each letter on its tint without a widget per cell.
#include "core/values/kv.h"
#include "features/attendance/report_counting.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kavrel::attendance {

struct GridRow {
  StudentRecord student;
  MonthRow month;
};

class MonthGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;
  void setGrid(QStringList days, std::vector<GridRow> rows, Holidays holidays);
  void clear();

  const QStringList &days() const { return days_; }
  const std::vector<GridRow> &rows() const { return rows_; }
  int dayColumn(int day) const { return 1 + day; } // day 0 is the 1st
  int firstCountColumn() const { return 1 + int(days_.size()); }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QStringList days_;
  std::vector<GridRow> rows_;
  Holidays holidays_;
};

// Letters on square tints; counts plain; the percentage bold.
class MonthCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A table view over the model with the grid's fixed column widths.
class MonthGridView : public QTableView {
  Q_OBJECT
public:
  explicit MonthGridView(QWidget *parent = nullptr);
  void fitColumns();
};

// The colours of a grid letter ("P", "L", "A", "H"; anything else grey on no tint).
Argb letterInk(const QString &letter);
std::optional<Argb> letterTint(const QString &letter);

} // namespace kavrel::attendance
