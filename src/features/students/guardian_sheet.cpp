/*
 * Builds one form for two jobs: without a record it adds a guardian to a picked student, with one
 * it edits that record. Changes to the first name or the picked student run sync(), which opens or
 * closes the Save button by ready() and busy_. save() sends the request itself and leaves the form
 * open when that fails. The caller only awaits run(), which also disposes of the sheet.
 */
#include "features/students/guardian_sheet.h"

#include "core/api/erp_api.h"
#include "core/values/field_read.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/students/family_rules.h"
#include "features/students/student_picker.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

// The client is kept by reference and has to outlive the sheet; the record and the students are
// the sheet's own.
GuardianSheet::GuardianSheet(std::optional<Json> record, std::vector<StudentRecord> students, ApiClient &client, QWidget *parent)
    : BottomSheet(parent, 0.96), record_(std::move(record)), students_(std::move(students)), client_(client) {
  setObjectName(u"guardianSheet"_s);
  // guardianRelation() narrows the value to one of the four the combo box holds, so findData()
  // below always finds an entry.
  relation_ = record_ ? guardianRelation(*record_) : u"guardian"_s;
  const QString title = record_ ? u"Edit guardian"_s : u"Add a guardian"_s;
  QVBoxLayout *box = sheetColumn(this, title);
  // Editing never changes whose guardian it is, so picker_ stays null then. ready(), pick() and
  // save() all rely on that null.
  if (!record_) {
    picker_ = new StudentPicker(students_, u"Whose guardian?"_s, u"Type a student name"_s, false);
    picker_->setFinder(rollFinder(client_));
    connect(picker_, &StudentPicker::changed, this, [this] { sync(); });
    box->addWidget(picker_);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    box->addWidget(line);
  }
  const auto field = [&](const char *key, const QString &name) {
    auto *e = new QLineEdit(record_ ? fieldText(*record_, key) : QString());
    e->setObjectName(name);
    return e;
  };
  first_ = field("first_name", u"firstName"_s);
  last_ = field("last_name", u"lastName"_s);
  auto *names = new QHBoxLayout;
  names->addWidget(new FieldLabel(u"First name"_s, first_));
  names->addWidget(new FieldLabel(u"Last name"_s, last_));
  box->addLayout(names);
  connect(first_, &QLineEdit::textChanged, this, [this] { sync(); });
  relationBox_ = new QComboBox;
  relationBox_->setObjectName(u"relation"_s);
  for (const QString &r : {u"father"_s, u"mother"_s, u"guardian"_s, u"other"_s}) relationBox_->addItem(r.left(1).toUpper() + r.mid(1), r);
  relationBox_->setCurrentIndex(relationBox_->findData(relation_));
  connect(relationBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    relation_ = i >= 0 ? relationBox_->itemData(i).toString() : u"guardian"_s;
  });
  box->addWidget(new FieldLabel(u"Relation"_s, relationBox_));
  phone_ = field("phone", u"phone"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  box->addWidget(new FieldLabel(u"Phone"_s, phone_));
  email_ = field("email", u"email"_s);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  box->addWidget(new FieldLabel(u"Email"_s, email_));
  save_ = textButton(u"Save"_s, u"save"_s, u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(save_);
  box->addStretch(1);
  // sync() writes to save_, so its first call has to wait until the button, the fields and the
  // picker exist.
  sync();
}

// Good for one use, as the sheet is deleted once the wait ends. The pointer is checked because the
// sheet may be destroyed with its parent meanwhile, which counts as not saved. An accepted result
// must also carry a true value.
QCoro::Task<bool> GuardianSheet::run() {
  QPointer self(this);
  const int result = co_await openAndWait(this);
  const bool saved = self && result == QDialog::Accepted && value() && value()->toBool();
  if (self) deleteLater();
  co_return saved;
}

// Needs a first name that is not blank and, for a new guardian, a picked student. The last name,
// phone and email may stay empty.
bool GuardianSheet::ready() const { return !first_->text().trimmed().isEmpty() && (record_ || (picker_ && picker_->picked())); }

void GuardianSheet::pick(const QString &studentId) {
  if (picker_) picker_->pick(studentId);
}

void GuardianSheet::sync() {
  save_->setEnabled(ready() && !busy_);
  save_->setText(busy_ ? u"Saving…"_s : u"Save"_s);
}

QCoro::Task<void> GuardianSheet::save() {
  // save() is public and can be called without the button, so the conditions are tested again
  // here.
  if (!ready() || busy_) co_return;
  // Set before the first wait, so a second click during the request returns at the check above.
  busy_ = true;
  sync();
  const Json body = guardianBody(first_->text(), last_->text(), relation_, phone_->text(), email_->text());
  QString studentId;
  if (picker_ && picker_->picked()) studentId = *picker_->picked();
  QPointer self(this);
  ErpApi api(once(this, client_));
  // no ?: over the two tasks: g++ 12 mishandles a conditional of temporaries in a coroutine
  bool stored = false;
  if (record_) stored = co_await closeOnceStored(this, api.updateGuardian(fieldText(*record_, "id"), body), u"Could not save: "_s);
  else stored = co_await closeOnceStored(this, api.addGuardian(studentId, body), u"Could not save: "_s);
  // After a failure the typed values are still in the form, and clearing busy_ lets the user try
  // again.
  if (stored || !self) co_return;
  busy_ = false;
  sync();
}

} // namespace kavrel::students
