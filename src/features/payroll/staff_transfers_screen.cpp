/*
 * Records staff transfers and lists those already made. A load gathers active staff, past
 * transfers and the department and designation names into one Json, which is then unpacked into
 * members from which the pickers and the list are drawn. The chosen employee decides what the
 * pickers offer and what the labels give as current, so choosing another redraws them. Edits to
 * the moves pass through one check that enables the record button, and saving posts the form,
 * clears it and loads again so that the list and current values come from the server.
 */
#include "features/payroll/staff_transfers_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/records/options.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/staff_json.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/payroll/form_page.h"
#include "features/payroll/payroll_hr_common.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

const QString transfersPath = u"/api/erp/hr/moves/transfers"_s;

// Builds a line edit whose length is capped at `most`; without a hint no placeholder is set.
QLineEdit *field(const QString &name, int most, const QString &hint = {}) {
  auto *f = new QLineEdit;
  f->setObjectName(name);
  limitLength(f, most);
  if (!hint.isEmpty()) f->setPlaceholderText(hint);
  return f;
}

} // namespace

// Leaves out the name the employee already has, so a move to the same place can't be picked. With
// names A, B, C and current B the result is A, C. The match is exact, so a name differing in case
// or spacing stays in. An empty current, as when nobody is chosen, removes no named entry.
QStringList transferChoices(const QStringList &names, const QString &current) {
  QStringList out;
  for (const QString &n : names)
    if (n != current) out << n;
  return out;
}

// Tells three cases apart: no value at all (nobody chosen) gives the bare "Campus"; an empty value
// gives the `none` wording, as in "Campus (now not set)"; a known value gives "Campus (now
// North)".
QString transferLabel(const QString &what, const std::optional<QString> &current, const QString &none) {
  if (!current) return what;
  return what + u" (now "_s + (current->isEmpty() ? none : *current) + u")"_s;
}

// Builds the whole form before its last two calls, and that order matters: drawPickers() fills the
// three boxes and writes to campusLabel_, and refresh() writes to record_, so these must exist by
// then. from_ is set to today in the initialiser list because the date field is created from it.
StaffTransfersScreen::StaffTransfersScreen(QWidget *parent) : FailureAsSaidScreen(parent), from_(isoDay(Clock::today())) {
  setObjectName(u"staffTransfersScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Staff Transfers"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);
  QPointer<StaffTransfersScreen> self(this);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  col->addWidget(textLine(u"Move an employee to another department, designation or campus, from a date."_s, Kv::secondary));
  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  employeeBox_ = new QVBoxLayout;
  f->addLayout(employeeBox_);
  fromField_ = dateField(u"From"_s, from_, [self](QString d) {
    if (self) self->setFrom(d);
  });
  f->addWidget(fromField_);
  order_ = field(u"transferOrderNo"_s, 60);
  f->addWidget(new FieldLabel(u"Order no."_s, order_));
  departmentBox_ = new QVBoxLayout;
  f->addLayout(departmentBox_);
  designationBox_ = new QVBoxLayout;
  f->addLayout(designationBox_);
  campusLabel_ = plainLine(u"Campus"_s, nullptr, Kv::secondary, 12.5, 600);
  f->addWidget(campusLabel_);
  campus_ = field(u"transferCampus"_s, 120, u"No change"_s);
  campus_->setAccessibleName(u"Campus"_s);
  // Campus is typed rather than picked, so each edit must recheck whether there is a move to
  // record; order number and reason have no such hook because they don't count as a move.
  connect(campus_, &QLineEdit::textChanged, this, [this] { refresh(); });
  f->addWidget(campus_);
  reason_ = field(u"transferReason"_s, 500);
  f->addWidget(new FieldLabel(u"Reason"_s, reason_));
  record_ = new QPushButton(u"Record transfer"_s);
  record_->setObjectName(u"recordTransfer"_s);
  record_->setProperty("kind", u"filled"_s);
  record_->setDefault(true);
  connect(record_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  for (QLineEdit *e : {order_, campus_, reason_})
    connect(e, &QLineEdit::returnPressed, this, [self] {
      // Return reaches save() without going through the button, so its enabled state gives no
      // protection here and the check is made explicitly.
      if (self && self->canRecord()) self->save();
    });
  f->addWidget(record_);
  col->addWidget(new KvCard(form, u"New transfer"_s));
  col->addWidget(textLine(u"Transfers"_s, Kv::ink, 15, 700));
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 720));
  drawPickers();
  refresh();
}

