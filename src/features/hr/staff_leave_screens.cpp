/*
 * Two leave screens: one where staff file their own leave and see balance and history, and one
 * where the office decides requests. In both, fetch gathers several reads into one Json, and
 * present copies it into members from which the draw methods rebuild the widgets. Filing or
 * deciding posts the change and then reloads, so the lists come from the server and are not
 * patched locally. submitting_ and saving_ mark a write in progress and also steer how the buttons
 * are drawn. The coroutines that touch widgets after a wait check a QPointer first.
 */
#include "features/hr/staff_leave_screens.h"

#include "core/values/month_names.h"
#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/shared_task.h"
#include "core/net/try_load.h"
#include "core/values/field_read.h"
#include "features/common/date_pick.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/hr_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::hr {

namespace {

// Hands back the widget for the card and, through the reference, its layout, which the draw
// methods fill later.
QWidget *boxed(QVBoxLayout *&box) {
  auto *w = new QWidget;
  box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  return w;
}

} // namespace

// The type list starts from the built-in definitions, so the form has choices before the first
// read. The long-lived inputs are made without a parent, and drawForm at the end gives them one
// and places them.
ApplyLeaveScreen::ApplyLeaveScreen(QWidget *parent)
    : LoadingScreen(parent), types_(leaveTypeDefs(std::nullopt)) {
  setObjectName(u"applyLeaveScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Apply Leave"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->addWidget(new KvCard(boxed(formBox_), u"Apply Leave"_s));
  col->addWidget(new KvCard(boxed(balanceBox_), u"My Leave Balance"_s));
  historyCard_ = new KvCard(boxed(historyBox_), u"My Leave History · 0"_s);
  col->addWidget(historyCard_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));

  QPointer<ApplyLeaveScreen> self(this);
  fromField_ = new PlatformTapField(
      u"From date"_s,
      [self] {
        if (self) self->pick(false);
      },
      KvIcon::dropDown);
  fromField_->setObjectName(u"fromDate"_s);
  fromField_->setAccessibleName(u"From date"_s);
  toField_ = new PlatformTapField(
      u"To date"_s,
      [self] {
        if (self) self->pick(true);
      },
      KvIcon::dropDown);
  toField_->setObjectName(u"toDate"_s);
  toField_->setAccessibleName(u"To date"_s);
  reason_ = new QPlainTextEdit;
  reason_->setObjectName(u"leaveReason"_s);
  // Tab moves on to the next field instead of typing a tab into the reason.
  reason_->setTabChangesFocus(true);
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 18);
  apply_ = new QPushButton(u"Apply"_s);
  apply_->setObjectName(u"applyLeave"_s);
  apply_->setProperty("kind", u"filled"_s);
  apply_->setDefault(true);
  connect(apply_, &QPushButton::clicked, this, [self] {
    if (self) self->submit();
  });
  drawForm();
}

// The school hours are read once and shared by the date pickers and submit. Without a client the
// defaults are returned and not kept, so a later call can still do the real read.
QCoro::Task<SchoolHours> ApplyLeaveScreen::schoolHours() {
  if (!hours_) {
    ApiClient *client = sessionClientOf(this);
    if (!client) co_return ErpApi::defaultSchoolHours();
    // The client is a parameter and not a capture: the lambda object is gone at the end of this
    // block while its coroutine may still be running, and parameters are copied into the
    // coroutine.
    auto read = [](ApiClient *c) -> QCoro::Task<SchoolHours> { co_return co_await ErpApi(*c).schoolHours(); };
    hours_ = share(read(client));
  }
  co_return co_await awaitShared(*hours_);
}

