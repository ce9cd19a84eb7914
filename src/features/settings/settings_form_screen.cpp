/*
 * Loads a settings document, draws its fields as editable controls and writes the edited values
 * back. fetch() fills the shared Loaded record, and present() turns that into values_ and options_
 * and has build() make the section cards. Edits land in values_, set dirty_, and refresh the bar
 * and the preview. save() runs only while ready_ is set, which present() does and a failed load
 * undoes, and saving_ keeps a second write from starting meanwhile. Back goes through
 * handleBack(), which hands over to confirmLeave() when there are unsaved edits.
 */
#include "features/settings/settings_form_screen.h"

#include "core/api/kavrel_api.h"
#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/photo_field.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/settings/letterhead_preview.h"
#include "features/settings/setting_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

namespace {

// The forms that draw a preview of what they set, by the form's address.
bool hasPreview(const QString &href) { return href == u"/setup/print"; }

// A missing key, a null and a document that is not an object all read as an empty string. The
// tests run in this order so that the lookup is reached only for a key that exists.
QString textIn(const Json &values, const QString &key) {
  const std::string k = ss(key);
  return values.is_object() && values.contains(k) && !values[k].is_null() ? textOf(values[k]) : QString();
}

} // namespace

// Makes the parts that last as long as the screen, with sections_ left empty. The fields come
// later, from build(), once a read has succeeded.
SettingsFormScreen::SettingsFormScreen(SettingsForm form, QWidget *parent) : LoadingScreen(parent), form_(std::move(form)) {
  setObjectName(u"settingsFormScreen"_s);
  setHeader(new KvAppBar({.title = form_.title}, this));
  setFailureSentence(u"Couldn't load these settings."_s);
  setRetry(u"Try again"_s);
  setLoadingText(u"Loading the settings"_s);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 16);
  box->setSpacing(12);
  if (!form_.subtitle.isEmpty()) box->addWidget(plainLine(form_.subtitle, page, Kv::muted, 12.5));
  // For other forms preview_ stays null, and refreshPreview() relies on that to do nothing.
  if (hasPreview(form_.href)) {
    auto *holder = new QWidget;
    preview_ = new QVBoxLayout(holder);
    preview_->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new KvCard(holder, u"Live Preview"_s));
  }
  auto *sectionHolder = new QWidget(page);
  sections_ = new QVBoxLayout(sectionHolder);
  sections_->setContentsMargins(0, 0, 0, 0);
  sections_->setSpacing(12);
  box->addWidget(sectionHolder);
  box->addStretch(1);
  column->addWidget(readableScroll(page, 960), 1);
  // The bar goes into the outer column and not into the scrolled page, so Save stays in view on a
  // long form.
  auto *bar = new QWidget(content);
  bar->setObjectName(u"settingsBar"_s);
  bar->setStyleSheet(u"#settingsBar { background: white; border-top: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  auto *line = new QHBoxLayout(bar);
  line->setContentsMargins(16, 8, 16, 8);
  status_ = plainLine({}, bar, Kv::secondary, 12.5, 600);
  status_->setObjectName(u"settingsStatus"_s);
  line->addWidget(status_, 1);
  saveButton_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::white)), u"Save"_s, bar);
  saveButton_->setObjectName(u"settingsSave"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  connect(saveButton_, &QPushButton::clicked, this, [this] { (void)save(); });
  line->addWidget(saveButton_);
  column->addWidget(bar);
  setContent(content);
  // a failed read leaves nothing that may be written over the stored document
  connect(this, &LoadingScreen::failed, this, [this] {
    ready_ = false;
    syncBar();
  });
  // ready_ is still false here, so Save starts out disabled until present() runs.
  syncBar();
}

// Reads the document first, then the option lists one after another, and hands both over through
// loaded_. The returned object only marks that the read finished; present() ignores it.
QCoro::Task<Json> SettingsFormScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &client = freshRead() ? scope->session->client.fresh() : scope->session->client;
  // Copying the shared pointer keeps the record alive, so the results have somewhere to go even if
  // the screen is destroyed during a wait.
  auto out = loaded_;
  std::optional<QString> schoolName;
  if (const auto &m = scope->session->membership()) schoolName = m->schoolName;
  KavrelApi api(client);
  // the screen may be gone by the time an answer comes: the read keeps its own copy of the form
  const SettingsForm form = form_;
  // a missing document reads as empty; any other failure stops here
  Json document = co_await loadSettingsDocument(api, form.path());
  // Gathered locally and moved into the shared record only after the last wait, so a list that
  // fails to load leaves the earlier document and options as they were.
  QMap<QString, QStringList> options;
  for (const SettingField &f : form.fields()) {
    if (f.source.isEmpty()) continue;
    QStringList list = co_await Options::instance().resolve(api, f.source);
    options.insert(f.key, list);
  }
  out->document = std::move(document);
  out->options = std::move(options);
  out->schoolName = schoolName;
  co_return Json{{"read", true}};
}

