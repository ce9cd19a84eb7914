/*
 * Lists the college's departments as tiles and opens a sheet that adds or edits one. The screen
 * fetches the rows, draws a tile for each, and hands the chosen row, or a null one for a new
 * department, to the sheet. The sheet fills its fields from that row, then loads the staff who can
 * be picked as head while the form is already on screen. The head's id is held apart from the
 * combo box, so saving does not depend on that list having arrived.
 */
#include "features/college/college_departments_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/models.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "platform/dialog_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// Builds labels such as "Asha · Lecturer" for a member with no last name. `api` is held by
// reference across the await, so the client must outlive the task.
QCoro::Task<std::vector<Choice>> sessionStaff(ApiClient &api) {
  ErpApi erp(api);
  const std::vector<StaffRecord> staff = co_await erp.allStaff();
  std::vector<Choice> out;
  for (const StaffRecord &s : staff) {
    // A head who is no longer active is therefore missing from the choices; takeStaff() copes with
    // that.
    if (s.status != u"active") continue;
    QStringList name{s.firstName};
    if (s.lastName && !s.lastName->isEmpty()) name << *s.lastName;
    // An empty first name would otherwise leave a stray space at the front of the label.
    name.removeAll(QString());
    out.push_back({s.id, name.join(u' ') + u" · "_s + s.designation});
  }
  co_return out;
}

// With code CS, no head, 3 programmes and no description this gives "CS · Head: Not set · 3
// programmes".
QString departmentLine(const Json &row) {
  const QString hod = str(at(row, "hod"));
  QStringList parts{str(at(row, "code")), u"Head: "_s + (hod.isEmpty() ? u"Not set"_s : hod),
                    plain(at(row, "programmes")) + u" programmes"_s};
  if (const QString d = str(at(row, "description")); !d.isEmpty()) parts << d;
  return parts.join(u" · "_s);
}

// The title is read from `row` before the move, because the base class is initialised ahead of
// `row_`. From there on only `row_` may be used.
DepartmentSheet::DepartmentSheet(Json row, QWidget *parent)
    : CollegeSheet(row.is_object() ? str(at(row, "name")) : u"Add a department"_s, u"Save"_s, parent), row_(std::move(row)) {
  setObjectName(u"departmentSheet"_s);
  setFailureInSheet(true);
  headId_ = str(at(row_, "hod_staff_id"));
  name_ = addTextField(u"name"_s, u"Name"_s, str(at(row_, "name")));
  name_->setObjectName(u"departmentName"_s);
  name_->setPlaceholderText(u"Computer Science"_s);
  limitLength(name_, 120);
  code_ = addTextField(u"code"_s, u"Code"_s, str(at(row_, "code")));
  code_->setObjectName(u"departmentCode"_s);
  code_->setPlaceholderText(u"CS"_s);
  limitLength(code_, 20);
  head_ = new QComboBox(body());
  head_->setObjectName(u"departmentHead"_s);
  head_->setAccessibleName(u"Head of department"_s);
  addField(u"head"_s, head_, [this] { return Json(ss(headId_)); });
  description_ = addTextField(u"description"_s, u"Description"_s, str(at(row_, "description")));
  description_->setObjectName(u"departmentDescription"_s);
  limitLength(description_, 1000);
  active_ = new QCheckBox(u"In use"_s, body());
  active_->setObjectName(u"departmentActive"_s);
  // Anything but an explicit false ticks the box, so a row without the key counts as in use.
  active_->setChecked(at(row_, "active") != Json(false));
  addField(u"active"_s, active_, [this] { return Json(active_->isChecked()); });
  // Puts "Not set" in the box until loadStaff() answers. `headId_` must be filled before this
  // call, as takeStaff() selects by it.
  takeStaff({});
  // `activated` fires only when the user picks an entry, so clearing and refilling the box in
  // takeStaff() leaves `headId_` untouched.
  connect(head_, &QComboBox::activated, this, [this](int i) { headId_ = head_->itemData(i).toString(); });
  connect(name_, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(code_, &QLineEdit::textChanged, this, [this] { recheck(); });
  recheck();
  loadStaff();
}

void DepartmentSheet::takeStaff(const std::vector<Choice> &staff) {
  head_->clear();
  head_->addItem(u"Not set"_s, QString());
  for (const Choice &c : staff) head_->addItem(c.label, c.id);
  // a head no longer among the choices shows as nothing chosen, and is kept
  head_->setCurrentIndex(head_->findData(headId_));
}

// When there is no client or the read fails, the box keeps its single entry and `headId_` still
// holds the saved head.
QCoro::Task<void> DepartmentSheet::loadStaff() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<DepartmentSheet> self(this);
  std::function<QCoro::Task<std::vector<Choice>>()> read = [api]() { return sessionStaff(*api); };
  const std::optional<std::vector<Choice>> staff = co_await tryLoad<std::vector<Choice>>(read);
  // The sheet may have been closed during the await, so `self` is tested before any member is
  // touched.
  if (!self || !staff) co_return;
  takeStaff(*staff);
}

