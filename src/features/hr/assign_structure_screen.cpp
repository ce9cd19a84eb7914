/*
 * Gives one salary template, set of amounts, start month and remark to the ticked employees, and
 * lists the employees who already have payroll details. fetch reads staff and templates, present
 * stores them, and draw rebuilds the pickers, figures and list from the members. Ticks, template
 * and month live in members, while amounts and remarks live in their input widgets, which a redraw
 * leaves alone. submit checks the form, writes the employees one by one, then redraws and reloads
 * so that the list shows what was stored.
 */
#include "features/hr/assign_structure_screen.h"

#include "core/values/month_names.h"
#include "core/api/erp_api.h"
#include "core/forms/payroll_form_rules.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/staff_json.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/platform_widgets.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/hr/hr_kit.h"
#include "features/hr/salary_rules.h"
#include "features/hr/salary_structure_screens.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::hr {

namespace {

const QString structures = u"/api/erp/records/hr-salary-structure?limit=100"_s;
// The order is shared: amounts_, the values in pickTemplate and submit, and the indexes in
// fillFrom and figuresText all follow it. Moving a caption means moving the others too.
const QString captions[] = {u"Basic Salary"_s, u"HRA"_s, u"DA"_s, u"Other Allowances"_s, u"Deductions"_s};

// A typed amount for the figures shown as the user types: what does not read counts as 0.
double shownAmount(const QLineEdit *field) {
  const BoundedNumber n = readBounded(field->text(), QString(), optionalRule(amountRule()));
  return n.value.value_or(0);
}

// A stored value as field text: its text form, empty when missing.
QString fieldTextOf(const Json &map, const char *key) {
  // The key is tested before it is read, because operator[] on a const JSON object must not be
  // given a missing key.
  if (!map.is_object() || !map.contains(key) || map[key].is_null()) return {};
  return fieldText(map, key);
}

// Gives a null Json when the profile has no payroll object, so callers test the result with
// is_object() before reading from it.
Json payrollOf(const StaffRecord &s) {
  const auto it = s.profile.find("payroll");
  return it != s.profile.end() && it->is_object() ? *it : Json();
}

} // namespace

