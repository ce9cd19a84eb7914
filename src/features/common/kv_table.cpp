/*
 * Shows rows of text as a read-only table, or a centred message when there are none. The
 * constructor does all the work: it fills the cells, fixes the table's height to fit its rows,
 * then ties a separate scroll bar above them to the table's hidden one. Either the message or the
 * table with its bar exists, and the other pointers stay null.
 */
#include "features/common/kv_table.h"

#include "core/values/kv_rules.h"
#include "features/common/kv_theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kavrel {

KvTable::KvTable(const QStringList &columns, const QList<QStringList> &rows, const QString &emptyText,
                 QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"kvTable"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  if (rows.isEmpty()) {
    empty_ = new QLabel(emptyText, this);
    empty_->setObjectName(u"tableEmpty"_s);
    // Plain text keeps a message containing markup characters from being read as rich text.
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(kvFont(13));
    empty_->setContentsMargins(0, 34, 0, 34);
    setTextColor(empty_, Kv::muted);
    box->addWidget(empty_);
    // Leaves table_ and sideways_ null, which callers of their getters must allow for.
    return;
  }
  table_ = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(columns.size()), this);
  table_->setObjectName(u"table"_s);
  table_->setHorizontalHeaderLabels(columns);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setFont(kvFont(12.5));
  table_->horizontalHeader()->setFont(kvFont(12.5, 700));
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The last column takes up any width left over, so the rows fill the place.
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setMinimumSectionSize(38);
  table_->verticalHeader()->setMaximumSectionSize(56);
  table_->verticalHeader()->setDefaultSectionSize(38);
  table_->setStyleSheet(
      u"QTableWidget::item { padding: 0 11px; border-bottom: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = tableCells(rows[r], static_cast<int>(columns.size()));
    for (int c = 0; c < cells.size(); ++c) {
      auto *item = new QTableWidgetItem(cells[c]);
      item->setForeground(kvColor(Kv::ink));
      // The table takes ownership of the item.
      table_->setItem(r, c, item);
    }
  }
  // the table is as tall as its rows; the page scrolls, the table only sideways
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->resizeColumnsToContents();
  // Measured once the cells are in: a header of 32 and three rows of 38 give 32 + 2 + 114 = 148.
  // Rows added later would not raise it.
  int height = table_->horizontalHeader()->sizeHint().height() + 2;
  for (int r = 0; r < table_->rowCount(); ++r)
    height += table_->rowHeight(r);
  table_->setFixedHeight(height);
  // its sideways bar stands above the rows: under the last of a long table's rows it would be
  // out of sight, and the columns past the edge with it
  QScrollBar *own = table_->horizontalScrollBar();
  // Hidden, the table's own bar still keeps its range and value, and so can drive the visible one.
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sideways_ = new QScrollBar(Qt::Horizontal, this);
  sideways_->setObjectName(u"tableSideways"_s);
  sideways_->setAccessibleName(u"Scroll the table sideways"_s);
  sideways_->hide();
  // Columns 700 wide in a view of 400 give a range of 0 to 300 and show the bar; when they fit,
  // the range is 0 to 0 and it hides.
  connect(own, &QScrollBar::rangeChanged, sideways_, [this, own](int low, int high) {
    sideways_->setRange(low, high);
    sideways_->setPageStep(own->pageStep());
    sideways_->setSingleStep(own->singleStep());
    sideways_->setVisible(high > low);
  });
  // The two bars follow each other without looping, because setValue with an unchanged value emits
  // no signal.
  connect(own, &QScrollBar::valueChanged, sideways_, &QScrollBar::setValue);
  connect(sideways_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
  box->addWidget(sideways_);
  box->addWidget(table_);
}

// An empty table, a position outside it and a blank cell all give an empty string.
QString KvTable::cell(int row, int column) const {
  if (!table_) return {};
  const QTableWidgetItem *item = table_->item(row, column);
  return item ? item->text() : QString();
}

} // namespace kavrel
