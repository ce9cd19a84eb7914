#pragma once
// Small widgets the screens of this area share.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class BottomSheet;
struct StudentRecord;
} // namespace kavrel

class QLabel;
class QLayout;
class QPushButton;
class QToolButton;
class QWidget;

namespace kavrel::students {

// Deletes every item and widget of a layout (nested layouts included).
void clearBox(QLayout *box);
// Plain-text label, optionally bold, in a size and colour; wraps when asked.
QLabel *textLabel(const QString &text, double size = 14, int weight = 400, Argb color = Kv::ink, bool wrap = false);
QToolButton *iconButton(const QString &iconKey, const QString &tip, const QString &objectName);
QPushButton *textButton(const QString &label, const QString &objectName, const QString &kind = QStringLiteral("text"));
// The result of a started call, or nothing when it fails (side data whose absence must not
// fail a screen). Takes the task itself: g++ 12 mishandles lambdas inside coroutines.
template <typename T> QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return std::nullopt;
  }
}

// The members of a student the screens of this area keep: id, admission number, names, section.
Json studentJson(const StudentRecord &s);

// The ApiError's message, or the text of any other failure, of the exception in flight.
QString currentFailure();
// Awaits a write a sheet started and closes the sheet with true once it is stored (true then).
// A refused write leaves the sheet open for another try, and while it lives a snack says `lead`
// and why. Takes the task itself, as orNothing does.
QCoro::Task<bool> closeOnceStored(BottomSheet *sheet, QCoro::Task<Json> write, QString lead);

} // namespace kavrel::students
