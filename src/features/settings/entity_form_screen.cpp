/*
 * Builds a form's cards and rows from the form description and keeps the edited values in one JSON
 * object, which each redraw reads back. The first show starts two loads, option lists and
 * defaults, and each redraws the form as its results arrive. An edit comes in through set(), which
 * stores the value and then reloads the fields whose sections depend on it. submit() checks the
 * required fields, runs the form's own save, and then either closes an edit or clears the form for
 * the next record. Code that resumes after a wait checks that the screen still exists before it
 * touches a member.
 */
#include "features/settings/entity_form_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/settings/setting_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

// Splits on runs of white space, so "  New  fee plan " gives {"New fee", "plan"}. A lone word
// gives an empty first part, and a blank title gives two empty strings.
std::pair<QString, QString> heroWords(const QString &title) {
  static const QRegularExpression blanks(u"\\s+"_s);
  QStringList words = title.trimmed().split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  const QString last = words.takeLast();
  return {words.join(u' '), last};
}

// The tests run from top to bottom and the first hit wins, so their order is part of the result:
// "Parent contact" gets the users icon, because "parent" is tried before "contact". A part matches
// anywhere in the lowercased title, even inside a longer word.
QString sectionIconKey(const QString &title) {
  const QString t = title.toLower();
  const auto any = [&](std::initializer_list<const char16_t *> parts) {
    for (const char16_t *p : parts)
      if (t.contains(QString::fromUtf16(p))) return true;
    return false;
  };
  if (any({u"class", u"academic"})) return u"class-management"_s;
  if (any({u"family", u"parent", u"guardian"})) return u"users"_s;
  if (any({u"identity", u"document"})) return u"badge"_s;
  if (any({u"previous", u"school"})) return u"graduation-cap"_s;
  if (any({u"attribution", u"source"})) return u"communication"_s;
  if (any({u"who", u"contact"})) return u"phone"_s;
  if (any({u"salary", u"pay"})) return u"payments"_s;
  if (any({u"leave"})) return u"leave"_s;
  return u"user"_s;
}

// A date field takes the calendar whatever its name. Other fields are matched on key and label
// together, in lower case, so either one can decide the icon.
QString fieldIconKey(const SettingField &field) {
  if (field.type == u"date") return u"calendar"_s;
  const QString t = (field.key + u' ' + field.label).toLower();
  struct Rule {
    std::initializer_list<const char16_t *> parts;
    const char16_t *icon;
  };
  // The first rule with a matching part wins, so moving a rule changes icons. A field
  // "father_phone" labelled "Father's phone" gets the phone icon, since that rule stands before
  // the one for "father".
  static const Rule rules[] = {
      {{u"dob", u"birth", u"date", u"year"}, u"calendar"},
      {{u"gender"}, u"users-round"},
      {{u"blood"}, u"health"},
      {{u"phone", u"mobile", u"contact"}, u"phone"},
      {{u"email"}, u"mail"},
      {{u"admission"}, u"admission"},
      {{u"roll", u"number", u"no"}, u"grid"},
      {{u"session", u"academic"}, u"school"},
      {{u"class"}, u"class-management"},
      {{u"section"}, u"layers"},
      {{u"fee", u"amount", u"salary", u"pay"}, u"payments"},
      {{u"aadhar", u"pan", u"identity", u"card"}, u"badge"},
      {{u"address", u"city"}, u"place"},
      {{u"father", u"mother", u"guardian", u"parent"}, u"users"},
      {{u"religion", u"category"}, u"layers"},
      {{u"note", u"remark", u"description"}, u"file-text"},
      {{u"source"}, u"communication"},
      {{u"designation", u"role"}, u"employee"},
      {{u"department"}, u"building"},
      {{u"name"}, u"user"},
  };
  for (const Rule &r : rules)
    for (const char16_t *p : r.parts)
      if (t.contains(QString::fromUtf16(p))) return QString::fromUtf16(r.icon);
  return u"edit"_s;
}

