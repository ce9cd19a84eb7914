/*
 * Draws a form from a list of setting fields, fills it through a load function and passes the
 * edited values to a submit function, whose answer appears as a snack. Entity forms and settings
 * forms share this screen and differ in the functions they give it. The loaded object is kept
 * beside the inputs, so values the form cannot edit go back as they came. Each builder looks for a
 * registered maker when it runs, and uses this screen only if there is none.
 */
#include "features/shell/engine_form_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/generated_password_field.h"
#include "features/common/kv_app_bar.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// Values the user can edit here; every other kind keeps its loaded value.
bool editable(const SettingField &f) {
  // A select without choices is not editable: it is drawn as a disabled line and its loaded value
  // is sent back unchanged.
  return f.type == u"text" || f.type == u"textarea" || f.type == u"number" || f.type == u"date" ||
         f.type == u"checkbox" || f.type == u"newPassword" || (f.type == u"select" && !f.choices.isEmpty());
}

// Data makes a round trip: fetch gets the object, present writes it into the inputs, current reads
// them back over it and send submits the result. The input's widget class decides how a value is
// written and read, so a new kind of input needs a branch in both present and current.
class EngineFormScreen : public LoadingScreen {
public:
  using Load = std::function<QCoro::Task<Json>(KavrelApi &)>;
  using Submit = std::function<QCoro::Task<QString>(KavrelApi &, Json)>;

  EngineFormScreen(QString name, QString title, QString subtitle, QString submitLabel,
                   std::vector<SettingField> fields, Load load, Submit submit)
      : fields_(std::move(fields)), load_(std::move(load)), submit_(std::move(submit)) {
    setObjectName(name);
    setHeader(new KvAppBar({.title = title}, this));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // the form narrows with the window (labels go above their fields), never scrolls sideways
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    if (!subtitle.isEmpty()) {
      auto *s = new QLabel(subtitle);
      s->setTextFormat(Qt::PlainText);
      s->setWordWrap(true);
      column->addWidget(s);
    }
    form_ = new QFormLayout;
    column->addLayout(form_);
    for (const SettingField &f : fields_) {
      // A hidden field gets no input, so its loaded value travels through values_ alone.
      if (f.type == u"hidden") continue;
      QWidget *input = nullptr;
      if (f.type == u"checkbox") input = new QCheckBox;
      else if (f.type == u"newPassword") {
        auto *password = new GeneratedPasswordField(QString(), QString(), f.hint, {});
        password->edit()->setAccessibleName(f.label);
        input = password;
      }
      else if (f.type == u"select" && !f.choices.isEmpty()) {
        auto *combo = new QComboBox;
        // a long choice must not widen the form past a phone's width
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        // The blank entry lets an unset value show as unset. Without it the combo would start on
        // the first choice, and saving would send a choice nobody made.
        combo->addItem(QString());
        combo->addItems(f.choices);
        input = combo;
      } else {
        auto *line = new QLineEdit;
        line->setEnabled(editable(f));
        input = line;
      }
      input->setObjectName(f.key);
      input->setAccessibleName(f.label);
      auto *label = new QLabel(f.required ? f.label + u" *"_s : f.label);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true); // "Documents (PDF, DOC or JPEG, max 2MB each)" on a phone
      form_->addRow(label, input);
      // The field is stored with its input so that present and current can pair them without a
      // lookup by name.
      inputs_.push_back({f, input});
    }
    submitButton_ = new QPushButton(submitLabel.isEmpty() ? u"Save"_s : submitLabel);
    submitButton_->setObjectName(u"engineSubmit"_s);
    submitButton_->setProperty("kind", u"filled"_s);
    connect(submitButton_, &QPushButton::clicked, this, [this] { send(); });
    column->addWidget(submitButton_);
    column->addStretch();
    scroll->setWidget(body);
    setContent(scroll);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    LoadingScreen::resizeEvent(e);
    // At 599 pixels the labels sit above their fields, at 600 beside them.
    form_->setRowWrapPolicy(width() < 600 ? QFormLayout::WrapAllRows : QFormLayout::DontWrapRows);
  }

  QCoro::Task<Json> fetch() override {
    AppScope *scope = AppScope::of(this);
    // A form with nothing to load opens empty, and does so even without a session; the session is
    // checked only when there is something to read.
    if (!load_) co_return Json::object();
    if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
    // When the load is a coroutine lambda, its captures live in the function object, not in its
    // own frame. This local copy keeps them alive until the read is done.
    Load load = load_;
    KavrelApi api(scope->session->client);
    co_return co_await load(api);
  }

  void present(const Json &data) override {
    // value() below works only on an object, so any other reply is treated as an empty one.
    values_ = data.is_object() ? data : Json::object();
    for (const auto &[field, input] : inputs_) {
      // A missing key reads as null, which clears the input. Only a real boolean true ticks a
      // checkbox; the string "true" does not.
      const Json v = values_.value(field.key.toStdString(), Json());
      if (auto *box = qobject_cast<QCheckBox *>(input)) box->setChecked(v.is_boolean() && v.get<bool>());
      else if (auto *password = qobject_cast<GeneratedPasswordField *>(input))
        password->setValue(v.is_string() ? textOf(v) : QString());
      else if (auto *combo = qobject_cast<QComboBox *>(input)) combo->setCurrentText(v.is_null() ? QString() : textOf(v));
      else if (auto *line = qobject_cast<QLineEdit *>(input))
        line->setText(v.is_null() || v.is_structured() ? QString() : textOf(v));
    }
  }

