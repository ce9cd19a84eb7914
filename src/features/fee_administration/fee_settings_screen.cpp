/*
 * Loads three stored settings documents, shows them on one page of three cards, and saves each
 * card on its own. fetch() gathers the documents, settingsFormOf() turns them into a plain form,
 * and setForm() fills the widgets; a save goes the other way through form() and settingsSave(),
 * which checks the input and builds the document. The text boxes and check boxes hold their own
 * values, while the date and the state live in form_ and their controls are rebuilt by draw(). The
 * save buttons follow canSave() through syncButtons(), which has to be called after anything that
 * changes its answer.
 */
#include "core/api/erp_api.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QToolButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// Unwraps the stored object from its "value" key. Any other shape gives an empty object, so code
// further on can look up keys without testing the type again.
Json valueOf(const Json &doc) { return doc.is_object() && doc.contains("value") && doc["value"].is_object() ? doc["value"] : Json::object(); }

// A missing key, a null and a value that is not a string all come back as an empty string.
QString str(const Json &m, const char *k) { return m.contains(k) && m[k].is_string() ? qs(m[k].get<std::string>()) : QString(); }

} // namespace

// The codes are text, not numbers, so the leading zero survives and "07" can be compared directly
// with the first two characters of a GSTIN. The list is built on first use and lives until the
// program ends, so the returned reference stays valid.
const std::vector<std::pair<QString, QString>> &gstStates() {
  static const std::vector<std::pair<QString, QString>> s{
      {u"01"_s, u"Jammu & Kashmir"_s},  {u"02"_s, u"Himachal Pradesh"_s}, {u"03"_s, u"Punjab"_s},
      {u"04"_s, u"Chandigarh"_s},       {u"05"_s, u"Uttarakhand"_s},      {u"06"_s, u"Haryana"_s},
      {u"07"_s, u"Delhi"_s},            {u"08"_s, u"Rajasthan"_s},        {u"09"_s, u"Uttar Pradesh"_s},
      {u"10"_s, u"Bihar"_s},            {u"11"_s, u"Sikkim"_s},           {u"12"_s, u"Arunachal Pradesh"_s},
      {u"13"_s, u"Nagaland"_s},         {u"14"_s, u"Manipur"_s},          {u"15"_s, u"Mizoram"_s},
      {u"16"_s, u"Tripura"_s},          {u"17"_s, u"Meghalaya"_s},        {u"18"_s, u"Assam"_s},
      {u"19"_s, u"West Bengal"_s},      {u"20"_s, u"Jharkhand"_s},        {u"21"_s, u"Odisha"_s},
      {u"22"_s, u"Chhattisgarh"_s},     {u"23"_s, u"Madhya Pradesh"_s},   {u"24"_s, u"Gujarat"_s},
      {u"26"_s, u"Dadra & Nagar Haveli and Daman & Diu"_s},               {u"27"_s, u"Maharashtra"_s},
      {u"29"_s, u"Karnataka"_s},        {u"30"_s, u"Goa"_s},              {u"31"_s, u"Lakshadweep"_s},
      {u"32"_s, u"Kerala"_s},           {u"33"_s, u"Tamil Nadu"_s},       {u"34"_s, u"Puducherry"_s},
      {u"35"_s, u"Andaman & Nicobar Islands"_s},                          {u"36"_s, u"Telangana"_s},
      {u"37"_s, u"Andhra Pradesh"_s},   {u"38"_s, u"Ladakh"_s}};
  return s;
}

