/*
 * Three tabs for changing staff pay: revising one person's salary, giving a month's increments in
 * bulk, and listing past revisions. Each tab reads its data in fetch(), which returns one Json
 * value, and present() turns that into members and widgets. User input then goes through small
 * setters that update state and redraw what depends on it, and the posting methods build their
 * request from that state with body(). While a post is out, a flag (working_ or applying_) blocks
 * a second one, and a QPointer is checked after the wait because the tab may have been destroyed
 * meanwhile. A successful save reloads the tab that made it.
 */
#include "features/payroll/salary_revisions_screen.h"

#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "core/values/count_text.h"
#include "core/values/staff_json.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/payroll/form_page.h"
#include "features/payroll/payroll_hr_common.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

const QString scalesPathSalaryRevisions = u"/api/erp/hr/pay/scales"_s;
// Serves three calls: a GET lists the history, a POST saves a revision, and a POST to the same
// path with /preview appended returns the gross and arrears figures shown before saving.
const QString revisionsPath = u"/api/erp/hr/pay/revisions"_s;
const QString incrementsPath = u"/api/erp/hr/pay/increments"_s;

// The first text of a pair is the value sent as "kind", the second is what the user sees. The
// choice box hands back only the label, so labels must stay distinct to map to one key. The key
// "scale" is also compared by name in drawScale(), refresh() and apply(), so renaming it here
// alone would drop the rule that a scale must be chosen.
const std::pair<const char *, const char *> kKinds[] = {
    {"increment", "Increment"}, {"promotion", "Promotion"}, {"revision", "Revision"}, {"scale", "Place on a pay scale"}};

// Hands back two things: the padded page widget as the result, and its column layout through the
// reference, for the caller to fill.
QWidget *page(QVBoxLayout *&col) {
  auto *w = new QWidget;
  col = new QVBoxLayout(w);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  return w;
}

QString staffLabel(const StaffRecord &s) { return s.name() + u" · "_s + s.employeeNo; }

// Only a JSON boolean true counts; a missing key, null, the number 1 or the text "true" all give
// false. The contains() test comes first because indexing a const Json with an absent key is not
// allowed.
bool isTrue(const Json &row, const char *key) {
  const Json &v = row.is_object() && row.contains(key) ? row[key] : Json();
  return v.is_boolean() && v.get<bool>();
}

// The result points into the vector passed in, so it must not be kept once that vector changes;
// present() replaces scales_ on every load.
const Json *scaleById(const std::vector<Json> &scales, const QString &id) {
  // An empty id means that no scale is chosen, and it must not match a row whose own id reads as
  // empty.
  for (const Json &s : scales)
    if (!id.isEmpty() && fieldText(s, "id") == id) return &s;
  return nullptr;
}

} // namespace

// The order here is a contract: nowLabels_ and amounts_ are filled and read by the same index, so
// position 2 is HRA in this table, in the labels and in the input fields. The keys are also those
// of the "components" object that is posted.
const std::array<std::pair<const char *, const char *>, 5> &payComponents() {
  static const std::array<std::pair<const char *, const char *>, 5> c{{{"basic", "Basic"},
                                                                        {"da", "DA"},
                                                                        {"hra", "HRA"},
                                                                        {"otherAllowances", "Other allowances"},
                                                                        {"deductions", "Other deductions"}}};
  return c;
}

QString revisionKindLabel(const QString &kind) {
  for (const auto &[key, label] : kKinds)
    if (kind == QLatin1String(key)) return QString::fromUtf8(label);
  // A kind that is not in the table is shown as it came, so a history card still has text on its
  // pill.
  return kind;
}

// Gives one number for each pay component, whatever the profile holds, so callers can index the
// result by any component key. With no employee, or a profile without a payroll object, it works
// from empty objects instead of failing.
Json currentPayOf(const std::optional<StaffRecord> &staff) {
  Json pay = Json::object();
  // value() can only be called on a JSON object, so the profile, its payroll and the components
  // are each checked for that type before the next level is read.
  const Json payroll = staff && staff->profile.is_object() && staff->profile.value("payroll", Json()).is_object()
                           ? staff->profile["payroll"]
                           : Json::object();
  const Json components = payroll.value("components", Json()).is_object() ? payroll["components"] : Json::object();
  for (const auto &[key, label] : payComponents()) pay[key] = toNum(components.value(key, Json()));
  // The separate basicSalary stands in when the components give no basic: with a components basic
  // of 0 and a basicSalary of 30000, basic becomes 30000. A components basic other than 0 wins.
  if (pay["basic"].get<double>() == 0) pay["basic"] = toNum(payroll.value("basicSalary", Json()));
  return pay;
}

// Deductions are left out on purpose of the sum: basic 30000, DA 6000, HRA 5000, other allowances
// 1000 and deductions 2000 give 42000. A new earning added to payComponents() must be added to
// this list too, or the gross shown will miss it.
double grossOf(const Json &pay) {
  double sum = 0;
  for (const char *key : {"basic", "da", "hra", "otherAllowances"}) sum += toNum(pay.value(key, Json()));
  return sum;
}