namespace {

QWidget *hero(const EntityForm &form) {
  auto *box = new QWidget;
  auto *line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  const auto [lead, last] = heroWords(form.title);
  auto *title = new QLabel(box);
  title->setObjectName(u"heroTitle"_s);
  // The two colours need rich text, so the words of the title are escaped below; a title with "<"
  // or "&" would otherwise be read as markup.
  title->setTextFormat(Qt::RichText);
  title->setWordWrap(true);
  title->setFont(kvFont(22, 800));
  title->setText((lead.isEmpty() ? QString() : u"<span style=\"color:%1\">%2</span> "_s.arg(kvCss(Kv::ink), lead.toHtmlEscaped())) +
                 u"<span style=\"color:%1\">%2</span>"_s.arg(kvCss(opaque(0xF26522)), last.toHtmlEscaped()));
  // Gives screen readers the title as written, without the colour spans of the label's text.
  title->setAccessibleName(form.title);
  texts->addWidget(title);
  if (!form.subtitle.isEmpty()) texts->addWidget(plainLine(form.subtitle, box, Kv::muted, 13));
  line->addLayout(texts, 1);
  line->addWidget(new PlatformIconBox(u"badge"_s, 48), 0, Qt::AlignTop);
  return new KvCard(box);
}

// Counts null, an empty list and text of nothing but spaces as unfilled; loadDefaults() uses it to
// decide which values it may replace.
bool blank(const Json &v) {
  if (v.is_null()) return true;
  if (v.is_array()) return v.empty();
  return textOf(v).trimmed().isEmpty();
}

} // namespace

// The form argument has been moved into form_ by the time the body runs, so everything below reads
// form_ and initial_.
EntityFormScreen::EntityFormScreen(EntityForm form, std::optional<Json> initial, QWidget *parent)
    : QWidget(parent), form_(std::move(form)), initial_(std::move(initial)) {
  setObjectName(u"entityFormScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = form_.title}, this));
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 16);
  box->setSpacing(12);
  box->addWidget(hero(form_));
  auto *holder = new QWidget(page);
  sections_ = new QVBoxLayout(holder);
  sections_->setContentsMargins(0, 0, 0, 0);
  sections_->setSpacing(12);
  box->addWidget(holder);
  box->addStretch(1);
  scroll_ = readableScroll(page, 960);
  column->addWidget(scroll_, 1);
  auto *bar = new QWidget(this);
  bar->setObjectName(u"entityBar"_s);
  bar->setStyleSheet(u"#entityBar { background: white; border-top: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  // a refusal's sentence stands in the bar, over the button just pressed: always in view, and the
  // fields above stay where they were (the scroll gives way at its foot)
  auto *barColumn = new QVBoxLayout(bar);
  barColumn->setContentsMargins(16, 8, 16, 8);
  barColumn->setSpacing(8);
  errorBox_ = plainLine({}, bar, Kv::danger, 13, 600);
  errorBox_->setObjectName(u"formError"_s);
  errorBox_->setAccessibleName(u"Could not save"_s);
  errorBox_->setStyleSheet(u"background: %1; border-radius: 10px; padding: 10px;"_s.arg(kvCss(Kv::warnFill)));
  errorBox_->hide();
  barColumn->addWidget(errorBox_);
  auto *barLine = new QHBoxLayout;
  barLine->setContentsMargins(0, 0, 0, 0);
  barColumn->addLayout(barLine);
  submit_ = new QPushButton(kvKeyIcon(u"check"_s, kvColor(Kv::white)), form_.submitLabel.isEmpty() ? u"Save"_s : form_.submitLabel, bar);
  submit_->setObjectName(u"entitySubmit"_s);
  submit_->setProperty("kind", u"filled"_s);
  submit_->setMinimumHeight(54);
  // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
  connect(submit_, &QPushButton::clicked, this, [this] { (void)submit(); });
  barLine->addWidget(submit_, 1);
  column->addWidget(bar);
  // Values come before widgets: build() shows what it finds in values_, and reset() is what gives
  // each field its entry there.
  reset();
  build();
}

void EntityFormScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the screen comes back into view. Without this flag the loads
  // would run again and redraw the form under the user.
  if (started_) return;
  started_ = true;
  (void)loadOptions();
  (void)loadDefaults();
}

// Starts from an empty object, so keys that are no field of the form, such as those a failed save
// left behind, don't reach the next record. Defaults that have already arrived are used again
// here.
void EntityFormScreen::reset() {
  const Json initial = initial_.value_or(Json::object());
  values_ = Json::object();
  for (const SettingField &f : form_.fields()) values_[ss(f.key)] = startingValue(f, initial, defaults_);
}

