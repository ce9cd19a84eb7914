/*
 * Builds the add and edit form and the record page for one staff member of the platform-wide roll.
 * The form fills in the hooks that RollFormScreen declares: its constructor lays the fields into
 * edits_ and hands the page to finish(), while the overrides check the values, add the status and
 * send a create or an update. Whether a row was passed in decides between the two modes
 * throughout. The record page draws its sections from the row it was given, once on construction
 * and again each time it is shown.
 */
#include "features/superadmin/platform_staff_screens.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/platform_roll.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/superadmin/platform_roll_screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

PlatformStaffFormScreen::PlatformStaffFormScreen(std::optional<Json> row, QWidget *parent)
    : RollFormScreen(std::move(row), parent) {
  setObjectName(u"platformStaffForm"_s);
  // Without a row an empty object stands in, so the code below can hold r without testing the
  // optional. In add mode neither the status nor the initial texts are read from it.
  const Json r = row_.value_or(Json::object());
  // a status outside the two choices (on leave, say) is kept, not turned into "active"
  status_ = adding() ? u"active"_s : staffFormStatus(r);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 32);
  col->setSpacing(4);
  const auto initial = [&](const char *key) { return adding() ? QString() : rollText(r, key); };
  // The employee number is asked for only on creation. The edit form has no field for it, which is
  // why missing() demands it only when adding.
  if (adding()) edits_[u"employee_no"_s] = rollField(col, u"employee_no"_s, u"Employee No *"_s, {});
  edits_[u"first_name"_s] = rollField(col, u"first_name"_s, u"First name *"_s, initial("first_name"));
  edits_[u"last_name"_s] = rollField(col, u"last_name"_s, u"Last name"_s, initial("last_name"));
  // A new member starts as Teacher, which can be typed over; an edit shows the stored designation,
  // even when that is blank.
  edits_[u"designation"_s] =
      rollField(col, u"designation"_s, u"Designation"_s, adding() ? u"Teacher"_s : initial("designation"));
  edits_[u"email"_s] = rollField(col, u"email"_s, u"Email"_s, initial("email"));
  edits_[u"email"_s]->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  edits_[u"phone"_s] = rollField(col, u"phone"_s, u"Phone"_s, initial("phone"));
  edits_[u"phone"_s]->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  if (!adding()) {
    std::vector<Choice> choices{{u"active"_s, u"Active"_s}, {u"inactive"_s, u"Inactive"_s}};
    // A status_ of "on_leave" gives three choices: active, inactive and on_leave. Without the
    // extra entry the picker would hold a value that its own list does not contain.
    if (status_ != u"active" && status_ != u"inactive") choices.push_back({status_, choiceLabel(status_)});
    // The picker writes straight to status_, where addChoices() finds it, so the widget is not
    // read again later. An emptied choice falls back to active, so a change never leaves the
    // status blank.
    auto *status = new KvPicker({.label = u"Status"_s,
                                 .value = status_,
                                 .choices = choices,
                                 .onChanged = [this](QString v) { status_ = v.isEmpty() ? u"active"_s : v; },
                                 .labelAbove = true},
                                page);
    status->setObjectName(u"statusPicker"_s);
    col->addWidget(status);
    col->addSpacing(8);
  }
  finish(col, page, adding() ? u"Add staff"_s : u"Edit staff"_s);
}

QString PlatformStaffFormScreen::submitLabel() const { return adding() ? u"Create staff"_s : u"Save changes"_s; }
QString PlatformStaffFormScreen::doneMessage() const {
  return adding() ? u"Staff member added"_s : u"Staff member updated"_s;
}
// The status is not one of the text fields in edits_, so it joins the values here. Add mode shows
// no picker and passes on the active set by the constructor.
void PlatformStaffFormScreen::addChoices(QHash<QString, QString> &v) const { v.insert(u"status"_s, status_); }

// Returns nothing when the form is complete, else the sentence to show. Texts are trimmed, so
// spaces count as empty: a first name with an employee number of two spaces fails when adding, and
// the same values pass when editing.
std::optional<QString> PlatformStaffFormScreen::missing(const QHash<QString, QString> &v) const {
  if (!v.value(u"first_name"_s).trimmed().isEmpty() && !(adding() && v.value(u"employee_no"_s).trimmed().isEmpty()))
    return std::nullopt;
  return adding() ? u"Employee No and first name are required."_s : u"First name is required."_s;
}

// Errors from either request are not caught here and travel on to whoever awaits the task.
QCoro::Task<void> PlatformStaffFormScreen::send(ErpApi &erp, QHash<QString, QString> v) {
  if (adding()) {
    Json body = staffCreateBody(v);
    co_await erp.createStaff(std::move(body));
  } else {
    // The id comes from the row and not from the form. row_ may be dereferenced here because this
    // branch runs only when a row was given.
    const QString id = fieldText(*row_, "id");
    Json body = staffUpdateBody(v);
    co_await erp.updateStaff(id, std::move(body));
  }
}

PlatformStaffDetailScreen::PlatformStaffDetailScreen(Json row, QWidget *parent) : QWidget(parent), row_(std::move(row)) {
  setObjectName(u"platformStaffDetail"_s);
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(12, 12, 12, 32);
  column_->setSpacing(0);
  // The page title is settled once, here; draw() refills only the column beneath it.
  const QString name = rollNameOf(row_);
  rollPage(this, name.isEmpty() ? u"Staff member"_s : name, page);
  draw();
}

void PlatformStaffDetailScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  draw(); // the entered school is known once the page stands in the window
}

// Can run any number of times: the column is emptied first, so the call from showEvent() replaces
// the four sections and the trailing stretch instead of adding a second set.
void PlatformStaffDetailScreen::draw() {
  clearLayout(column_);
  column_->addWidget(rollSection(u"Identity"_s, {{u"Employee no"_s, rollText(row_, "employee_no")},
                                                 {u"Full name"_s, rollNameOf(row_)},
                                                 {u"Designation"_s, rollText(row_, "designation")},
                                                 {u"Status"_s, platformTitleCase(rollText(row_, "status"))}}));
  // The school's name is looked up through this widget as well as the row, so it can differ
  // between the draw in the constructor and the one on show.
  column_->addWidget(rollSection(u"Contact"_s, {{u"School"_s, rollSchoolName(this, row_)},
                                                {u"Email"_s, rollText(row_, "email")},
                                                {u"Phone"_s, rollText(row_, "phone")}}));
  column_->addWidget(rollSection(u"Portal access"_s, portalLines(row_)));
  column_->addWidget(rollSection(u"Additional details"_s, profileRows(row_)));
  column_->addStretch(1);
}

} // namespace kavrel::superadmin