// The staff record and both settings are requested together and then awaited in turn. If the staff
// record can't be read the whole load fails, while a failed settings read falls back to defaults.
QCoro::Task<Json> ApplyLeaveScreen::fetch() {
  ApiClient *base = sessionClientOf(this);
  if (!base) co_return Json::object();
  ErpApi erp(freshRead() ? base->fresh() : *base);
  auto me = erp.myStaffRecord();
  auto types = tryLoad<std::optional<Json>>([&erp] { return erp.setting(u"leave_types"_s); });
  auto allotments = tryLoad<std::optional<Json>>([&erp] { return erp.setting(u"leave_allotments"_s); });
  const std::optional<StaffRecord> staff = co_await std::move(me);
  const auto typesGot = co_await std::move(types);
  const auto allotGot = co_await std::move(allotments);
  Json out = Json::object();
  // Two layers of optional: the outer is empty when the read failed, the inner when the setting
  // has no value. Both end as null, which present turns into the built-in types.
  out["types"] = typesGot && *typesGot ? **typesGot : Json();
  // Returning without "staff_id" is how present learns that the login has no staff record; the
  // login's own requests are not asked for then.
  if (!staff) co_return out;
  out["staff_id"] = ss(staff->id);
  out["allotment"] = allotmentOf(allotGot ? *allotGot : std::nullopt, staff->id);
  // A failed read of the history gives an empty list and does not fail the load.
  auto mine = tryLoad<std::vector<Json>>([&erp] { return erp.allPages(u"/api/erp/hr/leave/mine"_s); });
  const auto rows = co_await std::move(mine);
  out["requests"] = rows ? Json(*rows) : Json::array();
  co_return out;
}

void ApplyLeaveScreen::present(const Json &data) {
  types_ = leaveTypeDefs(
      data.contains("types") && !data["types"].is_null() ? std::optional<Json>(data["types"]) : std::nullopt);
  if (!data.contains("staff_id")) {
    staffId_.reset();
    showEmpty({.text = u"Your login isn't linked to a staff record, so leave can't be filed from it. Ask the "
                       u"office to link it on the "
                       u"Employees screen."_s,
               .icon = KvIcon::personRemove});
    return;
  }
  staffId_ = fieldText(data, "staff_id");
  allotment_ = data.value("allotment", Json::object());
  requests_ = data.value("requests", Json::array()).get<std::vector<Json>>();
  // Newest start first. The dates are compared as text, which gives date order for ISO dates:
  // "2025-03-10" sorts above "2025-03-09". Requests with the same start keep the order they
  // arrived in.
  std::stable_sort(requests_.begin(), requests_.end(), [](const Json &a, const Json &b) {
    return fieldText(a, "from_date") > fieldText(b, "from_date");
  });
  drawForm();
  drawBalance();
  drawHistory();
}

// No redraw is needed: the picker already shows the choice, and drawForm would replace that
// picker.
void ApplyLeaveScreen::chooseType(const QString &code) { type_ = code; }

void ApplyLeaveScreen::drawForm() {
  // the date fields, the reason and the button live as long as the screen, so nothing typed is lost
  for (QWidget *w : std::initializer_list<QWidget *>{fromField_, toField_, reason_, apply_})
    w->setParent(this), w->hide();
  // Must come after the inputs have been taken out of the form, since what is still inside goes.
  clearLayout(formBox_);
  std::vector<Choice> choices;
  for (const LeaveTypeDef &t : types_)
    if (t.enabled) choices.push_back({t.code, t.name});
  // Drops a picked type that the latest read no longer offers as enabled, so submit can't send it.
  if (std::none_of(choices.begin(), choices.end(), [&](const Choice &c) { return c.id == type_; }))
    type_.clear();
  QPointer<ApplyLeaveScreen> self(this);
  KvPickerArgs args{.label = u"Leave Type"_s,
                    .value = type_.isEmpty() ? std::nullopt : std::optional<QString>(type_),
                    .choices = choices,
                    .onChanged =
                        [self](QString code) {
                          if (self) self->chooseType(code);
                        },
                    .labelAbove = true};
  if (choices.empty()) args.emptyHint = u"No leave types are enabled."_s;
  typePick_ = new KvPicker(std::move(args));
  typePick_->setObjectName(u"leaveType"_s);
  typePick_->combo()->setAccessibleName(u"Leave Type"_s);
  formBox_->addWidget(typePick_);
  auto *dates = new QHBoxLayout;
  dates->setSpacing(10);
  dates->addWidget(fromField_, 1);
  dates->addWidget(toField_, 1);
  formBox_->addLayout(dates);
  formBox_->addWidget(new FieldLabel(u"Reason"_s, reason_));
  formBox_->addWidget(apply_);
  fromField_->setText(from_ ? isoDate(*from_) : u"From date"_s);
  toField_->setText(to_ ? isoDate(*to_) : u"To date"_s);
  // Taken from submitting_, so a reload that redraws the form while leave is being filed does not
  // bring the button back early.
  apply_->setText(submitting_ ? u"Applying…"_s : u"Apply"_s);
  apply_->setEnabled(!submitting_);
  // Changing the parent hid these widgets, so they are shown again once they are in the layout.
  for (QWidget *w : std::initializer_list<QWidget *>{fromField_, toField_, reason_, apply_})
    w->show();
  // The picker is new after each draw, so the tab chain has to be joined to it again.
  setTabOrder(typePick_->combo(), fromField_);
  setTabOrder(fromField_, toField_);
  setTabOrder(toField_, reason_);
  setTabOrder(reason_, apply_);
}

