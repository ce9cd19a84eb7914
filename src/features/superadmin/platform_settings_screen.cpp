/*
 * Edits the platform's maintenance setting and shows what the AI service reports about itself. Two
 * members carry the setting: stored_ is the row last read from the server, working_ the value
 * being edited. The controls write into working_ and call refreshState(), which redraws the
 * switches, the Apply button and the status line from the two. save() sends working_ with the
 * stored row's timestamp, and a success goes back through seed(). The AI card has its own path,
 * from loadProvider() to drawAi(), so a failure there leaves the maintenance card as it was.
 */
#include "features/superadmin/platform_settings_screen.h"

#include "core/api/ai_api.h"
#include "core/api/control_plane_api.h"
#include "core/api/tenancy_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/activity_log.h"
#include "core/net/api_error.h"
#include "core/tenancy/maintenance_setting.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/shell/open_by_href.h"
#include "features/superadmin/maintenance_banner.h"
#include "features/superadmin/platform_kit.h"

#include <QCheckBox>
#include <QEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

const QString kWarning =
    u"This takes the platform offline. While it is on the backend answers ordinary API calls with 503 and the "
    "message above, so every portal shows it instead of a broken screen. The backend picks up a change within about "
    "15 seconds. Super admins keep working while the second switch is on, so you can turn maintenance back off from here."_s;

QWidget *factRow(const QString &label, QWidget *value) {
  auto *w = new QWidget;
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(0, 2, 0, 2);
  line->addWidget(plainLine(label, nullptr, Kv::muted, 12.5, 400), 1);
  line->addWidget(value);
  return w;
}

// A switch whose long label wraps; a click on the label flips it too.
class LabelToggles : public QObject {
public:
  // The filter is a child of the label it watches and goes with it. box_ is not owned; the label
  // and the box sit in the same row.
  LabelToggles(QCheckBox *box, QObject *parent) : QObject(parent), box_(box) {}
  bool eventFilter(QObject *, QEvent *e) override {
    // toggle() emits toggled just as a click on the box does, so both routes end in the same
    // handler. A disabled box is left alone.
    if (e->type() == QEvent::MouseButtonRelease && box_->isEnabled()) box_->toggle();
    return false;
  }

private:
  QCheckBox *box_;
};

QPushButton *linkButton(const QString &label, const QString &name) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  return b;
}

} // namespace

