#pragma once
// What the online paper screens share: a failure's sentence, a filled main button, and
// opening a sheet that reports whether it saved.
#include <QString>
#include <exception>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class BottomSheet;
}

namespace kavrel::online_exams {

// A service failure's message, else the failure's own text.
QString messageOf(const std::exception &e);
// The sheet's scrolling column, 16 points in from its edges.
QVBoxLayout *sheetColumn(BottomSheet *sheet);
// Opens the sheet and completes with true when it closed with true; the sheet is deleted.
QCoro::Task<bool> sheetSaved(BottomSheet *sheet);

} // namespace kavrel::online_exams