// Maps the three documents to form fields and supplies defaults for what is absent. The documents
// must be objects, which fetch() ensures.
FeeSettingsForm settingsFormOf(const Json &upi, const Json &adv, const Json &gst) {
  FeeSettingsForm f;
  f.vpa = str(upi, "vpa");
  f.payee = str(upi, "payee_name");
  f.advEnabled = adv.value("enabled", Json()) == true;
  const Json p = adv.value("percent", Json());
  // A percentage of zero is left out of the form, so the box does not show a 0 that would be
  // refused once the discount is switched on.
  if (!p.is_null() && fxNum(p) != 0) f.percent = textOf(p);
  f.lastDate = str(adv, "last_date");
  // The two kinds of flag default in opposite ways: enabled is on only if it is stored as true,
  // whereas require_all is on unless it is stored as false. With no stored document the discount
  // is off and the stricter rule is ticked.
  f.requireAll = adv.value("require_all", Json()) != false;
  QStringList heads;
  if (adv.contains("heads") && adv["heads"].is_array())
    for (const Json &h : adv["heads"]) heads << textOf(h);
  f.heads = heads.join(u", "_s);
  f.gstEnabled = gst.value("enabled", Json()) == true;
  f.gstin = str(gst, "gstin");
  f.legalName = str(gst, "legal_name");
  f.stateCode = str(gst, "state_code");
  return f;
}

// Checks one section and builds what would be stored, without touching widgets or the network. The
// document is filled in even when refusal is set, so a caller must look at refusal first. Any
// section name other than upi and adv is handled as GST.
SettingsSave settingsSave(const QString &section, const FeeSettingsForm &f) {
  SettingsSave out;
  if (section == u"upi") {
    static const QRegularExpression vpa(u"^[A-Za-z0-9._-]{2,256}@[A-Za-z]{2,64}$"_s);
    const QString id = f.vpa.trimmed();
    // A blank ID passes, which lets the school remove it. Otherwise 2 to 256 letters, digits,
    // dots, underscores or hyphens must precede the @, and only letters may follow: name@bank
    // passes, n@bank does not.
    if (!id.isEmpty() && !vpa.match(id).hasMatch()) out.refusal = u"That does not look like a UPI ID (name@bank)"_s;
    out.key = u"upi_settings"_s;
    out.document = Json{{"vpa", ss(id)}, {"payee_name", ss(f.payee.trimmed())}};
    out.success = u"UPI saved"_s;
  } else if (section == u"adv") {
    // Text that cannot be read as a number becomes 0. That is refused while the discount is
    // enabled, since both limits are exclusive, but is stored as 0 while it is disabled.
    const double percent = fxRead(f.percent).value_or(0);
    if (f.advEnabled && !(percent > 0 && percent < 100)) out.refusal = u"Give a percentage between 0 and 100"_s;
    Json heads = Json::array();
    // Blank entries are dropped, so "Tuition, , Transport" gives two heads. A blank box gives an
    // empty array, which the page describes as every fee.
    for (const QString &h : f.heads.split(u','))
      if (!h.trimmed().isEmpty()) heads.push_back(ss(h.trimmed()));
    const auto whole = wholeNumber(percent);
    out.key = u"advance_discount"_s;
    out.document = Json::object();
    out.document["enabled"] = f.advEnabled;
    // Whole percentages are stored as integers and others as fractions: 10 is written as 10, while
    // 7.5 differs from any whole number and stays 7.5.
    out.document["percent"] = whole && double(*whole) == percent ? Json(*whole) : Json(percent);
    out.document["last_date"] = f.lastDate.isEmpty() ? Json(nullptr) : Json(ss(f.lastDate));
    out.document["require_all"] = f.requireAll;
    out.document["heads"] = heads;
    out.success = u"Advance payment discount saved"_s;
  } else {
    static const QRegularExpression gstin(u"^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"_s);
    // Trimmed and put in capitals before the check, because the pattern accepts capitals only; the
    // same cleaned text is what gets stored.
    const QString g = f.gstin.trimmed().toUpper();
    // The checks apply only when GST is switched on, so unfinished details can be saved while it
    // is off. For 29ABCDE1234F1Z5 the format matches, and the state must then be 29, Karnataka.
    if (f.gstEnabled) {
      if (!gstin.match(g).hasMatch())
        out.refusal = u"That GSTIN is not in the 15-character format"_s;
      else if (g.left(2) != f.stateCode)
        out.refusal = u"The GSTIN's first two digits should be the state code"_s;
    }
    // The state name is looked up from the code at each save, so the two stored values agree. A
    // code not in the list leaves the name empty.
    QString state;
    for (const auto &[code, name] : gstStates())
      if (code == f.stateCode) state = name;
    out.key = u"gst_settings"_s;
    out.document = Json::object();
    out.document["enabled"] = f.gstEnabled;
    out.document["gstin"] = ss(g);
    out.document["legal_name"] = ss(f.legalName.trimmed());
    out.document["state"] = ss(state);
    out.document["state_code"] = ss(f.stateCode);
    out.success = u"GST details saved"_s;
  }
  return out;
}