PlatformSettingsScreen::PlatformSettingsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformSettings"_s);
  panel_ = new LoadingPanel([this] { return fetch(); }, [this](LoadingPanel &, const Json &row) { seed(row); });
  panel_->setFailureText([](const QString &m) -> QString { return u"Couldn't load this setting: "_s + m; });
  panel_->setRetry(u"Retry"_s);
  panel_->setLoadingText(u"Loading the platform settings"_s);
  QPointer<PlatformSettingsScreen> self(this);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  auto *intro = new QHBoxLayout;
  intro->addWidget(plainLine(u"Platform-wide switches, stored against the control plane."_s, nullptr, Kv::muted, 12.5), 1);
  QPushButton *audit = linkButton(u"Audit trail"_s, u"auditTrail"_s);
  audit->setIcon(kvKeyIcon(u"shield-check"_s, kvColor(Kv::brand)));
  connect(audit, &QPushButton::clicked, this, [self] {
    if (self) openModuleByHref(self, u"/security"_s);
  });
  intro->addWidget(audit);
  col->addLayout(intro);

  auto *maint = new QWidget;
  auto *mcol = new QVBoxLayout(maint);
  mcol->setContentsMargins(0, 0, 0, 0);
  mcol->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *heading = plainLine(u"Maintenance Mode"_s, nullptr, Kv::ink, 16, 700);
  head->addWidget(heading, 1);
  state_ = plainLine(QString(), nullptr, Kv::muted, 12, 600);
  state_->setObjectName(u"settingState"_s);
  head->addWidget(state_);
  mcol->addLayout(head);
  mcol->addWidget(plainLine(u"Declare a maintenance window for the platform."_s, nullptr, Kv::secondary, 13));
  auto *field = new CpField({.label = u"Message shown to everyone"_s,
                             .hint = u"Kavrel is down for scheduled maintenance until 06:00 IST."_s,
                             .onChanged = [self](QString text) {
                               if (!self) return;
                               self->working_["banner"] = ss(text);
                               self->refreshState();
                             }});
  banner_ = field->edit();
  banner_->setObjectName(u"maintenance-banner"_s);
  mcol->addWidget(field);
  // Builds one labelled switch and returns its box. key is both the JSON field the handler writes
  // and the end of the object name, so "enabled" gives maintenance-enabled. The handler keeps the
  // pointer, not a copy of the text, so key has to be a string literal or something else that
  // outlives the screen.
  const auto toggle = [&](const char *key, const QString &label) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox;
    box->setObjectName(u"maintenance-"_s + QString::fromLatin1(key));
    box->setAccessibleName(label);
    line->addWidget(box, 0, Qt::AlignTop);
    auto *text = plainLine(label, nullptr, Kv::ink, 13);
    text->installEventFilter(new LabelToggles(box, text));
    line->addWidget(text, 1);
    connect(box, &QCheckBox::toggled, this, [self, key](bool on) {
      if (!self) return;
      self->working_[key] = on;
      self->refreshState();
    });
    mcol->addWidget(row);
    return box;
  };
  enabled_ = toggle("enabled", u"Maintenance mode on — the platform stops serving"_s);
  allowSuperadmin_ = toggle("allow_superadmin", u"Keep super-admin access — switched off, you cannot turn maintenance back off from here"_s);
  apply_ = new QPushButton(u"Apply"_s);
  apply_->setObjectName(u"applySetting"_s);
  apply_->setProperty("kind", u"filled"_s);
  apply_->setIcon(kvKeyIcon(u"save"_s, Qt::white));
  connect(apply_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  mcol->addWidget(apply_);
  mcol->addWidget(new PlatformHint(kWarning, KvIcon::warning));
  col->addWidget(new KvCard(maint));

  auto *aiBox = new QWidget;
  ai_ = new QVBoxLayout(aiBox);
  ai_->setContentsMargins(0, 0, 0, 0);
  ai_->setSpacing(6);
  col->addWidget(new KvCard(aiBox, u"AI provider"_s));

  auto *fixed = new QWidget;
  auto *fcol = new QVBoxLayout(fixed);
  fcol->setContentsMargins(0, 0, 0, 0);
  fcol->addWidget(plainLine(
      u"Email, SMS, WhatsApp and the payment gateway are selected by server environment variables and read at start-up, "
      "so a form here could not change them — it would only look like it had. Same for API keys and webhook secrets: "
      "nothing in the platform can rotate a credential."_s,
      nullptr, Kv::secondary, 13));
  fcol->addWidget(plainLine(u"The platform's name, branding and domains are set in the code and the server configuration, "
                            "not here: the settings that once recorded them were read by nothing. Backups are handled "
                            "outside the application."_s,
                            nullptr, Kv::secondary, 13));
  col->addWidget(new KvCard(fixed, u"Not configurable here"_s));
  col->addStretch(1);
  panel_->setContent(readableScroll(page, 880));

  auto *scaffold = new PlatformScaffold(u"System Settings"_s, panel_);
  placeScaffold(this, scaffold);
  // Both calls draw into widgets made above, so they come last. With nothing stored yet Apply
  // starts disabled, and the AI card starts with its progress bar.
  refreshState();
  drawAi();
}

bool PlatformSettingsScreen::busy() const { return panel_->busy(); }

// The two loads are started without being awaited, so neither waits for the other's reply here; F5
// runs them one after the other.
void PlatformSettingsScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  load();
  loadProvider();
}

void PlatformSettingsScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) {
    QPointer<PlatformSettingsScreen> self(this);
    // The pointer is a parameter because a coroutine copies its parameters into its own frame,
    // while a lambda's captures would die with the lambda at the end of this statement. The
    // provider is not asked if the screen closed during the first load.
    [](QPointer<PlatformSettingsScreen> self) -> QCoro::Task<void> {
      co_await self->load(true);
      if (self) co_await self->loadProvider();
    }(self);
    return;
  }
  QWidget::keyPressEvent(e);
}

