/*
 * Takes the choices for a month's salary, posts a payroll run, then stores how it is paid in a
 * separate record for that month. Picking a month reads its payslips and payment records, which
 * fill the lower card; picking an employee only filters what was read. The payment details are
 * merged into the record only after the run has succeeded. A 409 reply to the run becomes a
 * conflict, which adds a button that submits again with replace set. The form is rebuilt from the
 * member fields instead of being updated in place, and coroutines that use the screen after a wait
 * check a QPointer first.
 */
#include "features/hr/create_payment_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/hr_kit.h"
#include "features/hr/salary_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// The picker needs a value for "everyone"; scopeId() turns it into an empty string, so it is never
// sent as a staff id.
const QString allEmployees = u"__all__"_s;
const QString recordsPath = u"/api/erp/records/hr-salary-payment"_s;

// Value and label are the same text, so what the user reads is exactly what saveMeta() stores.
std::vector<Choice> fixed(std::initializer_list<const char *> texts) {
  std::vector<Choice> out;
  for (const char *t : texts)
    out.push_back({QString::fromUtf8(t), QString::fromUtf8(t)});
  return out;
}

// An unset choice and an empty string count alike, so neither gets past createSalaryError().
bool missing(const std::optional<QString> &v) { return !v || v->isEmpty(); }

// The month's record among the rows read.
const Json *recordOf(const std::vector<Json> &rows, const QString &month) {
  // The result points into `rows`, so it holds only while that vector lives unchanged. The first
  // match wins if a month occurs twice.
  for (const Json &row : rows)
    if (fieldText(recordData(row), "month") == month) return &row;
  return nullptr;
}

} // namespace

// All six parameters share one type and are not in the order of the checks, so two swapped
// arguments still compile and only show up as a wrong message.
std::optional<QString>
createSalaryError(const std::optional<QString> &account, const std::optional<QString> &employee,
                  const std::optional<QString> &financeHead, const std::optional<QString> &mode,
                  const std::optional<QString> &month, const std::optional<QString> &releaseDate) {
  if (missing(employee)) return u"Please select an employee"_s;
  if (missing(month)) return u"Please select a salary month"_s;
  if (missing(mode)) return u"Please select a payment mode"_s;
  if (missing(releaseDate)) return u"Please select a payment release date"_s;
  if (missing(account)) return u"Please select an account"_s;
  if (missing(financeHead)) return u"Please select a finance expense head"_s;
  return std::nullopt;
}

// For example, stored {mode: Cash} merged with {mode: UPI} for staff "s1" gives {mode: Cash,
// employees: {s1: {mode: UPI}}}, plus the month at the top. With an empty staffId the same input
// gives {mode: UPI}.
Json mergedPaymentData(const Json &stored, const QString &month, const QString &staffId,
                       const Json &particulars) {
  Json out = stored.is_object() ? stored : Json::object();
  out["month"] = ss(month);
  if (staffId.isEmpty()) {
    // Copying key by key, instead of replacing the object, keeps the `employees` entries and any
    // other key that the particulars do not carry.
    for (auto it = particulars.begin(); it != particulars.end(); ++it)
      out[it.key()] = it.value();
    return out;
  }
  // A missing or malformed `employees` value becomes an empty object, so the indexed write below
  // has an object to go into.
  if (!out.contains("employees") || !out["employees"].is_object()) out["employees"] = Json::object();
  Json one = particulars;
  // The month already stands at the top level, so it is not repeated in the entry. The entry
  // itself is replaced whole: a field from an earlier submit does not linger.
  one.erase("month");
  out["employees"][ss(staffId)] = std::move(one);
  return out;
}