// Works from types_, allotment_ and requests_ together, so present sets all three before calling
// it.
void ApplyLeaveScreen::drawBalance() {
  clearLayout(balanceBox_);
  QList<QStringList> rows;
  for (const LeaveBalanceRow &b : leaveBalance(types_, allotment_, requests_))
    rows << QStringList{b.name, b.validity, b.type, b.assigned.text(), b.applied.text(), b.balance().text()};
  auto *table =
      new KvTable({u"Leave Name"_s, u"Validity"_s, u"Type"_s, u"Assigned"_s, u"Applied"_s, u"Balance"_s},
                  rows, u"No leave types are enabled."_s);
  table->setObjectName(u"leaveBalance"_s);
  balanceBox_->addWidget(table);
}

void ApplyLeaveScreen::drawHistory() {
  // the search box stays while the rows under it are drawn again
  PlatformSearch *search = historyCard_->findChild<PlatformSearch *>(u"leaveSearch"_s);
  // Removes from the end and stops at the search box, which is the first item once it exists.
  // Keeping that box keeps the typed text and the focus, as this method runs on each change of the
  // search.
  while (historyBox_->count() > (search ? 1 : 0)) {
    QLayoutItem *item = historyBox_->takeAt(historyBox_->count() - 1);
    // Hidden at once because deleteLater waits for the event loop, and the old row would stay
    // visible until then.
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    // takeAt hands the layout item to the caller, so it is freed here; the widget is deleted
    // separately.
    delete item;
  }
  if (!search) {
    QPointer<ApplyLeaveScreen> self(this);
    search = new PlatformSearch(u"Search your leave"_s, [self](QString text) {
      if (!self) return;
      self->search_ = text;
      self->drawHistory();
    });
    search->setObjectName(u"leaveSearch"_s);
    search->setAccessibleName(u"Search your leave"_s);
    historyBox_->addWidget(search);
  }
  const std::vector<Json> shown = filterOwnLeave(requests_, types_, search_);
  // The number is that of the rows shown, so it shrinks while a search is active.
  if (QLabel *title = static_cast<KvCard *>(historyCard_)->titleLabel())
    title->setText(u"My Leave History · "_s + QString::number(shown.size()));
  if (shown.empty()) {
    auto *none = plainLine(u"No leave applied yet."_s, nullptr, Kv::muted, 13, 400);
    none->setObjectName(u"noLeave"_s);
    historyBox_->addWidget(none);
    return;
  }
  for (const Json &r : shown) {
    QStringList parts{fieldText(r, "from_date") + u" → "_s + fieldText(r, "to_date"),
                      readLeaveDays(r.value("days", Json())).text() + u" day(s)"_s};
    if (const QString reason = fieldText(r, "reason"); !reason.isEmpty()) parts << reason;
    // The first ten characters are the date part: "2025-03-10T09:15:00" shows as "2025-03-10". A
    // shorter value is left out.
    if (const QString decided = fieldText(r, "decided_at"); decided.size() >= 10)
      parts << u"Action "_s + decided.left(10);
    // A request without a status counts as pending and gets the "To Approve" label.
    const QString status = fieldText(r, "status").isEmpty() ? u"pending"_s : fieldText(r, "status");
    auto *pill =
        leavePill(status, status == u"pending" ? std::optional<QString>(u"To Approve"_s) : std::nullopt);
    auto *row = new PlatformRow({.title = leaveTypeLabel(types_, fieldText(r, "leave_type")),
                                 .subtitle = parts.join(u" · "_s),
                                 .trailing = pill,
                                 .leading = new PlatformIconBox(u"leave"_s, 40)});
    row->setObjectName(u"leaveHistoryRow"_s);
    row->setToolTip(plainToolTip(parts.join(u" · "_s)));
    historyBox_->addWidget(row);
  }
}

