/*
 * Builds a modal form with one phone field and runs the caller's save coroutine from submit().
 * While a save is under way busy_ is set: the buttons are off, reject() ignores Escape and the
 * window's close button, and a second submit() returns at once. The dialog closes as accepted when
 * the save ends without an exception; otherwise it stays open for another try.
 */
#include "features/account/phone_edit_dialog.h"

#include "core/net/api_error.h"
#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::account {

using namespace Qt::StringLiterals;

PhoneEditDialog::PhoneEditDialog(const QString &phone, SaveOperation save, QWidget *parent)
    : QDialog(parent ? parent->window() : nullptr), save_(std::move(save)) {
  setObjectName(u"phoneEditDialog"_s);
  setWindowTitle(u"Edit Profile"_s);
  setModal(true);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(22, 20, 22, 18);
  box->setSpacing(10);
  auto *title = new QLabel(u"Edit Profile"_s, this);
  title->setFont(kvFont(18, 700));
  box->addWidget(title);
  phone_ = new QLineEdit(phone, this);
  phone_->setObjectName(u"phone"_s);
  phone_->setAccessibleName(u"Phone"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  auto *field = new FieldLabel(u"Phone"_s, phone_, this);
  // Leaves 60 pixels of the parent window free, up to a width of 380: a 400-wide window gives 340,
  // an 800-wide one 380.
  field->setMinimumWidth(std::min(380, parent ? parent->window()->width() - 60 : 380));
  box->addWidget(field);
  error_ = new QLabel(this);
  error_->setObjectName(u"phoneError"_s);
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setFont(kvFont(13, 500));
  setTextColor(error_, Kv::danger);
  error_->hide();
  box->addWidget(error_);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(u"Cancel"_s, this);
  cancel_->setObjectName(u"cancel"_s);
  // Push buttons in a dialog are auto-default, so without this Return could press Cancel.
  cancel_->setAutoDefault(false);
  saveButton_ = new QPushButton(u"Save Changes"_s, this);
  saveButton_->setObjectName(u"saveChanges"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  actions->addWidget(cancel_);
  actions->addWidget(saveButton_);
  box->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { submit(); });
  connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(); });
  phone_->setFocus();
}

void PhoneEditDialog::setBusy(bool busy) {
  busy_ = busy;
  cancel_->setEnabled(!busy);
  saveButton_->setEnabled(!busy);
  saveButton_->setText(busy ? u"Saving…"_s : u"Save Changes"_s);
}

void PhoneEditDialog::reject() {
  if (busy_) return;
  QDialog::reject();
}

QCoro::Task<void> PhoneEditDialog::submit() {
  if (busy_) co_return;
  setBusy(true);
  error_->hide();
  // The dialog may be destroyed while the save is awaited. This pointer has to be tested before a
  // member is touched again, so the outcome is kept in a local until then.
  QPointer self(this);
  std::optional<QString> failure;
  try {
    co_await save_(phone_->text());
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  setBusy(false);
  if (!failure) {
    done(QDialog::Accepted);
    co_return;
  }
  // A failure with a blank message is still a failure, which the optional keeps apart from
  // success; it gets the general text.
  const QString text = failure->trimmed();
  error_->setText(text.isEmpty() ? u"Couldn't save — please try again."_s : text);
  error_->show();
}

} // namespace kavrel::account