QString scaleChoiceLabel(const Json &scale) {
  // A null basic_max means the scale has no upper end. It is then written as the minimum followed
  // by "+", otherwise as "minimum to maximum".
  const Json top = scale.value("basic_max", Json());
  return fieldText(scale, "name") + u" ("_s + rupees(scale.value("basic_min", Json())) +
         (top.is_null() ? u"+"_s : u" to "_s + rupees(top)) + u")"_s;
}

// Both ends of the scale count as inside: for 20000 to 50000, a basic of 20000 or 50000 gives no
// text, while 19999 or 50001 does. An empty result means nothing to warn about. This is advice
// only; refresh() shows it without disabling Preview or Save.
QString outsideScaleWarning(const Json &scale, double basic) {
  const Json top = scale.value("basic_max", Json());
  const bool below = basic < toNum(scale.value("basic_min", Json()));
  const bool above = !top.is_null() && basic > toNum(top);
  return below || above ? u"Basic is outside "_s + fieldText(scale, "name") + u"."_s : QString();
}

// Without arrears the result is exactly two lines; with arrears it is at least four: gross,
// heading, one or more months, total. drawPreview() relies on this to decide which lines are bold,
// so a change in the number or order of lines has to be matched there.
QStringList previewLines(const Json &p, const QString &effectiveFrom) {
  QStringList out;
  out << u"Gross "_s + rupees(p.value("old_gross", Json())) + u" to "_s + rupees(p.value("new_gross", Json())) +
             u" a month from "_s + fmtDay(effectiveFrom) + u"."_s;
  const Json arrears = p.value("arrears", Json());
  if (!arrears.is_array() || arrears.empty()) {
    out << u"No months already paid from that date, so there are no arrears."_s;
    return out;
  }
  out << u"Arrears for months already on a payslip, paid in the next salary run:"_s;
  for (const Json &m : arrears) {
    QString l = monthLabel(fieldText(m, "month")) + u": "_s + rupees(m.value("amount", Json()));
    const double share = toNum(m.value("share", Json()));
    // A share below 1 marks a month that is only partly covered: 0.516 is shown as 52% after
    // rounding. A full month, with share 1, gets no note.
    if (share < 1) l += u" (for "_s + QString::number(std::llround(share * 100)) + u"% of the month)"_s;
    out << l;
  }
  out << u"Total arrears "_s + rupees(p.value("arrears_total", Json()));
  return out;
}

// ---- revise a salary ---------------------------------------------------------------------------