// Fetches the lists one after another in field order and redraws after each, so early lists can be
// used while later ones are still on their way. Fields without a source are skipped, since build()
// takes their fixed choices.
QCoro::Task<void> EntityFormScreen::loadOptions() {
  QPointer<EntityFormScreen> self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  KavrelApi api(*client);
  try {
    for (const SettingField &f : form_.fields()) {
      if (f.source.isEmpty()) continue;
      QStringList list;
      if (f.source.startsWith(u"initial:"))
        list = initialOptions(initial_.value_or(Json::object()), f.source.mid(8));
      else if (f.source.startsWith(u"sectionsIn:")) {
        // The prefix is 11 characters long, so "sectionsIn:class" leaves "class", the key of the
        // field whose value names the class. A missing or null value asks with an empty class
        // name.
        const std::string other = ss(f.source.mid(11));
        const QString className = values_.contains(other) && !values_[other].is_null() ? textOf(values_[other]) : QString();
        list = co_await Options::instance().sectionsInClass(api, className);
      } else
        list = co_await Options::instance().resolve(api, f.source);
      // The screen may have been closed during the wait; from here on members are touched, so a
      // dead screen ends the task.
      if (!self) co_return;
      options_[f.key] = list;
      build();
    }
  } catch (...) {
    // a section lookup that fails leaves this field and those after it without lists
  }
}

// Runs beside loadOptions(), and the user may already be typing when the answer comes. A form
// without defaults, a failed call or an answer that is no object leaves the form as it stands.
QCoro::Task<void> EntityFormScreen::loadDefaults() {
  if (!form_.defaults) co_return;
  QPointer<EntityFormScreen> self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  KavrelApi api(*client);
  Json got;
  try {
    got = co_await form_.defaults(api);
  } catch (...) {
    co_return;
  }
  if (!self || !got.is_object()) co_return;
  // Kept as well as applied, because reset() needs the defaults again when the form is cleared for
  // another record.
  defaults_ = got;
  // Fills only fields that are still blank, so typed text wins over a late default. The contains()
  // test must come before the lookup, as operator[] would insert a null for a key the form doesn't
  // have. Lists are left alone even when empty.
  for (auto it = got.begin(); it != got.end(); ++it)
    if (!it.value().is_null() && values_.contains(it.key()) && blank(values_[it.key()]) && !values_[it.key()].is_array())
      values_[it.key()] = it.value();
  build();
}

// The value is stored first because refreshDependents() reads it back from values_. There is no
// redraw here, so the input being typed in survives unless another field depends on this key.
void EntityFormScreen::set(const QString &key, Json value) {
  values_[ss(key)] = std::move(value);
  (void)refreshDependents(key);
}

// Takes the key by value, since the coroutine outlives the caller's reference. Each dependent
// field is emptied before its lookup, so if that fails the field stays empty instead of keeping a
// section of the former class.
QCoro::Task<void> EntityFormScreen::refreshDependents(QString key) {
  QPointer<EntityFormScreen> self(this);
  const QString source = u"sectionsIn:"_s + key;
  std::vector<SettingField> dependents;
  for (const SettingField &f : form_.fields())
    if (f.source == source) dependents.push_back(f);
  if (dependents.empty()) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  KavrelApi api(*client);
  const std::string k = ss(key);
  const QString className = values_.contains(k) && !values_[k].is_null() ? textOf(values_[k]) : QString();
  try {
    for (const SettingField &f : dependents) {
      options_[f.key] = {};
      values_[ss(f.key)] = "";
      // set() is called from inside an input that build() replaces, so the redraw waits for the
      // next turn of the event loop. With this screen as context, the timer doesn't fire once the
      // screen is gone.
      QTimer::singleShot(0, this, [this] { build(); });
      QStringList list = co_await Options::instance().sectionsInClass(api, className);
      if (!self) co_return;
      // the sections of a class the user has since changed are dropped
      const QString now = values_.contains(k) && !values_[k].is_null() ? textOf(values_[k]) : QString();
      // If the user picks class 5 and then 6 while the first lookup runs, that lookup resumes with
      // className "5" but finds "6" and stops; the call made for 6 fills the list.
      if (now != className) co_return;
      options_[f.key] = list;
      QTimer::singleShot(0, this, [this] { build(); });
    }
  } catch (...) {
  }
}