// One method serves both fields: last is true for the to date and false for the from date.
QCoro::Task<void> ApplyLeaveScreen::pick(bool last) {
  QPointer<ApplyLeaveScreen> self(this);
  const SchoolHours hours = co_await schoolHours();
  if (!self) co_return;
  const QDate firstAllowed = hours.firstStartDay();
  // The to date can't start before the from date or before the first day the school hours allow.
  // If that day is the 12th, a from date of the 15th gives the 15th, and one of the 10th gives the
  // 12th.
  const QDate earliest = last && from_ && *from_ >= firstAllowed ? *from_ : firstAllowed;
  // Without a to date yet, its picker opens on the from date, so a single day of leave needs
  // little scrolling.
  std::optional<QDate> current = last ? (to_ ? to_ : from_) : from_;
  // The opening day is moved up to the earliest one when the earlier choice lies before it.
  const QDate initial = current && *current >= earliest ? *current : earliest;
  const QString label = last ? u"To date"_s : u"From date"_s;
  const std::optional<QDate> picked = co_await pickDate(this, dateArgs(initial, earliest, QDate(2100, 1, 1), label));
  // A cancelled picker leaves the earlier date in place.
  if (!self || !picked) co_return;
  (last ? to_ : from_) = *picked;
  (last ? toField_ : fromField_)->setText(isoDate(*picked));
}

QCoro::Task<void> ApplyLeaveScreen::submit() {
  if (submitting_) co_return;
  QPointer<ApplyLeaveScreen> self(this);
  // Runs at once and reports the first problem only, in the order of the form. The date order
  // needs its own check because the from date can be changed after the to date was picked.
  const auto problem = [&]() -> std::optional<QString> {
    if (type_.isEmpty()) return u"Please select a leave type"_s;
    if (!from_) return u"From date is required"_s;
    if (!to_) return u"To date is required"_s;
    if (*to_ < *from_) return u"To date can't be before from date"_s;
    return std::nullopt;
  }();
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  const SchoolHours hours = co_await schoolHours();
  if (!self) co_return;
  // Tests the chosen day against the same school hours that limit the picker, as some time may
  // have passed since it was picked.
  if (const auto late = hours.firstDayProblem(*from_)) {
    showSnack(this, *late);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  submitting_ = true;
  apply_->setText(u"Applying…"_s);
  apply_->setEnabled(false);
  Json body = Json::object();
  body["leave_type"] = ss(type_);
  body["from_date"] = ss(isoDate(*from_));
  body["to_date"] = ss(isoDate(*to_));
  // The reason is optional; one made of blanks is left out of the body.
  if (const QString reason = reason_->toPlainText().trimmed(); !reason.isEmpty()) body["reason"] = ss(reason);
  // Failures are collected here, so the button is restored in one place before the message is
  // shown.
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, *client)).applyLeave(body);
  } catch (const ApiError &e) {
    // A 403 here is told as a login without a staff record, as in present; other statuses show the
    // server's message.
    failure = e.status == 403 ? u"Your login isn't linked to a staff record, so leave can't be filed."_s
                              : e.message;
  } catch (...) {
    failure = u"Couldn't apply for leave — try again."_s;
  }
  if (!self) co_return;
  submitting_ = false;
  apply_->setText(u"Apply"_s);
  apply_->setEnabled(true);
  if (failure) {
    // An error that came with an empty message still gets a readable text.
    showSnack(this, failure->isEmpty() ? u"Couldn't apply for leave — try again."_s : *failure);
    co_return;
  }
  showSnack(this, u"Leave applied — pending approval"_s);
  // The form is emptied after success only, so a failed filing keeps the type, dates and reason
  // for another try.
  type_.clear();
  from_.reset();
  to_.reset();
  reason_->clear();
  drawForm();
  // Brings the new request into the history and the balance.
  reload();
}

