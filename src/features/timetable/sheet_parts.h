#pragma once
// What the two timetable sheets share: grey notes and the scrolling column.
#include "features/common/save_failure.h"

#include <QString>
#include <exception>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class BottomSheet;
}

namespace kavrel::timetable {

// A small grey note that wraps.
QLabel *sheetNote(const QString &text, QWidget *parent);
// A scrolling column added to `outer` of the sheet; its layout takes the sheet's fields.
QVBoxLayout *sheetColumn(BottomSheet *sheet, QVBoxLayout *outer, QScrollArea *&scroll);

} // namespace kavrel::timetable