private:
  Json current() const {
    // Starts from the loaded object so that keys without an editable input survive. With {"name":
    // "A", "logo": "x"} loaded and only name editable, typing " B " sends {"name": "B", "logo":
    // "x"}.
    Json out = values_;
    for (const auto &[field, input] : inputs_) {
      if (!editable(field)) continue;
      const std::string key = field.key.toStdString();
      if (auto *box = qobject_cast<QCheckBox *>(input)) out[key] = box->isChecked();
      else if (auto *password = qobject_cast<GeneratedPasswordField *>(input)) out[key] = password->text().toStdString();
      else if (auto *combo = qobject_cast<QComboBox *>(input)) out[key] = combo->currentText().toStdString();
      else if (auto *line = qobject_cast<QLineEdit *>(input)) out[key] = line->text().trimmed().toStdString();
    }
    return out;
  }

  // Runs one press of the button. Everything used while the submit is awaited is local to this
  // coroutine, because the screen may be closed before the answer comes.
  QCoro::Task<void> send() {
    AppScope *scope = AppScope::of(this);
    if (!scope || !scope->session || !submit_) co_return;
    QPointer<EngineFormScreen> self(this);
    // Off until the answer is in, so a second press cannot send the same form twice.
    submitButton_->setEnabled(false);
    QString said;
    Json sending = current();
    // Carried values go over the inputs' values. If the last press stopped with {"id": 7} kept,
    // this one sends id 7 even where an input has that key.
    for (auto it = carried_.begin(); it != carried_.end(); ++it) sending[it.key()] = it.value();
    bool saved = false;
    Json kept = Json::object();
    try {
      KavrelApi api(scope->session->client);
      // Keeps the submit function's captures alive during the await, even if the screen and its
      // submit_ are gone.
      Submit submit = submit_;
      said = co_await submit(api, sending);
      saved = true;
    } catch (const FormProblem &p) {
      said = p.message;
      kept = p.kept;
    } catch (const ApiError &e) {
      // An ApiError brings nothing to keep, so what earlier presses carried stays as it was.
      said = e.message;
    }
    // The screen was deleted during the await; no member may be touched past this point.
    if (!self) co_return;
    // what a press saved before it stopped goes with the next press; a whole save ends it
    if (saved) carried_ = Json::object();
    // Merged key by key, so a second stopped press adds to what the first one kept. After a whole
    // save, kept is empty and this does nothing.
    for (auto it = kept.begin(); it != kept.end(); ++it) carried_[it.key()] = it.value();
    submitButton_->setEnabled(true);
    if (!said.isEmpty()) showSnack(this, said);
  }

  std::vector<SettingField> fields_;
  Load load_;
  Submit submit_;
  QFormLayout *form_;
  QPushButton *submitButton_;
  std::vector<std::pair<SettingField, QWidget *>> inputs_;
  // The object last loaded, changed only by present. A save does not write back to it.
  Json values_ = Json::object();
  Json carried_ = Json::object();
};

} // namespace

