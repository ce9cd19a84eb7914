/*
 * Shows the subscription plans as a column of cards and opens an editor for a new or an existing
 * one. A load runs fetch, which gathers plans, modules and AI features into one Json object, and
 * then present, which copies that object into the members and rebuilds the cards from them. The
 * editor is handed the same members, so it works from what the last read brought. When it closes
 * with a message, the message is shown and the list is read again.
 */
#include "features/superadmin/plans_screen.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/plan_figures.h"
#include "core/values/field_read.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/page_wait.h"
#include "features/common/field_parts.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/superadmin/plan_editor_screen.h"
#include "features/superadmin/platform_kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// A figure of 0 means there is no cap, so it reads "no limit" and not as an allowance of zero
// tokens.
QString allowance(qint64 tokens) { return tokens ? fmtTokens(double(tokens)) + u" tokens/month"_s : u"no limit"_s; }

} // namespace

PlansScreen::PlansScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"plansScreen"_s);
  makePanel(u"Loading the plans"_s);
  sayFailure(u"Couldn't load plans."_s);
  // rows_ is passed by reference and set in this call; present adds the cards to it and needs it
  // in place.
  setRowsPage(u"Each plan: its price, the ERP modules it includes, and the AI it carries. Saving a plan "
              "sends the change to every school on it."_s,
              rows_, {16, 8, 16, 24});
  // The pointer turns null when the screen is destroyed, so a late press of the button does
  // nothing.
  QPointer<PlansScreen> self(this);
  auto *scaffold = new PlatformScaffold(u"Plans"_s, panel_, [self] {
    if (self) self->edit(std::nullopt);
  }, u"New plan"_s);
  add_ = scaffold->addButton();
  add_->setObjectName(u"newPlan"_s);
  add_->hide(); // offered once a plan list has been read
  placeScaffold(this, scaffold);
}

// The plan list is the one read that has to succeed: its exception leaves the coroutine, while a
// failed module or feature read leaves an empty array. Each read is awaited before the next one
// starts.
QCoro::Task<Json> PlansScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // Takes the flag and clears it in one step, so a forced load covers one fetch and a later one
  // goes the ordinary way.
  const bool fresh = std::exchange(fresh_, false);
  ControlPlaneApi cp(fresh ? client->fresh() : *client);
  Json out = Json::object();
  out["plans"] = Json(co_await cp.plans());
  // Set before the read, so present finds the key even when the call throws.
  out["modules"] = Json::array();
  try {
    out["modules"] = Json(co_await cp.modules());
  } catch (const std::exception &e) {
    // the plans still show; their module counts read "…" and the editor says why
    out["modulesError"] = ss(cpErrorText(e, u"Couldn't load the module list."_s));
  }
  out["features"] = Json::array();
  try {
    out["features"] = Json(co_await cp.aiFeatures());
  } catch (const std::exception &) {
    // no AI features to tick in the editor
  }
  co_return out;
}

// Replaces all three lists, so nothing from the previous read lingers. Entries that are not
// objects are dropped, because value() in planCard works only on objects.
void PlansScreen::present(const Json &data) {
  plans_.clear();
  catalogue_.clear();
  features_.clear();
  for (const Json &p : data["plans"])
    if (p.is_object()) plans_.push_back(p);
  for (const Json &m : data["modules"])
    if (m.is_object()) catalogue_.push_back(m);
  for (const Json &f : data.value("features", Json::array()))
    if (f.is_object()) features_.push_back(f);
  // modulesError is there only after a failed module read, so an error from an earlier load has to
  // be cleared before the test.
  catalogueError_.reset();
  if (data.contains("modulesError")) catalogueError_ = textOf(data["modulesError"]);
  add_->show();
  // Cleared before the empty check, so old cards go even when the new list has no plans.
  clearLayout(rows_);
  if (plans_.empty()) {
    panel_->showEmpty({.text = u"No plans yet. Create one with +."_s, .icon = KvIcon::layers});
    return;
  }
  for (const Json &plan : plans_) rows_->addWidget(planCard(plan));
}

