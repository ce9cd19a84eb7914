/*
 * Joins the staff roll with the month's summary by staff id and draws the figures, the filters and
 * the list from them. fetch() packs both reads into one JSON object, and present() unpacks it into
 * summary_, summaryRows_ and staff_, which the draw methods share. A new search or filter redraws
 * from these members without another read, while an import ends in a reload. visible() decides
 * both what is listed and what is exported. Callbacks and coroutines that touch the screen after a
 * wait check a QPointer first, since the screen may be gone by then.
 */
#include "features/hr/hr_overview.h"

#include "features/common/page_wait.h"

#include "core/api/erp_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/staff_forms.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/field_read.h"
#include "core/values/staff_json.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/paste_dialog.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/hr/hr_kit.h"
#include "features/hr/salary_rules.h"
#include "features/hr/staff_import_rules.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/open_by_href.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::hr {

namespace {

// Limits the rows drawn at once. visible() is not cut to it, so the export still writes each
// match.
constexpr int kShownLines = 150;

// A profile that is no object, a missing key, a null and blank text all come back empty, so
// callers need to test only isEmpty().
QString trimmedText(const Json &profile, const char *key) {
  if (!profile.is_object()) return {};
  auto it = profile.find(key);
  return it == profile.end() || it->is_null() ? QString() : textOf(*it).trimmed();
}

// Keeps the text as it is, unlike trimmedText(); a missing key or a null gives an empty string.
QString shownValue(const Json &row, const char *key) {
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// A key that holds null counts as absent.
bool has(const Json &row, const char *key) {
  auto it = row.find(key);
  return it != row.end() && !it->is_null();
}

} // namespace

// A department of spaces also becomes "—", which departmentOptions() and row() leave out by
// comparing with that same dash. The role has no such mark: it stays empty when the designation is
// empty too.
std::pair<QString, QString> hrDeptRole(const StaffRecord &staff) {
  QString department = trimmedText(staff.profile, "department");
  if (department.isEmpty()) department = u"—"_s;
  QString role = trimmedText(staff.profile, "role");
  if (role.isEmpty()) role = staff.designation;
  return {department, role};
}

// Lays out the fixed frame once. figures_, filters_ and list_ start as empty layouts that the draw
// methods clear and refill, so the search box and its text survive a redraw. import_ and export_
// are kept as members because drawList() switches them on and off.
HrOverview::HrOverview(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"hrOverview"_s);
  setLoadingText(u"Loading the staff roll"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  figures_ = new QVBoxLayout;
  col->addLayout(figures_);

  // the four buttons wrap on a phone
  auto *actions = new FlowLayout(nullptr, 8);
  auto *add = hrButton(u"Add employee"_s, u"plus"_s, u"addEmployee"_s, true);
  auto *all = hrButton(u"Employees"_s, u"users"_s, u"openEmployees"_s, false);
  import_ = hrButton(u"Import"_s, u"upload"_s, u"importEmployees"_s, false);
  export_ = hrButton(u"Export"_s, u"download"_s, u"exportEmployees"_s, false);
  for (QPushButton *b : {add, all, import_, export_})
    actions->addWidget(b);
  col->addLayout(actions);
  QPointer<HrOverview> self(this);
  connect(add, &QPushButton::clicked, this, [self] {
    if (!self) return;
    // Without a form registered for this path the click does nothing.
    if (const EntityForm *form = entityFormFor(u"/staff/add"_s)) self->openAndReload(entityFormBuilder(*form)(self));
  });
  connect(all, &QPushButton::clicked, this, [self] {
    if (self) openModuleByHref(self, u"/staff"_s);
  });
  connect(import_, &QPushButton::clicked, this, [self] {
    if (self) self->askImport();
  });
  connect(export_, &QPushButton::clicked, this, [self] {
    if (self) self->exportShown();
  });

  col->addWidget(new PlatformSearch(u"Search the roll"_s, [self](QString q) {
    if (self) self->setQuery(q);
  }));
  filters_ = new QHBoxLayout;
  filters_->setSpacing(8);
  col->addLayout(filters_);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
}

// Returns one object with "summary" and "staff" for present(). The two reads run one after the
// other. Their callables sit in named locals and refer to the local `erp`, so both stay alive
// while the coroutine is suspended.
QCoro::Task<Json> HrOverview::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  ErpApi erp(freshRead() ? client->fresh() : *client);
  // neither read fails the tab: a missing summary shows dashes, a missing roll no staff
  std::function<QCoro::Task<Json>()> readSummary = [&erp]() { return erp.hrSummary(); };
  const std::optional<Json> summary = co_await tryLoad<Json>(readSummary);
  std::function<QCoro::Task<std::vector<StaffRecord>>()> readStaff = [&erp]() { return erp.allStaff(); };
  const std::optional<std::vector<StaffRecord>> roll = co_await tryLoad<std::vector<StaffRecord>>(readStaff);
  // Null marks a roll that could not be read, an empty array one that was read and has nobody in
  // it. present() turns the difference into rollRead_, which importText() depends on.
  Json staff = roll ? Json::array() : Json(nullptr);
  if (roll)
    for (const StaffRecord &s : *roll)
      staff.push_back(staffRecordJson(s));
  co_return Json{{"summary", summary && summary->is_object() ? *summary : Json::object()}, {"staff", staff}};
}