namespace {
// Empty until a maker is registered. Being made on first use, it can be registered from another
// file's static initialiser.
EntityFormMaker &entityFormMaker() {
  static EntityFormMaker make;
  return make;
}

// The engine's own entity form: the missing required fields are named before anything is sent.
QWidget *entityFormScreen(const EntityForm &form, EngineFormScreen::Load load) {
  return new EngineFormScreen(
      u"entityFormScreen"_s, form.title, form.subtitle, form.submitLabel, form.fields(), std::move(load),
      [form](KavrelApi &api, Json values) -> QCoro::Task<QString> {
        // The throw ends in send, which shows the message and turns the button back on, with the
        // user's input untouched.
        if (std::optional<QString> missing = missingFieldsMessage(form, values)) throw FormProblem(*missing);
        co_return co_await form.submit(api, values);
      });
}
} // namespace

// Replaces an earlier maker. Builders handed out before this call use the new one too, since they
// look it up each time they run.
void registerEntityFormScreen(EntityFormMaker make) { entityFormMaker() = std::move(make); }

ScreenBuilder entityFormBuilder(EntityForm form) {
  return [form](QWidget *) -> QWidget * {
    // nullopt tells the maker that no starting values were given, unlike the overload below, which
    // passes its own even when they are empty.
    if (const EntityFormMaker &make = entityFormMaker()) return make(form, std::nullopt);
    EngineFormScreen::Load load;
    // Without defaults, load stays empty and fetch opens a blank form.
    if (form.defaults) load = form.defaults;
    return entityFormScreen(form, std::move(load));
  };
}

namespace {
// The form's own starting values, then the given ones over them.
QCoro::Task<Json> startingValues(FormDefaults defaults, Json initial, KavrelApi &api) {
  // The defaults and initial values are taken by value, so they live in this coroutine's frame.
  // The api is only a reference and must outlive the task; fetch holds it while it awaits.
  Json out = Json::object();
  if (defaults) out = co_await defaults(api);
  if (!out.is_object()) out = Json::object();
  // Given values win: defaults {"class": "1", "year": "2"} with initial {"class": "5"} give class
  // 5 and year 2.
  for (auto it = initial.begin(); it != initial.end(); ++it) out[it.key()] = it.value();
  co_return out;
}
} // namespace

ScreenBuilder entityFormBuilder(EntityForm form, Json initial) {
  return [form, initial](QWidget *) -> QWidget * {
    if (const EntityFormMaker &make = entityFormMaker()) return make(form, initial);
    const FormDefaults defaults = form.defaults;
    // Not a coroutine itself: it passes copies on to startingValues, so the task does not depend
    // on this lambda's captures.
    EngineFormScreen::Load load = [defaults, initial](KavrelApi &api) { return startingValues(defaults, initial, api); };
    return entityFormScreen(form, std::move(load));
  };
}

namespace {
SettingsFormMaker &settingsFormMaker() {
  static SettingsFormMaker make;
  return make;
}
} // namespace

void registerSettingsFormScreen(SettingsFormMaker make) { settingsFormMaker() = std::move(make); }

ScreenBuilder settingsFormBuilder(SettingsForm form) {
  return [form](QWidget *) -> QWidget * {
    if (const SettingsFormMaker &make = settingsFormMaker()) return make(form);
    return new EngineFormScreen(
        u"settingsFormScreen"_s, form.title, form.subtitle, u"Save"_s, form.fields(),
        [form](KavrelApi &api) -> QCoro::Task<Json> {
          // a read that fails is an error on screen, never an empty form that would be saved
          co_return settingsStartValues(form, co_await loadSettingsDocument(api, form.path()));
        },
        [form](KavrelApi &api, Json values) -> QCoro::Task<QString> {
          // The pointer is to the form captured in this lambda. It stays valid through the save
          // because send holds a copy of the submit function until the await ends.
          co_return co_await saveSettingsForm(api, &form, std::move(values));
        });
  };
}

} // namespace kavrel
