/*
 * Edits one subscription plan on a page of three cards and sends it to the control plane, or
 * deletes it. Until then p_ holds the working copy of the plan, mods_ and feats_ the chosen keys,
 * and the line edits their own text; save() brings them together through planSaveBody. The module
 * and feature rows are redrawn from mods_ and feats_ after a click instead of being updated box by
 * box. save() and remove() each raise a flag that disables both buttons, test a QPointer after
 * their waits, and on success end in leave(), which reports a message and pops the page.
 */
#include "features/superadmin/plan_editor_screen.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/plan_editing.h"
#include "core/tenancy/plan_figures.h"
#include "core/values/field_read.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb kAmber = opaque(0xB45309);

QLineEdit *field(QVBoxLayout *col, const QString &label, const QString &text, const QString &name,
                 const QString &helper = {}, const QString &hint = {}) {
  auto *f = new CpField({.label = label, .hint = hint, .helperText = helper});
  f->edit()->setObjectName(name);
  f->edit()->setText(text);
  col->addWidget(f);
  return f->edit();
}

QFrame *divider(QWidget *parent) {
  auto *rule = new QFrame(parent);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: #E3EAF8;"_s);
  return rule;
}

// A click on a box's title ticks the box.
class ClickThrough : public QObject {
public:
  // Parented to the label, so it is destroyed along with it and needs no other owner. The box may
  // be destroyed first, hence the QPointer.
  ClickThrough(QLabel *label, QCheckBox *box) : QObject(label), box_(box) {
    label->installEventFilter(this);
    label->setCursor(Qt::PointingHandCursor);
  }
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::MouseButtonRelease || !box_) return false;
    // click() toggles the box and emits clicked as a real press does, so the handler connected in
    // check() runs; setChecked() would not emit that signal.
    box_->click();
    return true;
  }

private:
  QPointer<QCheckBox> box_;
};

QWidget *column(QVBoxLayout *&col) {
  auto *w = new QWidget;
  col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  return w;
}

} // namespace

PlanEditorScreen::PlanEditorScreen(std::optional<Json> plan, std::vector<Json> catalogue,
                                   std::optional<QString> catalogueError, std::vector<Json> features, QWidget *parent)
    : QWidget(parent), isNew_(!plan), p_(planWorkingMap(plan)), catalogue_(std::move(catalogue)),
      catalogueError_(std::move(catalogueError)), features_(std::move(features)) {
  setObjectName(u"planEditor"_s);
  // The cards below draw from these two, so both are filled first. They express "everything"
  // differently: no value in mods_ means every module and an empty list means the core only,
  // whereas an empty feats_ means every feature.
  mods_ = planModuleKeys(p_);
  feats_ = planFeatureKeys(p_);

  QList<QWidget *> actions;
  if (!isNew_) {
    deleteButton_ = kvBarButton(KvIcon::trash, u"deletePlan"_s, u"Delete plan"_s, this);
    QPointer<PlanEditorScreen> self(this);
    connect(deleteButton_, &QToolButton::clicked, this, [self] {
      if (self) self->remove();
    });
    actions << deleteButton_;
  }
  const QString title = isNew_ ? u"New plan"_s : u"Edit "_s + fieldText(*plan, "name");

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(12, 12, 12, 32);
  col->setSpacing(0);
  col->addWidget(planCard());
  col->addWidget(modulesCard());
  col->addWidget(aiCard());
  error_ = plainLine(QString(), page, Kv::danger, 13, 600);
  error_->setObjectName(u"planError"_s);
  error_->hide();
  col->addWidget(error_);
  col->addSpacing(8);
  saveButton_ = new QPushButton(u"Save plan"_s, page);
  saveButton_->setObjectName(u"savePlan"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  saveButton_->setIcon(kvKeyIcon(u"save"_s, Qt::white));
  saveButton_->setAccessibleName(u"Save plan"_s);
  QPointer<PlanEditorScreen> self(this);
  connect(saveButton_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  col->addWidget(saveButton_);
  col->addStretch(1);
  // Has to follow the three cards, which assign these pointers. The enabled test gives Return the
  // same limits as the button: no save while a request is running or while the code or name is
  // blank.
  for (QLineEdit *e : {code_, name_, desc_, price_, currency_, tokens_, userTokens_, trial_})
    connect(e, &QLineEdit::returnPressed, this, [self] {
      if (self && self->saveButton_->isEnabled()) self->save();
    });

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = title, .actions = actions}, this));
  outer->addWidget(readableScroll(page, 560), 1);
  QPalette pale = palette();
  pale.setColor(QPalette::Window, QColor(0xF5F8FF));
  setPalette(pale);
  setAutoFillBackground(true);
  syncButtons();
}