// Collects everything the screen shows into one object, under the keys present() reads back; a key
// renamed here must be renamed there too. Without a session client it throws before any request is
// made.
QCoro::Task<Json> StaffTransfersScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  ApiClient &read = freshRead() ? client->fresh() : *client;
  KavrelApi api(read);
  // the four reads go out together; the option lists never fail (an empty list at worst)
  auto staff = loadActiveStaff(read);
  auto transfers = read.get(transfersPath);
  auto departments = Options::instance().resolve(api, u"departments"_s);
  auto designations = Options::instance().resolve(api, u"designations"_s);
  const std::vector<StaffRecord> people = co_await std::move(staff);
  const Json rows = co_await std::move(transfers);
  const QStringList d = co_await std::move(departments);
  const QStringList g = co_await std::move(designations);
  // The staff records are turned back into JSON because the result has to be a single Json value;
  // present() rebuilds them with StaffRecord::fromJson.
  Json list = Json::array();
  for (const StaffRecord &s : people) list.push_back(staffRecordJson(s));
  Json dj = Json::array(), gj = Json::array();
  for (const QString &n : d) dj.push_back(ss(n));
  for (const QString &n : g) gj.push_back(ss(n));
  co_return Json{{"staff", list}, {"transfers", ApiClient::items(rows)}, {"departments", dj}, {"designations", gj}};
}

void StaffTransfersScreen::present(const Json &data) {
  staff_.clear();
  for (const Json &j : data["staff"]) staff_.push_back(StaffRecord::fromJson(j));
  transfers_ = data["transfers"].get<std::vector<Json>>();
  departments_.clear();
  designations_.clear();
  for (const Json &n : data["departments"]) departments_ << qs(n.get<std::string>());
  for (const Json &n : data["designations"]) designations_ << qs(n.get<std::string>());
  // The new staff list may no longer hold the chosen employee. Dropping the choice here, after
  // staff_ is refilled and before the pickers are drawn, keeps chosen_ from naming somebody the
  // picker doesn't offer.
  if (chosen_ && !person()) chosen_.reset();
  drawPickers();
  drawList();
  refresh();
}

// Looks the choice up in staff_ on each call and returns a copy, so the result stays valid when a
// reload refills the list. Empty means nobody is chosen or the id isn't in the list.
std::optional<StaffRecord> StaffTransfersScreen::person() const {
  if (!chosen_) return std::nullopt;
  for (const StaffRecord &s : staff_)
    if (s.id == *chosen_) return s;
  return std::nullopt;
}

