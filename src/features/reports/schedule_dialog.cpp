/*
 * Builds the scheduling dialog, waits for it to close and hands back what was entered, or nothing
 * if it was cancelled. The two text fields are read from the dialog itself after it closes, while
 * the frequency is kept in a string shared by the picker's handler and the waiting coroutine.
 */
#include "features/reports/schedule_dialog.h"

#include "core/reports/report_catalog.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_fields_dialog.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<ScheduleAnswer>> askSchedule(QWidget *context, QString name) {
  // Shared ownership lets the handler inside the dialog and this coroutine end in either order. It
  // starts as "weekly" to match the entry shown first, so an untouched picker still gives the
  // right answer.
  auto frequency = std::make_shared<QString>(u"weekly"_s);
  auto *dialog = new KvFieldsDialog({name, QString()}, [frequency](KvFieldsDialog *d, const QList<QLineEdit *> &fields) {
    d->setObjectName(u"scheduleDialog"_s);
    d->setWindowTitle(u"Schedule report"_s);
    auto *layout = new QVBoxLayout(d);
    layout->setSpacing(10);
    auto *title = plainLabel(u"Schedule report"_s);
    applyHead(title, Kv::head(18));
    layout->addWidget(title);
    QLineEdit *nameField = fields[0];
    nameField->setObjectName(u"scheduleName"_s);
    layout->addWidget(new FieldLabel(u"Name"_s, nameField));
    // The picker works with labels and the answer with lower-case words, so "Monthly" is stored as
    // "monthly". A label that doesn't lower-case to its own word would break the answer.
    QStringList labels;
    for (const QString &v : {u"daily"_s, u"weekly"_s, u"monthly"_s}) labels << reports::frequencyLabel(v);
    auto *choice = new KvChoice({.label = {}, .value = u"Weekly"_s, .options = labels, .onChanged = [frequency](QString label) {
                                   *frequency = label.toLower();
                                 }});
    choice->setObjectName(u"scheduleFrequency"_s);
    choice->combo()->setAccessibleName(u"Frequency"_s);
    layout->addWidget(new FieldLabel(u"Frequency"_s, choice));
    QLineEdit *recipients = fields[1];
    recipients->setObjectName(u"scheduleRecipients"_s);
    recipients->setPlaceholderText(u"principal@school.in, office@school.in"_s);
    recipients->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(new FieldLabel(u"Recipients (comma-separated emails)"_s, recipients));
    auto *note = plainLabel(u"On each run the report is generated and e-mailed to the recipients as a CSV attachment."_s);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole)->setObjectName(u"scheduleCancel"_s);
    QPushButton *ok = buttons->addButton(u"Schedule"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"scheduleConfirm"_s);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    layout->addWidget(buttons);
    d->setMinimumWidth(360);
  }, context ? context->window() : nullptr);
  // The dialog has to outlive its closing, because its fields are read afterwards; deleteLater
  // below then disposes of it.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  QPointer<KvFieldsDialog> guard(dialog);
  dialog->fields().front()->setFocus();
  const int result = co_await openAndWait(dialog);
  std::optional<ScheduleAnswer> out;
  // The guard is null if the dialog was destroyed during the wait, for instance along with its
  // parent window; the answer is then nothing.
  if (guard) {
    // Both texts are passed on as typed, with no trimming or address check here.
    if (result == QDialog::Accepted) out = ScheduleAnswer{guard->texts().value(0), *frequency, guard->texts().value(1)};
    guard->deleteLater();
  }
  co_return out;
}

} // namespace kavrel
