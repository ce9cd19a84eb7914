#pragma once
// The date picker: a calendar in a dialog, opened without a nested event loop. Gives the
// picked day, or nothing when it is cancelled.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

struct DatePickArgs {
  QDate initial;
  QDate first;
  QDate last;
  QString help; // a line above the calendar, when given
};

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickArgs args);

// Tests answer the picker here instead of opening it (they see the arguments it was given).
using DatePickAnswer = std::function<std::optional<QDate>(const DatePickArgs &)>;
void answerDatePicksForTest(DatePickAnswer answer);

} // namespace kavrel