// Rebuilds the three pickers and the campus label from staff_, chosen_ and the option lists. It
// must run again whenever one of those changes, since the choices and the "now" texts are fixed
// when a picker is built.
void StaffTransfersScreen::drawPickers() {
  QPointer<StaffTransfersScreen> self(this);
  // each picker is replaced by the redraw its own change starts: change after this turn
  const auto later = [self](std::function<void(StaffTransfersScreen &)> f) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, f] {
          // Checked a second time because the screen may have been destroyed between queuing the
          // call and running it.
          if (self) f(*self);
        },
        Qt::QueuedConnection);
  };
  clearLayout(employeeBox_);
  std::vector<Choice> people;
  for (const StaffRecord &s : staff_) people.push_back({s.id, s.name() + u" · "_s + s.employeeNo});
  auto *employee = new KvPicker({.label = u"Employee"_s,
                                 .value = chosen_,
                                 .choices = people,
                                 .onChanged = [later](QString id) { later([id](StaffTransfersScreen &s) { s.choose(id); }); },
                                 .hint = u"Choose…"_s,
                                 .labelAbove = true});
  employee->setObjectName(u"transferEmployee"_s);
  employeeBox_->addWidget(employee);

  const std::optional<StaffRecord> p = person();
  // With nobody chosen this stays nullopt, not an empty string, so the label shows no "now" part.
  // An employee with a blank department gives an empty string instead, which the label words as
  // none.
  const std::optional<QString> nowDepartment = p ? std::optional(fieldText(p->profile, "department").trimmed()) : std::nullopt;
  const std::optional<QString> nowDesignation = p ? std::optional(p->designation.trimmed()) : std::nullopt;
  const auto picker = [](const QString &label, const QStringList &names, const QString &value,
                         std::function<void(QString)> changed) {
    // "No change" carries the empty string, the same value department_ and designation_ hold when
    // no move is picked, so canRecord() and body() need test only for empty.
    std::vector<Choice> choices{{QString(), u"No change"_s}};
    for (const QString &n : names) choices.push_back({n, n});
    return new KvPicker({.label = label, .value = value, .choices = choices, .onChanged = std::move(changed), .hint = u"Select…"_s,
                         .enabled = true, .labelAbove = true});
  };
  clearLayout(departmentBox_);
  KvPicker *dept = picker(transferLabel(u"Department"_s, nowDepartment), transferChoices(departments_, nowDepartment.value_or(QString())),
                          department_, [self](QString v) { if (self) self->setDepartment(v); });
  dept->setObjectName(u"transferDepartment"_s);
  departmentBox_->addWidget(dept);
  clearLayout(designationBox_);
  KvPicker *desig = picker(transferLabel(u"Designation"_s, nowDesignation),
                           transferChoices(designations_, nowDesignation.value_or(QString())), designation_,
                           [self](QString v) { if (self) self->setDesignation(v); });
  desig->setObjectName(u"transferDesignation"_s);
  designationBox_->addWidget(desig);
  campusLabel_->setText(transferLabel(u"Campus"_s, p ? std::optional(fieldText(p->profile, "campus").trimmed()) : std::nullopt, u"not set"_s));
}

// Redraws the list from transfers_, one card per transfer in the order received, or a single note
// when there are none.
void StaffTransfersScreen::drawList() {
  clearLayout(list_);
  if (transfers_.empty()) {
    auto *none = new Note(u"No transfers yet."_s, KvIcon::swap);
    none->setObjectName(u"transfersNone"_s);
    list_->addWidget(none);
    return;
  }
  for (const Json &t : transfers_) {
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    c->addWidget(textLine(fieldText(t, "name"), Kv::ink, 15, 700));
    c->addWidget(textLine(fieldText(t, "employee_no") + u" · from "_s + fmtDay(fieldText(t, "effective_from")), Kv::muted, 12.5));
    // A transfer without "changes" yields a null Json here, and the array test then skips the rows
    // while the rest of the card is still drawn.
    const Json changes = t.value("changes", Json());
    if (changes.is_array())
      for (const Json &ch : changes) {
        auto *row = new QHBoxLayout;
        row->addWidget(textLine(fieldText(ch, "what"), Kv::muted, 13));
        const QString before = fieldText(ch, "from");
        row->addWidget(textLine(before.isEmpty() ? u"none"_s : before, Kv::secondary, 13));
        row->addWidget(textLine(u"→"_s, Kv::muted, 13));
        row->addWidget(textLine(fieldText(ch, "to"), Kv::ink, 13, 700));
        row->addStretch(1);
        c->addLayout(row);
      }
    if (const QString reason = fieldText(t, "reason"); !reason.trimmed().isEmpty()) c->addWidget(textLine(reason, Kv::muted, 13));
    const QString order = fieldText(t, "order_no");
    c->addWidget(fact(u"Order"_s, order.isEmpty() ? u"—"_s : order));
    auto *card = new KvCard(w);
    card->setObjectName(u"transferCard"_s);
    card->setAccessibleName(fieldText(t, "name"));
    list_->addWidget(card);
  }
}

