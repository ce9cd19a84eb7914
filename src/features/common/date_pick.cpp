#include "features/common/date_pick.h"

#include "platform/dialog_wait.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

DatePickHooks &datePickHooksForTest() {
  static DatePickHooks hooks;
  return hooks;
}

namespace {
QDialog *pickerDialog(QWidget *context, const QString &heading, QWidget *body, QDialogButtonBox **buttons) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowTitle(heading);
  auto *box = new QVBoxLayout(dialog);
  auto *title = new QLabel(heading, dialog);
  title->setTextFormat(Qt::PlainText);
  // a long caption breaks onto a second line rather than widening the picker past the window
  title->setWordWrap(true);
  box->addWidget(title);
  box->addWidget(body);
  *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  box->addWidget(*buttons);
  QObject::connect(*buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(*buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return dialog;
}
} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickArgs args) {
  QDate initial = args.initial.isValid() ? args.initial : args.last;
  if (args.first.isValid() && initial < args.first) initial = args.first;
  if (args.last.isValid() && initial > args.last) initial = args.last;
  args.initial = initial;
  if (auto &hook = datePickHooksForTest().date) co_return hook(args);
  auto *calendar = new QCalendarWidget;
  calendar->setObjectName(u"datePicker"_s);
  // no week numbers, and in a narrow window one letter a weekday: the month fits a phone's width
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  if (context && context->window()->width() < 520) calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  // the seven columns share the width the dialog has: the header's least width a column, which
  // it takes from the font, would push the last one out of sight at a phone's width
  if (auto *days = calendar->findChild<QTableView *>()) days->horizontalHeader()->setMinimumSectionSize(1);
  if (args.first.isValid()) calendar->setMinimumDate(args.first);
  if (args.last.isValid()) calendar->setMaximumDate(args.last);
  calendar->setSelectedDate(initial);
  calendar->setAccessibleName(args.help.isEmpty() ? u"Select date"_s : args.help);
  QDialogButtonBox *buttons = nullptr;
  QPointer<QDialog> dialog = pickerDialog(context, args.help.isEmpty() ? u"Select date"_s : args.help, calendar, &buttons);
  // room enough for a day to be tapped; a narrower window narrows it (dialog fit)
  dialog->setMinimumWidth(340);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  const int result = co_await openAndWait(dialog);
  std::optional<QDate> out;
  if (dialog && result == QDialog::Accepted) out = calendar->selectedDate();
  if (dialog) dialog->deleteLater();
  co_return out;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QString help) {
  if (auto &hook = datePickHooksForTest().time) co_return hook(initial);
  if (help.isEmpty()) help = u"Select time"_s;
  auto *edit = new QTimeEdit(initial);
  edit->setObjectName(u"timePicker"_s);
  edit->setDisplayFormat(u"HH:mm"_s);
  edit->setAccessibleName(help);
  QDialogButtonBox *buttons = nullptr;
  QPointer<QDialog> dialog = pickerDialog(context, help, edit, &buttons);
  const int result = co_await openAndWait(dialog);
  std::optional<QTime> out;
  if (dialog && result == QDialog::Accepted) out = edit->time();
  if (dialog) dialog->deleteLater();
  co_return out;
}

} // namespace kavrel
