#pragma once
// A table cell's editor as the user gets it, and the height left to its text once the style's
// border and padding are taken off.
#include "support/run_task.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

namespace kavrel::test {

inline QLineEdit *openCellEditor(QTableView *table, const QModelIndex &at) {
  table->setCurrentIndex(at);
  table->edit(at);
  settle(5);
  for (QLineEdit *e : table->viewport()->findChildren<QLineEdit *>())
    if (e->isVisible()) return e; // an editor closed before waits hidden for its deletion
  return nullptr;
}

inline int editorTextBand(QLineEdit *editor) {
  QStyleOptionFrame frame;
  frame.initFrom(editor);
  frame.rect = editor->rect();
  frame.lineWidth = editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, editor);
  return editor->style()->subElementRect(QStyle::SE_LineEditContents, &frame, editor).height();
}

} // namespace kavrel::test