ReviseTab::ReviseTab(QWidget *parent) : FailureAsSaidScreen(parent), effective_(isoDay(Clock::today())) {
  setObjectName(u"reviseTab"_s);
  setRetry(u"Try again"_s);
  // The callbacks below hold this guarded pointer and test it, since a control may call back when
  // the tab is already gone.
  QPointer<ReviseTab> self(this);
  QVBoxLayout *col = nullptr;
  QWidget *p = page(col);
  col->addWidget(textLine(u"Change pay from a date, with arrears for months already paid."_s, Kv::secondary));

  auto *top = new QWidget;
  auto *tc = new QVBoxLayout(top);
  tc->setContentsMargins(0, 0, 0, 0);
  tc->setSpacing(10);
  employeeBox_ = new QVBoxLayout;
  tc->addLayout(employeeBox_);
  QStringList kinds;
  for (const auto &[key, label] : kKinds) kinds << QString::fromUtf8(label);
  kindChoice_ = new KvChoice({.label = u"What it is"_s,
                              .value = revisionKindLabel(kind_),
                              .options = kinds,
                              .onChanged =
                                  [self](QString label) {
                                    // The control reports the label, not the key, so the table is
                                    // searched backwards to find the key that setKind() expects.
                                    if (!self) return;
                                    for (const auto &[key, l] : kKinds)
                                      if (label == QString::fromUtf8(l)) self->setKind(QString::fromLatin1(key));
                                  },
                              .labelAbove = true});
  kindChoice_->setObjectName(u"revisionKind"_s);
  tc->addWidget(kindChoice_);
  dateField_ = dateField(u"Effective from"_s, effective_, [self](QString day) {
    if (self) self->setEffectiveFrom(day);
  });
  dateField_->setObjectName(u"revisionFrom"_s);
  tc->addWidget(dateField_);
  scaleBox_ = new QVBoxLayout;
  tc->addLayout(scaleBox_);
  col->addWidget(new KvCard(top, u"Revise a salary"_s));

  below_ = new QWidget;
  auto *bc = new QVBoxLayout(below_);
  bc->setContentsMargins(0, 0, 0, 0);
  bc->setSpacing(10);
  auto *pay = new QWidget;
  auto *pc = new QVBoxLayout(pay);
  pc->setContentsMargins(0, 0, 0, 0);
  pc->setSpacing(8);
  // The index ties a row to its component: the label, the "Now" text and the input built in one
  // pass all belong to payComponents()[i].
  for (size_t i = 0; i < payComponents().size(); ++i) {
    const QString label = QString::fromUtf8(payComponents()[i].second);
    auto *row = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(textLine(label, Kv::ink, 14, 600));
    nowLabels_[i] = textLine(QString(), Kv::muted, 12.5);
    nowLabels_[i]->setObjectName(u"payNow"_s);
    names->addWidget(nowLabels_[i]);
    row->addLayout(names, 1);
    auto *f = new QLineEdit;
    f->setObjectName(u"payNew_"_s + QString::fromLatin1(payComponents()[i].first));
    f->setAlignment(Qt::AlignRight);
    limitLength(f, 20);
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setAccessibleName(u"New "_s + label);
    f->setPlaceholderText(u"New "_s + label);
    f->setMaximumWidth(180);
    // textEdited fires for typing but not for setText(), so pick() can fill all the fields without
    // running this once per field; it calls refresh() itself at the end.
    connect(f, &QLineEdit::textEdited, this, [self] {
      if (!self) return;
      self->clearPreview();
      self->refresh();
    });
    amounts_[i] = f;
    row->addWidget(f);
    pc->addLayout(row);
  }
  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: "_s + QColor::fromRgba(Kv::rim).name() + u";"_s);
  pc->addWidget(rule);
  auto *gross = new QHBoxLayout;
  gross->addWidget(textLine(u"Gross"_s, Kv::ink, 14, 600), 1);
  grossNow_ = textLine(QString(), Kv::secondary, 14);
  grossNow_->setObjectName(u"grossNow"_s);
  gross->addWidget(grossNow_);
  gross->addWidget(textLine(u"  →  "_s, Kv::muted, 14));
  grossNew_ = textLine(QString(), Kv::ink, 14, 700);
  grossNew_->setObjectName(u"grossNew"_s);
  gross->addWidget(grossNew_);
  pc->addLayout(gross);
  outside_ = textLine(QString(), Kv::warnText, 13, 600);
  outside_->setObjectName(u"outsideScale"_s);
  pc->addWidget(outside_);
  amountProblem_ = textLine(QString(), Kv::danger, 13, 600);
  amountProblem_->setObjectName(u"amountProblem"_s);
  pc->addWidget(amountProblem_);
  bc->addWidget(new KvCard(pay, u"Pay, now and new"_s));

  auto *notes = new QWidget;
  auto *nc = new QVBoxLayout(notes);
  nc->setContentsMargins(0, 0, 0, 0);
  nc->setSpacing(10);
  order_ = new QLineEdit;
  order_->setObjectName(u"revisionOrderNo"_s);
  order_->setPlaceholderText(u"e.g. HR/2026/41"_s);
  limitLength(order_, 60);
  nc->addWidget(new FieldLabel(u"Order no."_s, order_));
  reason_ = new QLineEdit;
  reason_->setObjectName(u"revisionReason"_s);
  limitLength(reason_, 500);
  nc->addWidget(new FieldLabel(u"Reason"_s, reason_));
  bc->addWidget(new KvCard(notes));

  auto *buttons = new QHBoxLayout;
  previewButton_ = new QPushButton(u"Preview arrears"_s);
  previewButton_->setObjectName(u"previewArrears"_s);
  previewButton_->setProperty("kind", u"outlined"_s);
  connect(previewButton_, &QPushButton::clicked, this, [self] {
    if (self) self->doPreview();
  });
  saveButton_ = new QPushButton(u"Save revision"_s);
  saveButton_->setObjectName(u"saveRevision"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  connect(saveButton_, &QPushButton::clicked, this, [self] {
    if (self) self->apply();
  });
  buttons->addWidget(previewButton_, 1);
  buttons->addWidget(saveButton_, 1);
  bc->addLayout(buttons);
  previewErrorLabel_ = textLine(QString(), Kv::danger, 13, 600);
  previewErrorLabel_->setObjectName(u"previewError"_s);
  previewErrorBox_ = new Callout(previewErrorLabel_, Kv::danger, Kv::dangerFill);
  bc->addWidget(previewErrorBox_);
  previewBox_ = new QVBoxLayout;
  bc->addLayout(previewBox_);
  col->addWidget(below_);
  col->addStretch(1);
  setContent(readableScroll(p, 720));
  below_->hide();
  // Draws the scale picker and the labels in their empty state, so the controls are complete
  // before the first load arrives.
  drawScale();
  refresh();
}

// An exception thrown here, including the one for a missing session, is how a load reports
// failure; present() then has no partial data to deal with.
QCoro::Task<Json> ReviseTab::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  ApiClient &read = freshRead() ? client->fresh() : *client;
  // both reads go out together
  auto staff = loadActiveStaff(read);
  // QCoro tasks start when they are created, so this request is already on its way before the
  // staff list is awaited on the next line. Awaiting the first task where it is made would run the
  // two reads one after the other.
  auto scales = read.get(scalesPathSalaryRevisions);
  std::vector<StaffRecord> people = co_await std::move(staff);
  const Json rows = co_await std::move(scales);
  Json list = Json::array();
  // The load result is a single Json value, so the staff records are turned into Json here and
  // read back with StaffRecord::fromJson() in present().
  for (const StaffRecord &s : people) list.push_back(staffRecordJson(s));
  co_return Json{{"scales", ApiClient::items(rows)}, {"records", std::move(list)}};
}

