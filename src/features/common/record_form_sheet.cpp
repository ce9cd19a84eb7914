/*
 * Turns a list of field descriptions into an add or edit form and its input into one Json object.
 * The constructor makes a control for each field and registers a function that reads it;
 * firstProblem checks the values read, and submit turns number texts into numbers and stores
 * result_. Callers go through ask, which opens the sheet and hands that result back. Values travel
 * as text until submit, apart from checkboxes, which are booleans from the start.
 */
#include "features/common/record_form_sheet.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "platform/dialog_wait.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel {

namespace {

// The stored record comes first, then the field's own default, then empty text. A null in the
// record counts as absent, so the default applies there too.
QString initialText(const RecordField &f, const std::optional<Json> &initial) {
  if (initial && initial->is_object()) {
    auto it = initial->find(ss(f.key));
    if (it != initial->end() && !it->is_null()) return textOf(*it);
  }
  if (f.initial && !f.initial->is_null()) return textOf(*f.initial);
  return {};
}

// Lets the user choose a day and writes it back to the button. The button may vanish while the
// dialog is open, hence the guard `at`; cancelling leaves the old day as it was.
QCoro::Task<void> pickDay(QPushButton *field) {
  QPointer<QPushButton> at(field);
  auto *dialog = new QDialog(field->window());
  dialog->setObjectName(u"datePicker"_s);
  dialog->setWindowTitle(field->accessibleName());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  auto *calendar = new QCalendarWidget(dialog);
  calendar->setObjectName(u"calendar"_s);
  const auto current = parseIsoDate(field->property("day").toString());
  if (current) calendar->setSelectedDate(*current);
  box->addWidget(calendar);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  box->addWidget(buttons);
  QPointer<QCalendarWidget> cal(calendar);
  QDate chosen;
  // The date is taken while the dialog is being accepted, since the dialog deletes itself on
  // closing and the calendar may be gone after the wait. `chosen` lives in the suspended
  // coroutine, so the reference holds until then.
  QObject::connect(dialog, &QDialog::accepted, dialog, [&chosen, cal] {
    if (cal) chosen = cal->selectedDate();
  });
  const int result = co_await openAndWait(dialog);
  if (!at || result != QDialog::Accepted || !chosen.isValid()) co_return;
  const QString day = chosen.toString(u"yyyy-MM-dd"_s);
  // The property is what the form reads as the field's value; the text is for display only. Both
  // must be set together.
  at->setProperty("day", day);
  at->setText(day);
}

} // namespace

// Bounds are inclusive: with 0 and 100 set, 100 passes and 100.5 does not. Two bounds share one
// message, and the one-sided tests apply only when the other bound is absent.
std::optional<QString> recordNumberProblem(const RecordField &f, double v) {
  if (f.min && f.max && (v < *f.min || v > *f.max))
    return f.label + u" must be between "_s + QString::number(*f.min) + u" and "_s + QString::number(*f.max) + u"."_s;
  if (f.min && !f.max && v < *f.min) return f.label + u" cannot be less than "_s + QString::number(*f.min) + u"."_s;
  if (f.max && !f.min && v > *f.max) return f.label + u" cannot be more than "_s + QString::number(*f.max) + u"."_s;
  return std::nullopt;
}