FeeSettingsScreen::FeeSettingsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"feeSettingsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fee Settings"_s, .actions = {refreshButton()}}, this));
  const auto field = [](const QString &name, const QString &label, const QString &hint, int max) {
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setAccessibleName(label);
    e->setPlaceholderText(hint);
    // A maximum of 0 means no limit is set on the box.
    if (max > 0) limitLength(e, max);
    return e;
  };
  vpa_ = field(u"settingsVpa"_s, u"School's UPI ID"_s, u"name@bank"_s, 0);
  payee_ = field(u"settingsPayee"_s, u"Name shown to the parent"_s, {}, 60);
  percent_ = field(u"settingsPercent"_s, u"Discount (%)"_s, {}, 0);
  // The hint only guides on-screen keyboards and does not stop other text from being entered, so
  // settingsSave() still has to read and check the number.
  percent_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  heads_ = field(u"settingsHeads"_s, u"Only on fees named"_s, {}, 0);
  gstin_ = field(u"settingsGstin"_s, u"GSTIN"_s, u"29ABCDE1234F1Z5"_s, 15);
  gstin_->setInputMethodHints(Qt::ImhUppercaseOnly);
  legal_ = field(u"settingsLegalName"_s, u"Legal name"_s, {}, 120);
  adv_ = new QCheckBox(u"Offer it at the fee counter"_s);
  adv_->setObjectName(u"settingsAdvEnabled"_s);
  // a long caption wraps beside its box instead of widening a narrow page
  requireAll_ = new QCheckBox;
  requireAll_->setObjectName(u"settingsRequireAll"_s);
  requireAll_->setAccessibleName(u"Only when every remaining instalment is paid together"_s);
  auto *requireRow = new QWidget;
  auto *requireLine = new QHBoxLayout(requireRow);
  requireLine->setContentsMargins(0, 0, 0, 0);
  requireLine->addWidget(requireAll_, 0, Qt::AlignTop);
  auto *requireText = fxLabel(u"Only when every remaining instalment is paid together"_s);
  requireText->setBuddy(requireAll_);
  requireLine->addWidget(requireText, 1);
  gst_ = new QCheckBox(u"The school is registered for GST"_s);
  gst_->setObjectName(u"settingsGstEnabled"_s);
  const auto note = [](const QString &t) { return fxLabel(t, Kv::muted, 400, 12.5); };
  const auto card = [](const QString &title, QList<QWidget *> ws) {
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : ws) c->addWidget(x);
    return fxCard(w, title);
  };
  const auto button = [this](const QString &section, const QString &label) {
    auto *b = new QPushButton(label);
    b->setObjectName(u"save_"_s + section);
    // The caption is also kept as a property so that syncButtons() can put it back after showing
    // "Saving…". The object name, made from the section, is how that method finds the button.
    b->setProperty("label", label);
    fxFilled(b);
    connect(b, &QPushButton::clicked, this, [this, section] { save(section); });
    return b;
  };
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->addWidget(fxLabel(u"UPI at the counter, the discount for paying in advance, and GST on fee invoices."_s, Kv::secondary));
  col->addWidget(card(u"UPI at the fee counter"_s,
                      {new FieldLabel(u"School's UPI ID"_s, vpa_),
                       note(u"The UPI ID of the school's bank account, such as greenfieldschool@okaxis."_s),
                       new FieldLabel(u"Name shown to the parent"_s, payee_), button(u"upi"_s, u"Save UPI"_s)}));
  // This holder stays in the card for good while draw() replaces what is inside it, so the date
  // control can be rebuilt without disturbing its neighbours. The state picker below has a holder
  // for the same reason.
  auto *dateHolder = new QWidget;
  dateBox_ = new QVBoxLayout(dateHolder);
  dateBox_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(card(u"Discount for paying the year in advance"_s,
                      {adv_, new FieldLabel(u"Discount (%)"_s, percent_), dateHolder, new FieldLabel(u"Only on fees named"_s, heads_),
                       note(u"Comma separated, e.g. Tuition. Blank for every fee."_s), requireRow,
                       note(u"Applies to a student's instalments that are wholly unpaid and not yet due. The discount is recorded on each invoice."_s),
                       button(u"adv"_s, u"Save discount"_s)}));
  auto *stateHolder = new QWidget;
  stateBox_ = new QVBoxLayout(stateHolder);
  stateBox_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(card(u"GST on fee invoices"_s,
                      {gst_, new FieldLabel(u"GSTIN"_s, gstin_), new FieldLabel(u"Legal name"_s, legal_), stateHolder,
                       note(u"Tuition and most school services are exempt; GST applies to the fee heads marked taxable (with their rate and HSN / SAC code) in Fee Structure. Tax invoices then show the GSTIN and CGST / SGST, and the GST Report gives the return figures."_s),
                       button(u"gst"_s, u"Save GST"_s)}));
  col->addStretch(1);
  setContent(readableScroll(page, 720));
  // Both box layouts must exist before this call. It puts in the date and state controls straight
  // away, so the page is complete before the first read has finished.
  draw();
  syncButtons();
}