// Runs after every load, including a refresh in the middle of an edit. The amount fields are not
// touched, so what the user typed stays. staff_ has to be rebuilt before person() is asked,
// because that searches the new list to see whether the chosen employee is still there.
void ReviseTab::present(const Json &data) {
  staff_.clear();
  for (const Json &j : data["records"]) staff_.push_back(StaffRecord::fromJson(j));
  scales_ = data["scales"].get<std::vector<Json>>();
  if (chosen_ && !person()) chosen_.reset(); // no longer active
  drawEmployee();
  drawScale();
  below_->setVisible(chosen_.has_value());
  refresh();
}

// Looks the id up again on each call instead of keeping a record, so the pay shown follows the
// latest load. The result is a copy and stays valid when staff_ is replaced.
std::optional<StaffRecord> ReviseTab::person() const {
  if (!chosen_) return std::nullopt;
  for (const StaffRecord &s : staff_)
    if (s.id == *chosen_) return s;
  return std::nullopt;
}

// The picker is rebuilt with each load because its choices are fixed when it is made; chosen_ is
// passed in so that the selection survives. An empty id coming back from it is stored as no
// choice.
void ReviseTab::drawEmployee() {
  clearLayout(employeeBox_);
  QPointer<ReviseTab> self(this);
  std::vector<Choice> choices;
  for (const StaffRecord &s : staff_) choices.push_back({s.id, staffLabel(s)});
  auto *picker = new KvPicker({.label = u"Employee"_s,
                               .value = chosen_,
                               .choices = choices,
                               .onChanged =
                                   [self](QString id) {
                                     if (self) self->pick(id.isEmpty() ? std::nullopt : std::optional(id));
                                   },
                               .hint = u"Choose…"_s,
                               .labelAbove = true});
  picker->setObjectName(u"revisionEmployee"_s);
  employeeBox_->addWidget(picker);
}

void ReviseTab::drawScale() {
  clearLayout(scaleBox_);
  QPointer<ReviseTab> self(this);
  // The first choice carries an empty id, which stands for no scale; body() sends that as null.
  // Its words depend on the kind, because for "scale" a real scale is required before saving.
  std::vector<Choice> choices{{QString(), kind_ == u"scale" ? u"Choose a scale…"_s : u"No change"_s}};
  for (const Json &s : scales_)
    if (isTrue(s, "active")) choices.push_back({fieldText(s, "id"), scaleChoiceLabel(s)});
  auto *picker = new KvPicker({.label = u"Pay scale"_s,
                               .value = scaleId_,
                               .choices = choices,
                               .onChanged = [self](QString id) { if (self) self->setScale(id); },
                               .hint = u"Select…"_s,
                               .enabled = true,
                               .labelAbove = true});
  picker->setObjectName(u"revisionScale"_s);
  scaleBox_->addWidget(picker);
}

// Any preview or error belonged to the previous choice, so both go first. The fields are then
// filled with the current pay, which means a revision starts out as "no change" and the user edits
// only what differs. Passing no id hides the part below the picker. Kind, date, scale, order
// number and reason are left as they are.
void ReviseTab::pick(std::optional<QString> staffId) {
  chosen_ = std::move(staffId);
  previewError_.reset();
  clearPreview();
  const Json pay = currentPayOf(person());
  for (size_t i = 0; i < amounts_.size(); ++i) amounts_[i]->setText(numText(pay[payComponents()[i].first]));
  below_->setVisible(chosen_.has_value());
  refresh();
}

// refresh() runs at once, so the Save button follows the new kind immediately, while the picker is
// redrawn only when control returns to the event loop.
void ReviseTab::setKind(const QString &kind) {
  if (kind == kind_) return;
  kind_ = kind;
  // the kind changes the first scale choice's words: redraw it after this turn
  QPointer<ReviseTab> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->drawScale();
      },
      Qt::QueuedConnection);
  refresh();
}

void ReviseTab::setEffectiveFrom(const QString &day) {
  effective_ = day;
  // Writes the day back to the field, so that a date set from code is also the one displayed.
  setFieldDay(dateField_, day);
  clearPreview();
  refresh();
}

void ReviseTab::setScale(const QString &scaleId) {
  scaleId_ = scaleId;
  refresh();
}

// Drops the figures and empties their box in one step, so that arrears already on show don't stay
// next to an employee, amount or date they were not worked out for.
void ReviseTab::clearPreview() {
  preview_.reset();
  drawPreview();
}

QString ReviseTab::previewError() const { return previewError_.value_or(QString()); }

