/*
 * Collects the old and new password in a sheet, sends the change and reports the outcome.
 * changePassword opens the sheet and waits for it; save checks the fields, locks the sheet through
 * setBusy, calls the service and then either shows an error for another try or finishes the sheet.
 * busy_ is the shared guard: while it is set, save, reject and closeEvent refuse. For some roles a
 * success also shows a message for signOutPause and then logs the session out.
 */
#include "features/account/change_password_sheet.h"

#include "core/api/auth_api.h"
#include "core/net/reply_end.h"
#include "core/session/session.h"
#include "features/account/password_rules.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"
#include "features/common/length_limit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::account {

// Static and writable, so one assignment changes the pause for all sheets.
std::chrono::milliseconds ChangePasswordSheet::signOutPause{1500};

namespace {

QLineEdit *passwordField(QWidget *parent, const QString &name, const QString &caption, QVBoxLayout *into,
                         QWidget *trailing = nullptr) {
  auto *label = new QLabel(caption, parent);
  label->setFont(kvFont(13, 600));
  into->addWidget(label);
  auto *field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  // The current password gets no limit here, so an existing one longer than 128 characters can
  // still be typed in full.
  if (name != u"currentPassword") limitLength(field, 128);
  field->setAccessibleName(caption);
  label->setBuddy(field);
  if (trailing) {
    auto *line = new QHBoxLayout;
    line->addWidget(field, 1);
    line->addWidget(trailing);
    into->addLayout(line);
  } else {
    into->addWidget(field);
  }
  return field;
}

QLabel *note(QWidget *parent, const QString &name, Argb color) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(13, 500));
  setTextColor(l, color);
  // Hidden until there is something to say; setBusy also takes a hidden success_ to mean no
  // success yet.
  l->hide();
  return l;
}

} // namespace

ChangePasswordSheet::ChangePasswordSheet(QWidget *parent) : BottomSheet(parent, 0.92, true) {
  setObjectName(u"changePasswordSheet"_s);
  setAccessibleName(u"Change Password"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 8, 20, 20);
  box->setSpacing(8);
  auto *title = new QLabel(u"Change Password"_s, body());
  title->setFont(kvFont(18, 700));
  box->addWidget(title);
  auto *hint = new QLabel(u"At least 8 characters, different from the current one. A mix of words, numbers and "
                          "symbols is harder to guess."_s,
                          body());
  hint->setWordWrap(true);
  hint->setFont(kvFont(13));
  setTextColor(hint, Kv::muted);
  box->addWidget(hint);

  eye_ = new QToolButton(body());
  eye_->setObjectName(u"showPasswords"_s);
  eye_->setAutoRaise(true);
  eye_->setIconSize({20, 20});
  current_ = passwordField(body(), u"currentPassword"_s, u"Current Password *"_s, box, eye_);
  next_ = passwordField(body(), u"newPassword"_s, u"New Password *"_s, box);
  confirm_ = passwordField(body(), u"confirmPassword"_s, u"Confirm New Password *"_s, box);
  // Must follow the creation of eye_ and the three fields, since it touches all of them; it also
  // gives the eye its first icon and tooltip.
  setShown(false);
  connect(eye_, &QToolButton::clicked, this, [this] { setShown(!shown_); });

  success_ = note(body(), u"passwordSuccess"_s, Kv::okText);
  error_ = note(body(), u"passwordError"_s, Kv::danger);
  box->addWidget(success_);
  box->addWidget(error_);
  update_ = new QPushButton(u"Update Password"_s, body());
  update_->setObjectName(u"updatePassword"_s);
  update_->setProperty("kind", u"filled"_s);
  update_->setDefault(true);
  box->addWidget(update_);
  connect(update_, &QPushButton::clicked, this, [this] { save(); });
  connect(confirm_, &QLineEdit::returnPressed, this, [this] {
    // Enter does not go through the button here, so its disabled state has to be checked by hand.
    if (update_->isEnabled()) save();
  });
}

void ChangePasswordSheet::setShown(bool shown) {
  shown_ = shown;
  for (QLineEdit *f : {current_, next_, confirm_}) f->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  const QString tip = shown ? u"Hide passwords"_s : u"Show passwords"_s;
  eye_->setToolTip(tip);
  eye_->setAccessibleName(tip);
  eye_->setIcon(shown ? kvKeyIcon(u"eye-off"_s, QColor::fromRgba(Kv::muted)) : kvIcon(KvIcon::eye, Kv::muted));
}

void ChangePasswordSheet::setBusy(bool busy) {
  busy_ = busy;
  update_->setText(busy ? u"Updating…"_s : u"Update Password"_s);
  update_->setEnabled(!busy && success_->isHidden());
  for (QLineEdit *f : {current_, next_, confirm_}) f->setReadOnly(busy);
}

void ChangePasswordSheet::reject() {
  if (busy_) return; // the answer is on its way; it shows here
  BottomSheet::reject();
}

void ChangePasswordSheet::closeEvent(QCloseEvent *e) {
  if (busy_) {
    e->ignore();
    return;
  }
  BottomSheet::closeEvent(e);
}

QCoro::Task<void> ChangePasswordSheet::save() {
  if (busy_) co_return;
  if (const auto problem = newPasswordProblem(current_->text(), next_->text(), confirm_->text())) {
    error_->setText(*problem);
    error_->show();
    co_return;
  }
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (!session) co_return;
  setBusy(true);
  error_->hide();
  QPointer self(this);
  QPointer<Session> held(session);
  bool changed = false;
  try {
    AuthApi api(session->client);
    co_await api.changePassword(current_->text(), next_->text());
    // Reached only if the request did not throw. A std::exception leaves it false, and the
    // exception's own text is not shown.
    changed = true;
  } catch (const std::exception &) {
  }
  // The sheet can be destroyed while the request runs, and its members must not be touched then.
  if (!self) co_return;
  if (!changed) {
    setBusy(false);
    error_->setText(u"Couldn't change password — check your current password."_s);
    error_->show();
    co_return;
  }
  // A session without a role is tested as an empty string. busy_ is still set through the pause,
  // so reject and closeEvent keep refusing while the message shows.
  if (signsOutAfterPasswordChange(session->role().value_or(QString()))) {
    success_->setText(u"Password changed. Signing you out: sign in again with the new password."_s);
    success_->show();
    update_->setEnabled(false);
    // a sheet closed during the pause frees its wait at once
    const bool waited = co_await pauseFor(signOutPause, this);
    if (!waited || !self) co_return;
    // Cleared before finishing, because closeEvent ignores a close while it is set.
    busy_ = false;
    finishWith(true);
    // The finished sheet may be gone by now, so logout goes through the local guarded pointer and
    // uses no member.
    if (held) co_await held->logout();
    co_return;
  }
  busy_ = false;
  finishWith(true);
}

QCoro::Task<void> changePassword(QWidget *context) {
  QPointer<QWidget> at(context);
  auto *sheet = new ChangePasswordSheet(context);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  // The sheet deletes itself on closing, so only the awaited result is read afterwards. A
  // cancelled sheet or a vanished context shows no message.
  if (!at || result != QDialog::Accepted) co_return;
  showSnack(at, u"Password changed successfully"_s);
}

} // namespace kavrel::account
