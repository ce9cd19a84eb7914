/*
 * Runs the salary screen for one month in three modes (generate and pay, delete unpaid payslips,
 * print) and builds the printed payslip. fetch gathers payslips, plus staff and payroll runs when
 * not yet read, into one JSON object, which present takes apart into slips_, staff_ and runs_.
 * drawToolbar and drawList rebuild their widgets from those fields and from month_, selected_ and
 * acting_, so a changed field shows only after a redraw. The write actions raise acting_ while a
 * request is out and reload after success. Printing works from copies and touches none of the
 * screen's fields.
 */
#include "features/hr/salary_screens.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "core/values/staff_json.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/hr_kit.h"
#include "features/hr/salary_rules.h"
#include "features/print/pdf_print.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::hr {

namespace {

// The switch has no default, so a compiler that checks enum switches can point at a mode added
// without a title. The empty return after it is reached only by a value outside the three cases.
QString titleOf(SalaryMode mode) {
  switch (mode) {
  case SalaryMode::process:
    return u"Process Employee Salary"_s;
  case SalaryMode::deletePending:
    return u"Delete Pending Salary"_s;
  case SalaryMode::print:
    return u"Print Employee Payslip"_s;
  }
  return {};
}

} // namespace

// An absent or empty month falls back to nowMonth(). The toolbar is drawn at once, before any
// data, and so starts with zero payslips; the cards wait for a later redraw.
SalaryScreen::SalaryScreen(SalaryMode mode, std::optional<QString> month, QWidget *parent)
    : FailureAsSaidScreen(parent), mode_(mode), month_(month && !month->isEmpty() ? *month : nowMonth()) {
  setObjectName(u"salaryScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = titleOf(mode), .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  auto *bar = new QWidget;
  bar_ = new QVBoxLayout(bar);
  bar_->setContentsMargins(0, 0, 0, 0);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 8, 16, 24);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  // list_ has to sit inside the page's layout before drawList runs, because drawList takes
  // list_->parentWidget() as the parent of its cards, and a nested layout finds a parent widget
  // only through the layout that holds it. The stretch below keeps a short list at the top.
  col->addLayout(list_);
  col->addStretch(1);
  setContent(listPageContent(this, bar, page, 960));
  drawToolbar();
}

// Shared by the month picker and the payroll run rows. month_ changes before the reload, so fetch
// copies the new month, and a reply still on its way for the old one fails the check in present.
// An empty text is ignored.
void SalaryScreen::setMonth(const QString &month) {
  if (month.isEmpty()) return;
  month_ = month;
  drawToolbar();
  reload();
}

// Filters what is already loaded, without a request; an empty id means all employees. Both redraws
// are needed because the figures and the Process Payment button follow the same filter as the
// cards.
void SalaryScreen::selectEmployee(const QString &staffId) {
  selected_ = staffId;
  drawToolbar();
  drawList();
}