// Stops at the first field that fails, in component order, and returns its message; empty text
// means all the amounts can be sent. Preview and Save both depend on this being empty.
QString ReviseTab::amountProblem() const {
  for (size_t i = 0; i < amounts_.size(); ++i) {
    const BoundedNumber n =
        readBounded(amounts_[i]->text(), u"New "_s + QString::fromUtf8(payComponents()[i].second), optionalRule(amountRule()));
    if (!n.ok()) return *n.problem;
  }
  return {};
}

// A field without a usable value becomes 0, so the gross can be updated while the user is still
// typing. That 0 cannot reach the server in place of a bad entry, because doPreview() and apply()
// check amountProblem() first.
Json ReviseTab::nextPay() const {
  Json pay = Json::object();
  for (size_t i = 0; i < amounts_.size(); ++i) {
    const BoundedNumber n = readBounded(amounts_[i]->text(), QString(), optionalRule(amountRule()));
    pay[payComponents()[i].first] = n.value ? n.json() : Json(0);
  }
  return pay;
}

// Preview and Save post the same object, so the server works from identical input in both. Staff
// and scale are always present and go as null when unset, whereas a blank reason or order number
// is left out altogether.
Json ReviseTab::body() const {
  Json b = Json::object();
  b["staff_id"] = chosen_ ? Json(ss(*chosen_)) : Json();
  b["kind"] = ss(kind_);
  b["effective_from"] = ss(effective_);
  b["components"] = nextPay();
  b["pay_scale_id"] = scaleId_.isEmpty() ? Json() : Json(ss(scaleId_));
  if (const QString r = reason_->text().trimmed(); !r.isEmpty()) b["reason"] = ss(r);
  if (const QString o = order_->text().trimmed(); !o.isEmpty()) b["order_no"] = ss(o);
  return b;
}

// Brings every derived label and button in line with the current state. It reads the state and
// changes none of it, so it can be called at any time, and it has to be called after each change
// to working_, the amounts, the kind or the scale.
void ReviseTab::refresh() {
  const Json now = currentPayOf(person());
  for (size_t i = 0; i < nowLabels_.size(); ++i) nowLabels_[i]->setText(u"Now "_s + rupees(now[payComponents()[i].first]));
  const Json next = nextPay();
  grossNow_->setText(rupees(grossOf(now)));
  grossNew_->setText(rupees(grossOf(next)));
  const Json *scale = scaleById(scales_, scaleId_);
  outside_->setText(scale ? outsideScaleWarning(*scale, toNum(next["basic"])) : QString());
  outside_->setVisible(!outside_->text().isEmpty());
  const QString problem = amountProblem();
  amountProblem_->setText(problem);
  amountProblem_->setVisible(!problem.isEmpty());
  // Both buttons need a chosen employee and valid amounts. Save also needs a scale when the kind
  // is "scale"; Preview does not, so arrears can be looked at before one is picked.
  const bool sendable = chosen_ && problem.isEmpty();
  previewButton_->setEnabled(!working_ && sendable);
  saveButton_->setText(working_ ? u"Working…"_s : u"Save revision"_s);
  saveButton_->setEnabled(!working_ && sendable && !(kind_ == u"scale" && scaleId_.isEmpty()));
  previewErrorLabel_->setText(previewError());
  previewErrorBox_->setVisible(previewError_.has_value());
}

void ReviseTab::drawPreview() {
  clearLayout(previewBox_);
  if (!preview_) return;
  auto *w = new QWidget;
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(4);
  const QStringList lines = previewLines(*preview_, effective_);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The first line, the gross, is bold. The last is bold only when there are more than two
    // lines, as it is then the total; in the two-line form it is just the note that there are no
    // arrears.
    const bool bold = i == 0 || (i == lines.size() - 1 && lines.size() > 2);
    c->addWidget(textLine(lines[i], kRemarkText, 13, bold ? 700 : 400));
  }
  auto *box = new Callout(w, kRemarkText, kRemarkFill);
  box->setObjectName(u"arrearsPreview"_s);
  previewBox_->addWidget(box);
}