// Replaces the state of the previous load in full before drawing, as the three draw methods read
// only members.
void HrOverview::present(const Json &data) {
  summary_ = data.value("summary", Json::object());
  summaryRows_.clear();
  // Indexes the summary rows by the text of their staff id, the key row() looks up. Rows that are
  // no object or have no id are skipped, and a second row for the same id replaces the first.
  if (auto rows = summary_.find("rows"); rows != summary_.end() && rows->is_array())
    for (const Json &r : *rows)
      if (r.is_object() && has(r, "staff_id")) summaryRows_.insert(textOf(r["staff_id"]), r);
  staff_.clear();
  // A missing "staff" key, as fetch() returns without a session, reads as null and so counts as an
  // unread roll.
  const Json &roll = data.contains("staff") ? data["staff"] : Json();
  rollRead_ = roll.is_array();
  if (rollRead_)
    for (const Json &s : roll)
      staff_.push_back(StaffRecord::fromJson(s));
  // The sort is stable, so employees of the same name keep the roll's order. visible() preserves
  // this order for the list and the export.
  std::stable_sort(staff_.begin(), staff_.end(),
                   [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  drawFigures();
  drawFilters();
  drawList();
}

// Counts over staff_ rather than visible(), so a search or filter leaves the figures unchanged.
void HrOverview::drawFigures() {
  clearLayout(figures_);
  // the staff now, as the dashboard counts them: a completed leaver stays listed, on neither figure
  const auto onStaff = std::count_if(staff_.begin(), staff_.end(), [](const StaffRecord &s) { return s.onStaff(); });
  const auto teaching = std::count_if(staff_.begin(), staff_.end(), [](const StaffRecord &s) {
    // Uses the resolved role, so a designation counts when the profile names no role.
    return s.onStaff() && isTeachingRole(hrDeptRole(s).second);
  });
  QString payLabel = u"Payroll this month · not run yet"_s;
  QString payValue = u"—"_s;
  // The presence of a total decides whether payroll counts as run. A total without a status shows
  // the word "run": for the month "May" the label is "Payroll May · run".
  if (has(summary_, "payroll_total")) {
    const QString status = has(summary_, "payroll_status") ? textOf(summary_["payroll_status"]) : u"run"_s;
    payLabel = u"Payroll "_s + shownValue(summary_, "month") + u" · "_s + status;
    payValue = inr(summary_["payroll_total"]);
  }
  const QString pending = has(summary_, "pending_leave") ? textOf(summary_["pending_leave"]) : u"—"_s;
  const auto tile = [](const QString &label, const QString &value, KvIcon icon, const QString &name) {
    auto *t = new KpiTile(label, value, icon);
    t->setObjectName(name);
    return t;
  };
  figures_->addWidget(new KpiRow({tile(u"Total Employees"_s, QString::number(onStaff), KvIcon::users, u"figureEmployees"_s),
                                  tile(u"Teaching Staff"_s, QString::number(teaching), KvIcon::school, u"figureTeaching"_s),
                                  tile(payLabel, payValue, KvIcon::wallet, u"figurePayroll"_s),
                                  tile(u"Pending Leave Requests"_s, pending, KvIcon::document, u"figurePendingLeave"_s)}));
}

// Collects from the whole roll, so a chosen role doesn't shorten the list of departments. A QSet
// has no fixed order, hence the sort; "all" is put in front afterwards so that it stays first.
QStringList HrOverview::departmentOptions() const {
  QSet<QString> seen;
  for (const StaffRecord &s : staff_)
    if (const QString d = hrDeptRole(s).first; d != u"—"_s) seen.insert(d);
  QStringList out(seen.begin(), seen.end());
  std::sort(out.begin(), out.end());
  out.prepend(u"all"_s);
  return out;
}

// Works as departmentOptions() does, but skips an empty role where that one skips the dash.
QStringList HrOverview::roleOptions() const {
  QSet<QString> seen;
  for (const StaffRecord &s : staff_)
    if (const QString r = hrDeptRole(s).second; !r.isEmpty()) seen.insert(r);
  QStringList out(seen.begin(), seen.end());
  std::sort(out.begin(), out.end());
  out.prepend(u"all"_s);
  return out;
}

// Rebuilds both boxes, since the options depend on the loaded roll and the shown value on the
// current choice.
void HrOverview::drawFilters() {
  clearLayout(filters_);
  QPointer<HrOverview> self(this);
  const auto select = [&](const QStringList &options, const QString &chosen, const QString &allLabel,
                          const QString &name, void (HrOverview::*set)(const QString &)) {
    const std::vector<QString> values(options.begin(), options.end());
    // a filter no longer offered shows as "all", yet stays applied until the next choice
    const QString shown = options.contains(chosen) ? chosen : u"all"_s;
    // This callback outlives the enclosing lambda, so it captures `set` by value and reaches the
    // screen through `self`. The value "all" is only displayed as allLabel; the setter still
    // receives "all".
    auto *box = platformSelect<QString>(
        shown, values, [allLabel](const QString &v) { return v == u"all"_s ? allLabel : v; },
        [self, set](const QString &v) {
          if (self) (self->*set)(v);
        });
    box->setObjectName(name);
    box->setAccessibleName(allLabel);
    filters_->addWidget(box, 1);
  };
  select(departmentOptions(), department_, u"All departments"_s, u"departmentFilter"_s, &HrOverview::setDepartment);
  select(roleOptions(), role_, u"All roles"_s, u"roleFilter"_s, &HrOverview::setRole);
}

// Leaves the filter boxes alone, because their options and choices don't depend on the search.
void HrOverview::setQuery(const QString &query) {
  query_ = query;
  drawList();
}

// The value isn't checked against the options: a department nobody has gives an empty list, and
// "all" lifts the filter.
void HrOverview::setDepartment(const QString &department) {
  department_ = department;
  drawFilters();
  drawList();
}

void HrOverview::setRole(const QString &role) {
  role_ = role;
  drawFilters();
  drawList();
}

// An employee must pass the department filter, the role filter and the search together. The
// filters compare the resolved values of hrDeptRole() exactly; the search ignores case and outer
// spaces.
std::vector<StaffRecord> HrOverview::visible() const {
  const QString q = query_.trimmed().toLower();
  std::vector<StaffRecord> out;
  for (const StaffRecord &s : staff_) {
    const auto [department, role] = hrDeptRole(s);
    if (department_ != u"all"_s && department_ != department) continue;
    if (role_ != u"all"_s && role_ != role) continue;
    if (!q.isEmpty()) {
      // The first and last name are joined so that a search can span both: " Asha R " becomes
      // "asha r" and is found in "asha rao". Skipping empty parts avoids a stray space.
      QStringList name;
      for (const QString &part : {s.firstName, s.lastName.value_or(QString())})
        if (!part.isEmpty()) name << part;
      const QString texts[] = {name.join(u' '), s.email.value_or(QString()), s.phone.value_or(QString()),
                               s.employeeNo, department};
      // One hit in any of the five texts is enough. The department is among them, the role is not.
      if (std::none_of(std::begin(texts), std::end(texts),
                       [&](const QString &t) { return t.toLower().contains(q); }))
        continue;
    }
    out.push_back(s);
  }
  return out;
}

// Someone without a summary row is still listed: the lookup falls back to a null, hasLine is
// false, attendance and status show a dash, and leave and net pay are left out.
QWidget *HrOverview::row(const StaffRecord &s) const {
  const auto [department, role] = hrDeptRole(s);
  const Json line = summaryRows_.value(s.id, Json());
  const bool hasLine = line.is_object();
  QStringList first;
  for (const QString &part : {s.employeeNo, department, role})
    if (!part.isEmpty() && part != u"—"_s) first << part;
  // The figures are shown as received, not worked out here: a percentage of 92 with 23 present of
  // 25 reads "Attendance 92% (23/25)", and a balance of 8 of 12 adds " · Leave 8/12".
  QString second = u"Attendance "_s;
  if (hasLine && has(line, "attendance_pct"))
    second += shownValue(line, "attendance_pct") + u"% ("_s + shownValue(line, "attendance_present") + u"/"_s +
              shownValue(line, "attendance_total") + u")"_s;
  else
    second += u"—"_s;
  if (hasLine)
    second += u" · Leave "_s + shownValue(line, "leave_balance") + u"/"_s + shownValue(line, "leave_allotment");

  auto *w = new QWidget;
  auto *h = new QHBoxLayout(w);
  h->setContentsMargins(14, 10, 14, 10);
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(plainLine(s.name(), nullptr, Kv::ink, 14, 700));
  left->addWidget(plainLine(first.join(u" · "_s), nullptr, Kv::muted, 12.5, 400));
  left->addWidget(plainLine(second, nullptr, Kv::muted, 12.5, 400));
  h->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  right->setSpacing(2);
  // A missing, null or empty status becomes the dash. Anything other than exactly "paid" or
  // "pending" is drawn in the muted colour.
  QString status = hasLine ? shownValue(line, "payroll_status") : QString();
  if (status.isEmpty()) status = u"—"_s;
  const Argb tone = status == u"paid"_s ? Kv::okText : status == u"pending"_s ? Kv::warnText : Kv::muted;
  auto *statusLine = plainLine(status, nullptr, tone, 13, 700);
  statusLine->setAlignment(Qt::AlignRight);
  right->addWidget(statusLine);
  if (hasLine && has(line, "net_pay")) {
    auto *net = plainLine(inr(line["net_pay"]), nullptr, Kv::secondary, 12.5, 400);
    net->setAlignment(Qt::AlignRight);
    right->addWidget(net);
  }
  h->addLayout(right);
  // row() is const but edit() is not, hence the cast. The tap handler also keeps its own copy of
  // the record, so it doesn't depend on staff_, which a reload replaces.
  QPointer<HrOverview> self(const_cast<HrOverview *>(this));
  // the kit's white tile; a tap opens the edit form
  auto *tap = new TapFrame(w, [self, s] {
    if (self) self->edit(s);
  });
  tap->setObjectName(u"employeeRow"_s);
  tap->setAccessibleName(s.name());
  return tap;
}

// Sets the two buttons before the early return for an empty list, so export is off when nothing
// matches. Any change to the filters or the roll must end here to keep them in step.
void HrOverview::drawList() {
  clearLayout(list_);
  const std::vector<StaffRecord> shown = visible();
  export_->setEnabled(!shown.empty());
  import_->setEnabled(!busy());
  if (shown.empty()) {
    list_->addWidget(new Note(u"No staff found."_s, KvIcon::person));
    return;
  }
  // With 400 matches in a roll of 420 this draws 150 rows, and the line below them reads "Showing
  // 150 of 420 employees": its total is the whole roll, not the matches.
  const int lines = std::min<int>(kShownLines, static_cast<int>(shown.size()));
  for (int i = 0; i < lines; ++i)
    list_->addWidget(row(shown[i]));
  auto *count = plainLine(u"Showing "_s + QString::number(lines) + u" of "_s + QString::number(staff_.size()) +
                              u" employees"_s,
                          nullptr, Kv::muted, 12, 400);
  count->setObjectName(u"shownCount"_s);
  list_->addWidget(count);
}

void HrOverview::openAndReload(QWidget *page) {
  QPointer<HrOverview> self(this);
  pushPage(this, page, [self] {
    if (self) self->reload();
  });
}

// Takes the record by value, as a reference could dangle while the coroutine waits. Without a
// session the form opens on the listed record.
QCoro::Task<void> HrOverview::edit(StaffRecord staff) {
  ApiClient *client = sessionClientOf(this);
  QPointer<HrOverview> self(this);
  Json full = staffRecordJson(staff);
  if (client) {
    // a failed read falls back to the listed record, so the form always opens
    try {
      Json reply = co_await ErpApi(*client).staffMember(staff.id);
      // A reply that is no object is ignored in the same way as a failed read.
      if (reply.is_object()) full = std::move(reply);
    } catch (...) {
    }
  }
  // The wait above may have outlasted the screen, and the lines below use `this`.
  if (!self) co_return;
  if (const EntityForm *form = entityFormFor(u"/staff/edit"_s))
    openAndReload(entityFormBuilder(*form, staffEditPrefill(full))(this));
}

// The rows are gathered before the first wait, so a filter changed during the export doesn't alter
// the file.
QCoro::Task<void> HrOverview::exportShown() {
  ExportRows rows;
  for (const StaffRecord &s : visible()) {
    const auto [department, role] = hrDeptRole(s);
    // The order here must match `header` below, column for column. An absent or empty phone or
    // email is written as "—".
    rows << QStringList{s.name(), s.employeeNo, department, role,
                        s.phone && !s.phone->isEmpty() ? *s.phone : u"—"_s,
                        s.email && !s.email->isEmpty() ? *s.email : u"—"_s};
  }
  QString name = u"employees.csv"_s;
  QStringList header{u"Name"_s, u"Employee ID"_s, u"Department"_s, u"Role"_s, u"Phone"_s, u"Email"_s};
  QPointer<HrOverview> self(this);
  try {
    co_await exportCsv(this, name, header, rows);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not export: "_s + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> HrOverview::askImport() {
  QPointer<HrOverview> self(this);
  PasteArgs args{.name = u"importEmployees"_s,
                 .title = u"Import Employees"_s,
                 .help = u"One employee per line — Name, Department, Role, Phone, Email"_s,
                 .placeholder = u"Asha Rao, Science, Teacher, 9845012345, asha@school.in"_s};
  const std::optional<QString> text = co_await askPastedText(this, std::move(args));
  // `self` is tested first because the screen can close while the dialog is open. No text, or
  // blank text, ends here without a message.
  if (!self || !text || text->trimmed().isEmpty()) co_return;
  co_await importText(*text);
}

// Sends one create request per parsed line and goes on past failures, so an import can succeed in
// part.
QCoro::Task<void> HrOverview::importText(QString text) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<HrOverview> self(this);
  // the employee numbers follow the roll's: without it they would repeat existing ones
  if (!rollRead_) {
    showSnack(this, u"Could not read the staff roll, so nothing was imported. Refresh and try again."_s);
    co_return;
  }
  // Built once for the whole text against the roll as loaded; staff_ isn't updated between the
  // lines, only by the reload at the end.
  const std::vector<Json> bodies = staffImportPayloads(text, staff_);
  int done = 0;
  QStringList failures;
  // one after another, each waiting for the answer before it
  for (const Json &body : bodies) {
    // Leaving the screen stops the remaining lines; those already sent are not undone.
    if (!self) co_return;
    try {
      ErpApi erp(onceParts(this, *client));
      co_await erp.createStaff(body);
      ++done;
    } catch (const ApiError &e) {
      // Failures are kept under the employee's first name. ApiError is caught ahead of the general
      // case so that its own message is shown instead of what().
      failures << fieldText(body, "first_name") + u": "_s + e.message;
    } catch (const std::exception &e) {
      failures << fieldText(body, "first_name") + u": "_s + QString::fromUtf8(e.what());
    }
  }
  if (!self) co_return;
  // One failed line is enough to leave this call out.
  if (failures.isEmpty()) onceDone(this);
  // Only the first failure is spelled out: two created and one refused gives "Imported 2; 1 failed
  // — " and that line's name and message.
  if (!failures.isEmpty())
    showSnack(this, u"Imported "_s + QString::number(done) + u"; "_s + QString::number(failures.size()) +
                        u" failed — "_s + failures.first());
  else
    showSnack(this, u"Imported "_s + QString::number(done) + u" employee"_s + (done == 1 ? u""_s : u"s"_s));
  // Runs after failures too, since some lines may have been created and the next import must
  // number from a roll that includes them.
  co_await reload();
}

} // namespace kavrel::hr