// QCoro tasks begin running when they are created, so the reads overlap although they are awaited
// one after another. Without a session client the result is an empty object; it carries no month,
// so present draws nothing from it.
QCoro::Task<Json> SalaryScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  // Copied because month_ may change while the reads wait: the reply has to carry the month it was
  // asked for, not the one chosen since.
  const QString month = month_;
  const bool withStaff = !staffRead_;
  // The runs are asked for only together with the staff, and only in process mode, which is the
  // mode that lists them. A read that is not wanted becomes a task that ends at once with nullopt,
  // so both can be awaited the same way below.
  const bool withRuns = withStaff && mode_ == SalaryMode::process;
  ErpApi erp(*client);
  ErpApi fresh(client->fresh());
  // the staff and runs come beside the payslips, and their failure only leaves names out
  auto staff =
      withStaff ? tryLoad<std::vector<StaffRecord>>([&erp] { return erp.allStaff(); })
                : []() -> QCoro::Task<std::optional<std::vector<StaffRecord>>> { co_return std::nullopt; }();
  auto runs = withRuns
                  ? tryLoad<std::vector<Json>>([&erp] { return erp.allPages(u"/api/erp/hr/payroll/runs"_s); })
                  : []() -> QCoro::Task<std::optional<std::vector<Json>>> { co_return std::nullopt; }();
  auto slips = fresh.allPages(u"/api/erp/hr/payroll/payslips?month="_s + encodeComponent(month));
  // A payslip failure is kept here and thrown only after the other two tasks are awaited. Those
  // tasks work through references to the local erp, and leaving early would destroy it while they
  // still run.
  std::optional<QString> failure;
  std::vector<Json> got;
  try {
    got = co_await std::move(slips);
  } catch (const ApiError &e) {
    failure = e.message.isEmpty() ? u"Couldn't load payslips."_s : e.message;
  } catch (...) {
    failure = u"Couldn't load payslips."_s;
  }
  const auto staffGot = co_await std::move(staff);
  const auto runsGot = co_await std::move(runs);
  Json out = Json::object();
  out["month"] = ss(month);
  // A key is written only for a read that brought something back. takeSide can then tell a missing
  // answer, which leaves staff_ as it was, from an empty list, which clears it.
  if (staffGot) {
    Json list = Json::array();
    for (const StaffRecord &s : *staffGot) list.push_back(staffRecordJson(s));
    out["staff"] = std::move(list);
  }
  if (runsGot) out["runs"] = Json(*runsGot);
  // a failed payslip read leaves the staff unread, so the retry asks again
  if (failure) throw ApiError(0, *failure);
  out["slips"] = Json(got);
  co_return out;
}

// Staff and runs are taken before the month check because they do not belong to the chosen month.
// If the user moves from April to May while April loads, April's reply still fills in the names,
// but its payslips are dropped.
void SalaryScreen::present(const Json &data) {
  takeSide(data);
  if (data.value("month", std::string()) != ss(month_)) return;
  slips_ = data.value("slips", Json::array()).get<std::vector<Json>>();
  drawToolbar();
  drawList();
}