QCoro::Task<void> PlatformSettingsScreen::load(bool fresh) {
  fresh_ = fresh;
  co_await panel_->reload();
}

QCoro::Task<Json> PlatformSettingsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  fresh_ = false;
  // the setting is always read past the cache: the banner and a save depend on it
  co_return co_await TenancyApi(client->fresh()).platformSetting();
}

// Takes over a row from the server, after a load or a successful save. working_ is rebuilt from
// it, so edits not yet saved are replaced. A value that is not an object is treated as an empty
// one.
void PlatformSettingsScreen::seed(const Json &row) {
  stored_ = row;
  const Json value = row.value("value", Json::object());
  working_ = effectiveMaintenance(value.is_object() ? value : Json::object());
  // Filling the controls must not count as an edit, so their signals stay off until this method
  // returns.
  const QSignalBlocker b1(banner_), b2(enabled_), b3(allowSuperadmin_);
  banner_->setText(fieldText(working_, "banner"));
  refreshState();
}

// Without a stored row there is nothing to differ from, so the answer is false. Otherwise both
// sides pass through the same two functions, so the effective settings are compared rather than
// the JSON as it was written.
bool PlatformSettingsScreen::dirty() const {
  if (!stored_) return false;
  const Json value = stored_->value("value", Json::object());
  return normalizePlatformSetting(effectiveMaintenance(working_)) !=
         normalizePlatformSetting(effectiveMaintenance(value.is_object() ? value : Json::object()));
}

QString PlatformSettingsScreen::savedAt() const {
  if (!stored_) return {};
  return platformStamp(fieldText(*stored_, "updated_at"));
}

// Also runs on changes to the message text, which is why it leaves the message field alone:
// setText would move the cursor to the end while someone is typing.
void PlatformSettingsScreen::refreshState() {
  const Json eff = effectiveMaintenance(working_);
  {
    // setChecked emits toggled when the state changes, and that handler calls refreshState again;
    // the blockers keep the redraw from re-entering itself.
    const QSignalBlocker b2(enabled_), b3(allowSuperadmin_);
    enabled_->setChecked(eff.value("enabled", Json()) == Json(true));
    allowSuperadmin_->setChecked(eff.value("allow_superadmin", Json()) == Json(true));
  }
  const bool changed = dirty();
  apply_->setEnabled(!saving_ && changed);
  apply_->setText(saving_ ? u"Applying…"_s : u"Apply"_s);
  if (changed) {
    state_->setText(u"Unsaved changes"_s);
    setTextColor(state_, opaque(0xB45309));
  } else {
    const QString at = savedAt();
    state_->setText(at.isEmpty() ? QString() : u"Last saved "_s + at);
    setTextColor(state_, Kv::muted);
  }
}

QCoro::Task<void> PlatformSettingsScreen::save() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client) co_return;
  saving_ = true;
  refreshState();
  QPointer<PlatformSettingsScreen> self(this);
  // The timestamp of the row the edits are based on. With no row, or an empty stamp, it stays
  // unset.
  std::optional<QString> since;
  if (stored_) {
    const QString at = fieldText(*stored_, "updated_at");
    if (!at.isEmpty()) since = at;
  }
  const Json values = working_;
  bool stale = false;
  try {
    const Json row = co_await TenancyApi(once(this, *client)).putPlatformSetting(values, since);
    if (!self) co_return;
    // Seeds from the row that came back, not from what was sent: its updated_at is the stamp the
    // next save has to carry.
    seed(row);
    MaintenanceBanner::refresh();
    showSnack(this, u"Maintenance settings saved"_s);
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
    // C++ does not allow co_await inside a catch handler, so a 409 is only noted here and the
    // re-read happens after the block. With other errors stored_ and working_ stay as they were,
    // ready for another press.
    stale = e.status == 409;
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save: "_s + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  if (stale) {
    // keep the administrator's choices; compare them against what is stored now
    const Json kept = working_;
    try {
      const Json row = co_await TenancyApi(client->fresh()).platformSetting();
      // Replaces stored_ alone. Say the edits began from stamp A and another save has since made
      // it B: this save ends in 409, the re-read stores B, and the next press sends B. If the
      // re-read fails, stored_ keeps A and the next press sends A again.
      if (self) stored_ = row;
    } catch (const std::exception &) {
    }
    if (!self) co_return;
    working_ = kept;
  }
  // Cleared before refreshState, which takes both the label and the enabled state of Apply from
  // it.
  saving_ = false;
  refreshState();
}

