/*
 * Shared helpers: they pick the sentence to show for an exception, build a scrolling column inside
 * a sheet, and open a sheet and turn its closing value into a bool.
 */
#include "features/online_exams/online_kit.h"

#include "core/net/api_error.h"
#include "features/common/bottom_sheet.h"
#include "platform/dialog_wait.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::online_exams {

QString messageOf(const std::exception &e) {
  if (auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

QVBoxLayout *sheetColumn(BottomSheet *sheet) {
  auto *scroll = new QScrollArea(sheet->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(10);
  scroll->setWidget(inner);
  auto *outer = new QVBoxLayout(sheet->body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return col;
}

QCoro::Task<bool> sheetSaved(BottomSheet *sheet) {
  // The sheet can be destroyed during the wait, so it is read and deleted only through this guard;
  // a sheet that is gone or holds no value counts as not saved.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  const bool saved = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  co_return saved;
}

} // namespace kavrel::online_exams
