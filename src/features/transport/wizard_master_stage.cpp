/*
 * Runs one add, edit and remove screen for whichever record kind the stage was built with, taking
 * its wording, fields and module name from masterKind(). edit() loads a row into the line edits
 * and sets editing_; save() reads them back, has masterProblem() check them and masterData() build
 * the record, then hands the request to stageWrite() with a reset callback and the wizard's reload
 * callback. Fresh rows arrive through setLists(), which redraws the list and leaves a half-typed
 * form alone. editing_ decides between update and create, and saving_ stops a second save while
 * one is running.
 */
#include "features/transport/wizard_master_stage.h"

#include "core/api/ops_api.h"
#include "core/hostel/ht_values.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/transport/ht_common.h"
#include "features/transport/transport_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

MasterStage::MasterStage(MasterKind kind, std::vector<Json> rows, WizardReload onChanged, QWidget *parent)
    : WizardStage(parent), kind_(kind), rows_(std::move(rows)), onChanged_(std::move(onChanged)) {
  const MasterKindInfo &info = masterKind(kind_);
  setObjectName(u"masterStage"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new WizardNotice(info.intro, KvTone::brand));

  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  // Goes null when the stage is destroyed, so the handlers below can test it before touching the
  // stage.
  QPointer<MasterStage> self(this);
  for (const MasterField &spec : info.fields) {
    auto *e = new QLineEdit;
    e->setObjectName(u"master_"_s + spec.key);
    e->setPlaceholderText(spec.hint);
    const QString label = spec.label + (spec.optional ? u" (optional)"_s : QString());
    if (spec.phone) e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (spec.numeric) {
      e->setInputMethodHints(Qt::ImhDigitsOnly);
      keepNumberText(e, spec.keepsPoint);
    }
    connect(e, &QLineEdit::returnPressed, this, [self] {
      if (self) self->save();
    });
    // The spec key is the link between widget and record: save() collects the text under it and
    // edit() fills the field by it.
    fields_.insert(spec.key, e);
    f->addWidget(new FieldLabel(label, e));
  }
  error_ = new HtFormError;
  f->addWidget(error_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = wizardButton(u"Cancel"_s, QString(), u"text"_s, u"masterCancel"_s);
  connect(cancel_, &QPushButton::clicked, this, [self] {
    if (self) self->reset();
  });
  buttons->addWidget(cancel_);
  save_ = wizardButton(u"Add"_s, u"plus"_s, u"filled"_s, u"masterSave"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  buttons->addWidget(save_);
  f->addLayout(buttons);
  formCard_ = new KvCard(form, u"Add a "_s + info.noun);
  col->addWidget(formCard_);

  auto *list = new QWidget;
  list_ = new QVBoxLayout(list);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(6);
  listCard_ = new KvCard(list, info.title);
  col->addWidget(listCard_);
  // Both draw calls use the cards, buttons and layout built above, so they have to come last.
  drawForm();
  drawList();
}

// Keeps only the list of this stage's own kind. The form and editing_ are not touched, so a reload
// does not discard typing.
void MasterStage::setLists(const WizardLists &lists) {
  rows_ = kind_ == MasterKind::buses ? lists.vehicles : kind_ == MasterKind::drivers ? lists.drivers : lists.stoppages;
  drawList();
}

QString MasterStage::errorText() const { return error_->text(); }

void MasterStage::setError(const QString &text) {
  error_->setText(text);
  // the banner grows above the button just pressed: keep that button in sight
  if (!text.isEmpty()) keepInSight(error_, save_);
}

// Derives title, label, icon and button state from editing_ and saving_, so it must run after
// either changes. While an edit is being saved the button reads "Saving…" and the title still says
// "Edit".
void MasterStage::drawForm() {
  const MasterKindInfo &info = masterKind(kind_);
  formCard_->titleLabel()->setText(editing_ ? u"Edit "_s + info.noun : u"Add a "_s + info.noun);
  cancel_->setVisible(bool(editing_));
  const QString label = saving_ ? u"Saving…"_s : editing_ ? u"Save"_s : u"Add"_s;
  save_->setText(label);
  save_->setAccessibleName(label);
  save_->setIcon(kvKeyIcon(editing_ ? u"save"_s : u"plus"_s, Kv::white));
  save_->setEnabled(!saving_);
}

void MasterStage::drawList() {
  const MasterKindInfo &info = masterKind(kind_);
  clearLayout(list_);
  listCard_->titleLabel()->setText(info.title + u" ("_s + QString::number(rows_.size()) + u")"_s);
  if (rows_.empty()) {
    QLabel *none = plainLine(u"None yet. Add your first "_s + info.noun + u" above."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"masterNone"_s);
    list_->addWidget(none);
    return;
  }
  QPointer<MasterStage> self(this);
  for (const Json &row : rows_) {
    const auto [title, subtitle] = masterLine(kind_, transport::recordData(row));
    // The handlers keep their own copy of the row, because setLists() replaces rows_ and a
    // reference into it would dangle.
    QWidget *ends = editRemoveButtons(u"Edit "_s + title, u"Remove "_s + title, u"master"_s, [self, row] {
      if (self) self->edit(row);
    }, [self, row] {
      if (self) self->remove(row);
    });
    const KvIcon icon = kind_ == MasterKind::drivers ? KvIcon::person : kind_ == MasterKind::buses ? KvIcon::swap : KvIcon::checkCircle;
    auto *line = new PlatformRow({.icon = icon, .title = title, .subtitle = subtitle, .trailing = ends});
    line->setObjectName(u"masterRow"_s);
    list_->addWidget(line);
  }
}

// The id sits on the outer row, while the form values come from the data inside it that
// recordData() returns.
void MasterStage::edit(const Json &row) {
  editing_ = htTxt(htAt(row, "id"));
  const FormValues form = masterForm(kind_, transport::recordData(row));
  for (auto it = fields_.begin(); it != fields_.end(); ++it) it.value()->setText(form.value(it.key()));
  setError({});
  drawForm();
  if (!masterKind(kind_).fields.empty()) fields_.value(masterKind(kind_).fields.front().key)->setFocus();
}

void MasterStage::reset() {
  for (QLineEdit *e : std::as_const(fields_)) e->clear();
  editing_.reset();
  setError({});
  drawForm();
}

QCoro::Task<void> MasterStage::save() {
  // Enter in a field reaches save() even while the button is disabled, so the flag has to be
  // checked here too.
  if (saving_) co_return;
  FormValues form;
  for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) form.insert(it.key(), it.value()->text());
  // editing_ goes along so that a driver is not reported as a duplicate of its own record.
  if (auto problem = masterProblem(kind_, form, rows_, editing_)) {
    setError(*problem);
    co_return;
  }
  QPointer<MasterStage> self(this);
  saving_ = true;
  setError({});
  drawForm();
  const QString module = masterKind(kind_).module;
  // Copied because Cancel and the row buttons still work during the request and can change
  // editing_; the write stays tied to the record it began with.
  const std::optional<QString> editing = editing_;
  std::optional<Json> stored;
  if (editing) {
    // Starts as an empty object, so if the id is no longer in rows_ masterData() falls back to its
    // defaults for the keys the form does not show.
    stored = Json::object();
    for (const Json &row : rows_)
      if (htTxt(htAt(row, "id")) == *editing) {
        stored = transport::recordData(row);
        break;
      }
  }
  const Json data = masterData(kind_, form, stored);
  StageSend send = [module, editing, data](ApiClient &c) -> QCoro::Task<Json> {
    OpsApi ops(c);
    if (editing) co_return co_await ops.updateModuleRecord(module, *editing, data);
    co_return co_await ops.createModuleRecord(module, data);
  };
  std::function<void()> done = [self] {
    if (self) self->reset();
  };
  const QString fallback = u"Could not save"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  // The stage may have been destroyed during the await; no member may be read before this check.
  if (!self) co_return;
  // On failure the typed text and editing_ stay as they are, so the user can correct and save
  // again.
  if (failure) setError(*failure);
  saving_ = false;
  drawForm();
}

// The row is taken by value so that it lives in the coroutine frame; the button handler that
// supplied it may be gone before the dialog is answered.
QCoro::Task<void> MasterStage::remove(Json row) {
  QPointer<MasterStage> self(this);
  const QString title = masterLine(kind_, transport::recordData(row)).first;
  const QString question = u"Remove "_s + title + u"?"_s;
  const bool yes = co_await confirmRemoval(this, question);
  if (!yes || !self) co_return;
  const QString id = htTxt(htAt(row, "id"));
  const QString module = masterKind(kind_).module;
  StageSend send = [module, id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).deleteModuleRecord(module, id); };
  std::function<void()> done = [self, id] {
    // Clears the form only if it was editing the removed record; a draft of another record is
    // kept.
    if (self && self->editing_ == id) self->reset();
  };
  const QString fallback = u"Could not remove"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  if (self && failure) setError(*failure);
}

} // namespace kavrel::hostel