// An empty id clears the choice. The pickers must be redrawn, not just refreshed, because the
// offered names and current values belong to the employee.
void StaffTransfersScreen::choose(const QString &staffId) {
  chosen_ = staffId.isEmpty() ? std::nullopt : std::optional(staffId);
  // another employee: the moves start again from no change, the typed texts stay
  department_.clear();
  designation_.clear();
  drawPickers();
  refresh();
}

void StaffTransfersScreen::setDepartment(const QString &name) {
  department_ = name;
  refresh();
}

void StaffTransfersScreen::setDesignation(const QString &name) {
  designation_ = name;
  refresh();
}

// Writes the day back to the field as well, so a call from elsewhere keeps the shown date and the
// date sent in step.
void StaffTransfersScreen::setFrom(const QString &day) {
  from_ = day;
  setFieldDay(fromField_, day);
}

// The one rule for recording: no save under way, an employee chosen and at least one move. A
// campus of spaces counts as none, matching the trimming in body(); a reason or order number alone
// isn't enough.
bool StaffTransfersScreen::canRecord() const {
  return !saving_ && chosen_ && (!department_.isEmpty() || !designation_.isEmpty() || !campus_->text().trimmed().isEmpty());
}

void StaffTransfersScreen::refresh() {
  record_->setText(saving_ ? u"Saving…"_s : u"Record transfer"_s);
  record_->setEnabled(canRecord());
}

// Moves and texts left empty are omitted rather than sent as blanks, so "No change" means the key
// is absent. With only a campus typed, the body holds staff_id, effective_from and to_campus.
// staff_id is null when nobody is chosen, a case save() stops before calling this.
Json StaffTransfersScreen::body() const {
  Json b = Json::object();
  b["staff_id"] = chosen_ ? Json(ss(*chosen_)) : Json();
  b["effective_from"] = ss(from_);
  if (!department_.isEmpty()) b["to_department"] = ss(department_);
  if (!designation_.isEmpty()) b["to_designation"] = ss(designation_);
  if (const QString c = campus_->text().trimmed(); !c.isEmpty()) b["to_campus"] = ss(c);
  if (const QString o = order_->text().trimmed(); !o.isEmpty()) b["order_no"] = ss(o);
  if (const QString r = reason_->text().trimmed(); !r.isEmpty()) b["reason"] = ss(r);
  return b;
}

// Posts the form once and reports the outcome. A failure leaves the entries in place for another
// try; a success clears them but keeps the employee and the date.
QCoro::Task<void> StaffTransfersScreen::save() {
  ApiClient *client = sessionClientOf(this);
  if (!client || !canRecord()) co_return;
  QPointer<StaffTransfersScreen> self(this);
  // Set before the first suspension, so a second click or Return while the request is out fails
  // canRecord() and sends nothing.
  saving_ = true;
  refresh();
  const Json b = body();
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(this, *client);
    co_await writer.post(transfersPath, b);
  } catch (...) {
    // Kept instead of handled here, so that success and failure both pass the check below that the
    // screen still exists before a member is touched.
    failure = std::current_exception();
  }
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    showSnack(this, errorText(failure, u"Could not save the transfer"_s));
    refresh();
    co_return;
  }
  showSnack(this, u"Transfer recorded and applied"_s);
  department_.clear();
  designation_.clear();
  campus_->clear();
  order_->clear();
  reason_->clear();
  refresh();
  // The reload brings in the new transfer and the employee's changed values, which redraws the
  // "now" labels and the offered names.
  co_await reload();
}

} // namespace kavrel::payroll_hr
