#pragma once
// The scrolling column every fee sheet lays its controls in.
#include <QString>
#include <QVBoxLayout>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class BottomSheet;
}

namespace kavrel::fees {

// The column's layout; its parent widget is the column.
QVBoxLayout *sheetColumn(BottomSheet *sheet);
// Opens the sheet and waits: the sentence it closed with, or nothing when it was dismissed or
// `opener` went meanwhile. The sheet goes later.
QCoro::Task<std::optional<QString>> sheetSentence(QWidget *opener, BottomSheet *sheet);

} // namespace kavrel::fees