RecordFormSheet::RecordFormSheet(const RecordModuleConfig &config, const std::optional<Json> &initial, QWidget *parent)
    : FormSheet(initial ? u"Edit "_s + config.title : config.addLabel, initial ? u"Save changes"_s : u"Submit"_s,
                parent),
      fields_(config.fields) {
  setObjectName(u"recordFormSheet"_s);
  for (const RecordField &f : fields_) {
    const QString caption = f.required ? f.label + u" *"_s : f.label;
    const QString start = initialText(f, initial);
    if (f.type == u"select"_s) {
      QStringList options = f.options;
      if (!start.isEmpty() && !options.contains(start)) options.prepend(start); // a stored value stays choosable
      auto *choice = new KvChoice({.label = {}, .value = start, .options = options, .onChanged = {}});
      choice->setObjectName(f.key);
      choice->combo()->setAccessibleName(f.label);
      KvComboBox *combo = choice->combo();
      addField(f.key, new FieldLabel(caption, choice), [combo] {
        return Json(ss(combo->currentIndex() >= 0 ? combo->currentText().trimmed() : QString()));
      });
    } else if (f.type == u"checkbox"_s) {
      auto *tick = new QCheckBox(f.label);
      tick->setObjectName(f.key);
      tick->setChecked(start == u"true"_s);
      addField(f.key, tick, [tick] { return Json(tick->isChecked()); });
    } else if (f.type == u"date"_s) {
      auto *day = new QPushButton(start.isEmpty() ? u"Pick a date"_s : start.left(10));
      day->setObjectName(f.key);
      day->setAccessibleName(f.label);
      day->setProperty("kind", u"outlined"_s);
      // Ten characters are the length of yyyy-MM-dd, so a stored time after the day is cut off.
      // With no day the property is empty, which keeps the "Pick a date" caption from being read
      // as a value.
      day->setProperty("day", start.left(10));
      connect(day, &QPushButton::clicked, this, [day] { pickDay(day); });
      addField(f.key, new FieldLabel(caption, day), [day] { return Json(ss(day->property("day").toString())); });
    } else if (f.type == u"textarea"_s) {
      auto *edit = new QPlainTextEdit(start);
      edit->setObjectName(f.key);
      edit->setTabChangesFocus(true);
      edit->setPlaceholderText(f.hint);
      edit->setMaximumHeight(110);
      addField(f.key, new FieldLabel(caption, edit), [edit] { return Json(ss(edit->toPlainText().trimmed())); });
    } else {
      auto *edit = new QLineEdit(start);
      edit->setObjectName(f.key);
      edit->setPlaceholderText(f.hint);
      if (f.type == u"number"_s) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      addField(f.key, new FieldLabel(caption, edit), [edit] { return Json(ss(edit->text().trimmed())); });
    }
  }
}

// Checks in field order and reports the first failure. `values` is const, so a lookup cannot add a
// key: it has to hold every field's key. Blank optional numbers pass, and the required test looks
// at text only, so a checkbox passes ticked or not.
std::optional<QString> RecordFormSheet::firstProblem(const Json &values) const {
  for (const RecordField &f : fields_) {
    const Json &v = values[ss(f.key)];
    const QString text = v.is_string() ? qs(v.get<std::string>()) : QString();
    if (f.required && v.is_string() && text.isEmpty()) return f.label + u" is required."_s;
    if (f.type == u"number"_s && !text.isEmpty()) {
      const auto n = readNumber(text);
      if (!n) return f.label + u" must be a number."_s;
      if (auto p = recordNumberProblem(f, *n)) return p;
    }
  }
  return std::nullopt;
}

QCoro::Task<void> RecordFormSheet::submit(Json values) {
  for (const RecordField &f : fields_) {
    if (f.type != u"number"_s) continue;
    Json &v = values[ss(f.key)];
    const QString text = v.is_string() ? qs(v.get<std::string>()) : QString();
    const double n = readNumber(text).value_or(0);
    // "12" is stored as the integer 12 and "12.5" as a fraction. Where wholeNumber gives nothing,
    // the value stays a double.
    const auto whole = n == std::trunc(n) ? wholeNumber(n) : std::nullopt;
    if (whole) v = *whole;
    else v = n;
  }
  result_ = std::move(values);
  co_return;
}

QCoro::Task<std::optional<Json>> RecordFormSheet::ask(QWidget *context, RecordModuleConfig config,
                                                      std::optional<Json> initial) {
  auto *sheet = new RecordFormSheet(config, initial, context ? context->window() : nullptr);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The result is shared because the sheet deletes itself on closing, before the caller reads it.
  // It is filled on `submitted`, so a sheet closed without submitting gives an empty optional.
  auto result = std::make_shared<std::optional<Json>>();
  QObject::connect(sheet, &FormSheet::submitted, sheet, [sheet, result] { *result = sheet->result(); });
  co_await openAndWait(sheet);
  co_return *result;
}

} // namespace kavrel
