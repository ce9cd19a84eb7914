/*
 * Three modal forms for classes and sections, written as coroutines that suspend until their
 * dialog finishes and then return the answer. The click handlers leave that answer in shared
 * values held by the coroutine as well, because the dialog deletes itself on close and its widgets
 * can't be read afterwards. Adding a class hands the input to the caller's function while the
 * dialog is still open, so a refusal can be shown and corrected; renaming and section editing just
 * return the new values for the caller to apply. Cancelling gives false or an empty optional.
 */
#include "features/setup/class_dialogs.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_fields_dialog.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/setup/classes_logic.h"
#include "features/setup/setup_kit.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// Kept as typed: a capacity that does not read is refused at save with its sentence.
void digitsOnly(QLineEdit *field) { field->setInputMethodHints(Qt::ImhDigitsOnly); }

// Starts hidden, so the form shows no message until showError gives it a text.
QLabel *errorLine(QWidget *parent) {
  auto *l = textLine({}, parent, Kv::danger, 13, 600);
  l->setObjectName(u"dialogError"_s);
  l->hide();
  return l;
}

// An empty text hides the line, which is how the edit handlers clear an old message.
void showError(QLabel *l, const QString &text) {
  l->setText(text);
  l->setVisible(!text.isEmpty());
}

// Cancel is wired here to reject the dialog, but the confirming button is not: it comes back
// through ok, and the caller must connect it. It is the default button, so Enter can trigger it.
QHBoxLayout *buttonRow(QDialog *dialog, const QString &name, const QString &label, QPushButton **ok) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = kitButton(u"cancel"_s, u"Cancel"_s, u"text"_s, {}, dialog);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  *ok = kitButton(name, label, u"filled"_s, {}, dialog);
  (*ok)->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(*ok);
  return row;
}

// Puts an entry with an empty id ahead of the teachers, so an empty id stands for no teacher
// chosen. The list is taken by value, which leaves the caller's copy without the extra entry.
std::vector<Choice> withFirst(const QString &label, std::vector<Choice> teachers) {
  teachers.insert(teachers.begin(), Choice{QString(), label});
  return teachers;
}

} // namespace

// Each option starts with its number and a space, then the letters: n = 3 gives "3 (A, B, C)".
// addClassDialog reads the number back from the text before the first space, so that shape has to
// stay.
QStringList sectionCountOptions() {
  const QStringList letters{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};
  QStringList out;
  for (int n = 1; n <= 6; ++n) out << QString::number(n) + u" ("_s + letters.mid(0, n).join(u", "_s) + u")"_s;
  return out;
}

// Returns true only if add accepted the input; cancelling gives false. The refusal that add
// returns is shown in the dialog, which stays open with everything still filled in.
QCoro::Task<bool> addClassDialog(QWidget *context, std::vector<Choice> teachers, AddClassFn add) {
  // Matches the option preselected below, options[1], "2 (A, B)". Change both together, or an
  // untouched choice would submit a different number than it shows.
  auto count = std::make_shared<int>(2);
  auto teacher = std::make_shared<QString>();
  auto added = std::make_shared<bool>(false);
  auto *dialog = new KvFieldsDialog(
      {QString(), u"40"_s},
      [&](KvFieldsDialog *d, const QList<QLineEdit *> &fields) {
        d->setObjectName(u"addClassDialog"_s);
        d->setWindowTitle(u"Add Class"_s);
        d->setFixedWidth(420);
        auto *outer = new QVBoxLayout(d);
        outer->setContentsMargins(20, 18, 20, 16);
        outer->addWidget(textLine(u"Add Class"_s, d, Kv::ink, 17, 700));
        QWidget *inner = nullptr;
        QVBoxLayout *col = dialogColumn(outer, &inner);
        col->addWidget(textLine(u"Create a class with its sections."_s, inner));
        // The indexes follow the order of the starting texts above: an empty name, then a capacity
        // of 40.
        QLineEdit *name = fields[0];
        QLineEdit *capacity = fields[1];
        name->setObjectName(u"className"_s);
        name->setPlaceholderText(u"e.g. 5, Nursery, LKG"_s);
        col->addWidget(new FieldLabel(u"Class Name / Number *"_s, name));
        const QStringList options = sectionCountOptions();
        auto *choice = new KvChoice({.label = {}, .value = options[1], .options = options, .onChanged = [count](QString o) {
                                       bool ok = false;
                                       // "4 (A, B, C, D)" is cut at the first space to "4". If no
                                       // number can be read, the previous count stays.
                                       const int n = o.section(u' ', 0, 0).toInt(&ok);
                                       if (ok) *count = n;
                                     }});
        choice->setObjectName(u"sectionCount"_s);
        choice->combo()->setAccessibleName(u"Number of Sections"_s);
        col->addWidget(new FieldLabel(u"Number of Sections"_s, choice));
        capacity->setObjectName(u"classCapacity"_s);
        digitsOnly(capacity);
        col->addWidget(new FieldLabel(u"Capacity / Section (1–200)"_s, capacity));
        auto *picker = new KvPicker({.label = {},
                                     .value = QString(),
                                     .choices = withFirst(u"Applied to all new sections"_s, teachers),
                                     .onChanged = [teacher](QString id) { *teacher = id; },
                                     .hint = u"Applied to all new sections"_s});
        picker->setObjectName(u"classTeacher"_s);
        picker->combo()->setAccessibleName(u"Class Teacher (optional)"_s);
        col->addWidget(new FieldLabel(u"Class Teacher (optional)"_s, picker));
        auto *error = errorLine(inner);
        col->addWidget(error);
        col->addStretch(1);
        QPushButton *ok = nullptr;
        outer->addLayout(buttonRow(d, u"addClassSubmit"_s, u"Add Class"_s, &ok));
        // textEdited fires for the user's typing and not for setText, so a message goes away as
        // soon as either field is corrected.
        for (QLineEdit *f : {name, capacity})
          QObject::connect(f, &QLineEdit::textEdited, error, [error] { showError(error, {}); });
        // Capacity is checked first, so add never runs with one that did not parse. The name goes
        // to add exactly as typed, and judging it is left to that function.
        QObject::connect(ok, &QPushButton::clicked, d, [=] {
          const auto cap = parseCapacity(capacity->text());
          if (!cap) {
            showError(error, u"Capacity must be between 1 and 200."_s);
            return;
          }
          if (const auto refusal = add(name->text(), *cap, *count, *teacher)) {
            showError(error, *refusal);
            return;
          }
          *added = true;
          d->accept();
        });
        // Focus waits for the next turn of the event loop, after the form is built. With the field
        // as context, the call is dropped if the field is gone by then.
        QTimer::singleShot(0, name, [name] { name->setFocus(); });
      },
      context ? context->window() : nullptr);
  // The dialog is deleted once it closes, so nothing after the wait may touch it or its fields;
  // the shared flag is still valid.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->resize(420, 520);
  co_await openAndWait(dialog);
  co_return *added;
}

