/*
 * Builds a one-field dialog from an AskText, opens it and suspends the caller until it closes,
 * then reads the text and disposes of the dialog.
 */
#include "ask_text_dialog.h"

#include "features/common/kv_fields_dialog.h"
#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"
#include "features/common/plain_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> askText(QWidget *parent, AskText ask) {
  // The builder captures its own copy of ask, so it does not depend on the coroutine's parameter.
  auto *dialog = new KvFieldsDialog({ask.initial}, [ask](KvFieldsDialog *d, const QList<QLineEdit *> &fields) {
    d->setWindowTitle(ask.title);
    d->setObjectName(u"askTextDialog"_s);
    auto *layout = new QVBoxLayout(d);
    auto *title = plainLabel(ask.title);
    applyHead(title, Kv::head(18));
    // it may name a section or batch ("Zoom link · Class · BCA 2025–28"): a long one wraps
    title->setWordWrap(true);
    auto *text = plainLabel(ask.text);
    text->setWordWrap(true);
    auto *label = plainLabel(ask.label);
    QLineEdit *field = fields.front();
    field->setObjectName(ask.fieldName);
    field->setPlaceholderText(ask.hint);
    field->setAccessibleName(ask.label);
    // These are hints for on-screen keyboards; they do not check that the text is an email
    // address.
    if (ask.email) field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(ask.confirm, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"askTextConfirm"_s);
    ok->setDefault(true);
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole)->setObjectName(u"askTextCancel"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    QObject::connect(field, &QLineEdit::returnPressed, d, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    d->setMinimumWidth(380);
  }, parent ? parent->window() : nullptr);
  // The field is read after the dialog has closed, so closing must not delete it. The
  // deleteLater() below does that instead.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // The dialog can be destroyed during the wait, for example along with its parent window. The
  // guard is then null and the caller gets nothing, as with Cancel.
  QPointer<KvFieldsDialog> guard(dialog);
  dialog->fields().front()->setFocus();
  const int result = co_await openAndWait(dialog);
  std::optional<QString> out;
  if (guard) {
    // Confirming an empty field gives an empty string, which callers can tell from the nullopt of
    // a cancelled dialog.
    if (result == QDialog::Accepted) out = guard->texts().value(0);
    guard->deleteLater();
  }
  co_return out;
}

} // namespace kavrel::auth
