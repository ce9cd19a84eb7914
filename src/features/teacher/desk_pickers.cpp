/*
 * Shows a modal-style date or time dialog from a coroutine and gives back the choice, or nothing
 * when it is cancelled. Both pickers build the dialog, suspend in openAndWait(), read the editor
 * while the dialog still exists and then schedule its deletion. A guarded pointer covers the case
 * where the dialog is destroyed during the wait.
 */
#include "features/teacher/desk_pickers.h"

#include "platform/dialog_wait.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrel::teacher {

using namespace Qt::StringLiterals;

// context is used only before the suspension, so it need not outlive the wait. first must not be
// later than last, as std::clamp requires.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last, QString title) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"datePicker"_s);
  dialog->setWindowTitle(title.isEmpty() ? u"Pick a date"_s : title);
  // The calendar is read after the dialog has closed, so closing must not delete it.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  auto *box = new QVBoxLayout(dialog);
  auto *calendar = new QCalendarWidget(dialog);
  calendar->setObjectName(u"calendar"_s);
  calendar->setAccessibleName(dialog->windowTitle());
  calendar->setGridVisible(false);
  calendar->setDateRange(first, last);
  // An invalid initial date starts at first. With a range of 1 to 30 June, an initial 5 July is
  // selected as 30 June.
  calendar->setSelectedDate(std::clamp(initial.isValid() ? initial : first, first, last));
  box->addWidget(calendar);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // Double-clicking a day or pressing Enter on it accepts the dialog without the OK button.
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  box->addWidget(buttons);
  // The dialog is a child of the window and dies with it. held then turns null, and the calendar,
  // a child of the dialog, must not be touched.
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  std::optional<QDate> out;
  if (held && result == QDialog::Accepted) out = calendar->selectedDate();
  if (held) held->deleteLater();
  co_return out;
}

// Works like pickDate() but sets no bounds on the time.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QString title) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"timePicker"_s);
  dialog->setWindowTitle(title.isEmpty() ? u"Pick a time"_s : title);
  auto *box = new QVBoxLayout(dialog);
  auto *edit = new QTimeEdit(initial, dialog);
  edit->setObjectName(u"time"_s);
  edit->setAccessibleName(dialog->windowTitle());
  // The format affects display only: 13:05 reads "1:05 PM", and the result is still a plain QTime.
  edit->setDisplayFormat(u"h:mm AP"_s);
  box->addWidget(edit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  box->addWidget(buttons);
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  std::optional<QTime> out;
  if (held && result == QDialog::Accepted) out = edit->time();
  if (held) held->deleteLater();
  co_return out;
}

} // namespace kavrel::teacher