// Throws away the section cards and makes them anew from form_, values_ and options_. What a
// widget holds and has not reported through set() is lost, so values_ must be current before a
// call.
void EntityFormScreen::build() {
  // Remembered and put back at the end, so a list that arrives late doesn't throw the reader to
  // the top.
  const int scrolled = scroll_->verticalScrollBar()->value();
  clearLayout(sections_);
  QWidget *holder = sections_->parentWidget();
  int index = 0;
  for (const SettingSection &section : form_.sections) {
    auto *inner = new QWidget;
    auto *box = new QVBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(new PlatformIconBox(sectionIconKey(section.title), 40));
    head->addWidget(plainLine(section.title, inner, Kv::ink, 16, 800), 1);
    box->addLayout(head);
    if (!section.note.isEmpty()) box->addWidget(plainLine(section.note, inner, Kv::muted, 12));
    for (const SettingField &f : section.fields) {
      // A hidden field gets no row, but its value stays in values_ and goes into submit() with the
      // others.
      if (f.type == u"hidden") continue;
      const std::string key = ss(f.key);
      // A field with a source shows an empty list until its lookup has stored one under the
      // field's key.
      const QStringList options = f.source.isEmpty() ? f.choices : options_.value(f.key);
      const QString keyText = f.key;
      auto *row = new QWidget(inner);
      auto *line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(10);
      line->addWidget(new PlatformIconBox(fieldIconKey(f), 38), 0, Qt::AlignTop);
      line->addWidget(new SettingInput(f, values_.contains(key) ? values_[key] : Json(), options,
                                       [this, keyText](Json v) { set(keyText, std::move(v)); }, row),
                      1);
      box->addWidget(row);
    }
    sections_->addWidget(new KvCard(inner));
    ++index;
  }
  (void)holder;
  scroll_->verticalScrollBar()->setValue(scrolled);
}

// Derives the button from saving_ alone, so it must be called after each change of that flag.
void EntityFormScreen::syncButton() {
  submit_->setEnabled(!saving_);
  submit_->setText(saving_ ? u"Saving…"_s : (form_.submitLabel.isEmpty() ? u"Save"_s : form_.submitLabel));
}

void EntityFormScreen::toTop() { scroll_->verticalScrollBar()->setValue(0); }

QCoro::Task<void> EntityFormScreen::submit() {
  if (saving_) co_return;
  // Taken before the wait, so the check and the save both work on the same values even if the user
  // goes on editing.
  const FormValues sending = submitValues(initial_.value_or(Json::object()), values_);
  if (const std::optional<QString> missing = missingFieldsMessage(form_, sending)) {
    error_ = missing;
    errorBox_->setText(*missing);
    errorBox_->show();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client || !form_.submit) co_return;
  QPointer<EntityFormScreen> self(this);
  // Set before the first wait, so a second press during the save returns at the top. The returns
  // above leave the flag untouched and the button usable.
  saving_ = true;
  error_.reset();
  errorBox_->hide();
  syncButton();
  std::optional<QString> failure;
  QString said;
  Json kept = Json::object();
  try {
    KavrelApi api(onceParts(this, *client));
    said = co_await form_.submit(api, sending);
  } catch (const FormProblem &p) {
    failure = p.message;
    kept = p.kept;
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not save"_s;
  }
  // Stands before the check on self because the lists are shared by other screens: they may be out
  // of date after a save even if this one has been closed.
  if (!failure) Options::instance().clear();
  if (!self) co_return;
  saving_ = false;
  syncButton();
  if (failure) {
    // what the press saved before it stopped goes with the next press, so nothing is made twice
    for (auto it = kept.begin(); it != kept.end(); ++it) values_[it.key()] = it.value();
    error_ = failure;
    errorBox_->setText(*failure);
    errorBox_->show();
    co_return;
  }
  // Reached only after a save that succeeded; a failed press has returned above without it.
  onceDone(this);
  if (initial_) {
    // an edit: the opener shows the sentence and reads the record again
    saved_ = true;
    // The sentence is shown on the parent, since this screen is about to be popped and would take
    // it along.
    QWidget *below = parentWidget();
    if (below && !said.isEmpty()) showSnack(below, said);
    Q_EMIT done(true);
    AppScope *scope = AppScope::of(this);
    if (scope && scope->navigator) scope->navigator->pop(this);
    co_return;
  }
  // The order matters: build() reads the values that reset() has just made and puts the old scroll
  // position back, so toTop() has to come after it.
  reset();
  build();
  toTop();
  if (!said.isEmpty()) showSnack(this, said);
}

} // namespace kavrel::settings
