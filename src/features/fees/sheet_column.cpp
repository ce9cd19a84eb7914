/*
 * Gives fee sheets their scrolling column and turns a sheet's closing value into an optional
 * sentence.
 */
#include "features/fees/sheet_column.h"

#include "features/common/bottom_sheet.h"
#include "features/common/sheet_page.h"
#include "platform/dialog_wait.h"

#include <QPointer>

namespace kavrel::fees {

QVBoxLayout *sheetColumn(BottomSheet *sheet) {
  return scrollingSheetPage(sheet->body(), sheetMargins(8, 20), 8);
}

QCoro::Task<std::optional<QString>> sheetSentence(QWidget *opener, BottomSheet *sheet) {
  QPointer<QWidget> self(opener);
  QPointer<BottomSheet> guard(sheet);
  co_await openAndWait(sheet);
  // Either widget may be destroyed during the wait, so both are tested before the sheet is read.
  if (!self || !guard) co_return std::nullopt;
  const std::optional<QVariant> value = guard->value();
  guard->deleteLater();
  if (!value) co_return std::nullopt;
  co_return value->toString();
}

} // namespace kavrel::fees
