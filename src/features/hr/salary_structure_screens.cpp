/*
 * Lets the office build a salary structure template from salary heads, watch its totals while
 * typing, and save, search or delete stored templates. fetch reads templates and heads into one
 * Json, and present keeps them and draws the list. The form has its own state: chosen_ holds the
 * heads in order, amounts_ their value and mode, and fields_ one input per head label. pickHeads,
 * setMode and typing change that state, drawHeads rebuilds the rows and drawFigures fills in the
 * numbers. submit, remove and pickHeads check a QPointer after waiting, because the screen may be
 * gone by then.
 */
#include "features/hr/salary_structure_screens.h"

#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/field_read.h"
#include "features/common/bottom_sheet.h"
#include "features/common/wrap_check.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/hr/hr_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// One path serves the list read, the save and, with an id appended, the delete.
const QString structures = u"/api/erp/records/hr-salary-structure"_s;
// On offer until a read brings usable heads. They have the same shape as headLabel builds, since
// the whole label is the key for amounts and inputs.
const QStringList defaultHeads{u"BASIC SALARY [001] (Earning)"_s, u"TRAVEL ALLOWANCE [002] (Earning)"_s,
                               u"INCOME TAX [003] (Deduction)"_s, u"Absent Deduction [004] (Deduction)"_s};

// Whole, else decimal, else 0, as the stored amounts read.
double typedAmount(const QString &text) { return salaryAmount(Json(ss(text.trimmed()))); }

// A missing or non-array "heads" gives an empty list, so a template without heads still gets a
// row.
QStringList headsOf(const Json &data) {
  QStringList out;
  if (data.contains("heads") && data["heads"].is_array())
    for (const Json &h : data["heads"])
      out << (h.is_string() ? qs(h.get<std::string>()) : textOf(h));
  return out;
}

} // namespace

// The label is the head's identity on this screen and in saved templates, so a head that is
// renamed or given a new code counts as a different one. A record without "enabled" counts as
// enabled. With name "HRA", code "005" and no type the result is "HRA [005] (Earning)".
std::optional<QString> headLabel(const Json &row) {
  const Json d = recordData(row);
  const QString name = fieldText(d, "name");
  if (name.isEmpty() || d.value("enabled", Json(true)) == Json(false)) return std::nullopt;
  const QString type = fieldText(d, "type").isEmpty() ? u"Earning"_s : fieldText(d, "type");
  return name + u" ["_s + fieldText(d, "code") + u"] ("_s + type + u')';
}

// With chosen A, B, C and ticked C, A, D the first loop keeps A, C and the second adds D, giving
// A, C, D. The check against the result also drops a label that was ticked earlier or appears
// twice.
QStringList mergeHeadChoice(const QStringList &chosen, const QStringList &ticked) {
  QStringList out;
  for (const QString &l : chosen)
    if (ticked.contains(l)) out << l;
  for (const QString &l : ticked)
    if (!out.contains(l)) out << l;
  return out;
}

