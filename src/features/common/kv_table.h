#pragma once
// A data table that scrolls sideways, by a bar above its rows; with no rows, a centred empty text.
#include <QStringList>
#include <QWidget>

class QTableWidget;
class QLabel;
class QScrollBar;

namespace kavrel {

using namespace Qt::StringLiterals;

class KvTable : public QWidget {
  Q_OBJECT
public:
  KvTable(const QStringList &columns, const QList<QStringList> &rows,
          const QString &emptyText = u"No data available in table"_s, QWidget *parent = nullptr);

  QTableWidget *table() const { return table_; } // null when empty
  QLabel *emptyLabel() const { return empty_; }  // null when there are rows
  // The sideways bar, above the rows; shown while the columns are wider than the place.
  QScrollBar *sideways() const { return sideways_; }
  QString cell(int row, int column) const;

private:
  QTableWidget *table_ = nullptr;
  QLabel *empty_ = nullptr;
  QScrollBar *sideways_ = nullptr;
};

} // namespace kavrel
