#pragma once
// The scrolling column every fee sheet lays its controls in.
#include <QVBoxLayout>

namespace kavrel {
class BottomSheet;
}

namespace kavrel::fees {

// The column's layout; its parent widget is the column.
QVBoxLayout *sheetColumn(BottomSheet *sheet);

} // namespace kavrel::fees
