/*
 * Asks for a short note, and for an amount if the caller wants one, in a modal-style question that
 * a coroutine can wait for. buildNote() creates the dialog and wires its rules: the counter, the
 * minimum length and the check of the amount. askNote() opens it, waits, and then finds the fields
 * again by object name, so both must derive those names through fieldName() and amountName(). The
 * caller gets the trimmed texts, or nothing if the dialog was not accepted.
 */
#include "features/fees/note_dialog.h"

#include "core/values/bounded_number.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::fees {

using namespace Qt::StringLiterals;

namespace {

// An empty name leaves the widget without one, so callers name only the parts they need to find.
void name(QWidget *w, const QString &objectName) {
  if (!objectName.isEmpty()) w->setObjectName(objectName);
}

QLabel *greyLine(const QString &text, Argb colour, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  setTextColor(l, colour);
  return l;
}

// The fallback keeps the field findable when the caller gives no name: askNote() uses the result
// of findChild() on this name without a null check.
QString fieldName(const NoteDialogArgs &args) { return args.names.field.isEmpty() ? u"noteField"_s : args.names.field; }
QString amountName(const NoteDialogArgs &args) { return args.names.amount.isEmpty() ? u"noteAmount"_s : args.names.amount; }

// Built outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
QDialog *buildNote(QWidget *context, const NoteDialogArgs &args) {
  // Parented to the whole window of the context, not the widget itself. A null context gives a
  // dialog without a parent.
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  name(dialog, args.names.dialog);
  dialog->setWindowTitle(args.title);
  dialog->setAccessibleName(args.title);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  // A negative spacing means keeping the default of the style; 0 is a real value.
  if (args.spacing >= 0) box->setSpacing(args.spacing);
  auto *title = new QLabel(args.title, dialog);
  title->setTextFormat(Qt::PlainText);
  title->setFont(kvFont(17, 700));
  title->setWordWrap(true);
  box->addWidget(title);
  QLabel *message = greyLine(args.message, args.messageColour, dialog);
  name(message, args.names.message);
  message->setMinimumWidth(300);
  box->addWidget(message);
  auto *caption = new QLabel(args.fieldLabel, dialog);
  caption->setTextFormat(Qt::PlainText);
  box->addWidget(caption);
  auto *field = new QLineEdit(dialog);
  field->setObjectName(fieldName(args));
  field->setAccessibleName(args.fieldLabel);
  field->setPlaceholderText(args.fieldHint);
  // The limit is at least 1, so a maxLength of 0 or less still leaves room for one character, and
  // the counter shows the limit in force.
  const int max = std::max(1, args.maxLength);
  limitLength(field, max);
  caption->setBuddy(field);
  box->addWidget(field);
  auto *counter = new QLabel(u"0/"_s + QString::number(max), dialog);
  name(counter, args.names.counter);
  counter->setAlignment(Qt::AlignRight);
  setTextColor(counter, Kv::muted);
  box->addWidget(counter);
  // Stays null when no amount is asked for; the confirm handler tests it before use.
  QLabel *amountProblem = nullptr;
  if (args.amountLabel) {
    auto *al = new QLabel(*args.amountLabel, dialog);
    al->setTextFormat(Qt::PlainText);
    box->addWidget(al);
    auto *amount = new QLineEdit(dialog);
    amount->setObjectName(amountName(args));
    amount->setAccessibleName(*args.amountLabel);
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    al->setBuddy(amount);
    box->addWidget(amount);
    if (args.amountHint) box->addWidget(greyLine(*args.amountHint, Kv::muted, dialog));
    amountProblem = greyLine(QString(), Kv::danger, dialog);
    amountProblem->setObjectName(amountName(args) + u"Problem"_s);
    amountProblem->hide();
    box->addWidget(amountProblem);
    // textEdited fires only on the user's own typing, so the problem disappears as soon as the
    // amount is being corrected.
    QObject::connect(amount, &QLineEdit::textEdited, amountProblem, &QWidget::hide);
  }
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  name(cancel, args.names.cancel);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(args.confirm, dialog);
  name(ok, args.names.confirm);
  if (args.confirmKind == NoteDialogArgs::Confirm::filled) {
    ok->setProperty("kind", args.danger ? u"danger"_s : u"filled"_s);
    if (args.danger)
      ok->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 8px 16px; }"_s.arg(
          kvCss(Kv::danger)));
    ok->setDefault(true);
  } else {
    ok->setProperty("kind", u"text"_s);
    ok->setStyleSheet(u"QPushButton { color: %1; } QPushButton:disabled { color: %2; }"_s.arg(
        kvCss(args.danger ? Kv::danger : Kv::brand), kvCss(Kv::muted)));
  }
  // The handler below runs only when the text changes, so the state for the still empty field is
  // set here: with a minLength of 1 the button starts disabled.
  ok->setEnabled(args.minLength <= 0);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  QObject::connect(field, &QLineEdit::textChanged, counter, [ok, counter, max, minLength = args.minLength](const QString &t) {
    counter->setText(QString::number(t.size()) + u'/' + QString::number(max));
    // The counter shows every character, but the minimum is tested on the trimmed text: two
    // letters between two spaces show as 4, yet do not satisfy a minLength of 3.
    ok->setEnabled(t.trimmed().size() >= minLength);
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // a typed amount that is no amount keeps the dialog open and says why
  const QString amountLabel = QString(args.amountLabel.value_or(QString())).remove(u" (₹)"_s).trimmed();
  // The pointer from the block above is out of scope, so the field is looked up by name; the
  // result is null when no amount is asked for.
  QLineEdit *amount = dialog->findChild<QLineEdit *>(amountName(args));
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, amount, amountProblem, amountLabel] {
    if (amount && amountProblem) {
      if (const BoundedNumber n = readBounded(amount->text(), amountLabel, optionalRule(amountRule())); n.problem) {
        amountProblem->setText(*n.problem);
        amountProblem->show();
        amount->setFocus();
        return;
      }
    }
    dialog->accept();
  });
  field->setFocus();
  return dialog;
}

} // namespace

// The arguments are taken by value because the names in them are needed again after the wait, when
// the caller's own object may be gone.
QCoro::Task<std::optional<NoteAnswer>> askNote(QWidget *context, NoteDialogArgs args) {
  // The dialog belongs to the window of the context and goes when that window does, even during
  // the wait; the pointer then reads null.
  QPointer<QDialog> dialog = buildNote(context, args);
  const int result = co_await openAndWait(dialog);
  std::optional<NoteAnswer> out;
  // Cancelling gives no answer at all, which differs from an accepted empty note, possible when
  // minLength is 0.
  if (dialog && result == QDialog::Accepted) {
    auto *amount = dialog->findChild<QLineEdit *>(amountName(args));
    out = NoteAnswer{dialog->findChild<QLineEdit *>(fieldName(args))->text().trimmed(),
                     amount ? amount->text().trimmed() : QString()};
  }
  // Deleted only after the texts were read from its fields.
  if (dialog) dialog->deleteLater();
  co_return out;
}

} // namespace kavrel::fees
