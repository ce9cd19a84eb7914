/*
 * Shows and edits the payment gateway document through one loop: present() turns the stored JSON
 * into members and field texts, user actions change those, and redraw() derives the rest of the
 * page from them. value() reads the same state back as JSON, and snapshot() turns it into a string
 * that dirty() compares with baseline_, which is set after a load or a successful save. save()
 * checks the two addresses, lays value() over the stored document and then moves the baseline to
 * what it sent. A typed secret lives in its field until a save has succeeded, and the snapshots
 * leave it out.
 */
#include "features/school_config/payment_gateway_screen.h"

#include "core/net/api_client.h"
#include "core/records/settings_document.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/school_config/config_tiles.h"
#include "features/school_config/roles_online_logic.h"
#include "features/setup/setup_kit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace kavrel::school_config {

namespace {

QLineEdit *field(const QString &name, const QString &hint) {
  auto *edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setPlaceholderText(hint);
  return edit;
}

// Missing keys and values of another type read as off, so callers need no checks of their own.
bool isOn(const Json &doc, const char *key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_boolean() && it->get<bool>();
}

QString textIn(const Json &doc, const char *key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

} // namespace

// Builds the widgets once; later changes go through redraw(). The widget pointers have no initial
// value in the class, so nothing here may trigger redraw() before the last of them is assigned.
PaymentGatewayScreen::PaymentGatewayScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"paymentGatewayScreen"_s);
  barSave_ = new QPushButton(u"Saved"_s, this);
  barSave_->setObjectName(u"barSave"_s);
  barSave_->setProperty("kind", u"text"_s);
  connect(barSave_, &QPushButton::clicked, this, [this] { save(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Payment Gateway"_s, .actions = {barSave_, refreshButton()}}, this));

  const ConfigPage frame = configPage(this, u"gatewayContent"_s, 720);
  page_ = frame.page;
  QVBoxLayout *col = frame.column;
  intro_ = setup::textLine({}, page_, Kv::muted);
  intro_->setObjectName(u"gatewayIntro"_s);
  col->addWidget(intro_);
  kpis_ = columnBox(page_);
  col->addWidget(kpis_);

  QWidget *providers = columnBox(nullptr, 8);
  for (const GatewayProvider &p : gatewayProviders()) {
    auto *tile = new ChoiceTile(
        {.title = p.name, .subtitle = p.desc, .selectedIcon = u"check-circle"_s, .idleIcon = u"circle"_s}, providers);
    tile->setObjectName(u"gatewayTile"_s);
    // redraw() compares this property with provider_ to decide which tile looks selected.
    tile->setProperty("id", p.id);
    connect(tile, &ChoiceTile::clicked, this, [this, id = p.id] { chooseProvider(id); });
    tiles_ << tile;
    providers->layout()->addWidget(tile);
  }
  col->addWidget(new KvCard(providers, u"Provider"_s));

  QWidget *config = columnBox(nullptr, 10);
  // The cast is unchecked: columnBox() has to keep giving its widget a QVBoxLayout.
  auto *configCol = static_cast<QVBoxLayout *>(config->layout());
  apiKey_ = field(u"apiKey"_s, u"Enter API key"_s);
  configCol->addWidget(new FieldLabel(u"API key"_s, apiKey_));
  secret_ = field(u"apiSecret"_s, u"Enter API secret"_s);
  secret_->setEchoMode(QLineEdit::Password);
  // Password echo hides the text on screen; these hints ask on-screen keyboards not to predict,
  // capitalise or remember it.
  secret_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  secret_->setStyleSheet(u"lineedit-password-character: 8226;"_s);
  configCol->addWidget(new FieldLabel(u"API secret"_s, secret_));
  secretLine_ = setup::textLine({}, config, Kv::muted, 11.5);
  secretLine_->setObjectName(u"secretOnRecord"_s);
  configCol->addWidget(secretLine_);
  merchant_ = field(u"merchant"_s, u"Registered merchant name"_s);
  configCol->addWidget(new FieldLabel(u"Merchant / account name"_s, merchant_));

  QWidget *hook = columnBox(nullptr, 4);
  webhookRow_ = new QWidget(hook);
  auto *hookLine = new QHBoxLayout(webhookRow_);
  hookLine->setContentsMargins(0, 0, 0, 0);
  hookLine->setSpacing(6);
  webhook_ = new KvCopyText(QString(), u"Webhook URL"_s, webhookRow_);
  webhook_->setObjectName(u"webhookUrl"_s);
  webhook_->setWordWrap(true);
  // A web address is one long word that wrapping cannot break, and its width would become the
  // label's minimum. An explicit minimum of 1 overrides that and lets the row shrink on narrow
  // windows.
  webhook_->setMinimumWidth(1);
  hookLine->addWidget(webhook_, 1);
  auto *copy = new QToolButton(webhookRow_);
  copy->setObjectName(u"copyWebhook"_s);
  copy->setAutoRaise(true);
  copy->setIcon(kvKeyIcon(u"copy"_s, kvColor(Kv::brand)));
  copy->setIconSize({20, 20});
  copy->setToolTip(u"Copy webhook URL"_s);
  copy->setAccessibleName(u"Copy webhook URL"_s);
  connect(copy, &QToolButton::clicked, this, [this] { copyWebhook(); });
  hookLine->addWidget(copy, 0, Qt::AlignVCenter);
  hook->layout()->addWidget(webhookRow_);
  // Shares the box with webhookRow_; redraw() shows one of the two, depending on whether the
  // provider has a webhook.
  noWebhook_ = setup::textLine({}, hook, Kv::warnText, 12.5, 600);
  noWebhook_->setObjectName(u"noWebhook"_s);
  hook->layout()->addWidget(noWebhook_);
  configCol->addWidget(new FieldLabel(u"Webhook URL"_s, hook));

  // Builds a switch bound to one of the bool members and returns its check box for redraw(). The
  // inner lambda outlives this constructor, so it captures the member's address by value;
  // capturing the local parameters by reference would leave it dangling.
  auto addSwitch = [&](const QString &name, const QString &title, const QString &line, bool *flag) {
    auto *row = new SwitchRow(name, title, line, *flag, {}, config);
    connect(row, &SwitchRow::toggled, this, [this, flag](bool on) {
      *flag = on;
      redraw();
    });
    configCol->addWidget(row);
    return row->toggle();
  };
  testSwitch_ = addSwitch(u"testMode"_s, u"Test mode"_s, u"Route payments to the sandbox — no real charges."_s, &testMode_);
  reconSwitch_ = addSwitch(u"autoRecon"_s, u"Auto reconciliation"_s, u"Automatically reconcile successful payments."_s,
                           &autoRecon_);
  retrySwitch_ = addSwitch(u"retryFailed"_s, u"Retry failed payments"_s,
                           u"Automatically retry failed payments for a limited time."_s, &retryFailed_);
  success_ = field(u"successUrl"_s, {});
  success_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  configCol->addWidget(new FieldLabel(u"Payment success URL"_s, success_));
  failure_ = field(u"failureUrl"_s, {});
  failure_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  configCol->addWidget(new FieldLabel(u"Payment failure URL"_s, failure_));
  sandboxNote_ = new Note(u"You are in Test / Sandbox mode. Test all flows thoroughly before switching to Live mode."_s,
                          KvIcon::warning, config);
  sandboxNote_->setObjectName(u"sandboxNote"_s);
  configCol->addWidget(sandboxNote_);
  configCard_ = new KvCard(config, u"Razorpay configuration"_s);
  col->addWidget(configCard_);

  QWidget *methods = columnBox(nullptr, 2);
  for (const PaymentMethod &m : paymentMethods()) {
    auto *row = new SwitchRow(m.key, m.label, {}, false, m.icon, methods);
    // The key is copied into the lambda, and the switch is appended in the order of
    // paymentMethods(), which redraw() relies on when it matches the two by index.
    connect(row, &SwitchRow::toggled, this, [this, key = m.key](bool on) {
      Json next = methods_;
      next[ss(key)] = on;
      methods_ = std::move(next);
      redraw();
    });
    methodSwitches_ << row->toggle();
    methods->layout()->addWidget(row);
  }
  col->addWidget(new KvCard(methods, u"Accepted payment methods"_s));
  col->addWidget(new KvCard(
      setup::textLine(u"This saves the school's gateway details, as the web portal does. Online fee payments are "
                      u"processed by the gateway the server is configured with, and nothing here checks the "
                      u"credentials with the provider — so \"Configured\" only means a key and secret have been "
                      u"entered."_s,
                      nullptr, Kv::secondary, 12.5),
      u"What this page does"_s));
  save_ = setup::kitButton(u"saveConfiguration"_s, u"Save configuration"_s, u"filled"_s, u"save"_s, page_);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(save_);
  col->addStretch(1);
  setContent(frame.content);

  // Connected last, when the widgets that redraw() touches exist. Each keystroke redraws, which
  // keeps the status tile and the bar button in step with the text.
  for (QLineEdit *f : {apiKey_, secret_, merchant_, success_, failure_})
    connect(f, &QLineEdit::textChanged, this, [this] { redraw(); });
  redraw();
}

// Empty when there is no scope, session or membership. The intro then says "your school", and the
// default merchant name is left blank.
QString PaymentGatewayScreen::schoolName() const {
  const AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session || !scope->session->membership()) return {};
  return scope->session->membership()->schoolName;
}

// Trimmed, so a field holding only spaces counts as nothing typed and the stored secret is kept.
QString PaymentGatewayScreen::typedSecret() const { return secret_->text().trimmed(); }

// Reads the current state of the page, saved or not. save() sends this document and snapshot() is
// made from it, so a key added here takes part in both.
Json PaymentGatewayScreen::value() const {
  const QString typed = typedSecret();
  Json doc = Json::object();
  doc["activeProvider"] = ss(provider_);
  doc["apiKey"] = ss(apiKey_->text());
  // the secret goes to the server only when one is typed; an empty field keeps the stored one
  if (!typed.isEmpty()) doc["apiSecret"] = ss(typed);
  // With "1234" on record and an empty field, the result is true and "1234"; typing "abcdef99"
  // gives true and "ef99". With neither, it is false and an empty text.
  doc["secretSet"] = !typed.isEmpty() || secretOnRecord_;
  doc["secretLast4"] = ss(typed.isEmpty() ? last4_ : lastFour(typed));
  doc["merchant"] = ss(merchant_->text());
  doc["testMode"] = testMode_;
  doc["autoRecon"] = autoRecon_;
  doc["retryFailed"] = retryFailed_;
  doc["successUrl"] = ss(success_->text());
  doc["failureUrl"] = ss(failure_->text());
  doc["methods"] = methods_;
  return doc;
}

// Two pages with equal snapshots count as unchanged. The provider, texts, switches, methods and
// last four characters all take part, so flipping a switch and flipping it back leaves the page
// clean.
QString PaymentGatewayScreen::snapshot() const {
  Json doc = value();
  doc.erase("apiSecret"); // the snapshot holds only whether a secret is typed
  doc["secretTyped"] = !typedSecret().isEmpty();
  return qs(doc.dump());
}

// False before the first document has arrived and during a load, when the fields cannot be
// compared with a matching baseline.
bool PaymentGatewayScreen::dirty() const { return shown_ && !busy() && snapshot() != baseline_; }

// Looks only at whether a key and a secret are present, typed or on record. Unsaved input counts,
// so the status tile changes while the principal types.
bool PaymentGatewayScreen::configured() const {
  return !apiKey_->text().trimmed().isEmpty() && (!typedSecret().isEmpty() || secretOnRecord_);
}

QCoro::Task<Json> PaymentGatewayScreen::fetch() { return readScreenDocument(this, freshRead(), documentPath); }

QString PaymentGatewayScreen::failureText(const QString &message) const {
  return u"Couldn't load the gateway configuration.\n"_s + message;
}

// Replaces the whole state of the page, so a reload discards unsaved edits. The baseline is taken
// after the defaults have been filled in; they count as the starting point and not as changes.
void PaymentGatewayScreen::present(const Json &data) {
  const Json doc = gatewayFromSaved(data, schoolName());
  provider_ = textIn(doc, "activeProvider");
  testMode_ = isOn(doc, "testMode");
  autoRecon_ = isOn(doc, "autoRecon");
  retryFailed_ = isOn(doc, "retryFailed");
  methods_ = Json::object();
  // Forces each value to a real boolean. redraw() reads methods_ with a boolean default and
  // depends on this.
  for (const auto &[key, on] : doc["methods"].items()) methods_[key] = on.is_boolean() && on.get<bool>();
  last4_ = textIn(doc, "secretLast4");
  secretOnRecord_ = isOn(doc, "secretSet");
  {
    // Without the blockers each setText() would fire textChanged and run redraw() on a half-filled
    // page. They end with this block, and one redraw() follows once the state is complete.
    const QSignalBlocker a(apiKey_), b(secret_), c(merchant_), d(success_), e(failure_);
    apiKey_->setText(textIn(doc, "apiKey"));
    secret_->clear(); // never filled from the store
    merchant_->setText(textIn(doc, "merchant"));
    success_->setText(textIn(doc, "successUrl"));
    failure_->setText(textIn(doc, "failureUrl"));
    // Long texts show their beginning instead of their end. The secret is left out because it was
    // just cleared.
    for (QLineEdit *f : {apiKey_, merchant_, success_, failure_}) f->setCursorPosition(0);
  }
  shown_ = true;
  page_->show();
  baseline_ = snapshot();
  redraw();
}

// Changes the provider id alone: the key, the secret, the merchant and the addresses stay as they
// are. Nothing is stored until save().
void PaymentGatewayScreen::chooseProvider(const QString &id) {
  provider_ = id;
  redraw();
}

// The one place where state becomes visible. It reads members and field texts, changes none of
// that state, and may run as often as needed; code that changes state calls it afterwards.
void PaymentGatewayScreen::redraw() {
  const QString name = gatewayProvider(provider_).name;
  const QString school = schoolName();
  intro_->setText(u"Connect a gateway to collect fees online at "_s + (school.isEmpty() ? u"your school"_s : school) +
                  u"."_s);
  int enabled = 0;
  for (const auto &[key, on] : methods_.items()) enabled += on.is_boolean() && on.get<bool>();
  // The tiles are built anew on each call, so the old row has to go first or rows would pile up.
  setup::clearBox(kpis_);
  kpis_->layout()->addWidget(new KpiRow(
      {new KpiTile(u"Active gateway"_s, name, std::nullopt, Kv::brand),
       new KpiTile(u"Status"_s, configured() ? u"Configured"_s : u"Not configured"_s, std::nullopt,
                   configured() ? Kv::okText : Kv::warnText),
       new KpiTile(u"Mode"_s, testMode_ ? u"Test"_s : u"Live"_s, std::nullopt, testMode_ ? Kv::warnText : Kv::okText),
       new KpiTile(u"Methods enabled"_s, QString::number(enabled) + u" / 5"_s, std::nullopt, Kv::brand)}));
  for (ChoiceTile *t : tiles_) t->setSelected(t->property("id").toString() == provider_);
  configCard_->titleLabel()->setText(name + u" configuration"_s);
  // the stored secret is never loaded: the field offers to replace it and says which one is kept
  secret_->setPlaceholderText(secretOnRecord_ ? u"Type a new secret to replace it"_s : u"Enter API secret"_s);
  secret_->setToolTip(secret_->placeholderText());
  secretLine_->setVisible(secretOnRecord_);
  secretLine_->setText(last4_.isEmpty() ? u"A secret is saved. Leave the field empty to keep it."_s
                                        : u"Saved secret: •••• "_s + last4_ + u". Leave the field empty to keep it."_s);
  const std::optional<QString> hook = gatewayWebhook(provider_);
  webhookRow_->setVisible(hook.has_value());
  webhook_->setText(hook.value_or(QString()));
  noWebhook_->setVisible(!hook);
  noWebhook_->setText(u"This server has no webhook endpoint for "_s + name +
                      u" yet — only Razorpay events are received."_s);
  // Signals are blocked because these boxes only follow the flags here; a toggled signal would
  // write the flag again and call redraw() from within itself. The first pair is spelled out to
  // give the braced list its element type.
  for (auto [box, on] : {std::pair{testSwitch_, testMode_}, {reconSwitch_, autoRecon_}, {retrySwitch_, retryFailed_}}) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
  }
  sandboxNote_->setVisible(testMode_);
  // Index i means the same method in both lists. A method missing from methods_ shows as off.
  for (int i = 0; i < methodSwitches_.size(); ++i) {
    const QSignalBlocker quiet(methodSwitches_[i]);
    methodSwitches_[i]->setChecked(methods_.value(ss(paymentMethods()[size_t(i)].key), false) == Json(true));
  }
  // Saving comes before the dirty check, so the text reads "Saving…" even when edits are pending.
  // During a load dirty() is false, which gives "Saved" on a disabled button.
  barSave_->setText(saving_ ? u"Saving…"_s : dirty() ? u"Save"_s : u"Saved"_s);
  barSave_->setEnabled(shown_ && !busy() && !saving_ && !error());
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save configuration"_s);
}