// Builds the form once; later draws refill heads_ and list_ and leave the name box, the checkbox
// and the buttons in place. drawHeads comes last because it needs pick_ and heads_ to exist.
SalaryStructureScreen::SalaryStructureScreen(QWidget *parent)
    : LoadingScreen(parent), offered_(defaultHeads) {
  setObjectName(u"salaryStructureScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Salary Structure Template"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  name_ = new QLineEdit;
  name_->setObjectName(u"templateName"_s);
  name_->setPlaceholderText(u"Enter Template Name"_s);
  limitLength(name_, 120);
  f->addWidget(new FieldLabel(u"Structure Template Name"_s, name_));
  QPointer<SalaryStructureScreen> self(this);
  pick_ = hrButton(u"Select salary heads…"_s, u"grid"_s, u"pickHeads"_s, false);
  connect(pick_, &QPushButton::clicked, this, [self] {
    if (self) self->pickHeads();
  });
  f->addWidget(pick_);
  auto *headsHost = new QWidget;
  heads_ = new QVBoxLayout(headsHost);
  heads_->setContentsMargins(0, 0, 0, 0);
  heads_->setSpacing(8);
  f->addWidget(headsHost);
  enabled_ = new QCheckBox(u"Enabled"_s);
  enabled_->setObjectName(u"templateEnabled"_s);
  enabled_->setChecked(true);
  f->addWidget(enabled_);
  submit_ = new QPushButton(u"Submit"_s);
  submit_->setObjectName(u"submitTemplate"_s);
  submit_->setProperty("kind", u"filled"_s);
  submit_->setDefault(true);
  connect(submit_, &QPushButton::clicked, this, [self] {
    if (self) self->submit();
  });
  // Enter in the name box saves too, so disabling the button is not enough to stop a second save;
  // submit checks saving_ itself.
  connect(name_, &QLineEdit::returnPressed, this, [self] {
    if (self) self->submit();
  });
  f->addWidget(submit_);
  auto *card = new KvCard(form, u"Add Salary Structure Template"_s);
  auto *search = new PlatformSearch(u"Search templates"_s, [self](QString t) {
    if (!self) return;
    self->search_ = t;
    self->drawList();
  });
  search->setObjectName(u"templateSearch"_s);
  search->setAccessibleName(u"Search templates"_s);
  setContent(listPage(list_, {card, search}));
  drawHeads();
}

// Asks for up to 100 templates and 100 heads, one read after the other. The templates go through
// the fresh client, so a reload after a save or a delete asks for the current list.
QCoro::Task<Json> SalaryStructureScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::object();
  if (!client) co_return out;
  // a failed read of either shows nothing of it: no templates, the default heads
  // named: GCC 12 destroys a temporary in a co_await twice
  auto rowsRead = tryLoad<Json>([client] { return client->fresh().get(structures + u"?limit=100"_s); });
  const auto rows = co_await std::move(rowsRead);
  auto headsRead =
      tryLoad<Json>([client] { return client->get(u"/api/erp/records/hr-salary-head?limit=100"_s); });
  const auto heads = co_await std::move(headsRead);
  out["templates"] = rows ? Json(ApiClient::items(*rows)) : Json::array();
  Json labels = Json::array();
  if (heads)
    for (const Json &row : ApiClient::items(*heads))
      if (const auto l = headLabel(row)) labels.push_back(ss(*l));
  // Labels are made here, so present gets plain strings and unnamed or disabled heads are already
  // left out.
  out["heads"] = labels;
  co_return out;
}

void SalaryStructureScreen::present(const Json &data) {
  templates_ = data["templates"].get<std::vector<Json>>();
  offered_.clear();
  for (const Json &l : data["heads"])
    offered_ << qs(l.get<std::string>());
  // Covers a failed read as well as one in which no head was usable, so the picker has something
  // to tick.
  if (offered_.isEmpty()) offered_ = defaultHeads;
  drawList();
}

// Makes the input on first use and returns the same one afterwards, so typed text survives the
// rebuilding of the rows. It starts hidden, with the screen as parent, until drawHeads places it.
QLineEdit *SalaryStructureScreen::amountField(const QString &label) {
  if (QLineEdit *f = fields_.value(label)) return f;
  auto *f = new QLineEdit(this);
  f->setObjectName(u"headAmount"_s);
  f->setAccessibleName(label + u" amount"_s);
  f->setPlaceholderText(u"0"_s);
  limitLength(f, 16);
  f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Digits with at most one point: "12.", ".5" and an empty box pass, a minus sign does not.
  f->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*[.]?[0-9]*"_s), f));
  f->hide();
  // textEdited fires for the user's typing and not for clear() or setText, so emptying the inputs
  // after a save does not write entries back into amounts_.
  connect(f, &QLineEdit::textEdited, this, [this, label](const QString &text) {
    AmountEntry e = amountOf(amounts_, label);
    e.value = typedAmount(text);
    setAmount(amounts_, label, e);
    drawFigures();
  });
  fields_.insert(label, f);
  return f;
}

// Amounts of heads that drop out stay in amounts_, so a head ticked again before the save returns
// with its earlier value and mode.
void SalaryStructureScreen::setChosen(const QStringList &labels) {
  chosen_ = labels;
  drawHeads();
}

// The number stays and only its meaning changes: 10 as a fixed amount becomes 10 percent of basic.
void SalaryStructureScreen::setMode(const QString &label, const QString &mode) {
  AmountEntry e = amountOf(amounts_, label);
  e.mode = mode;
  setAmount(amounts_, label, e);
  drawHeads();
}