// ---- the office's list ----------------------------------------------------------------------

Json staffNames(const std::vector<StaffRecord> &staff) {
  // Maps staff id to name; if an id comes twice, the later record wins.
  Json out = Json::object();
  for (const StaffRecord &s : staff)
    out[ss(s.id)] = ss(s.name());
  return out;
}

namespace {

// The name on the staff roll goes before the one carried by the request. The result may be empty,
// and draw then writes "Unknown staff".
QString shownName(const LeaveRequest &r, const Json &names) {
  if (names.is_object() && names.contains(ss(r.staffId))) return fieldText(names, ss(r.staffId).c_str());
  return r.staffName.value_or(QString());
}

} // namespace

// Status and search must both match, and the order is kept. The status "all" and a blank search
// let everything through. The search looks at the name as it is shown, so what the user reads is
// what is found.
std::vector<LeaveRequest> filterLeave(const std::vector<LeaveRequest> &requests, const Json &names,
                                      const QString &search, const QString &status) {
  const QString q = search.trimmed().toLower();
  std::vector<LeaveRequest> out;
  for (const LeaveRequest &r : requests) {
    if (status != u"all" && r.status != status) continue;
    if (!q.isEmpty() && !shownName(r, names).toLower().contains(q) && !r.leaveType.toLower().contains(q))
      continue;
    out.push_back(r);
  }
  return out;
}

// The figures, search and status filter go into the toolbar and the cards into the content, so the
// filters are not rebuilt when the list is drawn again.
LeaveManagementScreen::LeaveManagementScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"leaveManagementScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Leave Management"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  auto *bar = new QWidget;
  auto *col = new QVBoxLayout(bar);
  col->setContentsMargins(16, 8, 16, 0);
  col->setSpacing(8);
  col->addWidget(plainLine(u"Review and decide staff leave requests."_s, nullptr, Kv::muted, 12.5, 400));
  auto *figHost = new QWidget;
  figures_ = new QVBoxLayout(figHost);
  figures_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(figHost);
  QPointer<LeaveManagementScreen> self(this);
  auto *search = new PlatformSearch(u"Search by staff name or leave type"_s, [self](QString t) {
    if (self) self->setSearch(t);
  });
  search->setObjectName(u"leaveSearch"_s);
  search->setAccessibleName(u"Search by staff name or leave type"_s);
  col->addWidget(search);
  auto *filter = new KvPicker({.label = u"Status"_s,
                               .value = status_,
                               .choices = {{u"all"_s, u"All statuses"_s},
                                           {u"pending"_s, u"Pending"_s},
                                           {u"approved"_s, u"Approved"_s},
                                           {u"rejected"_s, u"Rejected"_s}},
                               .onChanged = [self](QString v) {
                                 if (self) self->setStatus(v);
                               }});
  filter->setObjectName(u"leaveStatusFilter"_s);
  filter->combo()->setAccessibleName(u"Status"_s);
  col->addWidget(filter);
  setToolbar(readableBand(bar, 880));
  auto *page = new QWidget;
  auto *pageCol = new QVBoxLayout(page);
  pageCol->setContentsMargins(16, 12, 16, 24);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  pageCol->addLayout(list_);
  pageCol->addStretch(1);
  setContent(readableScroll(page, 880));
}

QCoro::Task<Json> LeaveManagementScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  ErpApi erp(freshRead() ? client->fresh() : *client);
  std::vector<LeaveRequest> rows;
  try {
    rows = co_await erp.leaveRequests();
  } catch (const ApiError &) {
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load leave requests"_s);
  }
  // named: GCC 12 destroys a temporary in a co_await twice
  auto staffRead = tryLoad<std::vector<StaffRecord>>([&erp] { return erp.allStaff(); });
  const auto staff = co_await std::move(staffRead);
  Json out = Json::object();
  // fetch has to return Json, so the requests are packed here and unpacked again in present.
  out["rows"] = leaveRows(rows);
  out["names"] = staffNames(staff.value_or(std::vector<StaffRecord>{}));
  co_return out;
}

