/*
 * Lets a school choose its online class provider, enter the account details and switch the meeting
 * options, all kept in one stored document. A load runs through fetch() and present(), which fill
 * the form and take a baseline snapshot; each edit changes the form and calls redraw(), which
 * derives the rest of the view from it. Unsaved changes are found by comparing a new snapshot with
 * the baseline, so undoing an edit by hand counts as no change. save() merges the form into the
 * stored document and then moves the baseline. A stored secret is shown only by its last four
 * characters.
 */
#include "features/school_config/online_class_integration_screen.h"

#include "core/net/api_client.h"
#include "core/records/settings_document.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/school_config/config_tiles.h"
#include "features/setup/setup_kit.h"
#include "features/shell/module_builder.h"
#include "features/shell/open_by_href.h"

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
const QString classesHref = u"/online-class/all"_s;

// Empty when there is no scope, session or membership; the email placeholder then falls back to a
// general name.
QString schoolSlug(const QWidget *w) {
  const AppScope *scope = AppScope::of(w);
  if (!scope || !scope->session || !scope->session->membership()) return {};
  return scope->session->membership()->schoolSlug;
}
} // namespace

OnlineClassIntegrationScreen::OnlineClassIntegrationScreen(QWidget *parent)
    : LoadingScreen(parent), options_(defaultMeetingOptions()) {
  setObjectName(u"onlineClassIntegrationScreen"_s);
  auto *classes = kvBarButton(KvIcon::layers, u"scheduledClasses"_s, u"Scheduled online classes"_s, this);
  classes->setIcon(kvKeyIcon(u"video"_s, kvColor(Kv::ink)));
  connect(classes, &QToolButton::clicked, this, [this] { openClasses(); });
  setHeader(new KvAppBar({.title = u"Online Class Integration"_s, .actions = {classes}}, this));

  const ConfigPage frame = configPage(this, u"integrationContent"_s, 960);
  page_ = frame.page;
  QVBoxLayout *col = frame.column;
  col->addWidget(setup::textLine(u"Connect and manage virtual classroom providers."_s, page_, Kv::muted));
  kpis_ = columnBox(page_);
  col->addWidget(kpis_);

  QWidget *providers = columnBox(nullptr, 8);
  // The cast holds because columnBox() always installs a QVBoxLayout.
  auto *providerCol = static_cast<QVBoxLayout *>(providers->layout());
  for (const OnlineProvider &p : onlineProviders()) {
    auto *tile = new ChoiceTile({.title = p.name,
                                 .subtitle = p.desc,
                                 .leadingIcon = u"video"_s,
                                 .selectedIcon = u"check-circle"_s,
                                 .idleIcon = u"circle"_s},
                                providers);
    tile->setObjectName(u"providerTile"_s);
    tile->setProperty("key", p.key);
    // The click only records the key; the tile turns selected when redraw() compares its "key"
    // property with provider_.
    connect(tile, &ChoiceTile::clicked, this, [this, key = p.key] { chooseProvider(key); });
    tiles_ << tile;
    providerCol->addWidget(tile);
  }
  col->addWidget(new KvCard(providers, u"Provider"_s));

  QWidget *config = columnBox(nullptr, 10);
  auto *configCol = static_cast<QVBoxLayout *>(config->layout());
  apiKey_ = new QLineEdit;
  apiKey_->setObjectName(u"apiKey"_s);
  apiKey_->setPlaceholderText(u"Enter the provider's API key"_s);
  configCol->addWidget(new FieldLabel(u"API Key / Client ID"_s, apiKey_));
  auto *secretRow = new QWidget;
  auto *secretLine = new QHBoxLayout(secretRow);
  secretLine->setContentsMargins(0, 0, 0, 0);
  secretLine->setSpacing(6);
  secret_ = new QLineEdit;
  secret_->setObjectName(u"apiSecret"_s);
  secret_->setEchoMode(QLineEdit::Password);
  // These hints ask on-screen keyboards not to suggest, store or capitalise what is typed here.
  secret_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  secret_->setStyleSheet(u"lineedit-password-character: 8226;"_s);
  secret_->setAccessibleName(u"API Secret"_s);
  secretLine->addWidget(secret_, 1);
  eye_ = new QToolButton;
  eye_->setObjectName(u"showSecret"_s);
  eye_->setAutoRaise(true);
  eye_->setIconSize({20, 20});
  // Only the flag changes here; redraw() applies the echo mode, icon and tooltip together.
  connect(eye_, &QToolButton::clicked, this, [this] {
    showSecret_ = !showSecret_;
    redraw();
  });
  secretLine->addWidget(eye_);
  configCol->addWidget(new FieldLabel(u"API Secret"_s, secretRow));
  configCol->addWidget(setup::textLine(u"Only the last four characters are kept, to recognise which key is in place."_s,
                                       config, Kv::muted, 11.5));
  email_ = new QLineEdit;
  email_->setObjectName(u"accountEmail"_s);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  const QString slug = schoolSlug(this);
  email_->setPlaceholderText(u"meetings@"_s + (slug.isEmpty() ? u"yourschool"_s : slug) + u".edu.in"_s);
  configCol->addWidget(new FieldLabel(u"Account Email"_s, email_));
  auto *redirectRow = new QWidget;
  auto *redirectLine = new QHBoxLayout(redirectRow);
  redirectLine->setContentsMargins(0, 0, 0, 0);
  redirectLine->setSpacing(8);
  // Left empty because the URL depends on the provider; redraw() fills it in.
  redirect_ = new KvCopyText(QString(), u"OAuth Redirect URL"_s);
  redirect_->setObjectName(u"redirectUrl"_s);
  redirect_->setWordWrap(true);
  // A URL has few places to wrap, so without this its longest piece could keep the row from
  // narrowing with the window.
  redirect_->setMinimumWidth(1);
  redirectLine->addWidget(redirect_, 1);
  auto *copy = setup::kitButton(u"copyRedirect"_s, u"Copy"_s, u"outlined"_s, u"copy"_s);
  connect(copy, &QPushButton::clicked, this, [this] { copyRedirect(); });
  redirectLine->addWidget(copy, 0, Qt::AlignVCenter);
  configCol->addWidget(new FieldLabel(u"OAuth Redirect URL / Webhook URL"_s, redirectRow));
  // The title holds only until the first redraw(), which puts the chosen provider's name in it.
  configCard_ = new KvCard(config, u"Zoom Configuration"_s);
  col->addWidget(configCard_);

  QWidget *meeting = columnBox(nullptr, 2);
  QLayout *meetingCol = meeting->layout();
  for (const MeetingOption &o : meetingOptions()) {
    auto *row = new SwitchRow(o.key, o.label, o.desc, true, {}, meeting);
    connect(row, &SwitchRow::toggled, this, [this, key = o.key](bool on) { setOption(key, on); });
    // The switches are kept in the order of meetingOptions(), because redraw() pairs the two lists
    // by index. The initial true given to each row is replaced by the value in options_ at the end
    // of this constructor.
    switches_ << row->toggle();
    meetingCol->addWidget(row);
  }
  col->addWidget(new KvCard(meeting, u"Meeting Settings"_s));
  col->addStretch(1);

  auto *bar = new QWidget(frame.content);
  auto *barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 8, 16, 12);
  barRow->setSpacing(10);
  status_ = setup::textLine({}, bar, Kv::muted, 12.5, 600);
  status_->setObjectName(u"saveStatus"_s);
  barRow->addWidget(status_, 1);
  save_ = setup::kitButton(u"saveIntegration"_s, u"Save Integration"_s, u"filled"_s, u"power"_s, bar);
  // The returned task is dropped, but a QCoro task starts at once and runs on without its handle;
  // save() therefore guards against the screen closing meanwhile.
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  barRow->addWidget(save_);
  frame.outer->addWidget(bar);
  setContent(frame.content);

  // Connected last, since redraw() touches the tiles, switches, status line and Save button and
  // needs them all to exist.
  for (QLineEdit *field : {apiKey_, secret_, email_})
    connect(field, &QLineEdit::textChanged, this, [this] { redraw(); });
  redraw();
}