// Empty when cancelled, otherwise the text as typed, without trimming or checking. An emptied
// field therefore returns a set but empty string, which the caller must tell apart from a cancel.
QCoro::Task<std::optional<QString>> renameClassDialog(QWidget *context, QString fullLabel, QString name) {
  auto result = std::make_shared<std::optional<QString>>();
  auto *dialog = new KvFieldsDialog(
      {name},
      [&](KvFieldsDialog *d, const QList<QLineEdit *> &fields) {
        d->setObjectName(u"renameClassDialog"_s);
        d->setWindowTitle(u"Rename "_s + fullLabel);
        d->setFixedWidth(360);
        auto *col = new QVBoxLayout(d);
        col->setContentsMargins(20, 18, 20, 16);
        col->addWidget(textLine(u"Rename "_s + fullLabel, d, Kv::ink, 17, 700));
        QLineEdit *field = fields[0];
        field->setObjectName(u"renameField"_s);
        field->setAccessibleName(u"Class name"_s);
        col->addWidget(field);
        QPushButton *ok = nullptr;
        col->addLayout(buttonRow(d, u"saveName"_s, u"Save name"_s, &ok));
        // Shared by the button and the Return key in the field, so both store the text before the
        // dialog closes.
        const auto save = [d, field, result] {
          *result = field->text();
          d->accept();
        };
        QObject::connect(ok, &QPushButton::clicked, d, save);
        QObject::connect(field, &QLineEdit::returnPressed, d, save);
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
      },
      context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_await openAndWait(dialog);
  co_return *result;
}

// Empty when cancelled, otherwise both values, even if neither was changed. Nothing is stored
// here.
QCoro::Task<std::optional<SectionEdit>> editSectionDialog(QWidget *context, QString title, int capacity,
                                                          QString teacher, std::vector<Choice> teachers) {
  auto result = std::make_shared<std::optional<SectionEdit>>();
  // Starts as the current teacher, so saving without touching the picker keeps the assignment.
  // Picking the first entry makes it an empty id.
  auto chosen = std::make_shared<QString>(teacher);
  auto *dialog = new KvFieldsDialog(
      {QString::number(capacity)},
      [&](KvFieldsDialog *d, const QList<QLineEdit *> &fields) {
        d->setObjectName(u"editSectionDialog"_s);
        d->setWindowTitle(title);
        d->setFixedWidth(420);
        auto *col = new QVBoxLayout(d);
        col->setContentsMargins(20, 18, 20, 16);
        col->setSpacing(10);
        col->addWidget(textLine(title, d, Kv::ink, 17, 700));
        auto *picker = new KvPicker({.label = {},
                                     .value = teacher,
                                     .choices = withFirst(u"Assign class teacher"_s, teachers),
                                     .onChanged = [chosen](QString id) { *chosen = id; },
                                     .hint = u"Select…"_s});
        picker->setObjectName(u"sectionTeacher"_s);
        picker->combo()->setAccessibleName(u"Class teacher"_s);
        col->addWidget(new FieldLabel(u"Class teacher"_s, picker));
        QLineEdit *cap = fields[0];
        cap->setObjectName(u"sectionCapacity"_s);
        digitsOnly(cap);
        col->addWidget(new FieldLabel(u"Capacity (1–200)"_s, cap));
        auto *error = errorLine(d);
        col->addWidget(error);
        QPushButton *ok = nullptr;
        col->addLayout(buttonRow(d, u"sectionDone"_s, u"Done"_s, &ok));
        QObject::connect(cap, &QLineEdit::textEdited, error, [error] { showError(error, {}); });
        QObject::connect(ok, &QPushButton::clicked, d, [=] {
          // A capacity that does not parse leaves result empty and the dialog open, so the caller
          // never receives a half-valid edit.
          const auto parsed = parseCapacity(cap->text());
          if (!parsed) {
            showError(error, u"Capacity must be between 1 and 200."_s);
            return;
          }
          *result = SectionEdit{*parsed, *chosen};
          d->accept();
        });
      },
      context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_await openAndWait(dialog);
  co_return *result;
}

} // namespace kavrel::setup