// Setting staffRead_ makes later fetches ask for the payslips alone. Refilling staff_ invalidates
// pointers handed out by staffOf, so nothing may keep one across a reply.
void SalaryScreen::takeSide(const Json &data) {
  staffRead_ = true;
  if (data.contains("staff")) {
    staff_.clear();
    for (const Json &row : data["staff"])
      staff_.push_back(StaffRecord::fromJson(row));
    // QString's less-than compares character codes, so capitals come before small letters.
    // Employees who share a name keep the order they arrived in.
    std::stable_sort(staff_.begin(), staff_.end(),
                     [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  }
  if (data.contains("runs")) {
    runs_ = data["runs"].get<std::vector<Json>>();
    // Newest month first: "YYYY-MM" texts compare in date order, so "2026-04" goes ahead of
    // "2026-03". drawList relies on this when it cuts the list short.
    std::stable_sort(runs_.begin(), runs_.end(), [](const Json &a, const Json &b) {
      return fieldText(a, "month") > fieldText(b, "month");
    });
  }
}

// The toolbar figures and the cards both go through this filter, which keeps them in step. The
// result is a copy, so it does not change when slips_ is replaced.
std::vector<Json> SalaryScreen::shownSlips() const {
  if (selected_.isEmpty()) return slips_;
  std::vector<Json> out;
  for (const Json &s : slips_)
    if (fieldText(s, "staff_id") == selected_) out.push_back(s);
  return out;
}

// The pointer leads into staff_ and lasts only until takeSide refills it, so use it at once or
// copy the record before a co_await. Null means the id is unknown, for example after a failed
// staff read.
const StaffRecord *SalaryScreen::staffOf(const QString &id) const {
  for (const StaffRecord &s : staff_)
    if (s.id == id) return &s;
  return nullptr;
}

// Both parts are redrawn because a button's enabled state is set only when it is built. An action
// that raises acting_ must lower it on every path where the screen still exists, or the buttons
// stay disabled and the actions return at once.
void SalaryScreen::setActing(bool on) {
  acting_ = on;
  drawToolbar();
  drawList();
}

// Drops the old widgets and builds the pickers, buttons and figures again from the fields. It can
// follow any change of state, but no pointer to one of its widgets may be kept between calls.
void SalaryScreen::drawToolbar() {
  clearLayout(bar_);
  // the rows stack below this width of the card's inside, a window of about 560
  constexpr int stackBelow = 500;
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  QStringList months = salaryMonths();
  // A month given to the constructor or tapped in the payroll runs may lie outside the list on
  // offer. It is added so that the picker has an entry for it, and sorting as text puts it in date
  // order: "2023-11" lands before "2024-04".
  if (!months.contains(month_)) {
    months << month_;
    std::stable_sort(months.begin(), months.end());
  }
  std::vector<Choice> monthChoices;
  for (const QString &m : months)
    monthChoices.push_back({m, salaryMonthLabel(m)});
  QPointer<SalaryScreen> self(this);
  auto *monthPick = new KvPicker({.label = u"Salary Month"_s,
                                  .value = month_,
                                  .choices = monthChoices,
                                  .onChanged =
                                      [self](QString m) {
                                        // Picking the month already shown stops here; setMonth
                                        // would rebuild this toolbar and send the reads again for
                                        // nothing.
                                        if (self && m != self->month_) self->setMonth(m);
                                      },
                                  .labelAbove = true});
  monthPick->setObjectName(u"salaryMonth"_s);
  monthPick->combo()->setAccessibleName(u"Salary Month"_s);
  std::vector<Choice> people{{QString(), u"All Employees"_s}};
  for (const StaffRecord &s : staff_)
    people.push_back({s.id, s.employeeNo.isEmpty() ? s.name() : s.name() + u" ("_s + s.employeeNo + u')'});
  auto *who = new KvPicker({.label = u"Select Employee"_s,
                            .value = selected_,
                            .choices = people,
                            .onChanged =
                                [self](QString id) {
                                  if (self) self->selectEmployee(id);
                                },
                            .labelAbove = true});
  who->setObjectName(u"salaryEmployee"_s);
  who->combo()->setAccessibleName(u"Select Employee"_s);
  // side by side on a wide window, one over the other on a phone
  auto *pickers = new StackingRow(stackBelow);
  pickers->addWidget(monthPick);
  pickers->addWidget(who);
  col->addLayout(pickers);
  const std::vector<Json> shown = shownSlips();
  // a leaver's payslip the server holds is neither pending nor paid
  const auto pending = std::count_if(shown.begin(), shown.end(), [](const Json &s) { return payslipPayable(s); });
  if (mode_ == SalaryMode::process) {
    // side by side, or one over the other where half the width cannot hold "Process Payment"
    auto *buttons = new StackingRow(stackBelow);
    auto *gen = hrButton(u"Generate"_s, u"play"_s, u"generatePayroll"_s, true);
    gen->setEnabled(!acting_);
    connect(gen, &QPushButton::clicked, this, [self] {
      if (self) self->generate();
    });
    auto *pay = hrButton(u"Process Payment"_s, u"check"_s, u"processPayment"_s, false);
    // The count follows the employee filter, so choosing someone with nothing payable disables the
    // button even when others in the month are still pending.
    pay->setEnabled(!acting_ && pending > 0);
    connect(pay, &QPushButton::clicked, this, [self] {
      if (self) self->processPayment();
    });
    buttons->addWidget(gen);
    buttons->addWidget(pay);
    col->addLayout(buttons);
  }
  auto *box = new QWidget;
  auto *boxCol = new QVBoxLayout(box);
  boxCol->setContentsMargins(16, 8, 16, 0);
  boxCol->addWidget(new KvCard(card));
  // Held payslips stay out of this sum although the Payslips figure counts them. With nets of
  // 20,000, 15,000 and 9,000, the last one held, the tiles show 3 payslips and ₹35,000.
  double net = 0;
  for (const Json &s : shown)
    if (payslipHeld(s).isEmpty()) net += salaryAmount(s.value("net", Json()));
  auto *payslips = new KpiTile(u"Payslips"_s, QString::number(shown.size()));
  payslips->setObjectName(u"figurePayslips"_s);
  auto *pend = new KpiTile(u"Pending"_s, QString::number(pending), std::nullopt, Kv::warnText);
  pend->setObjectName(u"figurePending"_s);
  auto *netTile = new KpiTile(u"Net pay"_s, inr(net), std::nullopt, Kv::okText);
  netTile->setObjectName(u"figureNet"_s);
  boxCol->addWidget(new KpiRow({payslips, pend, netTile}));
  bar_->addWidget(box);
}

void SalaryScreen::drawList() {
  clearLayout(list_);
  const std::vector<Json> shown = shownSlips();
  QWidget *host = list_->parentWidget();
  // An error state is left alone, so a failed load is not reported as a month without payslips.
  // The other branch brings the content back when slips show again, for example after an employee
  // without a payslip was chosen and then cleared.
  if (shown.empty() && state() != State::error) {
    const QString label = salaryMonthLabel(month_);
    showEmpty({.text = mode_ == SalaryMode::process ? u"No payslips for "_s + label +
                                                          u" — Generate creates them for active employees."_s
                                                    : u"No salary generated for "_s + label +
                                                          u" — create it on Create Salary Payment first."_s,
               .icon = KvIcon::document});
  } else if (state() == State::empty) {
    showContent();
  }
  QPointer<SalaryScreen> self(this);
  for (const Json &slip : shown) {
    const QString staffId = fieldText(slip, "staff_id");
    const StaffRecord *who = staffOf(staffId);
    auto *w = new QWidget(host);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->addWidget(plainLine(who ? who->name() : staffId, nullptr, Kv::ink, 14, 700), 1);
    first->addWidget(plainLine(inr(slip.value("net", Json())), nullptr, Kv::ink, 14, 700));
    col->addLayout(first);
    col->addWidget(plainLine(u"Basic "_s + inr(slip.value("basic", Json())) + u" · allowances "_s +
                                 inr(slip.value("allowances", Json())) + u" · deductions "_s +
                                 inr(slip.value("deductions", Json())),
                             nullptr, Kv::muted, 12.5, 400));
    auto *third = new QHBoxLayout;
    const bool paid = payslipPaid(slip);
    const QString held = payslipHeld(slip);
    if (!held.isEmpty()) col->addWidget(plainLine(held, nullptr, Kv::muted, 12.5, 400));
    // Paid is tested first, then held; what remains is pending and gets the warning tone.
    third->addWidget(new KvChip(payslipStateLabel(slip), paid ? KvTone::ok : held.isEmpty() ? KvTone::warn : KvTone::neutral));
    auto *print = kvBarButton(KvIcon::document, u"printPayslip"_s, u"Print payslip"_s, w);
    print->setAccessibleName(u"Print payslip for "_s + (who ? who->name() : staffId));
    // The click handler gets its own copy because who points into staff_, which may be refilled
    // before the button is pressed. Without a record it carries nullopt, and the sheet shows the
    // staff id in place of a name.
    std::optional<StaffRecord> staffCopy = who ? std::optional<StaffRecord>(*who) : std::nullopt;
    connect(print, &QToolButton::clicked, this, [self, slip, staffCopy] {
      if (self) printPayslip(self, slip, staffCopy);
    });
    third->addWidget(print);
    third->addStretch(1);
    // In process mode a held slip gets no button here, since it is not to be paid. In delete mode
    // the test is on paid alone: a paid slip shows a lock, and any other, held ones included, can
    // be deleted. Print mode adds nothing to the row.
    if (mode_ == SalaryMode::process && !paid && held.isEmpty()) {
      auto *b = new QPushButton(u"Mark paid"_s);
      b->setObjectName(u"markPaid"_s);
      b->setProperty("kind", u"text"_s);
      b->setEnabled(!acting_);
      connect(b, &QPushButton::clicked, this, [self, slip] {
        if (self) self->markPaid(slip);
      });
      third->addWidget(b);
    } else if (mode_ == SalaryMode::deletePending && paid) {
      auto *lock = new QLabel;
      lock->setPixmap(kvPixmap(KvIcon::lock, Kv::muted, 20));
      lock->setToolTip(u"Processed — cannot be deleted"_s);
      lock->setAccessibleName(u"Processed — cannot be deleted"_s);
      third->addWidget(lock);
    } else if (mode_ == SalaryMode::deletePending) {
      auto *b = hrButton(u"Delete"_s, u"trash"_s, u"deleteSlip"_s, false);
      b->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(Kv::danger)));
      b->setEnabled(!acting_);
      connect(b, &QPushButton::clicked, this, [self, slip] {
        if (self) self->deleteSlip(slip);
      });
      third->addWidget(b);
    }
    col->addLayout(third);
    auto *tile = new KvTile(w);
    tile->setObjectName(u"payslipCard"_s);
    list_->addWidget(tile);
  }
  if (mode_ == SalaryMode::process && !runs_.empty()) {
    list_->addWidget(new PlatformSection(u"Payroll runs"_s));
    int n = 0;
    for (const Json &run : runs_) {
      // n is raised before the test, so twelve rows are drawn and the loop ends at the thirteenth
      // run. With the newest first, these are the latest twelve.
      if (++n > 12) break;
      const QString month = fieldText(run, "month");
      // A missing or unreadable count becomes 0 in salaryAmount, and value_or covers a number that
      // wholeNumber does not accept.
      const qint64 count = wholeNumber(salaryAmount(run.value("staff_count", Json()))).value_or(0);
      auto *row = new PlatformRow({.title = salaryMonthLabel(month),
                                   .subtitle = fieldText(run, "status") + u" · "_s + QString::number(count) +
                                               u" employees · "_s + inr(run.value("total_net", Json())),
                                   .onTap =
                                       [self, month] {
                                         if (self) self->setMonth(month);
                                       },
                                   .leading = new PlatformIconBox(u"calendar"_s, 40)},
                                  host);
      row->setObjectName(u"payrollRun"_s);
      list_->addWidget(row);
    }
  }
}