QCoro::Task<void> PaymentGatewayScreen::save() {
  // The first test stops a second click from starting a parallel write. The second keeps the
  // initial member values from being written over a document that was never loaded.
  if (saving_ || !shown_) co_return;
  // The first faulty address ends the save before any state changes, so the page remains editable
  // and the text stays in its field.
  for (auto [label, edit] : {std::pair{u"Payment success URL"_s, success_}, {u"Payment failure URL"_s, failure_}})
    if (const std::optional<QString> problem = gatewayAddressProblem(label, edit->text())) {
      showSnack(this, *problem);
      co_return;
    }
  saving_ = true;
  redraw();
  // The screen can be destroyed while the write is awaited. The pointer then turns null, and it
  // has to be tested before any member is touched again.
  QPointer<PaymentGatewayScreen> self(this);
  // A fixed copy of what is sent. Edits made while the write runs are not in it, and because the
  // new baseline comes from this copy too, they show up as unsaved afterwards.
  const Json mine = value();
  // Keys of this page replace the stored ones and other stored keys survive. "apiSecret" is absent
  // from the copy when none was typed, which is how the stored one is kept. "methods" is replaced
  // as a whole, including extra keys that present() took over. The lambda holds its own copy of
  // the values.
  QCoro::Task<std::optional<QString>> write = writeOverStored(this, documentPath, [mine](Json stored) {
    for (const auto &[key, v] : mine.items()) stored[key] = v;
    return stored;
  });
  const std::optional<QString> failure = co_await std::move(write);
  if (!self) co_return;
  saving_ = false;
  // The baseline and the typed secret are left alone on failure, so the page still counts as
  // changed and the principal can try again without retyping.
  if (failure) {
    showSnack(this, u"Couldn’t save — "_s + *failure);
    redraw();
    co_return;
  }
  // what was sent is on record now; the typed secret leaves the screen
  last4_ = textIn(mine, "secretLast4");
  secretOnRecord_ = isOn(mine, "secretSet");
  // Clears the field only if it still holds the secret that was sent; a different one typed during
  // the write stays and counts as unsaved.
  if (mine.contains("apiSecret") && typedSecret() == textIn(mine, "apiSecret")) {
    const QSignalBlocker quiet(secret_);
    secret_->clear();
  }
  // Has to match what snapshot() builds for the same state, key for key: no "apiSecret", and
  // "secretTyped" added at the end. Any difference would make the page look changed right after a
  // save.
  Json written = mine;
  written.erase("apiSecret");
  written["secretTyped"] = false;
  baseline_ = qs(written.dump());
  showSnack(this, u"Gateway configuration saved"_s);
  redraw();
}

void PaymentGatewayScreen::copyWebhook() {
  // Worked out again from provider_, so the copied text follows the selected tile, saved or not.
  const std::optional<QString> hook = gatewayWebhook(provider_);
  if (!hook) return;
  QGuiApplication::clipboard()->setText(*hook);
  showSnack(this, u"Webhook URL copied"_s);
}

} // namespace kavrel::school_config