CreateSalaryPaymentScreen::CreateSalaryPaymentScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"createSalaryPaymentScreen"_s);
  setHeader(new KvAppBar({.title = u"Create Employee Salary"_s}, this));
  setRefreshable(false);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  auto *formHost = new QWidget;
  form_ = new QVBoxLayout(formHost);
  form_->setContentsMargins(0, 0, 0, 0);
  form_->setSpacing(10);
  col->addWidget(new KvCard(formHost, u"Create Monthly Salary"_s));
  auto *monthHost = new QWidget;
  month_box_ = new QVBoxLayout(monthHost);
  month_box_->setContentsMargins(0, 0, 0, 0);
  monthCard_ = new KvCard(monthHost, u"Salary"_s);
  monthCard_->hide();
  col->addWidget(monthCard_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
  // Made once here and not in drawForm(), which moves this same editor into each rebuilt form. It
  // must exist before the first drawForm() below.
  remarks_ = new QPlainTextEdit;
  remarks_->setObjectName(u"salaryRemarks"_s);
  remarks_->setPlaceholderText(u"Enter Remarks"_s);
  remarks_->setTabChangesFocus(true);
  remarks_->setFixedHeight(remarks_->fontMetrics().lineSpacing() * 2 + 18);
  drawForm();
}

QCoro::Task<Json> CreateSalaryPaymentScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::array();
  if (!client) co_return out;
  ErpApi erp(*client);
  // a failed roll leaves "All Employees" as the only choice
  // named: GCC 12 destroys a temporary in a co_await twice
  auto read = tryLoad<std::vector<StaffRecord>>([&erp] { return erp.allStaff(); });
  const auto staff = co_await std::move(read);
  // Only the four fields this screen needs are passed on, in the shape that StaffRecord::fromJson
  // reads back in present().
  if (staff)
    for (const StaffRecord &s : *staff)
      out.push_back(Json{{"id", ss(s.id)},
                         {"first_name", ss(s.firstName)},
                         {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json()},
                         {"employee_no", ss(s.employeeNo)}});
  co_return out;
}

