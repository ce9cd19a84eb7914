#pragma once
// The toolkit's date and time pickers: a small dialog over the window, awaited without a nested
// event loop. Cancelling gives nothing. Tests answer in place of the user through the hooks.
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

struct DatePickArgs {
  QDate initial;
  QDate first;
  QDate last;
  QString help; // the picker's heading; "Select date" when empty
};

inline DatePickArgs dateArgs(QDate initial, QDate first, QDate last, QString help = {}) {
  return DatePickArgs{initial, first, last, std::move(help)};
}

// `initial` is moved into first..last.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickArgs args);
// `help` is the heading; "Select time" when empty.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QString help = {});

// When set, the pickers answer with these and show nothing.
struct DatePickHooks {
  std::function<std::optional<QDate>(const DatePickArgs &)> date;
  std::function<std::optional<QTime>(QTime initial)> time;
};
DatePickHooks &datePickHooksForTest();

} // namespace kavrel