QCoro::Task<void> ReviseTab::doPreview() {
  ApiClient *client = sessionClientOf(this);
  // The conditions behind the disabled button are tested again, so a direct call is held to the
  // same rules.
  if (!client || working_ || !chosen_ || !amountProblem().isEmpty()) co_return;
  QPointer<ReviseTab> self(this);
  // Set before the first co_await, so a second call made while this one waits returns at the guard
  // above.
  working_ = true;
  previewError_.reset();
  refresh();
  const Json b = body();
  std::exception_ptr failure;
  Json reply;
  // The exception is stored, not handled here, so that the check of self comes before any member
  // is touched. requireObject() sits inside the try, so a reply it rejects takes the same path as
  // a failed request.
  try {
    reply = co_await client->post(revisionsPath + u"/preview"_s, b);
    requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  working_ = false;
  if (failure) {
    previewError_ = errorText(failure, u"Could not work it out"_s);
  } else {
    preview_ = reply;
    drawPreview();
  }
  refresh();
}

// Saves the revision under the same guards as the preview, plus the rule that kind "scale" needs a
// scale. On failure the entries stay in place, so the user can try again without retyping.
QCoro::Task<void> ReviseTab::apply() {
  ApiClient *client = sessionClientOf(this);
  if (!client || working_ || !chosen_ || !amountProblem().isEmpty() || (kind_ == u"scale" && scaleId_.isEmpty())) co_return;
  QPointer<ReviseTab> self(this);
  working_ = true;
  refresh();
  const auto [reply, failure] = co_await postForObject(this, *client, revisionsPath, body());
  if (!self) co_return;
  working_ = false;
  if (failure) {
    showSnack(this, errorText(failure, u"Could not save"_s));
    refresh();
    co_return;
  }
  const double arrears = toNum(reply.value("arrears_total", Json()));
  showSnack(this, arrears == 0 ? u"Saved. It applies from the next salary run."_s
                               : u"Saved. "_s + rupees(arrears) + u" arrears will be paid in the next salary run."_s);
  // The reason and order number belong to the revision just saved, so they are cleared and not
  // carried into the next one.
  reason_->clear();
  order_->clear();
  clearPreview();
  const std::optional<QString> who = chosen_;
  co_await reload();
  if (!self) co_return;
  // the amounts as now stored
  pick(who);
}

// ---- annual increments -------------------------------------------------------------------------

bool incrementCanBeGiven(const Json &row) { return !isTrue(row, "done") && !isTrue(row, "at_max"); }

QString giveLabel(qsizetype n) { return u"Give "_s + countText(n, u"increment"_s); }

QString incrementsGivenSentence(const Json &reply) {
  // The number given is the length of the "applied" list in the reply, not the number of rows
  // ticked: if 5 were sent and 3 are listed, the sentence says 3. A reply without such a list
  // counts as 0.
  const Json applied = reply.value("applied", Json());
  const qsizetype n = applied.is_array() ? qsizetype(applied.size()) : 0;
  QString out = countText(n, u"increment"_s) + u" given"_s;
  const double arrears = toNum(reply.value("arrears_total", Json()));
  if (arrears != 0) out += u"; "_s + rupees(arrears) + u" arrears in the next run"_s;
  return out;
}

IncrementTab::IncrementTab(QWidget *parent) : FailureAsSaidScreen(parent), month_(isoMonth(Clock::today())) {
  setObjectName(u"incrementTab"_s);
  setRetry(u"Try again"_s);
  QPointer<IncrementTab> self(this);
  // the month, order number and rule stay whatever the rows' state
  auto *bar = new QWidget;
  auto *outer = new QVBoxLayout(bar);
  outer->setContentsMargins(16, 12, 16, 0);
  auto *form = new QWidget;
  auto *fc = new QVBoxLayout(form);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(10);
  stepper_ = monthStepper(month_, [self](QString m) {
    if (self) self->setMonth(m);
  });
  fc->addWidget(stepper_);
  order_ = new QLineEdit;
  order_->setObjectName(u"incrementOrderNo"_s);
  limitLength(order_, 60);
  fc->addWidget(new FieldLabel(u"Order no."_s, order_));
  allowancesBox_ = new QCheckBox(u"Raise DA and HRA in step with basic"_s);
  allowancesBox_->setObjectName(u"scaleAllowances"_s);
  // Ticked before the signal is connected, so the handler does not run for it; the starting value
  // of allowances_ must therefore agree with this tick.
  allowancesBox_->setChecked(true);
  connect(allowancesBox_, &QCheckBox::toggled, this, [self](bool on) {
    if (self) self->allowances_ = on;
  });
  fc->addWidget(allowancesBox_);
  outer->addWidget(new KvCard(form, u"Annual increment"_s));
  setToolbar(bar);

  QVBoxLayout *col = nullptr;
  QWidget *p = page(col);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  give_ = new QPushButton;
  give_->setObjectName(u"giveIncrements"_s);
  give_->setProperty("kind", u"filled"_s);
  connect(give_, &QPushButton::clicked, this, [self] {
    if (self) self->apply();
  });
  col->addWidget(give_);
  col->addStretch(1);
  setContent(readableScroll(p, 720));
  drawButton();
}

// Ticks made for one month mean nothing in another. Clearing explicit_ returns to the default, in
// which every row that can still be given its increment is selected once the new rows are in.
void IncrementTab::setMonth(const QString &month) {
  month_ = month;
  setStepperMonth(stepper_, month);
  explicit_.reset();
  reload(); // the newer load voids the older: the rows of a month left never show
}

// Goes through the check box, whose toggled handler writes allowances_, so the box and the value
// that is posted can't drift apart.
void IncrementTab::setScaleAllowances(bool on) { allowancesBox_->setChecked(on); }

QCoro::Task<Json> IncrementTab::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  ApiClient &read = freshRead() ? client->fresh() : *client;
  // Copied before the wait because month_ can change while the request is out; the result then
  // names the month that was really asked for.
  const QString month = month_;
  const Json reply = co_await read.get(incrementsPath + u"?month="_s + encodeComponent(month));
  co_return Json{{"month", ss(month)}, {"rows", ApiClient::items(reply)}};
}