QString FeeSettingsScreen::failureText(const QString &message) const {
  return u"Could not read the fee settings, so they cannot be changed now: "_s + message;
}

QCoro::Task<Json> FeeSettingsScreen::fetch() {
  ApiClient &base = fxClient(this);
  ErpApi erp(freshRead() ? base.fresh() : base);
  // a read that fails is an error, never the defaults: saving defaults would wipe the stored values
  auto a = erp.setting(u"upi_settings"_s);
  auto b = erp.setting(u"advance_discount"_s);
  auto c = erp.setting(u"gst_settings"_s);
  std::optional<ApiError> failure;
  Json out = Json::object();
  const char *keys[] = {"upi", "adv", "gst"};
  QCoro::Task<std::optional<Json>> *tasks[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    try {
      std::optional<Json> doc = co_await std::move(*tasks[i]);
      // A reply without a document is not a failure: it becomes an empty object, and
      // settingsFormOf() fills in the defaults.
      out[keys[i]] = doc ? valueOf(*doc) : Json::object();
    } catch (const ApiError &e) {
      // Only the first failure is kept, and the loop goes on so that each task is awaited. The
      // error is thrown after the loop, which means one failed read withholds all three sections.
      if (!failure) failure = e;
    } catch (const std::exception &e) {
      if (!failure) failure = ApiError(0, QString::fromUtf8(e.what()));
    }
  }
  if (failure) throw *failure;
  co_return out;
}

// Puts a complete read on the page, replacing anything typed but not saved. The three keys can be
// indexed directly because fetch() returns only after setting them all. read_ is set once the form
// is filled, and the buttons are updated last.
void FeeSettingsScreen::present(const Json &data) {
  setForm(settingsFormOf(data["upi"], data["adv"], data["gst"]));
  read_ = true;
  syncButtons();
}