IntegrationForm OnlineClassIntegrationScreen::form() const {
  return {.accountEmail = email_->text(),
          .apiKey = apiKey_->text(),
          .options = options_,
          .provider = provider_,
          .secretLast4 = last4_};
}

// The secret enters only as typed or not typed, and spaces alone count as not typed. Typing one
// makes the form dirty, and clearing the field makes it clean again.
QString OnlineClassIntegrationScreen::snapshot() const {
  return integrationSnapshot(form(), !secret_->text().trimmed().isEmpty());
}

// Before the first load there is no baseline to compare with, and during a load the form is about
// to be replaced, so neither state counts as unsaved.
bool OnlineClassIntegrationScreen::dirty() const { return shown_ && !busy() && snapshot() != baseline_; }

QCoro::Task<Json> OnlineClassIntegrationScreen::fetch() {
  // a failed read is shown as one: empty fields in its place would be saved over the stored ones
  return readScreenDocument(this, freshRead(), documentPath);
}

QString OnlineClassIntegrationScreen::failureText(const QString &message) const {
  return u"Couldn't load the integration settings.\n"_s + message;
}

void OnlineClassIntegrationScreen::present(const Json &data) {
  // The data is null when nothing has been stored yet, so parseIntegration() has to accept that
  // too.
  const IntegrationForm f = parseIntegration(data);
  provider_ = f.provider;
  options_ = f.options;
  last4_ = f.secretLast4;
  {
    // Without the blockers each setText() would run redraw() on a half-filled form, compared with
    // the old baseline.
    const QSignalBlocker a(apiKey_), b(secret_), c(email_);
    apiKey_->setText(f.apiKey);
    email_->setText(f.accountEmail);
    secret_->clear();
    // Long values then show their beginning instead of their end.
    apiKey_->setCursorPosition(0);
    email_->setCursorPosition(0);
  }
  shown_ = true;
  page_->show();
  // Taken after the fields are filled and the secret is cleared, so that a freshly loaded form
  // equals its baseline.
  baseline_ = snapshot();
  redraw();
}