void SalaryStructureScreen::drawHeads() {
  // The inputs must leave the rows before clearLayout empties them, or they would go with the rows
  // while fields_ still pointed at them.
  for (QLineEdit *f : std::as_const(fields_))
    f->setParent(this), f->hide();
  clearLayout(heads_);
  pick_->setText(chosen_.isEmpty() ? u"Select salary heads…"_s
                                   : QString::number(chosen_.size()) + u" head(s) selected"_s);
  QPointer<SalaryStructureScreen> self(this);
  for (const QString &label : chosen_) {
    heads_->addWidget(plainLine(label, nullptr, Kv::ink, 13.5, 700));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const AmountEntry e = amountOf(amounts_, label);
    auto *mode = new PlatformSelect(e.mode == u"percent" ? u"% of basic"_s : u"Fixed amount"_s,
                                    {u"Fixed amount"_s, u"% of basic"_s}, e.mode == u"percent" ? 1 : 0,
                                    [self, label](int i) {
                                      if (self) self->setMode(label, i == 1 ? u"percent"_s : u"amount"_s);
                                    });
    mode->setObjectName(u"headMode"_s);
    mode->setAccessibleName(label + u" mode"_s);
    row->addWidget(mode, 1);
    QLineEdit *field = amountField(label);
    row->addWidget(field, 1);
    // The reparenting above hid the input, and setParent does not show it again.
    field->show();
    auto *value = plainLine(QString(), nullptr, isDeductionHead(label) ? Kv::danger : Kv::muted, 13, 600);
    value->setObjectName(u"headValue"_s);
    value->setProperty("label", label);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(false);
    // Reserves room for a seven-digit rupee figure, so the input beside it keeps its width while
    // the number grows.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(u"₹00,00,000"_s));
    row->addWidget(value);
    heads_->addLayout(row);
  }
  if (!chosen_.isEmpty()) {
    auto *sum = plainLine(QString(), nullptr, Kv::ink, 13.5, 700);
    sum->setObjectName(u"templateFigures"_s);
    heads_->addWidget(sum);
    heads_->addWidget(
        plainLine(u"A percentage is taken on basic — the earning heads entered as a fixed amount."_s, nullptr,
                  Kv::muted, 12, 400));
  }
  drawFigures();
}

// Works out the whole structure again after each edit, because a change to one fixed earning can
// move the figures of the percentage heads. It changes label texts and builds no widgets, so the
// input being typed in keeps its focus.
void SalaryStructureScreen::drawFigures() {
  const StructureFigures f = computeStructure(chosen_, amounts_);
  for (QLabel *l : findChildren<QLabel *>(u"headValue"_s))
    if (!l->isHidden()) l->setText(inr(f.valueOf(l->property("label").toString())));
  for (QLabel *l : findChildren<QLabel *>(u"templateFigures"_s)) {
    if (l->isHidden()) continue;
    l->setText(u"Basic "_s + inr(f.base) + u" · Gross "_s + inr(f.gross) + u" − Deductions "_s +
               inr(f.deductions) + u" = Net "_s + inr(f.net));
    // A net of exactly zero is coloured as a problem too.
    setTextColor(l, f.net > 0 ? Kv::ink : Kv::danger);
  }
}

// The search ignores case and looks in the name, the date and the head labels, so "travel" finds a
// template by one of its heads. An empty search lets every template through.
void SalaryStructureScreen::drawList() {
  clearLayout(list_);
  const QString q = search_.trimmed().toLower();
  QPointer<SalaryStructureScreen> self(this);
  int shown = 0;
  for (const Json &row : templates_) {
    const Json d = recordData(row);
    const QStringList heads = headsOf(d);
    if (!q.isEmpty() && !fieldText(d, "name").toLower().contains(q) &&
        !fieldText(d, "date").toLower().contains(q) && !heads.join(u',').toLower().contains(q))
      continue;
    ++shown;
    QString title = fieldText(d, "name").isEmpty() ? u"—"_s : fieldText(d, "name");
    if (d.value("enabled", Json(true)) == Json(false)) title += u" (disabled)"_s;
    QString second = u"No amounts"_s;
    // Totals are worked out from the stored heads and amounts at each draw; a template stored
    // without amounts says so instead of showing zeros.
    if (d.contains("amounts") && !d["amounts"].is_null()) {
      const StructureFigures f = computeStructure(heads, amountsFrom(d["amounts"]));
      second = u"Gross "_s + inr(f.gross) + u" · net "_s + inr(f.net) + u" · "_s + fieldText(d, "date");
    }
    auto *del = kvBarButton(KvIcon::trash, u"deleteTemplate"_s, u"Delete"_s);
    del->setAccessibleName(u"Delete "_s + title);
    // The row is captured by value, since a reload replaces templates_ while this button may still
    // be waiting for its click.
    connect(del, &QToolButton::clicked, this, [self, row] {
      if (self) self->remove(row);
    });
    auto *r = new PlatformRow({.title = title,
                               .subtitle = heads.join(u", "_s) + u'\n' + second,
                               .trailing = del,
                               .leading = new PlatformIconBox(u"layers"_s, 40)});
    r->setObjectName(u"templateRow"_s);
    r->setToolTip(plainToolTip(heads.join(u", "_s)));
    list_->addWidget(r);
  }
  if (shown == 0) list_->addWidget(new Note(u"No salary structure templates yet."_s, KvIcon::layers));
}