void FeeSettingsScreen::setForm(const FeeSettingsForm &f) {
  // form_ is stored before draw() runs, because draw() takes the date and the state from it.
  form_ = f;
  vpa_->setText(f.vpa);
  payee_->setText(f.payee);
  adv_->setChecked(f.advEnabled);
  percent_->setText(f.percent);
  heads_->setText(f.heads);
  requireAll_->setChecked(f.requireAll);
  gst_->setChecked(f.gstEnabled);
  gstin_->setText(f.gstin);
  legal_->setText(f.legalName);
  draw();
}

FeeSettingsForm FeeSettingsScreen::form() const {
  // Starts from form_ to pick up the date and the state, which have no lasting widget to read
  // from, then overwrites the rest with what the widgets hold now.
  FeeSettingsForm f = form_;
  f.vpa = vpa_->text();
  f.payee = payee_->text();
  f.advEnabled = adv_->isChecked();
  f.percent = percent_->text();
  f.heads = heads_->text();
  f.requireAll = requireAll_->isChecked();
  f.gstEnabled = gst_->isChecked();
  f.gstin = gstin_->text();
  f.legalName = legal_->text();
  return f;
}

void FeeSettingsScreen::draw() {
  fxClear(dateBox_);
  fxClear(stateBox_);
  QPointer<FeeSettingsScreen> self(this);
  auto *date = fxDateField(u"Offered until"_s, form_.lastDate, [self](QString d) {
    if (!self) return;
    // Typed text is first carried into form_, so that form_ is a full picture of the page before
    // the date is changed. The redraw then shows the new date; the state callback below only
    // stores its code.
    self->form_ = self->form();
    self->form_.lastDate = d;
    self->draw();
  }, true);
  date->setObjectName(u"settingsLastDate"_s);
  dateBox_->addWidget(date);
  std::vector<Choice> states;
  for (const auto &[code, name] : gstStates()) states.push_back({code, code + u' ' + name});
  KvPickerArgs a{.label = u"State"_s, .value = form_.stateCode, .choices = states, .onChanged = [self](QString code) {
                   if (!self) return;
                   self->form_ = self->form();
                   self->form_.stateCode = code;
                 }};
  a.hint = u"Choose…"_s;
  auto *p = new KvPicker(std::move(a));
  p->setObjectName(u"settingsState"_s);
  p->combo()->setAccessibleName(u"State"_s);
  fxNarrow(p);
  stateBox_->addWidget(p);
}

// All three buttons are enabled or disabled together, but only the section named in saving_
// changes its caption.
void FeeSettingsScreen::syncButtons() {
  for (const QString &section : {u"upi"_s, u"adv"_s, u"gst"_s})
    if (auto *b = findChild<QPushButton *>(u"save_"_s + section)) {
      b->setEnabled(canSave());
      b->setText(saving_ == section ? u"Saving…"_s : b->property("label").toString());
    }
}

// Validates and stores one section. The name is taken by value because the coroutine outlives the
// click that started it. Neither outcome refills the form, so typed text in all three cards stays
// as it is.
QCoro::Task<void> FeeSettingsScreen::save(QString section) {
  if (!canSave()) co_return;
  // The form is read once, before the request, so edits made while it is under way are not part of
  // this save.
  const SettingsSave s = settingsSave(section, form());
  if (s.refusal) {
    showSnack(this, *s.refusal);
    co_return;
  }
  saving_ = section;
  syncButtons();
  QPointer<FeeSettingsScreen> self(this);
  ErpApi erp(once(this, fxClient(this)));
  auto call = fxTry(erp.putSetting(s.key, s.document), u"Could not save"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  showSnack(this, out.ok() ? s.success : out.error);
  // Clearing the name comes before syncButtons(), which reads it to choose the captions.
  saving_.clear();
  syncButtons();
}

} // namespace kavrel::fees_extra