// Applies the same limits as firstProblem(); change the two together. A name of "C" keeps the
// button disabled, "CS" with a code enables it.
void DepartmentSheet::recheck() {
  submitButton()->setEnabled(name_->text().trimmed().size() >= 2 && !code_->text().trimmed().isEmpty());
}

// Text is trimmed and the code upper-cased, so " cs " is sent as "CS". An empty head or
// description goes out as null, not as an empty string.
Json DepartmentSheet::saveBody() const {
  const QString description = description_->text().trimmed();
  Json body = Json::object();
  body["name"] = ss(name_->text().trimmed());
  body["code"] = ss(code_->text().trimmed().toUpper());
  body["hod_staff_id"] = headId_.isEmpty() ? Json() : Json(ss(headId_));
  body["description"] = description.isEmpty() ? Json() : Json(ss(description));
  body["active"] = active_->isChecked();
  return body;
}

std::optional<QString> DepartmentSheet::firstProblem(const Json &) const {
  if (name_->text().trimmed().size() < 2) return u"Name needs at least 2 characters"_s;
  if (code_->text().trimmed().isEmpty()) return u"Code is required"_s;
  return std::nullopt;
}

// The body and id are locals, so the closing message can be built after the await. An exception
// from the save skips finishWith().
QCoro::Task<void> DepartmentSheet::submit(Json) {
  QPointer self(this);
  const Json body = saveBody();
  const QString id = str(at(row_, "id"));
  co_await saveSheetRow(*this, u"/api/erp/college/departments"_s, u"/api/erp/college/departments/"_s, id, body);
  if (!self) co_return;
  finishWith(QString(str(body["name"]) + (id.isEmpty() ? u" added"_s : u" saved"_s)));
}

CollegeDepartmentsScreen::CollegeDepartmentsScreen(QWidget *parent) : CollegeScreen(u"Departments"_s, parent) {
  setObjectName(u"collegeDepartmentsScreen"_s);
  setLoadingText(u"Loading the departments"_s);
  choices()->addWidget(lede(u"The college's teaching departments and their heads. Programmes belong to a department."_s));
  add_ = bottomAction(u"plus"_s, u"Add department"_s, u"addDepartment"_s, [this] { edit(Json()); });
}

QCoro::Task<Json> CollegeDepartmentsScreen::fetch() {
  return readRows(u"/api/erp/college/departments"_s, u"Could not load the departments."_s);
}

void CollegeDepartmentsScreen::present(const Json &data) {
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  if (rows.empty()) {
    showEmpty({.text = u"No departments yet."_s, .icon = KvIcon::school});
    return;
  }
  showContent();
  QPointer<CollegeDepartmentsScreen> self(this);
  for (const Json &row : rows) {
    auto *inner = new QWidget;
    inner->setObjectName(u"departmentTile"_s);
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(14, 12, 8, 12);
    auto *text = new QVBoxLayout;
    text->addWidget(plainLine(str(at(row, "name")), inner, Kv::ink, 14.5, 700));
    text->addWidget(plainLine(departmentLine(row), inner, Kv::secondary, 12.5));
    line->addLayout(text, 1);
    auto *editButton = new QPushButton(u"Edit"_s, inner);
    editButton->setProperty("kind", u"text"_s);
    editButton->setAccessibleName(u"Edit "_s + str(at(row, "name")));
    // The click comes long after `rows` is gone, so the handler owns its own copy of the row.
    const Json copy = row;
    connect(editButton, &QPushButton::clicked, this, [self, copy] {
      if (self) self->edit(copy);
    });
    line->addWidget(editButton);
    auto *tile = new KvTile(inner);
    // A department not in use is dimmed but stays in the list, and its Edit button still works.
    if (at(row, "active") == Json(false)) {
      auto *fade = new QGraphicsOpacityEffect(tile);
      fade->setOpacity(0.6);
      tile->setGraphicsEffect(fade);
    }
    body()->addWidget(tile);
  }
}

QCoro::Task<void> CollegeDepartmentsScreen::edit(Json row) {
  co_await runSheet(new DepartmentSheet(std::move(row), this));
}

} // namespace kavrel::college_core