void IncrementTab::present(const Json &data) {
  rows_ = data["rows"].get<std::vector<Json>>();
  // Drawn even when there are no rows: that clears the old list and hides the button before the
  // empty message is shown.
  draw();
  if (rows_.empty())
    showEmpty({.text = u"No one is on a pay scale whose increment falls in this month. Place employees on a scale from "
                       u"\"Revise a salary\"."_s});
}

// An unset explicit_ and an empty one differ. Unset means the user has touched nothing, so every
// row that can be given is selected: of 4 rows with one done and one at the top, 2 ids come back.
// An empty list means everything was unticked, and nothing is selected.
QStringList IncrementTab::selection() const {
  if (explicit_) return *explicit_;
  QStringList out;
  for (const Json &r : rows_)
    if (incrementCanBeGiven(r)) out << fieldText(r, "staff_id");
  return out;
}

void IncrementTab::tick(const QString &staffId, bool on) {
  // Starts from the current selection, so the first tick or untick turns the default into a fixed
  // list. With A, B and C selected, unticking B leaves A, C, and ticking it again gives A, C, B.
  // Removing the id before adding it keeps it from appearing twice.
  QStringList sel = selection();
  sel.removeAll(staffId);
  if (on) sel << staffId;
  explicit_ = sel;
  drawButton();
}

void IncrementTab::draw() {
  clearLayout(list_);
  QPointer<IncrementTab> self(this);
  const QStringList sel = selection();
  for (const Json &r : rows_) {
    const bool ok = incrementCanBeGiven(r);
    const QString id = fieldText(r, "staff_id");
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(12, 10, 12, 10);
    auto *box = new QCheckBox;
    box->setObjectName(u"incrementTick"_s);
    // The state is set before the signal is connected below, so drawing the rows does not call
    // tick() and the default selection stays a default. A row that can't be given is shown
    // unticked and disabled.
    box->setChecked(ok && sel.contains(id));
    box->setEnabled(ok);
    box->setAccessibleName(fieldText(r, "name"));
    connect(box, &QCheckBox::toggled, this, [self, id](bool on) {
      if (self) self->tick(id, on);
    });
    h->addWidget(box, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(textLine(fieldText(r, "name") + u"  "_s + fieldText(r, "employee_no"), ok ? Kv::ink : Kv::muted, 14, 700));
    names->addWidget(textLine(fieldText(r, "scale") + u" · basic "_s + rupees(r.value("basic", Json())), Kv::muted, 12.5));
    h->addLayout(names, 1);
    // "done" is tested first, so a row that is both done and at the top of its scale reads
    // "Given". Otherwise the end of the row shows the new basic.
    QLabel *end = isTrue(r, "done")     ? textLine(u"Given"_s, Kv::okText, 13.5, 700)
                  : isTrue(r, "at_max") ? textLine(u"At the top of the scale"_s, Kv::muted, 13.5, 700)
                                        : textLine(rupees(r.value("new_basic", Json())), Kv::ink, 13.5, 700);
    end->setObjectName(u"incrementEnd"_s);
    h->addWidget(end, 0, Qt::AlignTop);
    auto *tile = new KvTile(w);
    tile->setObjectName(u"incrementRow"_s);
    list_->addWidget(tile);
  }
  give_->setVisible(!rows_.empty());
  drawButton();
}

// The button's count comes from selection(), the same list that body() posts, so the number on it
// is the number of ids that would be sent. With none selected it is disabled.
void IncrementTab::drawButton() {
  const qsizetype n = selection().size();
  give_->setText(applying_ ? u"Applying…"_s : giveLabel(n));
  give_->setEnabled(!applying_ && n > 0);
}

Json IncrementTab::body() const {
  Json b = Json::object();
  b["month"] = ss(month_);
  Json ids = Json::array();
  for (const QString &id : selection()) ids.push_back(ss(id));
  b["staff_ids"] = ids;
  b["scale_allowances"] = allowances_;
  if (const QString o = order_->text().trimmed(); !o.isEmpty()) b["order_no"] = ss(o);
  return b;
}

QCoro::Task<void> IncrementTab::apply() {
  ApiClient *client = sessionClientOf(this);
  if (!client || applying_ || selection().isEmpty()) co_return;
  QPointer<IncrementTab> self(this);
  applying_ = true;
  drawButton();
  // body() is evaluated before the wait, so ticks changed while the request is out do not alter
  // what was sent.
  const auto [reply, failure] = co_await postForObject(this, *client, incrementsPath, body());
  if (!self) co_return;
  applying_ = false;
  if (failure) {
    showSnack(this, errorText(failure, u"Could not apply"_s));
    drawButton();
    co_return;
  }
  showSnack(this, incrementsGivenSentence(reply));
  // The ticks have been used up. The reload then brings the rows as they now stand, and the
  // selection falls back to those that can still be given.
  explicit_.reset();
  drawButton();
  co_await reload();
}

// ---- history -----------------------------------------------------------------------------------

QString arrearsText(const Json &row) {
  const double arrears = toNum(row.value("arrears_total", Json()));
  // No arrears gives a dash. Otherwise the amount is followed by "owed" as long as arrears_paid_in
  // is missing or null, and by the month of payment once it is filled.
  if (arrears == 0) return u"—"_s;
  const Json paid = row.value("arrears_paid_in", Json());
  return rupees(arrears) + u" · "_s + (paid.is_null() ? u"owed"_s : u"paid in "_s + monthLabel(fieldText(row, "arrears_paid_in")));
}

RevisionHistoryTab::RevisionHistoryTab(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"revisionHistoryTab"_s);
  setRetry(u"Try again"_s);
  auto *bar = new QWidget;
  auto *outer = new QVBoxLayout(bar);
  outer->setContentsMargins(16, 12, 16, 0);
  outer->addWidget(textLine(u"Every change to pay"_s, Kv::ink, 15, 700));
  setToolbar(bar);
  QVBoxLayout *col = nullptr;
  QWidget *p = page(col);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(p, 720));
}

