/*
 * Asks a yes/no question in a modal dialog and awaits the answer. buildConfirm() makes and wires
 * the whole dialog, and the coroutine only opens it, waits and compares the result. When text has
 * to be typed first, the confirming button starts disabled and follows each edit of the field.
 */
#include "features/common/confirm_dialog.h"

#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
// Built outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
QDialog *buildConfirm(QWidget *context, const ConfirmArgs &args) {
  // Without a context the dialog has no parent; with one it dies with that window.
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"confirmDialog"_s);
  dialog->setWindowTitle(args.title);
  dialog->setAccessibleName(args.title);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->setSpacing(10);
  auto *title = new QLabel(args.title, dialog);
  title->setObjectName(u"confirmTitle"_s);
  title->setTextFormat(Qt::PlainText);
  title->setFont(kvFont(17, 700));
  title->setWordWrap(true);
  box->addWidget(title);
  auto *text = new QLabel(args.text, dialog);
  text->setObjectName(u"confirmText"_s);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setMinimumWidth(280);
  box->addWidget(text);
  QLineEdit *typed = nullptr;
  if (args.typedLabel) {
    auto *label = new QLabel(*args.typedLabel, dialog);
    label->setTextFormat(Qt::PlainText);
    box->addWidget(label);
    typed = new QLineEdit(dialog);
    typed->setObjectName(u"confirmTyped"_s);
    typed->setAccessibleName(*args.typedLabel);
    label->setBuddy(typed);
    box->addWidget(typed);
  }
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(args.cancel, dialog);
  cancel->setObjectName(u"confirmCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(args.confirm, dialog);
  ok->setObjectName(u"confirmOk"_s);
  ok->setProperty("kind", args.danger ? u"danger"_s : u"filled"_s);
  // The disabled fill is spelled out because a danger question may also ask for typed text, which
  // starts with the button disabled.
  if (args.danger) ok->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 8px 16px; } QPushButton:disabled { background: %2; }"_s.arg(kvCss(Kv::danger), kvCss(Kv::neutralFill)));
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  if (typed) {
    // Copied so that the lambda keeps the check itself and no reference to args. Without a check,
    // any non-empty text enables the button, even a single space.
    const auto check = args.typedOk;
    ok->setEnabled(false);
    QObject::connect(typed, &QLineEdit::textChanged, ok, [ok, check](const QString &t) { ok->setEnabled(check ? check(t) : !t.isEmpty()); });
    typed->setFocus();
  } else {
    // With nothing to type, the confirming button answers Enter.
    ok->setDefault(true);
  }
  return dialog;
}
} // namespace

QCoro::Task<bool> confirmDialog(QWidget *context, ConfirmArgs args) {
  // Guarded because the window that owns the dialog may be destroyed during the wait;
  // deleteLater() is then skipped.
  QPointer<QDialog> dialog = buildConfirm(context, args);
  const int result = co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}

} // namespace kavrel
