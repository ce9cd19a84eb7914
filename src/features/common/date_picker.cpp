/*
 * Asks for a day with a calendar dialog and hands it back through a coroutine. pickDate settles
 * the starting day first, then either returns the stored test answer or builds the dialog and
 * suspends in openAndWait until it is done. The test answer is one process-wide function, so it
 * stays in force until another, or an empty one, replaces it.
 */
#include "features/common/date_picker.h"

#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
DatePickAnswer &testAnswer() {
  static DatePickAnswer answer;
  return answer;
}
} // namespace

void answerDatePicksForTest(DatePickAnswer answer) { testAnswer() = std::move(answer); }

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickArgs args) {
  // An invalid start falls back to the last day and is then held inside whichever bounds are
  // valid: with 10 to 20 March, a start of 1 April becomes 20 March.
  QDate initial = args.initial.isValid() ? args.initial : args.last;
  if (args.first.isValid() && initial < args.first) initial = args.first;
  if (args.last.isValid() && initial > args.last) initial = args.last;
  if (testAnswer()) co_return testAnswer()(args);

  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"datePicker"_s);
  dialog->setWindowTitle(args.help.isEmpty() ? u"Pick a date"_s : args.help);
  // The dialog has to outlive its closing, since the calendar is read after the wait.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  auto *column = new QVBoxLayout(dialog);
  if (!args.help.isEmpty()) {
    auto *help = new QLabel(args.help, dialog);
    help->setTextFormat(Qt::PlainText);
    help->setFont(kvFont(13));
    column->addWidget(help);
  }
  auto *calendar = new QCalendarWidget(dialog);
  calendar->setObjectName(u"calendar"_s);
  calendar->setAccessibleName(u"Calendar"_s);
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  if (args.first.isValid()) calendar->setMinimumDate(args.first);
  if (args.last.isValid()) calendar->setMaximumDate(args.last);
  calendar->setSelectedDate(initial);
  column->addWidget(calendar);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  // The dialog is a child of the context's window and can be destroyed with it during the wait;
  // the calendar goes with the dialog, so this one guard covers both.
  QPointer<QDialog> guard(dialog);
  const int result = co_await openAndWait(dialog);
  std::optional<QDate> picked;
  if (guard && result == QDialog::Accepted) picked = calendar->selectedDate();
  if (guard) guard->deleteLater();
  co_return picked;
}

} // namespace kavrel