void CreateSalaryPaymentScreen::present(const Json &data) {
  staff_.clear();
  for (const Json &row : data)
    staff_.push_back(StaffRecord::fromJson(row));
  // Sorted by the name shown, so the picker lists people alphabetically; those with equal names
  // keep the order they were read in.
  std::stable_sort(staff_.begin(), staff_.end(),
                   [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  drawForm();
}

// Empty means everyone, but also that nothing is chosen yet. submit() rules out the second case
// through createSalaryError() before it relies on this.
QString CreateSalaryPaymentScreen::scopeId() const {
  return employee_ && *employee_ != allEmployees ? *employee_ : QString();
}

// Falls back to the id, so a payslip still gets a title when its employee is not in the roll, for
// instance after the roll failed to load.
QString CreateSalaryPaymentScreen::nameOf(const QString &id) const {
  for (const StaffRecord &s : staff_)
    if (s.id == id) return s.name();
  return id;
}

// A conflict belongs to the scope that was submitted, so changing the employee withdraws it and
// its regenerate button. The payslips held cover the whole month, so drawMonth() only has to
// filter them again.
void CreateSalaryPaymentScreen::chooseEmployee(const QString &id) {
  employee_ = id;
  conflict_.reset();
  drawForm();
  drawMonth();
}

// The read is started and not waited for; the month card is redrawn when loadMonth() gets its
// replies.
void CreateSalaryPaymentScreen::chooseMonth(const QString &month) {
  month_ = month;
  conflict_.reset();
  drawForm();
  loadMonth();
}

// Any word other than "mode" or "account" lands in head_, so a misspelt name would silently
// overwrite the expense head.
void CreateSalaryPaymentScreen::choose(const char *what, const QString &value) {
  const QString w = QString::fromLatin1(what);
  (w == u"mode" ? mode_ : w == u"account" ? account_ : head_) = value;
}

void CreateSalaryPaymentScreen::setReleaseDate(const QDate &d) {
  // Unlike the pickers, the release button carries its value in its own text, so the form is
  // redrawn to show the new date.
  release_ = d;
  drawForm();
}

void CreateSalaryPaymentScreen::drawForm() {
  // The editor is taken out of the form before clearing, so it and the text typed so far survive
  // the rebuild. It goes back in, and is shown again, further down.
  remarks_->setParent(this);
  remarks_->hide();
  clearLayout(form_);
  QPointer<CreateSalaryPaymentScreen> self(this);
  const auto picker = [&](const QString &label, const char *name, std::optional<QString> value,
                          std::vector<Choice> choices, std::function<void(QString)> changed) {
    auto *p = new KvPicker({.label = label,
                            .value = value,
                            .choices = std::move(choices),
                            .onChanged = std::move(changed),
                            .labelAbove = true});
    p->setObjectName(QString::fromLatin1(name));
    p->combo()->setAccessibleName(label);
    form_->addWidget(p);
  };
  std::vector<Choice> people{{allEmployees, u"All Employees"_s}};
  for (const StaffRecord &s : staff_)
    people.push_back({s.id, s.name()});
  picker(u"Select Employee"_s, "paymentEmployee", employee_, people, [self](QString id) {
    if (self) self->chooseEmployee(id);
  });
  std::vector<Choice> months;
  for (const QString &m : salaryMonths())
    months.push_back({m, salaryMonthLabel(m)});
  picker(u"Salary Month"_s, "paymentMonth", month_, months, [self](QString m) {
    // Choosing the month already set does nothing: no second read, and a conflict on show stays.
    if (self && m != self->month_) self->chooseMonth(m);
  });
  picker(u"Payment Mode"_s, "paymentMode", mode_, fixed({"Cash", "Cheque", "Online", "Bank Transfer", "UPI"}),
         [self](QString v) {
           if (self) self->choose("mode", v);
         });
  auto *release = new PlatformTapField(
      release_ ? u"Release "_s + isoDate(*release_) : u"Payment Release Date"_s,
      [self] {
        if (!self) return;
        // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, while captures live in this temporary lambda, which is gone before the date is
        // picked.
        [](QPointer<CreateSalaryPaymentScreen> s) -> QCoro::Task<void> {
          const QDate start = s->release_.value_or(Clock::today());
          const auto picked = co_await pickDate(
              s, dateArgs(start, QDate(2015, 1, 1), QDate(2100, 1, 1), u"Payment Release Date"_s));
          // The screen may have closed while the picker was open, and without a picked date the
          // earlier one stays.
          if (s && picked) s->setReleaseDate(*picked);
        }(self);
      },
      KvIcon::dropDown);
  release->setObjectName(u"paymentRelease"_s);
  release->setAccessibleName(u"Payment Release Date"_s);
  form_->addWidget(release);
  picker(u"From Account"_s, "paymentAccount", account_,
         fixed({"Main Account", "Salary Account", "Petty Cash"}), [self](QString v) {
           if (self) self->choose("account", v);
         });
  picker(u"Finance Expense Head"_s, "paymentHead", head_,
         fixed({"Salary Expense", "Staff Welfare", "Admin Expense"}), [self](QString v) {
           if (self) self->choose("head", v);
         });
  form_->addWidget(new FieldLabel(u"Remarks"_s, remarks_));
  remarks_->show();
  if (conflict_) {
    auto *box = plainLine(*conflict_, nullptr, Kv::warnText, 13, 600);
    box->setObjectName(u"paymentConflict"_s);
    box->setContentsMargins(12, 10, 12, 10);
    box->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(kvCss(Kv::warnFill)));
    form_->addWidget(box);
  }
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // Replacing existing payslips is only offered once the server has reported a conflict, and stays
  // a separate button so that Submit never replaces.
  if (conflict_) {
    auto *again = hrButton(u"Regenerate anyway"_s, u"refresh"_s, u"regenerate"_s, false);
    again->setEnabled(!busy_);
    connect(again, &QPushButton::clicked, this, [self] {
      if (self) self->submit(true);
    });
    buttons->addWidget(again, 1);
  }
  auto *go = hrButton(busy_ ? u"Creating…"_s : u"Submit"_s, u"check"_s, u"submitPayment"_s, true);
  go->setEnabled(!busy_);
  go->setDefault(true);
  connect(go, &QPushButton::clicked, this, [self] {
    if (self) self->submit(false);
  });
  buttons->addWidget(go, 1);
  form_->addLayout(buttons);
}

void CreateSalaryPaymentScreen::drawMonth() {
  clearLayout(month_box_);
  monthCard_->setVisible(month_.has_value());
  if (!month_) return;
  std::vector<Json> listed;
  // With no single employee in scope every payslip of the month is listed; otherwise just that
  // employee's. The count in the title is taken after this filter.
  for (const Json &s : slips_)
    if (scopeId().isEmpty() || fieldText(s, "staff_id") == scopeId()) listed.push_back(s);
  // The member is declared as a plain QWidget, and the cast holds because the constructor puts a
  // KvCard there.
  static_cast<KvCard *>(monthCard_)
      ->titleLabel()
      ->setText(u"Salary · "_s + salaryMonthLabel(*month_) + u" · "_s + QString::number(listed.size()));
  if (const Json *record = recordOf(records_, *month_)) {
    Json data = recordData(*record);
    // one employee's own particulars, when that employee was paid on their own
    if (!scopeId().isEmpty() && data.contains("employees") && data["employees"].is_object() &&
        data["employees"].contains(ss(scopeId())))
      data = data["employees"][ss(scopeId())];
    // Empty fields are left out before joining, so a record with just a mode and an account reads
    // "Cash · Petty Cash" with no stray separators. An employee without an entry of their own is
    // shown the month's particulars.
    QStringList parts;
    if (!fieldText(data, "mode").isEmpty()) parts << fieldText(data, "mode");
    if (!fieldText(data, "releaseDate").isEmpty()) parts << u"release "_s + fieldText(data, "releaseDate");
    if (!fieldText(data, "account").isEmpty()) parts << fieldText(data, "account");
    if (!fieldText(data, "financeHead").isEmpty()) parts << fieldText(data, "financeHead");
    if (!parts.isEmpty()) {
      auto *line = plainLine(parts.join(u" · "_s), nullptr, Kv::muted, 12.5, 400);
      line->setObjectName(u"paymentParticulars"_s);
      month_box_->addWidget(line);
    }
  }
  if (listed.empty()) {
    month_box_->addWidget(plainLine(u"Nothing generated yet."_s, nullptr, Kv::muted, 13, 400));
    return;
  }
  for (const Json &s : listed) {
    auto *row = new PlatformRow(
        {.title = nameOf(fieldText(s, "staff_id")),
         .subtitle = payslipStateLabel(s) + u" · net "_s + inr(s.value("net", Json())),
         .leading = new PlatformIconBox(u"receipt"_s, 36)});
    row->setObjectName(u"monthPayslip"_s);
    month_box_->addWidget(row);
  }
}

QCoro::Task<void> CreateSalaryPaymentScreen::loadMonth() {
  ApiClient *client = sessionClientOf(this);
  if (!month_ || !client) co_return;
  // Copied because month_ can change during the waits below; both reads and the final check must
  // speak of the same month.
  const QString month = *month_;
  const auto ticket = monthRead_.next();
  QPointer<CreateSalaryPaymentScreen> self(this);
  // The first read's lambda holds this by reference, so it has to stay a local of the coroutine,
  // where it outlives the wait.
  ErpApi fresh(client->fresh());
  const QString slipsPath = u"/api/erp/hr/payroll/payslips?month="_s + encodeComponent(month);
  const QString recordsList = recordsPath + u"?limit=100"_s;
  auto slipsRead = tryLoad<std::vector<Json>>([&fresh, slipsPath] { return fresh.allPages(slipsPath); });
  const auto slips = co_await std::move(slipsRead);
  if (!self) co_return;
  auto recordsRead = tryLoad<Json>([client, recordsList] { return client->fresh().get(recordsList); });
  const auto records = co_await std::move(recordsRead);
  // Nothing is stored before this point, so a stale read leaves no trace: pick May, then June, and
  // May's late replies are dropped here. `self` is tested first because the other two tests read
  // members.
  if (!self || !monthRead_.isCurrent(ticket) || month_ != month) co_return;
  // Each read fails on its own: a failed one leaves its list empty, and the other is still shown.
  slips_ = slips.value_or(std::vector<Json>{});
  records_ = records ? ApiClient::items(*records) : std::vector<Json>{};
  drawMonth();
}

// Reports failure as false and lets no request error escape, because by now the payroll run exists
// and submit() must still report it as created.
QCoro::Task<bool> CreateSalaryPaymentScreen::saveMeta() {
  ApiClient *client = sessionClientOf(this);
  if (!client || !month_) co_return false;
  // Month, scope and particulars are all gathered before the first wait, so choices changed
  // meanwhile do not mix into what is saved.
  const QString month = *month_, staff = scopeId();
  Json particulars = Json::object();
  particulars["month"] = ss(month);
  particulars["mode"] = ss(mode_.value_or(QString()));
  particulars["releaseDate"] = ss(release_ ? isoDate(*release_) : QString());
  particulars["account"] = ss(account_.value_or(QString()));
  particulars["financeHead"] = ss(head_.value_or(QString()));
  particulars["remarks"] = ss(remarks_->toPlainText().trimmed());
  QPointer<CreateSalaryPaymentScreen> self(this);
  try {
    // what the month holds now, read afresh: another submit may have written it since this screen read it
    const QString recordsList = recordsPath + u"?limit=100"_s;
    const Json reply = co_await client->fresh().get(recordsList);
    if (!self) co_return false;
    const std::vector<Json> rows = ApiClient::items(reply);
    const Json *record = recordOf(rows, month);
    // The body carries the whole merged data and not just the changes, so other employees' entries
    // are sent back along with the new one.
    const Json data =
        mergedPaymentData(record ? recordData(*record) : Json::object(), month, staff, particulars);
    ApiClient &write = once(this, *client);
    Json body = Json::object();
    body["data"] = data;
    const QString one =
        record ? QString(recordsPath + u'/' + encodeComponent(fieldText(*record, "id"))) : QString();
    // The month's record is updated if there is one and created otherwise. The screen is not
    // touched after either write; submit() checks that it still exists.
    if (record)
      co_await write.patch(one, body);
    else
      co_await write.post(recordsPath, body);
    co_return true;
  } catch (...) {
  }
  co_return false;
}

QCoro::Task<void> CreateSalaryPaymentScreen::submit(bool replace) {
  ApiClient *client = sessionClientOf(this);
  // The buttons are disabled while busy, but submit() is public, so a second call is stopped here
  // as well.
  if (busy_ || !client) co_return;
  const std::optional<QString> release = release_ ? std::optional<QString>(isoDate(*release_)) : std::nullopt;
  if (const auto problem = createSalaryError(account_, employee_, head_, mode_, month_, release)) {
    showSnack(this, *problem);
    co_return;
  }
  QPointer<CreateSalaryPaymentScreen> self(this);
  busy_ = true;
  drawForm();
  const QString month = *month_, staff = scopeId();
  const QString label = salaryMonthLabel(month);
  const QString who = staff.isEmpty() ? u"all employees"_s : nameOf(staff);
  Json body = Json::object();
  body["month"] = ss(month);
  // Leaving staff_id out is how the request asks for everyone.
  if (!staff.isEmpty()) body["staff_id"] = ss(staff);
  body["replace"] = replace;
  try {
    // The run goes first: if it is refused, the exception skips saveMeta() and the month's payment
    // record stays as it was.
    co_await once(this, *client).post(u"/api/erp/hr/payroll/runs"_s, body);
    if (!self) co_return;
    const bool saved = co_await saveMeta();
    if (!self) co_return;
    conflict_.reset();
    QString text = replace ? QString(u"Salary regenerated for "_s + label)
                           : QString(u"Salary created for "_s + who + u" — "_s + label);
    if (!saved) text += u", but its payment details could not be saved."_s;
    showSnack(this, text);
    loadMonth();
  } catch (const ApiError &e) {
    if (!self) co_return;
    // Only a 409 sets the conflict; the drawForm() at the end then shows its box and button. Other
    // errors leave any earlier conflict in place.
    if (e.status == 409) conflict_ = e.message;
    showSnack(this, e.message);
  } catch (...) {
    if (!self) co_return;
    showSnack(this, u"Couldn't create the salary — try again."_s);
  }
  // Success and both failures meet here, so the buttons come back in each case. Only a vanished
  // screen returns earlier.
  busy_ = false;
  drawForm();
}

} // namespace kavrel::hr