// Builds the parts that last as long as the screen and leaves empty layouts for those that draw
// fills again each time. The final draw() needs all of these layouts and widgets, so it has to
// stay last.
AssignSalaryStructureScreen::AssignSalaryStructureScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"assignSalaryStructureScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Assign Salary Structure"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the employees."_s);
  setRetry(u"Retry"_s);
  QPointer<AssignSalaryStructureScreen> self(this);

  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  f->addWidget(plainLine(u"Tick one or many employees; every one ticked gets the same template, amounts and effective "
                         u"month, and the rest of their payroll details stay as they are."_s,
                         nullptr, Kv::secondary, 13));

  // the employee picker
  auto *panel = new QFrame;
  panel->setObjectName(u"employeePicker"_s);
  panel->setFrameShape(QFrame::StyledPanel);
  auto *p = new QVBoxLayout(panel);
  p->setContentsMargins(12, 10, 12, 10);
  p->setSpacing(8);
  pickerHead_ = new QVBoxLayout;
  p->addLayout(pickerHead_);
  // The search box sits outside the layouts that drawPicker clears, so it keeps its text and focus
  // while each keystroke rebuilds the rows below it.
  auto *search = new PlatformSearch(u"Search employees by name, code or designation"_s, [self](QString t) {
    if (self) self->setPickerSearch(t);
  });
  search->setObjectName(u"employeeSearch"_s);
  search->setAccessibleName(u"Search employees"_s);
  p->addWidget(search);
  designationSlot_ = new QVBoxLayout;
  p->addLayout(designationSlot_);
  auto *listHost = new QWidget;
  pickList_ = new QVBoxLayout(listHost);
  pickList_->setContentsMargins(0, 0, 0, 0);
  pickList_->setSpacing(2);
  auto *scroll = new QScrollArea;
  scroll->setObjectName(u"employeeList"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pickScroll_ = scroll;
  scroll->setWidget(listHost);
  p->addWidget(scroll);
  f->addWidget(panel);

  templateSlot_ = new QVBoxLayout;
  templateSlot_->setSpacing(6);
  f->addLayout(templateSlot_);

  for (const QString &caption : captions) {
    auto *field = new QLineEdit;
    field->setObjectName(u"structureAmount"_s);
    field->setPlaceholderText(u"0"_s);
    limitLength(field, 20);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textChanged is also sent for setText and clear, so filling the form from an employee or a
    // template updates the figures too. No text is set before figures_ exists further down, which
    // drawFigures relies on.
    connect(field, &QLineEdit::textChanged, this, [self] {
      if (self) self->drawFigures();
    });
    amounts_.push_back(field);
    // Basic Salary alone gets the star; the other four amounts may stay blank and are then saved
    // as 0.
    f->addWidget(new FieldLabel(caption == captions[0] ? caption + u" *"_s : caption, field));
  }
  monthSlot_ = new QVBoxLayout;
  f->addLayout(monthSlot_);
  remarks_ = new QPlainTextEdit;
  remarks_->setObjectName(u"structureRemarks"_s);
  remarks_->setPlaceholderText(u"Enter Remarks"_s);
  remarks_->setTabChangesFocus(true);
  remarks_->setFixedHeight(remarks_->fontMetrics().lineSpacing() * 2 + 24);
  f->addWidget(new FieldLabel(u"Remarks"_s, remarks_));
  figures_ = plainLine(QString(), nullptr, Kv::ink, 14, 700);
  figures_->setObjectName(u"structureFigures"_s);
  f->addWidget(figures_);
  assign_ = new QPushButton(assignButtonLabel(0, false));
  assign_->setObjectName(u"assignStructure"_s);
  assign_->setProperty("kind", u"filled"_s);
  assign_->setDefault(true);
  connect(assign_, &QPushButton::clicked, this, [self] {
    if (self) self->submit();
  });
  f->addWidget(assign_);
  auto *card = new KvCard(form, u"Assign Salary Structure to Employees"_s);
  card->titleLabel()->setWordWrap(true); // the long title goes onto two lines on a phone

  auto *listSearch = new PlatformSearch(u"Search"_s, [self](QString t) {
    if (self) self->setListSearch(t);
  });
  listSearch->setObjectName(u"assignedSearch"_s);
  listSearch->setAccessibleName(u"Search assigned salary structures"_s);
  QLabel *listHead = plainLine(u"Assigned Salary Structure List"_s, nullptr, Kv::ink, 16, 700);
  setContent(listPage(assigned_, {card, listHead, listSearch}));
  draw();
}

QCoro::Task<Json> AssignSalaryStructureScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::object();
  // The keys are set before the first possible return, because present reads them without asking
  // whether they are there.
  out["staff"] = Json::array();
  out["templates"] = Json::array();
  out["templatesFailed"] = false;
  if (!client) co_return out;
  // the staff always fresh: an assignment just made must show in the list below
  ErpApi erp(client->fresh());
  const std::vector<StaffRecord> staff = co_await erp.allStaff();
  // A failed template read ends as an empty optional and the staff still appear. A failure of
  // allStaff above is not caught here, so it fails the whole load.
  auto read = tryLoad<Json>([client] { return client->get(structures); });
  const std::optional<Json> rows = co_await std::move(read);
  for (const StaffRecord &s : staff)
    out["staff"].push_back(staffRecordJson(s));
  // A template is left out when its "enabled" is stored as false; one without that field counts as
  // enabled.
  if (rows)
    for (const Json &row : ApiClient::items(*rows))
      if (recordData(row).value("enabled", Json(true)) != Json(false)) out["templates"].push_back(row);
  out["templatesFailed"] = !rows.has_value();
  co_return out;
}