// Posts with replace false first. A 409 reply opens a question showing the server's message, and a
// yes posts again with replace true. Month and employee are copied at the start, so the second
// request covers the same selection even if the pickers have moved meanwhile.
QCoro::Task<void> SalaryScreen::generate() {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<SalaryScreen> self(this);
  const QString month = month_, staff = selected_;
  const QString label = salaryMonthLabel(month);
  // The captured references point at locals of this coroutine, which last across its waits. With
  // no employee selected, staff_id is left out of the body.
  const auto body = [&](bool replace) {
    Json b = Json::object();
    b["month"] = ss(month);
    if (!staff.isEmpty()) b["staff_id"] = ss(staff);
    b["replace"] = replace;
    return b;
  };
  setActing(true);
  // C++ allows no co_await inside a catch handler, so the conflict is copied out and the dialog
  // opens after the try block.
  std::optional<ApiError> conflict;
  try {
    const Json first = body(false);
    co_await once(this, *client).post(u"/api/erp/hr/payroll/runs"_s, first);
    // The screen can be destroyed while the request waits, and this would then dangle. After each
    // wait self is tested before a member is touched or a snack is shown.
    if (!self) co_return;
    showSnack(this, u"Payslips generated for "_s + label);
    setActing(false);
    reload();
    co_return;
  } catch (const ApiError &e) {
    if (!self) co_return;
    if (e.status == 409)
      conflict = e;
    else
      showSnack(this, e.message);
  } catch (...) {
    if (!self) co_return;
    showSnack(this, u"Couldn't run payroll — try again."_s);
  }
  if (!conflict) {
    setActing(false);
    co_return;
  }
  // The buttons are released while the question is open, so answering no leaves nothing to undo;
  // acting_ is raised again for the second request.
  setActing(false);
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{
      .title = u"Already generated"_s, .text = conflict->message, .confirm = u"Regenerate anyway"_s};
  const bool again = co_await confirmDialog(this, std::move(ask));
  if (!self || !again) co_return;
  setActing(true);
  try {
    const Json replacing = body(true);
    co_await once(this, *client).post(u"/api/erp/hr/payroll/runs"_s, replacing);
    if (!self) co_return;
    showSnack(this, u"Salary regenerated for "_s + label);
    reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (...) {
    if (self) showSnack(this, u"Couldn't run payroll — try again."_s);
  }
  if (self) setActing(false);
}

QCoro::Task<void> SalaryScreen::processPayment() {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<SalaryScreen> self(this);
  const QString month = month_, staff = selected_;
  // who points into staff_, which a reply may refill while the dialog is open. The name is
  // therefore read into the text beforehand, and after the wait the pointer is only tested for
  // null, never read through.
  const StaffRecord *who = staff.isEmpty() ? nullptr : staffOf(staff);
  const QString label = salaryMonthLabel(month);
  const QString whose = who ? who->name() + u"’s salary"_s : u"every pending salary"_s;
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = u"Process payment?"_s,
                  .text = u"Release "_s + whose + u" for "_s + label +
                          u". Payslips with zero net pay (no salary structure) stay pending."_s,
                  .confirm = u"Process"_s};
  const bool go = co_await confirmDialog(this, std::move(ask));
  if (!self || !go) co_return;
  setActing(true);
  Json body = Json::object();
  body["month"] = ss(month);
  if (who) body["staff_id"] = ss(staff);
  try {
    const Json reply = co_await once(this, *client).post(u"/api/erp/hr/payroll/payslips/pay"_s, body);
    if (!self) co_return;
    // A reply that is no object gives no text; it is reported as a failure and the list is not
    // reloaded.
    const std::optional<QString> text = processedMessage(reply, label);
    showSnack(this, text.value_or(u"Couldn't process the payment — try again."_s));
    if (text) reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (...) {
    if (self) showSnack(this, u"Couldn't process the payment — try again."_s);
  }
  if (self) setActing(false);
}

// slip is taken by value so that the coroutine owns it across the wait; a reference into slips_
// would dangle once a reload replaces the list.
QCoro::Task<void> SalaryScreen::markPaid(Json slip) {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<SalaryScreen> self(this);
  setActing(true);
  try {
    const QString id = fieldText(slip, "id");
    co_await ErpApi(once(this, *client)).markPayslipPaid(id);
    if (!self) co_return;
    showSnack(this, u"Payslip marked paid"_s);
    reload();
  } catch (const ApiError &e) {
    if (self)
      showSnack(this, e.message.isEmpty() ? u"Couldn't mark the payslip paid — try again."_s : e.message);
  } catch (...) {
    // a failure that brings no message of its own still says the payslip stayed pending
    if (self) showSnack(this, u"Couldn't mark the payslip paid — try again."_s);
  }
  if (self) setActing(false);
}

QCoro::Task<void> SalaryScreen::deleteSlip(Json slip) {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<SalaryScreen> self(this);
  // The record is looked up and the question worded before the first wait, while the pointer into
  // staff_ still holds. An unknown employee is called "this employee".
  const StaffRecord *who = staffOf(fieldText(slip, "staff_id"));
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = u"Delete pending salary?"_s,
                  .text = u"Delete "_s + (who ? who->name() : u"this employee"_s) +
                          u"’s pending salary for "_s + salaryMonthLabel(month_) +
                          u". It can be generated again."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, std::move(ask));
  if (!self || !go) co_return;
  setActing(true);
  try {
    const QString path = u"/api/erp/hr/payroll/payslips/"_s + encodeComponent(fieldText(slip, "id"));
    co_await once(this, *client).del(path);
    if (!self) co_return;
    showSnack(this, u"Pending salary deleted"_s);
    reload();
  } catch (const ApiError &e) {
    if (self)
      showSnack(this, e.message.isEmpty() ? u"Couldn't delete the pending salary — try again."_s : e.message);
  } catch (...) {
    if (self) showSnack(this, u"Couldn't delete the pending salary — try again."_s);
  }
  if (self) setActing(false);
}

