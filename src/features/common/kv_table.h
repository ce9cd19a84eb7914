#pragma once
// A data table that scrolls sideways; with no rows, a centred empty text.
#include <QStringList>
#include <QWidget>

class QTableWidget;
class QLabel;

namespace kavrel {

using namespace Qt::StringLiterals;

class KvTable : public QWidget {
  Q_OBJECT
public:
  KvTable(const QStringList &columns, const QList<QStringList> &rows,
          const QString &emptyText = u"No data available in table"_s, QWidget *parent = nullptr);

  QTableWidget *table() const { return table_; } // null when empty
  QLabel *emptyLabel() const { return empty_; }  // null when there are rows
  QString cell(int row, int column) const;

private:
  QTableWidget *table_ = nullptr;
  QLabel *empty_ = nullptr;
};

} // namespace kavrel
