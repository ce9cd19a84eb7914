/*
 * Edits how many days of each leave type one employee is given, beside the days used and the
 * balance. fetch() gathers the staff, the types, the allotments and the requests, and present()
 * stores them; hydrate() then puts the numbers into the text fields before draw() builds the cards
 * around them. The fields and the Save button belong to the screen and are reused by each redraw.
 * save() merges one employee's days into a shared document and writes that document back whole.
 */
#include "features/hr/leave_assign_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/leave_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// Empty when the text fails the count rule, whose limit is 3660. drawFigures() then reckons with
// 0, while save() refuses to go on.
std::optional<qint64> wholeDays(const QString &text) {
  const BoundedNumber n = readBounded(text, u"Days"_s, countRule(3660));
  return n.ok() ? n.whole() : std::nullopt;
}

} // namespace

LeaveAssignScreen::LeaveAssignScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"leaveAssignScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Employee Leave Assign"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  // draw() clears and refills only this inner column, so the stretch below it stays in place.
  column_ = new QVBoxLayout;
  column_->setSpacing(0);
  col->addLayout(column_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
  save_ = new QPushButton(u"Save assignment"_s, this); // owned before its first draw
  save_->hide();
  save_->setObjectName(u"saveAssignment"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  // Connected once here and not in draw(), where each redraw would add another save per click.
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

QCoro::Task<Json> LeaveAssignScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  ErpApi erp(freshRead() ? client->fresh() : *client);
  // QCoro tasks start when called, so the four reads overlap instead of queueing. The staff and
  // the requests are required; the two settings go through tryLoad and may fail without failing
  // the screen.
  auto staff = erp.allStaff();
  auto types = tryLoad<std::optional<Json>>([&erp] { return erp.setting(u"leave_types"_s); });
  auto allot = tryLoad<std::optional<Json>>([&erp] { return erp.setting(u"leave_allotments"_s); });
  auto requests = erp.leaveRequests();
  // Holds the first error back until the four tasks have been awaited. The settings reads refer to
  // the local `erp`, which leaving early would destroy while they still run.
  std::exception_ptr failure;
  std::vector<StaffRecord> staffGot;
  std::vector<LeaveRequest> requestsGot;
  try {
    staffGot = co_await std::move(staff);
  } catch (...) {
    failure = std::current_exception();
  }
  const auto typesGot = co_await std::move(types);
  const auto allotGot = co_await std::move(allot);
  try {
    requestsGot = co_await std::move(requests);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  Json out = Json::object();
  Json roll = Json::array();
  for (const StaffRecord &s : staffGot)
    roll.push_back(Json{{"id", ss(s.id)},
                        {"first_name", ss(s.firstName)},
                        {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json()},
                        {"employee_no", ss(s.employeeNo)}});
  out["staff"] = roll;
  // A failed read and a setting that doesn't exist both arrive as nullopt.
  out["types"] = Json(assignLeaveTypes(typesGot ? *typesGot : std::nullopt));
  const std::optional<Json> doc = allotGot ? *allotGot : std::nullopt;
  // Expects {"value": {"allotments": {staff id: {type name: days}}}}. If either inner level is
  // missing or no object, the result is empty and hydrate() falls back to the types' defaults.
  out["allotments"] = doc && doc->value("value", Json()).is_object() &&
                              (*doc)["value"].value("allotments", Json()).is_object()
                          ? (*doc)["value"]["allotments"]
                          : Json::object();
  out["requests"] = leaveRows(requestsGot);
  co_return out;
}

// chosen_ survives a reload, so hydrate() refills the fields for the same employee, replacing
// numbers typed but not saved.
void LeaveAssignScreen::present(const Json &data) {
  staff_.clear();
  for (const Json &row : data["staff"])
    staff_.push_back(StaffRecord::fromJson(row));
  types_ = data["types"].get<std::vector<Json>>();
  allotments_ = data["allotments"];
  requests_ = leaveRequestsOf(data["requests"]);
  hydrate();
  draw();
}

// Makes a field on first request and returns the same one for that type name afterwards. It stays
// hidden under the screen until draw() puts it on a card.
QLineEdit *LeaveAssignScreen::fieldFor(const QString &name) {
  if (QLineEdit *f = fields_.value(name)) return f;
  auto *f = new QLineEdit(this);
  f->setObjectName(u"leaveDays"_s);
  f->setAccessibleName(name + u" days"_s);
  f->setAlignment(Qt::AlignCenter);
  f->setFixedWidth(84);
  limitLength(f, 4);
  f->setInputMethodHints(Qt::ImhDigitsOnly);
  f->hide();
  // textEdited fires for typing but not for setText(), so hydrate() can fill the fields without
  // triggering a recount each time.
  connect(f, &QLineEdit::textEdited, this, [this] { drawFigures(); });
  fields_.insert(name, f);
  return f;
}

void LeaveAssignScreen::chooseEmployee(const QString &id) {
  chosen_ = id;
  hydrate();
  draw();
}

// A stored number wins over the type's default, and the default over "0". A stored 0 beats a
// default of 12, while a stored null counts as nothing stored. Entries are looked up by type name,
// not code.
void LeaveAssignScreen::hydrate() {
  const Json entry = chosen_ && allotments_.contains(ss(*chosen_)) && allotments_[ss(*chosen_)].is_object()
                         ? allotments_[ss(*chosen_)]
                         : Json::object();
  for (const Json &t : types_) {
    const QString name = fieldText(t, "name");
    QString value;
    if (entry.contains(ss(name)) && !entry[ss(name)].is_null())
      value = fieldText(entry, ss(name).c_str());
    else if (t.contains("default_days") && !t["default_days"].is_null())
      value = fieldText(t, "default_days");
    else
      value = u"0"_s;
    fieldFor(name)->setText(value);
  }
}

// The fields and the Save button are moved back under the screen first, because clearing the
// column would otherwise destroy them along with their cards.
void LeaveAssignScreen::draw() {
  for (QLineEdit *f : std::as_const(fields_))
    f->setParent(this), f->hide();
  save_->setParent(this);
  save_->hide();
  clearLayout(column_);
  std::vector<Choice> people;
  for (const StaffRecord &s : staff_)
    people.push_back({s.id, s.employeeNo.isEmpty() ? s.name() : s.name() + u" · "_s + s.employeeNo});
  QPointer<LeaveAssignScreen> self(this);
  auto *pick = new KvPicker({.label = u"Employee"_s,
                             .value = chosen_,
                             .choices = people,
                             .onChanged =
                                 [self](QString id) {
                                   if (self) self->chooseEmployee(id);
                                 },
                             .labelAbove = true});
  pick->setObjectName(u"assignEmployee"_s);
  pick->combo()->setAccessibleName(u"Employee"_s);
  column_->addWidget(new KvCard(pick));
  // Until someone is chosen only the picker shows; the fields and the button remain hidden.
  if (!chosen_) return;
  QStringList seen;
  for (const Json &t : types_) {
    const QString name = fieldText(t, "name");
    if (seen.contains(name)) continue; // two types of one name share one field
    seen << name;
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(plainLine(name, nullptr, Kv::ink, 14, 700));
    auto *figure = plainLine(QString(), nullptr, Kv::muted, 12.5, 400);
    figure->setObjectName(u"leaveFigure"_s);
    // The label carries what drawFigures() needs to rewrite it without rebuilding the card: the
    // name finds the field, the code finds the days used.
    figure->setProperty("typeName", name);
    figure->setProperty("typeCode", fieldText(t, "code"));
    // Only a literal false means unpaid; a missing value counts as paid.
    figure->setProperty("paid", t.value("paid", Json(true)) != Json(false));
    text->addWidget(figure);
    row->addLayout(text, 1);
    auto *days = new FieldLabel(u"Days"_s, fieldFor(name));
    row->addWidget(days);
    // fieldFor() and draw() hide the field explicitly, and such a widget doesn't appear with its
    // parent unless it is shown itself.
    fieldFor(name)->show();
    column_->addWidget(new KvCard(w));
  }
  // A redraw during a save must keep the button disabled, so its state is taken from saving_.
  save_->setText(saving_ ? u"Saving…"_s : u"Save assignment"_s);
  save_->setEnabled(!saving_);
  column_->addWidget(save_);
  save_->show();
  drawFigures();
}

// Rewrites only the label texts, so the field being typed in keeps its focus. With 12 assigned and
// 5 used it shows "used 5 · balance 7"; a blank field counts as 0 and gives a balance of -5.
void LeaveAssignScreen::drawFigures() {
  if (!chosen_) return;
  const Json used = leaveUsedByCode(requests_, *chosen_);
  for (QLabel *l : findChildren<QLabel *>(u"leaveFigure"_s)) {
    const QString code = l->property("typeCode").toString();
    const qint64 u = used.contains(ss(code)) ? used[ss(code)].get<qint64>() : 0;
    const QLineEdit *f = fields_.value(l->property("typeName").toString());
    const qint64 assigned = f ? wholeDays(f->text()).value_or(0) : 0;
    l->setText((l->property("paid").toBool() ? u"Paid"_s : u"Unpaid"_s) + u" · used "_s + QString::number(u) +
               u" · balance "_s + QString::number(assigned - u));
  }
}

QCoro::Task<void> LeaveAssignScreen::save() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client) co_return;
  if (!chosen_) {
    showSnack(this, u"Please select an employee"_s);
    co_return;
  }
  // Copied because another employee may be picked while the requests are under way.
  const QString staffId = *chosen_;
  // Every type is checked before anything is sent, so one unreadable field stops the whole save.
  Json days = Json::object();
  for (const Json &t : types_) {
    const QString name = fieldText(t, "name");
    const QLineEdit *f = fields_.value(name);
    const std::optional<qint64> n = f ? wholeDays(f->text().trimmed()) : std::nullopt;
    if (!n) {
      showSnack(this, name + u": assigned count must be 0 or more"_s);
      co_return;
    }
    days[ss(name)] = *n;
  }
  QPointer<LeaveAssignScreen> self(this);
  saving_ = true;
  save_->setText(u"Saving…"_s);
  save_->setEnabled(false);
  try {
    ErpApi erp(*client);
    // the document as it is now: a read that fails stops the save, so the other employees'
    // allotments are never written over with nothing
    const std::optional<Json> fresh = co_await erp.setting(u"leave_allotments"_s);
    if (!self) co_return;
    // Merges into the document just read and not into allotments_, which may be older than another
    // user's change.
    const Json doc = allotmentsWith(fresh, staffId, days);
    co_await ErpApi(once(this, *client)).putSetting(u"leave_allotments"_s, doc);
    if (!self) co_return;
    // Takes over the written document, so choosing the employee again shows the saved days without
    // a reload.
    allotments_ = doc["allotments"];
    QString name = u"the employee"_s;
    for (const StaffRecord &s : staff_)
      if (s.id == staffId) name = s.name();
    showSnack(this, u"Leave assigned to "_s + name);
  } catch (const ApiError &e) {
    if (self) showSnack(this, u"Couldn't save — "_s + e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Couldn't save — "_s + QString::fromUtf8(e.what()));
  }
  // Reached after success and after a reported error alike, so the button works again in both
  // cases; a closed screen is left untouched.
  if (!self) co_return;
  saving_ = false;
  save_->setText(u"Save assignment"_s);
  save_->setEnabled(true);
}

} // namespace kavrel::hr