// Only the provider changes: the key, email and saved secret digits stay in the form, as one set
// of details serves whichever provider is chosen.
void OnlineClassIntegrationScreen::chooseProvider(const QString &key) {
  provider_ = key;
  redraw();
}

void OnlineClassIntegrationScreen::setOption(const QString &key, bool on) {
  Json next = options_;
  next[ss(key)] = on;
  options_ = std::move(next);
  redraw();
}

// Brings everything outside the three line edits in step with the state, and may be called at any
// time after construction. It runs on each keystroke, so it must not set the text of those fields,
// whose textChanged leads back here.
void OnlineClassIntegrationScreen::redraw() {
  const OnlineProvider &p = providerInfo(provider_);
  setup::clearBox(kpis_);
  const bool kept = !last4_.isEmpty();
  // The tiles are built anew each time, as both the provider's name and the secret's state may
  // have changed.
  kpis_->layout()->addWidget(new KpiRow(
      {new KpiTile(u"Active Provider"_s, p.name, std::nullopt, Kv::brand),
       new KpiTile(u"API Secret"_s, kept ? u"•••• "_s + last4_ : u"Not set"_s, std::nullopt, kept ? Kv::okText : Kv::warnText)}));
  for (ChoiceTile *t : tiles_) t->setSelected(t->property("key").toString() == provider_);
  configCard_->titleLabel()->setText(p.name + u" Configuration"_s);
  secret_->setEchoMode(showSecret_ ? QLineEdit::Normal : QLineEdit::Password);
  secret_->setPlaceholderText(kept ? u"•••• "_s + last4_ + u" saved. Type to replace it."_s
                                   : u"Enter the provider's API secret"_s);
  secret_->setToolTip(secret_->placeholderText());
  eye_->setIcon(kvKeyIcon(showSecret_ ? u"eye-off"_s : u"eye"_s, kvColor(Kv::muted)));
  eye_->setToolTip(showSecret_ ? u"Hide"_s : u"Show"_s);
  eye_->setAccessibleName(showSecret_ ? u"Hide secret"_s : u"Show secret"_s);
  redirect_->setText(integrationRedirectUrl(provider_));
  for (int i = 0; i < switches_.size(); ++i) {
    // An unblocked setChecked() would emit toggled, and so call setOption() and redraw() again
    // from inside this loop.
    const QSignalBlocker quiet(switches_[i]);
    // An option missing from the document shows as off.
    switches_[i]->setChecked(options_.value(ss(meetingOptions()[size_t(i)].key), false) == Json(true));
  }
  status_->setText(dirty() ? u"Unsaved changes"_s : u"All changes saved"_s);
  setTextColor(status_, dirty() ? Kv::warnText : Kv::muted);
  // Save does not require unsaved changes, but it stays off until a load has succeeded, so the
  // defaults cannot be written over settings that were never read.
  save_->setEnabled(!busy() && !saving_ && shown_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save Integration"_s);
}

QCoro::Task<void> OnlineClassIntegrationScreen::save() {
  // The disabled button is not the only guard: the flag is set before the first wait, so a second
  // call returns here.
  if (busy() || saving_) co_return;
  saving_ = true;
  redraw();
  QPointer<OnlineClassIntegrationScreen> self(this);
  // Built before any waiting, and captured by copy below, because the merge runs only after the
  // stored document has been read again.
  const Json built = buildIntegrationDoc(email_->text(), apiKey_->text(), options_, provider_, last4_, secret_->text());
  QCoro::Task<std::optional<QString>> write = writeOverStored(
      this, documentPath, [built](Json stored) { return mergeIntegrationDoc(stored, built); });
  const std::optional<QString> failure = co_await std::move(write);
  // This check comes before the result is looked at, since a closed screen also yields no failure
  // and would pass for a success.
  if (!self) co_return;
  saving_ = false;
  // On failure the fields, the typed secret and the baseline are left alone, so the form still
  // counts as unsaved and Save can be pressed again.
  if (failure) {
    showSnack(this, u"Couldn't save the integration settings: "_s + *failure);
    redraw();
    co_return;
  }
  // The fields take their values from the built document, so the form shows what was sent,
  // including any tidying done while building it.
  last4_ = qs(built.value("secretLast4", std::string()));
  showSecret_ = false;
  {
    const QSignalBlocker a(apiKey_), b(secret_), c(email_);
    secret_->clear();
    apiKey_->setText(qs(built.value("apiKey", std::string())));
    email_->setText(qs(built.value("accountEmail", std::string())));
  }
  // Must follow the clearing of the secret: a baseline taken with one typed would make the emptied
  // form look unsaved.
  baseline_ = snapshot();
  showSnack(this, u"Integration settings saved"_s);
  redraw();
}

void OnlineClassIntegrationScreen::copyRedirect() {
  // Computed from the provider just as redraw() does for the label, so the copied URL is the one
  // on show.
  QGuiApplication::clipboard()->setText(integrationRedirectUrl(provider_));
  showSnack(this, u"Redirect URL copied"_s);
}

void OnlineClassIntegrationScreen::openClasses() {
  // the school-wide list of online classes, where the app has one
  if (moduleBuilderFor(u"principal"_s, classesHref, u"All Scheduled Online Classes"_s, nativeBuildersFor(u"principal"_s))) {
    openModuleByHref(this, classesHref);
    return;
  }
  showSnack(this, u"The scheduled online classes open in the web portal for now."_s);
}

// Returning true keeps the page open while the question is on screen; confirmLeave() closes it
// later if the user agrees. With nothing unsaved, false lets the usual back step go ahead.
bool OnlineClassIntegrationScreen::handleBack() {
  if (!dirty()) return false;
  confirmLeave();
  return true;
}

QCoro::Task<void> OnlineClassIntegrationScreen::confirmLeave() {
  QPointer<OnlineClassIntegrationScreen> self(this);
  QCoro::Task<bool> ask = askToDiscard(this, u"The integration settings have not been saved."_s);
  const bool discard = co_await std::move(ask);
  // The screen may have closed while the dialog was open, so self is tested before any member is
  // used.
  if (!self || !discard) co_return;
  // Accepting the present form as the baseline makes dirty() false, so a back step during leaving
  // does not ask a second time.
  baseline_ = snapshot();
  leavePage(this);
}

} // namespace kavrel::school_config
