/*
 * Implements two form sheets that write AI settings through ControlPlaneApi. The model sheet keeps
 * a working record in m_: the provider and the checkboxes update it as they change, while the text
 * fields are merged in only on submit. The key sheet sends a typed key and an endpoint for one
 * provider. In both, follow() decides whether the submit button is enabled, and a Saving object
 * marks the time the write is out.
 */
#include "features/superadmin/ai_model_sheets.h"

#include "core/api/control_plane_api.h"
#include "core/forms/form_problem.h"
#include "core/tenancy/ai_console.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

const QString kPriceProblem = u"Prices are numbers of zero or more (USD per million)."_s;

// The name goes on the inner line edit, not on the CpField around it, which is what lets
// AiModelSheet::field() find the edit by name.
QLineEdit *sheetLine(FormSheet *sheet, const QString &name, CpFieldArgs args) {
  auto *field = new CpField(std::move(args));
  field->edit()->setObjectName(name);
  sheet->addWidget(field);
  return field->edit();
}

// A typed price: an empty field is 0; anything that is no number of zero or more is refused
// with the sheet's own sentence, a price past the reader's bounds with the reader's.
double typedPrice(const QString &text, const QString &label) {
  const QString t = text.trimmed();
  // A blank field is read as "0" and gives 0. For the two faults below the reader's own problem
  // text is used, so readBounded has to set it for them; other faults give the general sentence.
  const BoundedNumber n = readBounded(t.isEmpty() ? u"0"_s : t, label, rateRule());
  if (n.ok()) return *n.value;
  if (n.fault == NumberFault::decimals || n.fault == NumberFault::aboveMax) throw FormProblem(*n.problem + u"."_s);
  throw FormProblem(kPriceProblem);
}

// "Save" while idle, the busy word while the write is out; Cancel waits for the reply.
struct Saving {
  // Keep this as a named local in submit(): the destructor restores the buttons when the coroutine
  // ends, by return or by exception, while a temporary would restore them before the reply. The
  // pointer is guarded because the sheet may be gone by then.
  QPointer<FormSheet> sheet;
  QString idle;
  Saving(FormSheet *s, QString idleText) : sheet(s), idle(std::move(idleText)) {
    sheet->submitButton()->setText(u"Saving…"_s);
    if (auto *cancel = sheet->findChild<QPushButton *>(u"cancel"_s)) cancel->setEnabled(false);
  }
  ~Saving() {
    if (!sheet) return;
    sheet->submitButton()->setText(idle);
    if (auto *cancel = sheet->findChild<QPushButton *>(u"cancel"_s)) cancel->setEnabled(true);
  }
};

// Fills in a general sentence for an empty message, so the user does not see a blank failure.
QString sheetFailure(const QString &message) { return message.isEmpty() ? u"Something went wrong."_s : message; }

} // namespace

// The title reads the parameter because the base is initialised before given_; the std::move into
// given_ comes after it. isNew() cannot be used there for the same reason.
AiModelSheet::AiModelSheet(ApiClient &client, std::optional<Json> model, QWidget *parent)
    : FormSheet(model && !fieldText(*model, "id").isEmpty() ? u"Edit "_s + fieldText(*model, "label") : u"Add a model"_s,
                u"Save"_s, parent),
      client_(client), given_(std::move(model)) {
  setObjectName(u"aiModelSheet"_s);
  setFailureInSheet(true);
  // Defaults come first and the given record is laid over them. A record without "vision"
  // therefore opens with it on, and members this sheet has no field for stay in m_ and are sent
  // back on submit.
  m_ = Json{{"provider", "openai"}, {"model", ""}, {"label", ""}, {"input_price_per_m", 0},
            {"output_price_per_m", 0}, {"vision", true}, {"enabled", true}};
  if (given_ && given_->is_object())
    for (auto it = given_->begin(); it != given_->end(); ++it) m_[it.key()] = it.value();
  if (!isNew()) {
    // the id leads the record as the server keeps it
    Json ordered = Json{{"id", (*given_)["id"]}};
    for (auto it = m_.begin(); it != m_.end(); ++it)
      if (it.key() != "id") ordered[it.key()] = it.value();
    m_ = std::move(ordered);
  }

  QPointer<AiModelSheet> self(this);
  std::vector<Choice> providers;
  for (const QString &p : aiProviders()) providers.push_back({p, aiProviderName(p)});
  const QString provider = fieldText(m_, "provider");
  // A provider outside the known list leaves the picker without a choice, but m_ keeps the old
  // value and submit sends it unless the user picks another.
  const bool known = std::find(aiProviders().begin(), aiProviders().end(), provider) != aiProviders().end();
  auto *picker = new KvPicker({.label = u"Provider"_s,
                               .value = known ? std::optional<QString>(provider) : std::nullopt,
                               .choices = providers,
                               .onChanged = [self](QString p) { if (self) self->pickProvider(p); },
                               .labelAbove = true});
  picker->setObjectName(u"provider"_s);
  addWidget(picker);
  const auto redraw = [self](const QString &) { if (self) self->follow(); };
  model_ = sheetLine(this, u"modelName"_s,
                     {.label = u"Model name"_s, .helperText = u"Exactly as the provider names it, e.g. gpt-4o"_s, .onChanged = redraw});
  model_->setText(fieldText(m_, "model"));
  label_ = sheetLine(this, u"modelLabel"_s, {.label = u"Label"_s, .onChanged = redraw});
  label_->setText(fieldText(m_, "label"));
  inPrice_ = sheetLine(this, u"inputPrice"_s, {.label = u"USD per million input tokens"_s});
  inPrice_->setText(aiPriceField(m_["input_price_per_m"]));
  inPrice_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  inGuide_ = plainLine(u"Sarvam bills per character: enter USD per million characters"_s, nullptr, Kv::muted, 12);
  inGuide_->setObjectName(u"inputGuidance"_s);
  addWidget(inGuide_);
  outPrice_ = sheetLine(this, u"outputPrice"_s, {.label = u"USD per million output tokens"_s});
  outPrice_->setText(aiPriceField(m_["output_price_per_m"]));
  outPrice_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  for (const auto &[key, text, name] : {std::tuple{"vision", u"Reads images and PDFs"_s, u"vision"_s},
                                        std::tuple{"enabled", u"Available for routing"_s, u"enabled"_s}}) {
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    // Only a JSON true ticks the box; 1 or "true" does not. The signal is connected after this, so
    // setting the first state does not write to m_.
    box->setChecked(m_.value(key, Json()) == Json(true));
    const std::string k = key;
    connect(box, &QCheckBox::toggled, this, [self, k](bool on) {
      if (self) self->m_[k] = on;
    });
    addWidget(box);
  }
  follow();
}