void LeaveManagementScreen::present(const Json &data) {
  requests_ = leaveRequestsOf(data.value("rows", Json::array()));
  names_ = data.value("names", Json::object());
  draw();
}

// Filters the rows already loaded; nothing is read again.
void LeaveManagementScreen::setSearch(const QString &text) {
  search_ = text;
  draw();
}

void LeaveManagementScreen::setStatus(const QString &status) {
  status_ = status;
  draw();
}

// Rebuilds the figures and the cards from the members. It runs after a load, a filter change and
// at both ends of a decision.
void LeaveManagementScreen::draw() {
  clearLayout(figures_);
  // Counts over all loaded requests, so the tiles stay the same while a filter narrows the list.
  const auto count = [&](const char *s) {
    return QString::number(std::count_if(requests_.begin(), requests_.end(), [s](const LeaveRequest &r) {
      return r.status == QLatin1String(s);
    }));
  };
  auto *pending = new KpiTile(u"Pending"_s, count("pending"), std::nullopt, Kv::warnText);
  auto *approved = new KpiTile(u"Approved"_s, count("approved"), KvIcon::checkCircle, Kv::okText);
  auto *rejected = new KpiTile(u"Rejected"_s, count("rejected"), KvIcon::close, Kv::danger);
  figures_->addWidget(new KpiRow({pending, approved, rejected}));
  clearLayout(list_);
  const std::vector<LeaveRequest> shown = filterLeave(requests_, names_, search_, status_);
  if (shown.empty()) {
    showEmpty({.text = requests_.empty() ? u"No leave requests"_s : u"Nothing matches that filter"_s,
               .icon = KvIcon::document});
    return;
  }
  // An earlier draw may have switched to the empty view, and the content has to come back once
  // something matches again.
  if (state() == State::empty) showContent();
  QPointer<LeaveManagementScreen> self(this);
  for (const LeaveRequest &r : shown) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    const QString name = shownName(r, names_);
    top->addWidget(plainLine(name.isEmpty() ? u"Unknown staff"_s : name, nullptr, Kv::ink, 14, 700), 1);
    top->addWidget(leavePill(r.status), 0, Qt::AlignTop);
    col->addLayout(top);
    col->addWidget(
        plainLine(r.leaveType + u" · "_s + r.fromDate + u" → "_s + r.toDate + u" · "_s + dayCount(r.days),
                  nullptr, Kv::muted, 12.5, 400));
    if (r.reason && !r.reason->isEmpty())
      col->addWidget(plainLine(*r.reason, nullptr, Kv::secondary, 13, 400));
    if (r.status == u"pending") {
      // While any decision is being saved the buttons of every pending card are drawn as not
      // available, and the card in question reads "Saving…".
      col->addLayout(leaveDecisionButtons(
          saving_.isEmpty(),
          [self, r](const QString &status) {
            if (self) self->decide(r, status);
          },
          saving_ == r.id ? u"Saving…"_s : u"Approve"_s));
    }
    auto *card = new KvCard(w);
    card->setObjectName(u"leaveCard"_s);
    list_->addWidget(card);
  }
}

// Takes the request by value, because the reload replaces requests_ while this coroutine still
// runs.
QCoro::Task<void> LeaveManagementScreen::decide(LeaveRequest request, QString status) {
  ApiClient *client = sessionClientOf(this);
  // saving_ holds the id of the request being decided, and one decision runs at a time.
  if (!saving_.isEmpty() || !client) co_return;
  QPointer<LeaveManagementScreen> self(this);
  saving_ = request.id;
  // Drawn before sending, so the locked buttons and "Saving…" appear at once.
  draw();
  try {
    co_await ErpApi(once(this, *client)).decideLeave(request.id, status);
    if (!self) co_return;
    showSnack(this, status == u"approved" ? u"Leave approved"_s : u"Leave rejected"_s);
    // Waits for the new rows with saving_ still set, so the old card can't be decided again before
    // its fresh status arrives.
    co_await reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (...) {
    if (self) showSnack(this, u"Could not update"_s);
  }
  if (!self) co_return;
  // Runs after success and after failure; after a failure it gives the pending card its buttons
  // back.
  saving_.clear();
  draw();
}

} // namespace kavrel::hr