QCoro::Task<void> SalaryStructureScreen::pickHeads() {
  QPointer<SalaryStructureScreen> self(this);
  // Starts from the present choice, so a chosen head that is no longer offered has no box to
  // untick and stays chosen. It is shared because the checkbox handlers and this coroutine both
  // use the list.
  auto ticked = std::make_shared<QStringList>(chosen_);
  auto *sheet = new BottomSheet(this, 0.8);
  sheet->setObjectName(u"headPicker"_s);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  col->addWidget(plainLine(u"Salary heads"_s, nullptr, Kv::ink, 17, 700));
  for (const QString &label : offered_) {
    // a long head's name breaks onto a second line in a narrow window
    auto *box = new WrapCheck(label);
    box->setObjectName(u"headChoice"_s);
    box->setChecked(ticked->contains(label));
    connect(box, &QCheckBox::toggled, sheet, [ticked, label](bool on) {
      if (on && !ticked->contains(label)) ticked->append(label);
      if (!on) ticked->removeAll(label);
    });
    col->addWidget(box);
  }
  col->addStretch(1);
  // The sheet may be destroyed while it is open, for instance together with the screen, so it is
  // deleted through a guarded pointer.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  if (held) held->deleteLater();
  if (!self) co_return;
  // The ticks count however the sheet was closed; its result is not looked at.
  setChosen(mergeHeadChoice(chosen_, *ticked));
}

// Checks the form, builds the record and posts it. On failure the entries stay as they are for
// another try; on success the form is emptied and the list read again.
QCoro::Task<void> SalaryStructureScreen::submit() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client) co_return;
  QStringList names;
  for (const Json &row : templates_)
    names << fieldText(recordData(row), "name");
  if (const auto problem = structureError(amounts_, names, chosen_, name_->text())) {
    showSnack(this, *problem);
    co_return;
  }
  // Taken before the wait, so the message afterwards gives the figures that were sent even if an
  // input was changed in the meantime.
  const StructureFigures f = computeStructure(chosen_, amounts_);
  Json amounts = Json::object();
  for (const QString &l : chosen_) {
    const AmountEntry e = amountOf(amounts_, l);
    // A whole value is stored as an integer and another as a decimal: 5000.0 goes out as 5000,
    // 12.5 as 12.5.
    const auto whole = wholeNumber(e.value);
    amounts[ss(l)] = Json{{"mode", ss(e.mode)},
                          {"value", whole && double(*whole) == e.value ? Json(*whole) : Json(e.value)}};
  }
  Json heads = Json::array();
  for (const QString &l : chosen_)
    heads.push_back(ss(l));
  Json data = Json::object();
  data["name"] = ss(name_->text().trimmed());
  data["heads"] = heads;
  data["amounts"] = amounts;
  data["date"] = ss(todayLabel());
  data["enabled"] = enabled_->isChecked();
  Json body = Json::object();
  body["data"] = data;
  QPointer<SalaryStructureScreen> self(this);
  // Set before the first wait, so a second click or Enter returns at the top while this save is
  // running.
  saving_ = true;
  submit_->setText(u"Saving…"_s);
  submit_->setEnabled(false);
  try {
    co_await once(this, *client).post(structures, body);
    if (!self) co_return;
    showSnack(this, u"Salary structure saved — gross "_s + inr(f.gross) + u", net "_s + inr(f.net));
    name_->clear();
    chosen_.clear();
    amounts_.clear();
    // Inputs of heads that are not chosen are emptied as well; they are reused, and would
    // otherwise show an old number beside an amount that was cleared.
    for (QLineEdit *e : std::as_const(fields_))
      e->clear();
    enabled_->setChecked(true);
    drawHeads();
    reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
  }
  // Reached after success and after a reported failure, so the button comes back in both cases.
  if (!self) co_return;
  saving_ = false;
  submit_->setText(u"Submit"_s);
  submit_->setEnabled(true);
}

// Takes the record by value, so the coroutine has its own copy across the dialog and the request.
QCoro::Task<void> SalaryStructureScreen::remove(Json row) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString name = fieldText(recordData(row), "name");
  QPointer<SalaryStructureScreen> self(this);
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = u"Delete "_s + name + u"?"_s,
                  .text = u"Employees already assigned keep their figures."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, std::move(ask));
  if (!self || !go) co_return;
  try {
    // The id is read from the outer record, while the name comes from the data inside it.
    const QString path = structures + u'/' + encodeComponent(fieldText(row, "id"));
    co_await once(this, *client).del(path);
    if (!self) co_return;
    showSnack(this, name + u" deleted"_s);
    reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
  }
}

} // namespace kavrel::hr