// Makes two requests in turn, with a catch for each, so a failed provider call still lets the
// status be read. A failure leaves the last provider_ or status_ in place; the flags are what tell
// drawAi about it.
QCoro::Task<void> PlatformSettingsScreen::loadProvider() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<PlatformSettingsScreen> self(this);
  checking_ = true;
  statusFailed_ = providerFailed_ = false;
  // Drawn before the first request, so a repeated load shows "Checking…" next to the provider and
  // model already known.
  drawAi();
  // what comes back is kept only while the screen is there to keep it
  try {
    auto provider = co_await AiApi(*client).provider();
    if (self) provider_ = std::move(provider);
  } catch (const std::exception &) {
    if (self) providerFailed_ = true;
  }
  if (!self) co_return;
  try {
    auto status = co_await ControlPlaneApi(*client).aiStatus();
    if (self) status_ = std::move(status);
  } catch (const std::exception &) {
    if (self) statusFailed_ = true;
  }
  if (!self) co_return;
  checking_ = false;
  drawAi();
}

// Rebuilds the card from the members alone. The order of the tests matters: failure comes first,
// since provider_ may still hold an older answer, then the bar while there is no answer, then the
// facts.
void PlatformSettingsScreen::drawAi() {
  clearLayout(ai_);
  ai_->addWidget(plainLine(u"Reported by the AI service itself."_s, nullptr, Kv::muted, 12.5));
  if (providerFailed_) {
    ai_->addWidget(plainLine(u"Couldn't reach the AI service."_s, nullptr, Kv::secondary, 13));
    return;
  }
  if (!provider_) {
    auto *bar = new QProgressBar;
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setMaximumHeight(3);
    bar->setTextVisible(false);
    ai_->addWidget(bar);
    return;
  }
  const auto value = [](const QString &text) {
    return plainLine(text.isEmpty() ? u"—"_s : text, nullptr, Kv::ink, 13.5, 700);
  };
  ai_->addWidget(factRow(u"Provider"_s, value(fieldText(*provider_, "provider"))));
  ai_->addWidget(factRow(u"Model"_s, value(fieldText(*provider_, "model"))));
  if (status_ && !fieldText(*status_, "default_model").isEmpty())
    ai_->addWidget(factRow(u"Default model"_s, value(fieldText(*status_, "default_model"))));
  QWidget *chip;
  // checking_ comes first, so an older status_ is not passed off as current during a new request.
  // "Not ready" is kept for a reply that arrived without ready being true; a failed or absent one
  // reads "Couldn't check".
  if (checking_) chip = plainLine(u"Checking…"_s, nullptr, Kv::muted, 12);
  else if (statusFailed_ || !status_) chip = new KvChip(u"Couldn't check"_s, KvTone::neutral);
  else if (status_->value("ready", Json()) == Json(true)) chip = new KvChip(u"Ready"_s, KvTone::ok);
  else chip = new KvChip(u"Not ready"_s, KvTone::warn);
  chip->setObjectName(u"aiReady"_s);
  ai_->addWidget(factRow(u"Status"_s, chip));
  if (status_ && !fieldText(*status_, "reason").isEmpty())
    ai_->addWidget(plainLine(fieldText(*status_, "reason"), nullptr, opaque(0xB45309), 12.5));
  QPointer<PlatformSettingsScreen> self(this);
  QPushButton *models = linkButton(u"AI Models & Keys"_s, u"aiModels"_s);
  connect(models, &QPushButton::clicked, this, [self] {
    if (self) openModuleByHref(self, u"/ai"_s);
  });
  ai_->addWidget(models, 0, Qt::AlignLeft);
}

} // namespace kavrel::superadmin
