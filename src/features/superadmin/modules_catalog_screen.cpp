/*
 * Shows the modules a plan can include and, under each, the plans that include it. fetch() reads
 * modules and plans into one object, and present() rebuilds the whole column from that, keeping
 * nothing of an earlier read. Nothing is edited here: openPlans() pushes the plans screen, and the
 * end of that screen sets off a fresh load.
 */
#include "features/superadmin/modules_catalog_screen.h"

#include "features/superadmin/platform_kit.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/superadmin/plans_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

ModulesCatalogScreen::ModulesCatalogScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"modulesCatalog"_s);
  makePanel(u"Loading the modules"_s);
  sayFailure(u"Couldn't load the module list."_s);
  panel_->setToolbar(consoleIntro(u"The ERP modules a plan can include, and which plans include each."_s));
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 8, 16, 24);
  column_->setSpacing(8);
  panel_->setContent(readableScroll(page, 880));
  auto *scaffold = new PlatformScaffold(u"Modules"_s, panel_);
  placeScaffold(this, scaffold);
}

QCoro::Task<Json> ModulesCatalogScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // Cleared as it is read, so one forced load doesn't make the later ones fresh too.
  const bool fresh = std::exchange(fresh_, false);
  ControlPlaneApi cp(fresh ? client->fresh() : *client);
  // both go out together; either failing fails the load
  auto modulesRead = cp.modules();
  auto plansRead = cp.plans();
  Json out = Json::object();
  // A failure is held back until both reads have been awaited. Leaving at the first one would
  // destroy cp while the second call, made on it, could still be running, and its error would go
  // unseen.
  std::exception_ptr failure;
  try {
    out["modules"] = Json(co_await std::move(modulesRead));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out["plans"] = Json(co_await std::move(plansRead));
  } catch (...) {
    // Keeps the first failure only: if both reads fail, the one from the modules is thrown.
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

// Scope and navigator are checked before the screen is made, so nothing is left without an owner
// when there is nowhere to push it.
void ModulesCatalogScreen::openPlans() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) return;
  auto *plans = new PlansScreen;
  QPointer<ModulesCatalogScreen> self(this);
  // Tied to the plans screen's destruction, so the reload comes however that screen was left. It
  // asks for a fresh read because the plans may have been changed there.
  connect(plans, &QObject::destroyed, this, [self] {
    if (self) self->load(true);
  });
  scope->navigator->push(plans);
}

void ModulesCatalogScreen::present(const Json &data) {
  clearLayout(column_);
  std::vector<Json> modules, plans;
  // Entries that aren't objects are dropped before anything is counted, so the figures and the
  // tiles below speak of the same entries.
  for (const Json &m : data["modules"])
    if (m.is_object()) modules.push_back(m);
  for (const Json &p : data["plans"])
    if (p.is_object()) plans.push_back(p);
  int every = 0;
  // A null or absent list stands for every module. Three plans with null, an empty list and a list
  // of two modules give 1; a plan that names each module one by one isn't counted.
  for (const Json &p : plans) every += p.value("modules", Json()).is_null();
  auto *strip = new PlatformStatStrip({{opaque(0x0A55EB), u"Optional modules"_s, QString::number(modules.size())},
                                       {opaque(0x047857), u"Plans"_s, QString::number(plans.size())},
                                       {opaque(0xB45309), u"Plans with every module"_s, QString::number(every)}});
  strip->setObjectName(u"moduleFigures"_s);
  // "Plans with every module" would push a phone-wide window sideways
  for (QLabel *label : strip->findChildren<QLabel *>(u"stripLabel"_s)) label->setWordWrap(true);
  column_->addWidget(strip);

  auto *hintBox = new QWidget;
  auto *hcol = new QVBoxLayout(hintBox);
  hcol->setContentsMargins(0, 0, 0, 0);
  hcol->addWidget(new PlatformHint(
      u"Edit a plan under Plans to pick its modules. Every school on the plan gets the change: its portals hide the "
      "pages of a module left out, and its server refuses that module's requests. The core ERP (students, staff, "
      "classes, attendance, timetable, leave, announcements, settings) is in every plan. Inside a school, the "
      "principal still decides which staff see which module, under Staff → Employee Designation."_s,
      KvIcon::layers));
  auto *open = new QPushButton(u"Open Plans"_s);
  open->setObjectName(u"openPlans"_s);
  open->setProperty("kind", u"text"_s);
  open->setIcon(kvIcon(KvIcon::layers, Kv::brand));
  QPointer<ModulesCatalogScreen> self(this);
  connect(open, &QPushButton::clicked, this, [self] {
    if (self) self->openPlans();
  });
  hcol->addWidget(open, 0, Qt::AlignLeft);
  column_->addWidget(new KvCard(hintBox, u"Modules are chosen per plan"_s));

  for (const Json &m : modules) {
    const Json key = m.value("key", Json());
    QStringList in;
    for (const Json &p : plans) {
      // A plan includes the module if its list is null or absent, or contains the key; an empty
      // list includes none. If Basic lists only module A and Full has null, A reads "In: Basic,
      // Full" and module B reads "In: Full".
      const Json chosen = p.value("modules", Json());
      if (chosen.is_null() || (chosen.is_array() && std::find(chosen.begin(), chosen.end(), key) != chosen.end()))
        in << fieldText(p, "name");
    }
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(plainLine(fieldText(m, "label"), nullptr, Kv::ink, 14, 600), 1);
    head->addWidget(cpPill(fieldText(m, "category"), u"brand"_s));
    col->addLayout(head);
    col->addWidget(plainLine(fieldText(m, "description"), nullptr, Kv::secondary, 12.5));
    // A module that no plan includes is set in heavier amber, so that it stands out from the muted
    // plan names.
    auto *plansLine = in.isEmpty() ? plainLine(u"In no plan"_s, nullptr, opaque(0xB45309), 12, 600)
                                   : plainLine(u"In: "_s + in.join(u", "_s), nullptr, Kv::muted, 12);
    plansLine->setObjectName(u"modulePlans"_s);
    col->addWidget(plansLine);
    auto *tile = new KvTile(body);
    tile->setObjectName(u"moduleTile"_s);
    column_->addWidget(tile);
  }
  // Takes up the spare height, so a short list stays at the top and its tiles aren't spread over
  // the page.
  column_->addStretch(1);
}

} // namespace kavrel::superadmin