// Starts editing afresh: values_ is replaced, unsaved edits included. ready_ has to be set before
// syncBar(), or Save would stay disabled.
void SettingsFormScreen::present(const Json &) {
  values_ = settingsStartValues(form_, loaded_->document, loaded_->schoolName);
  options_ = loaded_->options;
  dirty_ = false;
  ready_ = true;
  build();
  syncBar();
}

// Replaces the section cards with new controls made from form_ and values_. It runs after a read
// and not after an edit, so the control being typed in keeps its focus.
void SettingsFormScreen::build() {
  clearLayout(sections_);
  QWidget *holder = sections_->parentWidget();
  for (const SettingSection &section : form_.sections) {
    auto *inner = new QWidget;
    auto *box = new QVBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    if (!section.note.isEmpty()) box->addWidget(plainLine(section.note, inner, Kv::muted, 12));
    for (const SettingField &f : section.fields) {
      // No control is made, but whatever values_ holds under this key still goes out with save().
      if (f.type == u"hidden") continue;
      const std::string key = ss(f.key);
      // Asking first keeps the lookup from adding a null member to values_, which would then be
      // saved.
      const Json value = values_.contains(key) ? values_[key] : Json();
      if (f.type == u"logo") {
        // A logo can store two values: the image text and, when fileNameKey is given, a file name.
        // Its callback writes both directly, where two calls to set() would draw the preview
        // twice.
        const QString nameKey = f.fileNameKey.value_or(QString());
        const QString keyText = f.key;
        auto *logo = new LogoField(
            f.label, textIn(values_, f.key), nameKey.isEmpty() ? QString() : textIn(values_, nameKey),
            [this, keyText, nameKey](QString v, QString name) {
              values_[ss(keyText)] = ss(v);
              if (!nameKey.isEmpty()) values_[ss(nameKey)] = ss(name);
              dirty_ = true;
              syncBar();
              refreshPreview();
            },
            f.maxBytes, f.allowUrl, inner);
        logo->setObjectName(u"field:"_s + f.key);
        box->addWidget(logo);
        continue;
      }
      const QStringList options = f.source.isEmpty() ? f.choices : options_.value(f.key);
      const QString keyText = f.key;
      box->addWidget(new SettingInput(f, value, options, [this, keyText](Json v) { set(keyText, std::move(v)); }, inner));
    }
    sections_->addWidget(new KvCard(inner, section.title));
  }
  refreshPreview();
  (void)holder;
}

void SettingsFormScreen::set(const QString &key, Json value) {
  values_[ss(key)] = std::move(value);
  dirty_ = true;
  syncBar();
  refreshPreview();
}

void SettingsFormScreen::refreshPreview() {
  if (!preview_) return;
  clearLayout(preview_);
  preview_->addWidget(new LetterheadPreview(values_));
}

// The bar does not watch the flags, so this has to be called after a change to dirty_, ready_ or
// saving_.
void SettingsFormScreen::syncBar() {
  status_->setText(dirty_ ? u"Unsaved changes"_s : u"All changes saved"_s);
  saveButton_->setEnabled(ready_ && !saving_);
  saveButton_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
}

// Does nothing before a successful read or during a running write. A form that fails its check is
// reported and nothing is sent.
QCoro::Task<void> SettingsFormScreen::save() {
  if (saving_ || !ready_) co_return;
  if (const std::optional<QString> problem = settingsFormError(form_.href, values_)) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<SettingsFormScreen> self(this);
  // Set before the first wait, so a second click during the write returns at the top.
  saving_ = true;
  syncBar();
  std::optional<QString> failure;
  try {
    KavrelApi api(once(this, *client));
    const Json values = values_;
    co_await saveSettingsForm(api, &form_, values);
  } catch (...) {
    failure = saveFailureText(std::current_exception());
  }
  // The screen may have been closed during the write; from here on members are touched, so this
  // test must come first.
  if (!self) co_return;
  saving_ = false;
  // After a failure dirty_ stays set, so going back still asks.
  if (!failure) dirty_ = false;
  syncBar();
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  showSnack(this, u"Settings saved"_s);
}

QCoro::Task<void> SettingsFormScreen::confirmLeave() {
  QPointer<SettingsFormScreen> self(this);
  const ConfirmArgs ask{.title = u"Discard unsaved changes?"_s,
                        .text = u"You have changes on this page that are not saved yet."_s,
                        .confirm = u"Discard"_s,
                        .danger = true,
                        .cancel = u"Keep editing"_s};
  const bool discard = co_await confirmDialog(this, ask);
  if (!self || !discard) co_return;
  // Clearing dirty_ and setting leaving_ before the pop makes handleBack() return false from now
  // on, so the question is not asked again.
  dirty_ = false;
  leaving_ = true;
  syncBar();
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->pop(this);
}

// The answer comes later than the return: true holds the page open while the dialog is up, and
// confirmLeave() pops it itself if the user discards.
bool SettingsFormScreen::handleBack() {
  if (leaving_ || !dirty_) return false;
  (void)confirmLeave();
  return true;
}

} // namespace kavrel::settings