QWidget *PlanEditorScreen::planCard() {
  QVBoxLayout *col = nullptr;
  QWidget *body = column(col);
  code_ = field(col, u"Code"_s, fieldText(p_, "code"), u"planCode"_s, u"Lowercase, permanent"_s);
  // Plans are saved under their code, so a changed code on an existing plan would write a second
  // plan instead of renaming this one.
  code_->setEnabled(isNew_);
  name_ = field(col, u"Name"_s, fieldText(p_, "name"), u"planName"_s);
  price_ = field(col, u"Price per month"_s, planPriceField(p_), u"planPrice"_s, {}, u"0"_s);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QString currency = fieldText(p_, "currency");
  currency_ = field(col, u"Currency"_s, currency.isEmpty() ? u"INR"_s : currency, u"planCurrency"_s);
  desc_ = field(col, u"Description"_s, fieldText(p_, "description"), u"planDescription"_s);
  // Connected after field() has set the texts: a textChanged from that would reach syncButtons
  // before saveButton_ is made.
  for (QLineEdit *e : {code_, name_})
    connect(e, &QLineEdit::textChanged, this, [this] { syncButtons(); });
  col->addWidget(check(u"Offered to new schools"_s, {}, p_.value("active", Json()) == Json(true) ? Qt::Checked : Qt::Unchecked,
                       [this](bool on) { p_["active"] = on; }, u"planActive"_s));
  return new KvCard(body, u"Plan"_s);
}

QWidget *PlanEditorScreen::modulesCard() {
  QVBoxLayout *col = nullptr;
  QWidget *body = column(col);
  col->addWidget(plainLine(u"The core ERP (students, staff, classes, attendance, timetable, leave, announcements, settings) is "
                           "in every plan. A module left out is hidden in the school's portals, and its server refuses it."_s,
                           body, Kv::secondary, 12.5));
  moduleBox_ = new QVBoxLayout;
  moduleBox_->setContentsMargins(0, 6, 0, 0);
  moduleBox_->setSpacing(2);
  col->addLayout(moduleBox_);
  drawModules();
  return new KvCard(body, u"ERP modules"_s);
}

// Redraws the module rows from mods_. After a catalogue error just the message appears and mods_
// stays as loaded, so save() still passes on the plan's existing choice. The callbacks call this
// again from within a box's clicked signal, so clearLayout has to leave that box alive until the
// signal returns.
void PlanEditorScreen::drawModules() {
  clearLayout(moduleBox_);
  if (catalogueError_) {
    QLabel *error = plainLine(*catalogueError_, nullptr, Kv::danger, 13);
    error->setObjectName(u"catalogueError"_s);
    moduleBox_->addWidget(error);
    return;
  }
  moduleBox_->addWidget(check(u"Every module, including ones added later"_s, {}, mods_ ? Qt::Unchecked : Qt::Checked,
                              [this](bool on) {
                                // Unticking turns "every" into an explicit list of the keys now in
                                // the catalogue: with modules a, b and c it becomes [a, b, c], all
                                // ticked, and a module d added later is not part of it.
                                if (on) mods_.reset();
                                else mods_ = keysOf(catalogue_);
                                drawModules();
                              },
                              u"everyModule"_s));
  // The rows below exist only while mods_ has a value, which is what lets their callbacks
  // dereference it.
  if (!mods_) return;
  for (const ModuleGroup &group : moduleGroups(catalogue_)) {
    moduleBox_->addWidget(divider(nullptr));
    const GroupTick tick = groupTick(group, *mods_);
    const Qt::CheckState state = tick == GroupTick::all ? Qt::Checked : tick == GroupTick::some ? Qt::PartiallyChecked : Qt::Unchecked;
    // The group is copied into the callback, which runs long after this loop and its reference
    // have ended.
    moduleBox_->addWidget(check(group.category.toUpper(), {}, state,
                                [this, group](bool) {
                                  toggleGroup(*mods_, group);
                                  drawModules();
                                },
                                u"group-"_s + group.category));
    for (const Json &m : group.modules) {
      const QString key = fieldText(m, "key");
      moduleBox_->addWidget(check(fieldText(m, "label"), fieldText(m, "description"),
                                  mods_->contains(key) ? Qt::Checked : Qt::Unchecked,
                                  [this, key](bool) {
                                    toggleKey(*mods_, key);
                                    drawModules();
                                  },
                                  u"module-"_s + key, 16));
    }
  }
  // An empty list is a valid choice and differs from no value at all: it grants no optional
  // module, so the page says so.
  if (mods_->isEmpty()) {
    QLabel *core = plainLine(u"No modules ticked: schools on this plan get the core ERP only."_s, nullptr, kAmber, 12.5, 600);
    core->setObjectName(u"coreOnly"_s);
    moduleBox_->addWidget(core);
  }
}