// ---- the printed payslip -------------------------------------------------------------------

PayslipSheet payslipSheet(const Json &slip, const std::optional<StaffRecord> &staff) {
  // Without a staff record the profile is an empty object, so the payroll facts have nothing to
  // read from, and the lines are worked out with no profile to help.
  const Json profile = staff ? staff->profile : Json::object();
  const PayslipLines lines = payslipLines(slip, profile);
  const Json payroll = payrollPart(profile);
  PayslipSheet p;
  p.title = u"Salary Payslip"_s;
  p.subtitle = u"For the month of "_s + salaryMonthLabel(fieldText(slip, "month"));
  p.facts = {{u"Employee"_s, staff ? staff->name() : fieldText(slip, "staff_id")},
             {u"Employee No."_s, staff ? staff->employeeNo : QString()},
             {u"Designation"_s, staff ? staff->designation : QString()},
             {u"Salary Structure"_s, fieldText(payroll, "template")},
             {u"Effective From"_s, fieldText(payroll, "effectiveFrom")},
             {u"Payment Status"_s, payslipStateLabel(slip)}};
  for (const PayslipLine &l : lines.earnings)
    p.earnings.emplace_back(l.label, inr(l.amount));
  // The total is an ordinary last row, so the earnings table has at least this one even when
  // payslipLines finds no heads.
  p.earnings.emplace_back(u"Gross Earnings"_s, inr(lines.gross));
  for (const PayslipLine &l : lines.deductions)
    p.deductions.emplace_back(l.label, inr(l.amount));
  if (lines.deductions.empty()) p.deductions.emplace_back(u"No deductions"_s, u"₹0"_s);
  // The minus goes before the rupee sign here, unlike inr's own form for negative numbers: a total
  // of 2,000 prints as "-₹2,000", which marks it as taken off the gross.
  p.deductions.emplace_back(u"Total Deductions"_s, u"-"_s + inr(lines.totalDeductions));
  // The slip's stored net is printed, not the net worked out from the lines. When payslipLines
  // reports that the two do not agree, mismatch is set and printPayslip adds a note under the
  // tables.
  p.netPay = inr(slip.value("net", Json()));
  p.mismatch = !lines.agrees;
  return p;
}