QCoro::Task<Json> RevisionHistoryTab::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  ApiClient &read = freshRead() ? client->fresh() : *client;
  co_return Json(ApiClient::items(co_await read.get(revisionsPath)));
}

void RevisionHistoryTab::present(const Json &data) {
  rows_ = data.get<std::vector<Json>>();
  // Old cards are removed before the test for an empty list, so they can't stay under the message
  // when a reload returns nothing.
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = u"No revisions yet."_s});
    return;
  }
  for (const Json &r : rows_) list_->addWidget(card(r));
}

QWidget *RevisionHistoryTab::card(const Json &r) const {
  auto *w = new QWidget;
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(textLine(fieldText(r, "name"), Kv::ink, 14.5, 700));
  names->addWidget(textLine(fieldText(r, "employee_no") + u" · from "_s + fmtDay(fieldText(r, "effective_from")), Kv::muted, 12.5));
  head->addLayout(names, 1);
  head->addWidget(statusPill(revisionKindLabel(fieldText(r, "kind")), Kv::brand, Kv::brandTint), 0, Qt::AlignTop);
  c->addLayout(head);
  // Scale and reason are both optional, so they are collected first and joined: one alone gets no
  // separator, and with neither the line is left out and takes no space.
  QStringList why;
  if (r.contains("scale") && !r["scale"].is_null()) why << fieldText(r, "scale");
  if (const QString reason = fieldText(r, "reason"); !reason.trimmed().isEmpty()) why << reason;
  if (!why.isEmpty()) c->addWidget(textLine(why.join(u" · "_s), Kv::secondary, 13));
  auto *facts = new QHBoxLayout;
  facts->addWidget(fact(u"Gross"_s, rupees(r.value("old_gross", Json())) + u" → "_s + rupees(r.value("new_gross", Json()))), 1);
  facts->addWidget(fact(u"Arrears"_s, arrearsText(r)), 1);
  const QString order = fieldText(r, "order_no");
  facts->addWidget(fact(u"Order"_s, order.isEmpty() ? u"—"_s : order), 1);
  c->addLayout(facts);
  auto *card = new KvCard(w);
  card->setObjectName(u"revisionCard"_s);
  card->setAccessibleName(fieldText(r, "name") + u", "_s + revisionKindLabel(fieldText(r, "kind")));
  return card;
}

// ---- the screen --------------------------------------------------------------------------------

SalaryRevisionsScreen::SalaryRevisionsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"salaryRevisionsScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // Refresh reads the shown tab again past the read cache
  QToolButton *refresh = iconButton(KvIcon::refresh, Kv::ink, u"Refresh"_s, nullptr);
  refresh->setObjectName(u"refreshRevisions"_s);
  col->addWidget(new KvAppBar({.title = u"Salary Revisions & Increments"_s, .actions = {refresh}}, this));
  tabs_ = new QTabWidget;
  // Connected only after tabs_ exists, as the handler uses it. The click is passed on to the
  // refresh button of the tab on show, so the other tabs keep their data and are not reloaded.
  connect(refresh, &QToolButton::clicked, this, [this] {
    if (auto *tab = qobject_cast<LoadingScreen *>(tabs_->currentWidget())) tab->refreshButton()->click();
  });
  tabs_->setObjectName(u"revisionTabs"_s);
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(false);
  tabs_->tabBar()->setUsesScrollButtons(true);
  revise_ = new ReviseTab;
  increment_ = new IncrementTab;
  history_ = new RevisionHistoryTab;
  tabs_->addTab(revise_, u"Revise a salary"_s);
  tabs_->addTab(increment_, u"Annual increment"_s);
  tabs_->addTab(history_, u"History"_s);
  col->addWidget(tabs_, 1);
}

} // namespace kavrel::payroll_hr