void AssignSalaryStructureScreen::present(const Json &data) {
  staff_.clear();
  for (const Json &row : data["staff"])
    staff_.push_back(StaffRecord::fromJson(row));
  // character code order, capitals first, as the office's other staff lists
  std::stable_sort(staff_.begin(), staff_.end(),
                   [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  templates_ = data["templates"].get<std::vector<Json>>();
  templatesFailed_ = data["templatesFailed"].get<bool>();
  // Set before draw, which uses it to tell "still loading" from "nothing there".
  loadedOnce_ = true;
  draw();
}

// Records without a name are skipped and a repeated name is offered once. pickTemplate likewise
// takes the first record with that name, so the choice and the amounts belong together.
QStringList AssignSalaryStructureScreen::templateNames() const {
  QStringList out;
  for (const Json &row : templates_) {
    const QString name = fieldText(recordData(row), "name");
    if (!name.isEmpty() && !out.contains(name)) out << name;
  }
  return out;
}

// Looks at the template and the five amounts; a month or remark entered earlier does not count as
// touching the form.
bool AssignSalaryStructureScreen::formUntouched() const {
  if (template_) return false;
  return std::all_of(amounts_.begin(), amounts_.end(), [](const QLineEdit *f) { return f->text().isEmpty(); });
}

// Replaces the whole form with one employee's stored payroll, or empties it when there is none, so
// nothing of an earlier employee stays behind. Values of an unexpected type become blank fields or
// no choice.
void AssignSalaryStructureScreen::fillFrom(const StaffRecord &staff) {
  const Json payroll = payrollOf(staff);
  if (!payroll.is_object()) {
    for (QLineEdit *f : amounts_)
      f->clear();
    remarks_->clear();
    template_.reset();
    month_.clear();
    return;
  }
  const Json parts = payroll.value("components", Json()).is_object() ? payroll["components"] : Json::object();
  const QString basic = fieldTextOf(parts, "basic");
  // The component comes first and the flat field is the fallback: with no "basic" in components
  // and a basicSalary of 20000, the field shows 20000.
  amounts_[0]->setText(basic.isEmpty() ? fieldTextOf(payroll, "basicSalary") : basic);
  amounts_[1]->setText(fieldTextOf(parts, "hra"));
  amounts_[2]->setText(fieldTextOf(parts, "da"));
  amounts_[3]->setText(fieldTextOf(parts, "otherAllowances"));
  const QString deductions = fieldTextOf(parts, "deductions");
  // The payroll's own "deductions" is used when the component is blank, and then just when it is a
  // number; any other shape leaves the field blank.
  amounts_[4]->setText(!deductions.isEmpty()                        ? deductions
                       : payroll.value("deductions", Json()).is_number() ? fieldTextOf(payroll, "deductions")
                                                                         : QString());
  const Json name = payroll.value("template", Json());
  // An empty or non-text template becomes nullopt, since formUntouched and the picker take a set
  // optional as a choice made.
  template_ = name.is_string() && !name.get<std::string>().empty() ? std::optional<QString>(qs(name.get<std::string>()))
                                                                   : std::nullopt;
  const Json from = payroll.value("effectiveFrom", Json());
  month_ = from.is_string() ? qs(from.get<std::string>()) : QString();
  const Json remarks = payroll.value("remarks", Json());
  remarks_->setPlainText(remarks.is_string() ? qs(remarks.get<std::string>()) : QString());
}

void AssignSalaryStructureScreen::toggle(const QString &staffId, bool on) {
  // The first tick on an untouched form loads that employee's current figures as a starting point.
  // Later ticks leave the form alone, so typed amounts are not lost. The test has to come before
  // the id is added, while ticked_ is still empty.
  if (on && ticked_.isEmpty() && formUntouched())
    for (const StaffRecord &s : staff_)
      if (s.id == staffId) fillFrom(s);
  // An id is added once at most, since the chip and the button show the size of this list as the
  // number of employees.
  if (on && !ticked_.contains(staffId)) ticked_ << staffId;
  if (!on) ticked_.removeAll(staffId);
  draw();
}

void AssignSalaryStructureScreen::selectAllShown(bool on) {
  // The rows are worked out again with the same filters as in drawPicker, so the box acts on the
  // rows it was drawn for.
  const auto shown = shownStaff(assignableStaff(staff_, ticked_), designation_, pickerSearch_);
  ticked_ = pickShown(ticked_, shown, on);
  draw();
}

void AssignSalaryStructureScreen::clearTicks() {
  ticked_.clear();
  draw();
}

// Replaces the five amounts with the template's own, including amounts typed before. A name that
// matches no loaded record is still kept as the choice, and the amounts then stay as they are.
void AssignSalaryStructureScreen::pickTemplate(const QString &name) {
  template_ = name;
  for (const Json &row : templates_) {
    const Json data = recordData(row);
    if (fieldText(data, "name") != name) continue;
    QStringList heads;
    // A head that is not text is passed on as its JSON text, because get<std::string>() would
    // throw on it.
    for (const Json &h : data.value("heads", Json::array()))
      heads << (h.is_string() ? qs(h.get<std::string>()) : qs(h.dump()));
    const TemplatePrefill pre = templatePrefill(heads, amountsFrom(data.value("amounts", Json())));
    const double values[] = {pre.basic, pre.hra, pre.da, pre.other, pre.deductions};
    for (size_t i = 0; i < amounts_.size(); ++i)
      amounts_[i]->setText(values[i] == std::floor(values[i]) ? QString::number(qint64(values[i]))
                                                              : QString::number(values[i], 'f', 2));
    break;
  }
  draw();
}

void AssignSalaryStructureScreen::setMonth(const QString &month) {
  month_ = month;
  draw();
}

void AssignSalaryStructureScreen::setDesignation(const QString &designation) {
  designation_ = designation;
  // The filters change nothing outside the picker, so the rest of the form is not rebuilt.
  drawPicker();
}

void AssignSalaryStructureScreen::setPickerSearch(const QString &text) {
  pickerSearch_ = text;
  drawPicker();
}

void AssignSalaryStructureScreen::setListSearch(const QString &text) {
  listSearch_ = text;
  drawAssigned();
}

// Starts over with this one employee: earlier ticks are dropped and the form is overwritten, even
// if something was typed. An id that is no longer in staff_ changes nothing.
void AssignSalaryStructureScreen::edit(const QString &staffId) {
  for (const StaffRecord &s : staff_)
    if (s.id == staffId) {
      ticked_ = QStringList{staffId};
      fillFrom(s);
    }
  draw();
}

// Empties the form but keeps the searches and the designation filter. It does not redraw the
// pickers or ticks itself, so the caller has to call draw() afterwards, as submit does.
void AssignSalaryStructureScreen::reset() {
  ticked_.clear();
  template_.reset();
  month_.clear();
  for (QLineEdit *f : amounts_)
    f->clear();
  remarks_->clear();
}

void AssignSalaryStructureScreen::createTemplate() {
  QPointer<AssignSalaryStructureScreen> self(this);
  // a template made there is offered here once that page is gone
  pushPage(this, new SalaryStructureScreen, [self] {
    // Reloads when this screen is the one being seen again; if it is gone or hidden, nothing is
    // read.
    if (self && self->isVisible()) self->reload();
  });
}

// Rebuilds what depends on the members. The amount and remark fields are not touched, so this may
// run at any moment without losing typed text.
void AssignSalaryStructureScreen::draw() {
  drawPicker();
  QPointer<AssignSalaryStructureScreen> self(this);

  clearLayout(templateSlot_);
  std::vector<Choice> names;
  for (const QString &n : templateNames())
    names.push_back({n, n});
  // The chosen template may be missing from the loaded ones, for instance when an employee's
  // stored template has since been disabled. It is added as a choice so that the picker can still
  // show it.
  if (template_ && std::none_of(names.begin(), names.end(), [&](const Choice &c) { return c.id == *template_; }))
    names.push_back({*template_, *template_});
  auto *pick = new KvPicker({.label = u"Salary Templates *"_s,
                             .value = template_,
                             .choices = names,
                             .onChanged =
                                 [self](QString name) {
                                   if (self) self->pickTemplate(name);
                                 },
                             .hint = loadedOnce_ ? u"Select…"_s : u"Loading…"_s,
                             .labelAbove = true});
  pick->setObjectName(u"structureTemplate"_s);
  pick->combo()->setAccessibleName(u"Salary template"_s);
  templateSlot_->addWidget(pick);
  // Waits for the first load, so "No salary structures yet." cannot appear while the templates are
  // still being read. A failed read gets its own sentence, in red.
  if (loadedOnce_ && templateNames().isEmpty()) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *line = plainLine(templatesFailed_ ? u"Couldn't load the salary structures."_s : u"No salary structures yet."_s,
                           nullptr, templatesFailed_ ? Kv::danger : Kv::muted, 13);
    line->setObjectName(u"templateNote"_s);
    h->addWidget(line, 1);
    auto *create = new QPushButton(u"Create one"_s);
    create->setObjectName(u"createTemplate"_s);
    connect(create, &QPushButton::clicked, this, [self] {
      if (self) self->createTemplate();
    });
    h->addWidget(create);
    templateSlot_->addWidget(row);
  }

  clearLayout(monthSlot_);
  std::vector<Choice> months;
  for (const QString &m : salaryMonthsIso())
    months.push_back({m, m});
  // An employee's stored month can lie outside the months offered, so it is added at the end to
  // keep the picker's value among its choices.
  if (!month_.isEmpty() && std::none_of(months.begin(), months.end(), [&](const Choice &c) { return c.id == month_; }))
    months.push_back({month_, month_});
  auto *month = new KvPicker({.label = u"Month Effective From *"_s,
                              .value = month_.isEmpty() ? std::nullopt : std::optional<QString>(month_),
                              .choices = months,
                              .onChanged =
                                  [self](QString m) {
                                    if (self) self->setMonth(m);
                                  },
                              .labelAbove = true});
  month->setObjectName(u"structureMonth"_s);
  month->combo()->setAccessibleName(u"Month effective from"_s);
  monthSlot_->addWidget(month);

  assign_->setText(assignButtonLabel(int(ticked_.size()), saving_));
  // A redraw in the middle of a save, from a tick for example, must not bring the button back, so
  // its state is taken from saving_ each time.
  assign_->setEnabled(!saving_);
  drawFigures();
  drawAssigned();
}

// Rebuilds the count, the designation filter and the rows from the ticks and filters. The ticks go
// into assignableStaff too, so the list it gives can depend on them and is worked out anew on each
// call.
void AssignSalaryStructureScreen::drawPicker() {
  QPointer<AssignSalaryStructureScreen> self(this);
  const auto assignable = assignableStaff(staff_, ticked_);

  clearLayout(pickerHead_);
  auto *head = new QWidget;
  auto *h = new QHBoxLayout(head);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(starredLabel(u"Employees"_s, true));
  auto *count = new KvChip(QString::number(ticked_.size()) + u" of "_s + QString::number(assignable.size()) +
                               u" selected"_s,
                           KvTone::brand);
  count->setObjectName(u"tickedCount"_s);
  h->addWidget(count);
  h->addStretch(1);
  if (!ticked_.isEmpty()) {
    auto *clear = new QPushButton(u"Clear all"_s);
    clear->setObjectName(u"clearTicks"_s);
    connect(clear, &QPushButton::clicked, this, [self] {
      if (self) self->clearTicks();
    });
    h->addWidget(clear);
  }
  pickerHead_->addWidget(head);

  clearLayout(designationSlot_);
  std::vector<Choice> designations{{QString(), u"All designations"_s}};
  // Taken from the assignable employees and not from the filtered ones; otherwise choosing one
  // designation would remove the others from the menu.
  for (const QString &d : staffDesignations(assignable))
    designations.push_back({d, d});
  auto *designation = new KvPicker({.label = u"Designation"_s,
                                    .value = designation_,
                                    .choices = designations,
                                    .onChanged =
                                        [self](QString d) {
                                          if (self) self->setDesignation(d);
                                        },
                                    .labelAbove = true});
  designation->setObjectName(u"designationFilter"_s);
  designation->combo()->setAccessibleName(u"Designation"_s);
  designationSlot_->addWidget(designation);

  clearLayout(pickList_);
  const auto shown = shownStaff(assignable, designation_, pickerSearch_);
  // The sentence tells an empty staff list from filters that match nobody.
  if (shown.empty()) {
    pickList_->addWidget(plainLine(assignable.empty() ? u"No active employees yet."_s
                                                      : u"No employee matches the search."_s,
                                   nullptr, Kv::muted, 13));
    // The early return needs this too, or the list would keep the height of the rows it showed
    // before.
    fitPickList();
    return;
  }
  // Tells the user what the box covers: with a filter it reads "Select all 4 shown", without one
  // "Select all 12 employees".
  const bool narrowed = !pickerSearch_.trimmed().isEmpty() || !designation_.isEmpty();
  auto *all = new QCheckBox(u"Select all "_s + QString::number(shown.size()) +
                            (narrowed ? u" shown"_s : u" employees"_s));
  all->setObjectName(u"selectAllShown"_s);
  // Checked when each visible row is ticked, whatever the ticks on rows that the filters hide.
  all->setChecked(std::all_of(shown.begin(), shown.end(),
                              [this](const StaffRecord &s) { return ticked_.contains(s.id); }));
  // clicked is sent for the user's own clicks and not for setChecked, so drawing the state cannot
  // change the ticks.
  connect(all, &QCheckBox::clicked, this, [self](bool on) {
    if (self) self->selectAllShown(on);
  });
  pickList_->addWidget(all);
  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  pickList_->addWidget(rule);
  for (const StaffRecord &s : shown) {
    QStringList parts;
    if (!s.employeeNo.isEmpty()) parts << s.employeeNo;
    if (!s.designation.isEmpty()) parts << s.designation;
    auto *row = new QWidget;
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(0);
    auto *box = new QCheckBox(s.name());
    box->setObjectName(u"staffTick"_s);
    box->setProperty("staffId", s.id);
    box->setChecked(ticked_.contains(s.id));
    box->setAccessibleName(parts.isEmpty() ? s.name() : s.name() + u", "_s + parts.join(u", "_s));
    // Copied for the lambda, because s refers into a list that is gone once this method returns.
    const QString id = s.id;
    connect(box, &QCheckBox::clicked, this, [self, id](bool on) {
      if (self) self->toggle(id, on);
    });
    v->addWidget(box);
    if (!parts.isEmpty()) {
      auto *sub = plainLine(parts.join(u" · "_s), nullptr, Kv::muted, 12);
      sub->setContentsMargins(26, 0, 0, 0);
      v->addWidget(sub);
    }
    pickList_->addWidget(row);
  }
  fitPickList();
}

// As tall as its rows, up to 300 points, then it scrolls. The rows' own hints: the layout does
// not count them until the loop has shown them.
void AssignSalaryStructureScreen::fitPickList() {
  // Starts with 4 points to spare and adds each row's hint and the spacing of 2. Five rows of 40
  // give 4 + 5 × 42 = 214; eight give 340, which is cut to 300.
  int height = 4;
  for (int i = 0; i < pickList_->count(); ++i)
    if (QWidget *w = pickList_->itemAt(i)->widget()) height += w->sizeHint().height() + pickList_->spacing();
  pickScroll_->setFixedHeight(std::min(300, height));
}

// Basic 20000, HRA 8000 and DA 2000 make a gross of 30000; with deductions of 1800 the net is
// 28200. The net is not held at zero, so deductions above the gross show a negative figure.
QString AssignSalaryStructureScreen::figuresText() const {
  const double gross = shownAmount(amounts_[0]) + shownAmount(amounts_[1]) + shownAmount(amounts_[2]) +
                       shownAmount(amounts_[3]);
  const double deductions = shownAmount(amounts_[4]);
  QString text = u"Gross "_s + inr(gross) + u" − deductions "_s + inr(deductions) + u" = net "_s +
                 inr(gross - deductions);
  // The amounts are for one person and not a total to be shared, which matters from two ticks on.
  if (ticked_.size() >= 2) text += u" for each of the "_s + QString::number(ticked_.size()) + u" employees"_s;
  return text;
}

void AssignSalaryStructureScreen::drawFigures() { figures_->setText(figuresText()); }

// Lists the loaded employees that have a payroll object, in the sorted order of staff_, without
// regard to the picker's filters.
void AssignSalaryStructureScreen::drawAssigned() {
  clearLayout(assigned_);
  QPointer<AssignSalaryStructureScreen> self(this);
  const QString q = listSearch_.trimmed().toLower();
  int shown = 0;
  for (const StaffRecord &s : staff_) {
    const Json payroll = payrollOf(s);
    if (!payroll.is_object()) continue;
    const QString name = s.name();
    const QString tmpl = fieldTextOf(payroll, "template");
    const QString remarks = fieldTextOf(payroll, "remarks");
    const QString from = fieldTextOf(payroll, "effectiveFrom");
    // The search finds a row by its name, template, remarks or start month, ignoring case. The
    // amounts are not searched.
    if (!q.isEmpty() && !(name.toLower().contains(q) || tmpl.toLower().contains(q) || remarks.toLower().contains(q) ||
                          from.toLower().contains(q)))
      continue;
    const Json basic = payroll.value("basicSalary", Json());
    const QString updated = fieldTextOf(payroll, "updatedAt");
    // A numeric salary is shown as money, a missing one as a dash and any other value as its
    // stored text. The day after "created" is the first ten characters of updatedAt, with a dash
    // if that is shorter.
    QStringList sub{u"Fixed "_s + (basic.is_number() ? inr(basic) : basic.is_null() ? u"—"_s : fieldText(payroll, "basicSalary")),
                    u"created "_s + (updated.size() >= 10 ? updated.left(10) : u"—"_s),
                    u"from "_s + (from.isEmpty() ? u"—"_s : from)};
    if (!remarks.isEmpty()) sub << remarks;
    auto *edit = plainLine(u"Edit"_s, nullptr, Kv::brand, 13, 600);
    const QString id = s.id;
    auto *row = new PlatformRow({.icon = KvIcon::document,
                                 .title = name + u" · "_s + (tmpl.isEmpty() ? u"—"_s : tmpl),
                                 .subtitle = sub.join(u" · "_s),
                                 .trailing = edit,
                                 .onTap =
                                     [self, id] {
                                       if (self) self->edit(id);
                                     }});
    row->setObjectName(u"assignedRow"_s);
    assigned_->addWidget(row);
    ++shown;
  }
  if (shown == 0) assigned_->addWidget(new Note(u"No data available in table"_s, KvIcon::document));
}

// Checks the form first, then writes the employees in turn and reports how many went through.
// Until the first write nothing has changed, so the early returns need no clean-up.
QCoro::Task<void> AssignSalaryStructureScreen::submit() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client) co_return;
  // Basic that is no number counts as none, so the form's own sentence names it
  const BoundedNumber basicRead = readBounded(amounts_[0]->text(), captions[0], amountRule());
  const bool basicUnread = basicRead.fault == NumberFault::missing || basicRead.fault == NumberFault::notNumber;
  if (const auto problem =
          assignProblem(basicUnread ? 0 : basicRead.value.value_or(0), month_, int(ticked_.size()), template_)) {
    showSnack(this, *problem);
    co_return;
  }
  // The five amounts are read before anything is sent, so one bad field stops the whole save. A
  // blank field passes the optional rule and counts as 0.
  double values[5] = {};
  for (size_t i = 0; i < amounts_.size(); ++i) {
    const BoundedNumber n = readBounded(amounts_[i]->text(), captions[i], optionalRule(amountRule()));
    if (!n.ok()) {
      showSnack(this, *n.problem);
      co_return;
    }
    values[i] = n.value.value_or(0);
  }
  const forms::PayrollAmounts amounts{values[0], values[1], values[2], values[3], values[4]};
  // The loop works on copies, because ticks, fields and staff_ can change while a write is
  // awaited. Each employee therefore gets the same values, those in the form at the click.
  std::vector<StaffRecord> targets;
  for (const StaffRecord &s : staff_)
    if (ticked_.contains(s.id)) targets.push_back(s);
  const QString month = month_;
  const QString remarks = remarks_->toPlainText();
  // Needs a chosen template, since reading an empty optional is undefined; assignProblem above
  // received template_ and must not have let an empty one through.
  const QString tmpl = *template_;
  QPointer<AssignSalaryStructureScreen> self(this);
  // Set before the first await, so a second click during the save returns at the top of this
  // method.
  saving_ = true;
  assign_->setText(assignButtonLabel(int(ticked_.size()), true));
  assign_->setEnabled(false);
  QStringList failures;
  // one after another: each employee's write is its own, and a failure stops none of the others
  ErpApi erp(onceParts(this, *client));
  for (const StaffRecord &s : targets) {
    Json body = Json::object();
    // Built from the employee's own loaded profile with the new payroll values, so each body
    // differs even though the amounts are the same.
    body["profile"] = forms::payrollProfile(s.profile, amounts, month, remarks, tmpl, Clock::now());
    std::exception_ptr failure;
    try {
      co_await erp.updateStaff(s.id, std::move(body));
    } catch (...) {
      // The exception is kept and handled below, so that one test of self covers both outcomes
      // before the loop goes on.
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) failures << s.name() + u" ("_s + failureMessage(failure, u"Something went wrong"_s) + u")"_s;
  }
  // With five targets and two failures it is given 3 and the two names with their reasons.
  showSnack(this, assignResult(int(targets.size()) - int(failures.size()), failures));
  // After any failure the ticks and the form stay, so the user can press the button again without
  // entering everything anew. onceDone is likewise called after a run without failures.
  if (failures.isEmpty()) {
    onceDone(this);
    reset();
  }
  // Cleared before draw, which reads it to enable the button again and to set its label.
  saving_ = false;
  draw();
  // Not awaited: the save is over at this point, and the staff are read again so that the assigned
  // list shows the stored values.
  reload();
}

} // namespace kavrel::hr