// slip and staff come by value, so they last through the printing even if the card whose button
// started it is redrawn. The sheet's amounts are already text, so this function only lays them
// out.
QCoro::Task<void> printPayslip(QWidget *context, Json slip, std::optional<StaffRecord> staff) {
  const PayslipSheet p = payslipSheet(slip, staff);
  const auto rows = [](const std::vector<std::pair<QString, QString>> &lines) {
    std::vector<std::vector<PdfValue>> out;
    for (const auto &[label, amount] : lines)
      out.push_back({label, amount});
    return out;
  };
  PdfSection page{pdfTitle(p.title, p.subtitle),
                  pdfFacts(std::vector<PdfFact>(p.facts.begin(), p.facts.end()), 2),
                  pdfTable({u"Earnings"_s, u"Amount"_s}, rows(p.earnings), {1}),
                  pdfSpace(8),
                  pdfTable({u"Deductions"_s, u"Amount"_s}, rows(p.deductions), {1}),
                  pdfSpace(8),
                  pdfTable({u"Net Pay"_s, u"Amount"_s}, {{u"Net Pay"_s, p.netPay}}, {1})};
  if (p.mismatch)
    page.push_back(pdfText(
        u"Note: the head-wise lines do not add up to the stored net pay; reassign the salary structure and regenerate this month."_s));
  page.push_back(pdfText(u"This is a computer-generated payslip."_s, false, 8.5));
  ApiClient *client = sessionClientOf(context);
  const QString job =
      u"Payslip "_s + (staff ? staff->name() : QString()) + u' ' + salaryMonthLabel(fieldText(slip, "month"));
  std::vector<PdfSection> sections{std::move(page)};
  co_await printPages(context, client, job, std::move(sections));
}

} // namespace kavrel::hr