QWidget *PlanEditorScreen::aiCard() {
  QVBoxLayout *col = nullptr;
  QWidget *body = column(col);
  col->addWidget(check(u"AI included"_s, {}, p_.value("ai_enabled", Json()) == Json(true) ? Qt::Checked : Qt::Unchecked,
                       [this](bool on) {
                         p_["ai_enabled"] = on;
                         drawAi();
                       },
                       u"aiIncluded"_s));
  aiMore_ = new QWidget(body);
  auto *more = new QVBoxLayout(aiMore_);
  more->setContentsMargins(0, 0, 0, 0);
  more->setSpacing(4);
  more->addWidget(divider(aiMore_));
  featureBox_ = new QVBoxLayout;
  featureBox_->setSpacing(2);
  more->addLayout(featureBox_);
  more->addSpacing(8);
  tokens_ = field(more, u"School tokens / month"_s, QString::number(planNumber(p_, "ai_monthly_tokens")), u"planTokens"_s,
                  u"0 = no limit"_s);
  userTokens_ = field(more, u"Per person / month"_s, QString::number(planNumber(p_, "ai_user_monthly_tokens")),
                      u"planUserTokens"_s, u"0 = no limit"_s);
  trial_ = field(more, u"Assistant free chats"_s, QString::number(planNumber(p_, "ai_trial_chats")), u"planTrial"_s,
                 u"0 = no trial wall"_s);
  for (QLineEdit *e : {tokens_, userTokens_, trial_}) e->setInputMethodHints(Qt::ImhDigitsOnly);
  col->addWidget(aiMore_);
  drawAi();
  return new KvCard(body, u"AI"_s);
}

// Redraws the feature rows from feats_. An empty list stands for every feature, so there is no way
// to hold "none": unticking the last feature empties the list, and the redraw ticks the top box
// and drops the single rows.
void PlanEditorScreen::drawAi() {
  // the feature choice and the numbers stay while hidden, and are sent with the plan
  aiMore_->setVisible(p_.value("ai_enabled", Json()) == Json(true));
  clearLayout(featureBox_);
  featureBox_->addWidget(check(u"Every AI feature, including ones added later"_s, {}, feats_.isEmpty() ? Qt::Checked : Qt::Unchecked,
                               [this](bool on) {
                                 if (on) feats_.clear();
                                 else feats_ = keysOf(features_);
                                 drawAi();
                               },
                               u"everyFeature"_s));
  if (feats_.isEmpty()) return;
  for (const Json &f : features_) {
    const QString key = fieldText(f, "key");
    featureBox_->addWidget(check(fieldText(f, "label"), {}, feats_.contains(key) ? Qt::Checked : Qt::Unchecked,
                                 [this, key](bool) {
                                   toggleKey(feats_, key);
                                   drawAi();
                                 },
                                 u"feature-"_s + key, 16));
  }
}

QWidget *PlanEditorScreen::check(const QString &title, const QString &subtitle, Qt::CheckState state,
                                 std::function<void(bool)> onChange, const QString &name, int indent) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(indent, 2, 0, 2);
  line->setSpacing(8);
  // the box holds no text of its own, so a long title wraps beside it on a narrow window
  auto *box = new QCheckBox(row);
  box->setObjectName(name);
  box->setAccessibleName(title);
  // Only a partly ticked group is tristate; on other rows that mode would make clicks step through
  // the partial state as well.
  box->setTristate(state == Qt::PartiallyChecked);
  box->setCheckState(state);
  line->addWidget(box, 0, Qt::AlignTop);
  auto *words = new QVBoxLayout;
  words->setSpacing(0);
  QLabel *label = plainLine(title, row, Kv::ink, 13.5);
  new ClickThrough(label, box);
  words->addWidget(label);
  if (!subtitle.isEmpty()) words->addWidget(plainLine(subtitle, row, Kv::muted, 12));
  line->addLayout(words, 1);
  QPointer<PlanEditorScreen> self(this);
  connect(box, &QCheckBox::clicked, this, [self, state, name, onChange = std::move(onChange)] {
    if (!self) return;
    onChange(state != Qt::Checked);
    // the rows are drawn again: the same box keeps the keyboard
    QTimer::singleShot(0, self, [self, name] {
      if (!self) return;
      // A removed row may still be a child under the same name, so the first box not hidden within
      // the page is taken. If the redraw left no such row, as after unticking the last feature,
      // focus is not set.
      for (QCheckBox *b : self->findChildren<QCheckBox *>(name))
        if (b->isVisibleTo(self)) return b->setFocus();
    });
  });
  return row;
}

