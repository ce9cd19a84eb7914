#include "features/fees/sheet_column.h"

#include "features/common/bottom_sheet.h"
#include "platform/dialog_wait.h"

#include <QPointer>

#include <QScrollArea>

namespace kavrel::fees {

QVBoxLayout *sheetColumn(BottomSheet *sheet) {
  auto *outer = new QVBoxLayout(sheet->body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(sheet->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *column = new QWidget(scroll);
  column->setObjectName(u"sheetColumn"_s);
  auto *box = new QVBoxLayout(column);
  box->setContentsMargins(20, 8, 20, 20);
  box->setSpacing(8);
  scroll->setWidget(column);
  outer->addWidget(scroll);
  return box;
}

QCoro::Task<std::optional<QString>> sheetSentence(QWidget *opener, BottomSheet *sheet) {
  QPointer<QWidget> self(opener);
  QPointer<BottomSheet> guard(sheet);
  co_await openAndWait(sheet);
  if (!self || !guard) co_return std::nullopt;
  const std::optional<QVariant> value = guard->value();
  guard->deleteLater();
  if (!value) co_return std::nullopt;
  co_return value->toString();
}

} // namespace kavrel::fees
