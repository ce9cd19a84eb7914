/*
 * Builds a modal question in code, waits for it to close and returns the e-mail and role typed
 * there. The Add button checks the address and stores the answer before accepting, because the
 * dialog deletes itself on closing and its fields cannot be read afterwards. Any ending other than
 * acceptance gives no value.
 */
#include "features/superadmin/add_member_dialog.h"

#include "core/forms/people_rules.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<std::pair<QString, QString>>> askNewMember(QWidget *context) {
  QPointer<QDialog> dialog = new QDialog(context);
  dialog->setObjectName(u"addMemberDialog"_s);
  dialog->setWindowTitle(u"Add member"_s);
  // Closing destroys the dialog and its child widgets, so nothing after the wait may touch email,
  // role or error.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = new QLabel(u"Add member"_s, dialog);
  applyHead(heading, Kv::head(17));
  box->addWidget(heading);
  auto *email = new QLineEdit(dialog);
  email->setObjectName(u"memberEmail"_s);
  email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  box->addWidget(new FieldLabel(u"Email of an existing login"_s, email));
  auto *error = plainLine(QString(), dialog, Kv::danger, 12.5, 600);
  error->setObjectName(u"memberError"_s);
  error->hide();
  box->addWidget(error);
  auto *role = new QComboBox(dialog);
  role->setObjectName(u"memberRole"_s);
  const std::pair<const char16_t *, const char16_t *> roles[] = {
      {u"principal", u"Principal"}, {u"teacher", u"Teacher"},       {u"student", u"Student"}, {u"parent", u"Parent"},
      {u"staff", u"Staff"},         {u"accountant", u"Accountant"}, {u"hr", u"HR"}};
  for (const auto &[key, label] : roles) role->addItem(QString::fromUtf16(label), QString::fromUtf16(key));
  // Index 1 is Teacher, the second entry of the list above; reordering the list changes the
  // preselected role.
  role->setCurrentIndex(1);
  box->addWidget(new FieldLabel(u"Role"_s, role));
  box->addWidget(plainLine(u"The person must already have a Kavrel account."_s, dialog, Kv::muted, 12));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"cancel"_s);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  buttons->addWidget(cancel);
  auto *add = new QPushButton(u"Add"_s, dialog);
  add->setObjectName(u"add"_s);
  add->setProperty("kind", u"filled"_s);
  // As the default button, Add is also pressed by Enter in the e-mail field.
  add->setDefault(true);
  buttons->addWidget(add);
  box->addLayout(buttons);
  // Lives in the coroutine frame, which stays alive while the wait below is suspended, so the
  // click handler can fill it through a reference.
  std::optional<std::pair<QString, QString>> chosen;
  QObject::connect(add, &QPushButton::clicked, dialog, [dialog, email, role, error, &chosen] {
    const QString e = email->text().trimmed();
    if (!isEmailAddress(e)) {
      error->setText(u"Enter a valid email address."_s);
      error->show();
      return;
    }
    const QString r = role->currentData().toString();
    chosen = std::pair{e, r.isEmpty() ? u"teacher"_s : r};
    dialog->accept();
  });
  email->setFocus();
  const int result = co_await openAndWait(dialog);
  // Cancel, Escape and closing the window all end here with no answer.
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return chosen;
}

} // namespace kavrel::superadmin