// Decides in one place what can be pressed; it runs when the code or name text changes and after
// each change of a busy flag. A code made of spaces counts as blank. deleteButton_ is null for a
// new plan.
void PlanEditorScreen::syncButtons() {
  const bool ready = !code_->text().trimmed().isEmpty() && !name_->text().trimmed().isEmpty();
  saveButton_->setEnabled(!busy() && ready);
  if (deleteButton_) deleteButton_->setEnabled(!busy());
}

// isVisible() is also false while the page itself is not shown, so a stored error reads as empty
// then.
QString PlanEditorScreen::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void PlanEditorScreen::setError(const QString &text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

// result_ is set before the signal, so a listener can already read result(). Popping comes last,
// because the page may be on its way out from then on.
void PlanEditorScreen::leave(const QString &message) {
  result_ = message;
  Q_EMIT left(message);
  popPageOf(this);
}

QCoro::Task<void> PlanEditorScreen::save() {
  if (busy()) co_return;
  PlanFormTexts form{.code = code_->text(),
                     .name = name_->text(),
                     .description = desc_->text(),
                     .price = price_->text(),
                     .currency = currency_->text(),
                     .tokens = tokens_->text(),
                     .userTokens = userTokens_->text(),
                     .trialChats = trial_->text(),
                     .modules = mods_,
                     .features = feats_};
  PlanSave checked = planSaveBody(p_, form);
  if (checked.problem) {
    setError(*checked.problem);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // Raised once no early return for a bad form or a missing client is left. From here the flag is
  // lowered after the try block on success and failure alike, unless the page is gone.
  saving_ = true;
  setError({});
  saveButton_->setIcon(QIcon());
  syncButtons();
  QPointer<PlanEditorScreen> self(this);
  ControlPlaneApi cp(once(this, *client));
  // Gathers both kinds of refusal, a code already in use and an exception from either request; if
  // it is still empty after the try block, the plan was saved.
  QString failure;
  try {
    // a new plan never writes over one that holds its code: the plans are read as they are now
    if (isNew_)
      failure = takenPlanCode(co_await ControlPlaneApi(client->fresh()).plans(), textOf(checked.body.value("code", Json())))
                    .value_or(QString());
    if (failure.isEmpty()) co_await cp.savePlan(std::move(checked.body));
  } catch (...) {
    failure = cpErrorText(std::current_exception());
  }
  if (!self) co_return;
  saving_ = false;
  saveButton_->setIcon(kvKeyIcon(u"save"_s, Qt::white));
  syncButtons();
  if (!failure.isEmpty()) {
    setError(failure);
    co_return;
  }
  leave(isNew_ ? u"Plan created."_s : u"Plan saved — every school on it has the new modules and AI settings."_s);
}

QCoro::Task<void> PlanEditorScreen::remove() {
  if (busy() || isNew_) co_return;
  // The dialog can outlast the page, so self is tested before anything else. deleting_ is raised
  // only after a yes, which leaves the buttons as they were when the user cancels.
  QPointer<PlanEditorScreen> self(this);
  ConfirmArgs ask{.title = u"Delete plan?"_s,
                  .text = u"Delete "_s + fieldText(p_, "name") +
                          u"? A plan schools are on cannot be deleted — move them first, or untick \"Offered to new schools\"."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool sure = co_await confirmDialog(this, std::move(ask));
  if (!self || !sure) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  deleting_ = true;
  setError({});
  syncButtons();
  ControlPlaneApi cp(once(this, *client));
  const QString code = fieldText(p_, "code");
  QString failure;
  try {
    co_await cp.deletePlan(code);
  } catch (...) {
    failure = cpErrorText(std::current_exception());
  }
  if (!self) co_return;
  deleting_ = false;
  syncButtons();
  // A refusal, such as for a plan that schools are still on, keeps the page open with the message;
  // only a deletion that went through leaves it.
  if (!failure.isEmpty()) {
    setError(failure);
    co_return;
  }
  leave(u"Plan deleted."_s);
}

} // namespace kavrel::superadmin