// A record without an id also counts as new: {"label": "A"} prefills the label, yet the sheet is
// titled "Add a model" and submit adds it.
bool AiModelSheet::isNew() const { return !given_ || fieldText(*given_, "id").isEmpty(); }

QLineEdit *AiModelSheet::field(const QString &name) const { return findChild<QLineEdit *>(name); }

void AiModelSheet::pickProvider(const QString &provider) {
  m_["provider"] = ss(provider);
  follow();
}

void AiModelSheet::follow() {
  if (!model_ || !label_ || !inGuide_) return; // still being built
  inGuide_->setVisible(fieldText(m_, "provider") == u"sarvam");
  // While a write is out the button is left alone, so typing cannot enable it for a second submit.
  if (!busy())
    submitButton()->setEnabled(!model_->text().trimmed().isEmpty() && !label_->text().trimmed().isEmpty());
}

QString AiModelSheet::failureText(const QString &message) const { return sheetFailure(message); }

// Ignores the values handed in and reads the sheet's own fields. Both prices are parsed before
// Saving and the API object exist, so a refused price throws with nothing sent. The body starts as
// a copy of m_, which leaves the working record unchanged if the write fails and the user tries
// again.
QCoro::Task<void> AiModelSheet::submit(Json) {
  const double in = typedPrice(inPrice_->text(), u"USD per million input tokens"_s);
  const double out = typedPrice(outPrice_->text(), u"USD per million output tokens"_s);
  Json body = m_;
  body["model"] = ss(model_->text().trimmed());
  body["label"] = ss(label_->text().trimmed());
  body["input_price_per_m"] = in;
  body["output_price_per_m"] = out;
  Saving saving(this, u"Save"_s);
  ControlPlaneApi cp(sheetWrites(client_));
  if (isNew()) {
    auto adding = cp.addAiModel(std::move(body));
    co_await std::move(adding);
  } else {
    auto updating = cp.updateAiModel(fieldText(*given_, "id"), std::move(body));
    co_await std::move(updating);
  }
}

AiKeySheet::AiKeySheet(ApiClient &client, Json keyRow, QWidget *parent)
    : FormSheet(aiProviderName(fieldText(keyRow, "provider")) + u" key"_s, u"Save key"_s, parent), client_(client),
      row_(std::move(keyRow)) {
  setObjectName(u"aiKeySheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"Stored encrypted. It is never shown again."_s, nullptr, Kv::muted, 12.5));
  QPointer<AiKeySheet> self(this);
  // the field opens empty: a stored key never comes back to the client
  key_ = sheetLine(this, u"apiKey"_s,
                   {.label = u"API key"_s, .obscure = true, .onChanged = [self](const QString &) { if (self) self->follow(); }});
  const QString base = fieldText(row_, "base_url");
  endpoint_ = sheetLine(this, u"endpoint"_s,
                        {.label = u"Endpoint (optional)"_s,
                         .helperText = u"Leave blank for "_s + (base.isEmpty() ? u"the provider default"_s : base)});
  endpoint_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  follow();
}

void AiKeySheet::follow() {
  if (!key_) return;
  // Spaces around the key do not count: " abcdefg " has 7 characters after trimming and keeps the
  // button disabled. submit() repeats the limit of 8, so change both together.
  if (!busy()) submitButton()->setEnabled(key_->text().trimmed().size() >= 8);
}

QString AiKeySheet::failureText(const QString &message) const { return sheetFailure(message); }

QCoro::Task<void> AiKeySheet::submit(Json) {
  const QString key = key_->text().trimmed();
  if (key.size() < 8) throw FormProblem(QString());
  Saving saving(this, u"Save key"_s);
  ControlPlaneApi cp(sheetWrites(client_));
  // The endpoint is sent even when blank, as an empty string.
  auto storing = cp.setAiKey(fieldText(row_, "provider"), key, endpoint_->text().trimmed());
  co_await std::move(storing);
}

// Accepting and rejecting a dialog both pass through done(), so one override covers each way of
// closing. submit() holds its own copy of the key, so clearing the field does not alter a write.
void AiKeySheet::done(int result) {
  // the typed key leaves memory with the sheet, whichever way it closes
  key_->clear();
  FormSheet::done(result);
}

} // namespace kavrel::superadmin