QWidget *PlansScreen::planCard(const Json &plan) {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->setSpacing(10);
  head->addWidget(new PlatformIconBox(KvIcon::layers, 44), 0, Qt::AlignTop);
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  auto *nameLine = new QHBoxLayout;
  nameLine->addWidget(plainLine(fieldText(plan, "name"), nullptr, Kv::ink, 15, 700));
  // Only a literal true counts as active: a plan without the field gets the pill too.
  if (plan.value("active", Json()) != Json(true)) nameLine->addWidget(cpPill(u"inactive"_s, u"neutral"_s));
  nameLine->addStretch(1);
  who->addLayout(nameLine);
  const qint64 schools = planNumber(plan, "schools");
  who->addWidget(plainLine(fieldText(plan, "code") + u" · "_s + QString::number(schools) + u" school"_s +
                               (schools == 1 ? u""_s : u"s"_s),
                           nullptr, Kv::muted, 12));
  head->addLayout(who, 1);
  auto *price = new QVBoxLayout;
  price->setSpacing(0);
  auto *amount = plainLine(planPrice(plan), nullptr, Kv::ink, 16, 700);
  amount->setAlignment(Qt::AlignRight);
  amount->setObjectName(u"planPrice"_s);
  price->addWidget(amount);
  auto *per = plainLine(u"per month"_s, nullptr, Kv::muted, 11.5);
  per->setAlignment(Qt::AlignRight);
  price->addWidget(per);
  head->addLayout(price);
  col->addLayout(head);
  if (!fieldText(plan, "description").isEmpty())
    col->addWidget(plainLine(fieldText(plan, "description"), nullptr, Kv::secondary, 13));

  // Left unset when the catalogue is empty, as after a failed module read, so planModulesLine is
  // told that the total is unknown and not that it is 0.
  std::optional<int> size;
  if (!catalogue_.empty()) size = int(catalogue_.size());
  col->addWidget(factLine(u"Modules"_s, planModulesLine(plan, size)));
  const Json modules = plan.value("modules", Json());
  // Labels follow the catalogue's order, and keys the catalogue lacks are passed over: a plan with
  // c, a and x against a catalogue of a, b, c lists the labels of a and c.
  if (modules.is_array() && !modules.empty() && !catalogue_.empty()) {
    QStringList labels;
    for (const Json &m : catalogue_)
      if (std::find(modules.begin(), modules.end(), m.value("key", Json())) != modules.end()) labels << fieldText(m, "label");
    if (!labels.isEmpty()) col->addWidget(plainLine(labels.join(u", "_s), nullptr, Kv::muted, 12));
  }
  // Stays "off" unless ai_enabled is literally true. With AI on, a missing or empty feature list
  // means every feature, while a list of x and y reads "x, y".
  QString ai = u"off"_s;
  if (plan.value("ai_enabled", Json()) == Json(true)) {
    const Json features = plan.value("ai_features", Json());
    QStringList keys;
    if (features.is_array())
      for (const Json &f : features) keys << textOf(f);
    ai = keys.isEmpty() ? u"every feature"_s : keys.join(u", "_s);
  }
  col->addWidget(factLine(u"AI"_s, ai));
  col->addWidget(factLine(u"School allowance"_s, allowance(planNumber(plan, "ai_monthly_tokens"))));
  col->addWidget(factLine(u"Per person"_s, allowance(planNumber(plan, "ai_user_monthly_tokens"))));
  const qint64 chats = planNumber(plan, "ai_trial_chats");
  col->addWidget(factLine(u"Free trial"_s, chats ? QString::number(chats) + u" chats"_s : u"none"_s));
  QPushButton *edit = textButton(u"Edit"_s, body, std::nullopt);
  edit->setIcon(kvKeyIcon(u"edit"_s, QColor::fromRgba(Kv::brand)));
  edit->setObjectName(u"editPlan"_s);
  edit->setAccessibleName(u"Edit "_s + fieldText(plan, "name"));
  QPointer<PlansScreen> self(this);
  // The handler keeps its own copy of the plan, since the parameter refers into plans_, which the
  // next present clears.
  connect(edit, &QPushButton::clicked, this, [self, plan] {
    if (self) self->edit(plan);
  });
  col->addWidget(edit, 0, Qt::AlignRight);
  auto *card = new KvCard(body);
  card->setObjectName(u"planCard"_s);
  card->setAccessibleName(fieldText(plan, "name") + u", "_s + planPrice(plan));
  return card;
}

QCoro::Task<void> PlansScreen::edit(std::optional<Json> plan) {
  QPointer<PlansScreen> self(this);
  auto *editor = new PlanEditorScreen(std::move(plan), catalogue_, catalogueError_, features_);
  // Shared between the signal handler and this coroutine, so the string stays valid whichever of
  // them ends first.
  auto message = std::make_shared<QString>();
  connect(editor, &PlanEditorScreen::left, this, [message](const QString &m) { *message = m; });
  auto wait = pushPageAndWait(this, editor);
  co_await std::move(wait);
  // The screen can be destroyed during the wait, so self is tested before a member is used. An
  // empty message means there is nothing to report, and the list is left as it is.
  if (!self || message->isEmpty()) co_return;
  cpSay(self, *message);
  co_await self->load(true);
}

} // namespace kavrel::superadmin
