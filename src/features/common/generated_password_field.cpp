/*
 * Puts a password line, a show or hide button and a Generate button in one row, under a caption if
 * one is given. The text lives in the line edit alone, and setShown() keeps the echo mode, the
 * icon and the tip in step with shown_. Typing and Generate both report through onChanged_, while
 * setValue() stays silent, so an owner can write the value back from its callback without starting
 * a loop.
 */
#include "features/common/generated_password_field.h"

#include "core/forms/staff_password.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

GeneratedPasswordField::GeneratedPasswordField(const QString &caption, const QString &value, const QString &hint,
                                               std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  auto *line = new QWidget;
  auto *row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  edit_ = new QLineEdit(value, line);
  edit_->setObjectName(u"passwordText"_s);
  edit_->setEchoMode(QLineEdit::Password);
  // no predictive input or autocorrection on a secret
  edit_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  if (!hint.isEmpty()) edit_->setPlaceholderText(hint);
  // textEdited fires for the user's own edits and not for setText(). With textChanged, setValue()
  // would call back as well and generate() would report twice.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString &t) {
    if (onChanged_) onChanged_(t);
  });
  row->addWidget(edit_, 1);
  eye_ = new QToolButton(line);
  eye_->setObjectName(u"passwordShow"_s);
  eye_->setAutoRaise(true);
  connect(eye_, &QToolButton::clicked, this, [this] { setShown(!shown_); });
  row->addWidget(eye_);
  generate_ = new QPushButton(u"Generate"_s, line);
  generate_->setObjectName(u"passwordGenerate"_s);
  generate_->setProperty("kind", u"text"_s);
  connect(generate_, &QPushButton::clicked, this, [this] { generate(); });
  row->addWidget(generate_);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // a form that draws its own captions passes none
  if (caption.isEmpty()) column->addWidget(line);
  else column->addWidget(new FieldLabel(caption, line, this));
  if (!caption.isEmpty()) edit_->setAccessibleName(caption);
  // Gives the eye button its first icon, tip and accessible name.
  setShown(false);
}

QString GeneratedPasswordField::text() const { return edit_->text(); }

void GeneratedPasswordField::setShown(bool on) {
  shown_ = on;
  edit_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
  eye_->setIcon(kvKeyIcon(on ? u"eye-off"_s : u"eye"_s, kvColor(Kv::ink)));
  const QString tip = on ? u"Hide"_s : u"Show"_s;
  eye_->setToolTip(tip);
  eye_->setAccessibleName(tip);
}

void GeneratedPasswordField::generate() {
  const QString password = generateStaffPassword();
  edit_->setText(password);
  // Nobody typed this password, so it is shown at once for the user to read.
  setShown(true);
  // setText() above does not emit textEdited, so the owner has to be told here.
  if (onChanged_) onChanged_(password);
}

void GeneratedPasswordField::setValue(const QString &value) {
  // Setting the same text again would still move the cursor to the end and clear the undo history,
  // which would disturb someone typing in the middle while the owner echoes each change.
  if (value != edit_->text()) edit_->setText(value);
}

} // namespace kavrel
