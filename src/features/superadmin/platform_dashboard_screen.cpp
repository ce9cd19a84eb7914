/*
 * Builds one scrolling page from a platform overview, a health probe and the list of schools.
 * fetch starts the three reads together and puts a default in place of each one that fails;
 * present stores the result and calls draw. draw empties the column and rebuilds it whole from the
 * members, so a changed member shows only after draw has run again. recheck repeats the health
 * read alone and leaves the other figures as they were.
 */
#include "features/superadmin/platform_dashboard_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/tenancy/platform_health.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "core/values/stat.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/home/home_hero.h"
#include "features/shell/open_by_href.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// Matches the raw plan code exactly and in lower case, so callers must pass it before
// platformTitleCase changes it. An unknown or empty plan gets the last colour.
Argb planColour(const QString &plan) {
  if (plan == u"enterprise") return opaque(0x0A55EB);
  if (plan == u"premium") return opaque(0x0891B2);
  if (plan == u"basic") return opaque(0xF59E0B);
  return opaque(0x6B7690);
}

// Takes the raw status too; one that is not listed gets the neutral tone.
KvTone overviewTone(const QString &status) {
  if (status == u"active") return KvTone::ok;
  if (status == u"trial") return KvTone::brand;
  if (status == u"suspended") return KvTone::warn;
  return KvTone::neutral;
}

// The words must match the state text that platformHealthRows gives. A state other than these two
// is neutral, so an unknown service looks neither up nor down.
KvTone serviceTone(const QString &state) {
  return state == u"Online" ? KvTone::ok : state == u"Down" ? KvTone::danger : KvTone::neutral;
}

QString shown(const Json &value, bool money = false) { return Stat{.value = value, .money = money}.display(); }

QWidget *card(QWidget *child) { return new KvCard(child); }

} // namespace

PlatformDashboardScreen::PlatformDashboardScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"platformDashboard"_s);
  // The panel is built here without makePanel, because this screen shows no retry. fetch turns
  // failed reads into defaults, so what it throws itself is the missing session.
  panel_ = new LoadingPanel([this] { return fetch(); }, [this](LoadingPanel &, const Json &data) { present(data); });
  panel_->setRetry({}, RetryShape::none);
  panel_->setLoadingText(u"Loading the platform"_s);
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 12, 16, 24);
  column_->setSpacing(10);
  panel_->setContent(readableScroll(page, 880));
  auto *scaffold = new PlatformScaffold(u"Platform"_s, panel_);
  placeScaffold(this, scaffold);
}

QCoro::Task<Json> PlatformDashboardScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  // The flag is used up by this fetch, so the next one reads the ordinary way unless load asks for
  // a fresh read again.
  const bool fresh = std::exchange(fresh_, false);
  KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
  // the three reads go out together; each failure has its own stand-in value
  auto overviewRead = api.analytics.platformOverview();
  // QCoro tasks run from the moment they are created, so all three requests are under way before
  // the first co_await below.
  auto healthRead = api.platform.platformHealth();
  auto schoolsRead = api.tenancy.schools(false);
  Json out = Json::object();
  out["overview"] = Json::object();
  out["health"] = Json::object();
  // Kept apart from health, because an empty object there could not tell a probe that failed from
  // one that reported nothing.
  out["probe_failed"] = false;
  out["schools"] = Json::array();
  // Each read is awaited in a try of its own: if this one throws, the empty object set above stays
  // and the other two are still collected.
  try {
    out["overview"] = co_await std::move(overviewRead);
  } catch (const std::exception &) {
  }
  try {
    out["health"] = co_await std::move(healthRead);
  } catch (const std::exception &) {
    out["probe_failed"] = true;
  }
  try {
    out["schools"] = Json(co_await std::move(schoolsRead));
  } catch (const std::exception &) {
  }
  co_return out;
}

void PlatformDashboardScreen::present(const Json &data) {
  overview_ = data["overview"];
  health_ = data["health"];
  probeFailed_ = data["probe_failed"] == Json(true);
  // The list is rebuilt on each load, and entries that are not objects are left out, as draw reads
  // named fields from each school.
  schools_.clear();
  for (const Json &s : data["schools"])
    if (s.is_object()) schools_.push_back(s);
  draw();
}

// Runs the health probe by itself. checking_ turns away a second call while one is out, and it is
// changed before each draw so that the section's label follows it.
QCoro::Task<void> PlatformDashboardScreen::recheck() {
  AppScope *scope = AppScope::of(this);
  if (checking_ || !scope || !scope->session) co_return;
  checking_ = true;
  draw();
  QPointer<PlatformDashboardScreen> self(this);
  // Stays empty when the probe throws. probeFailed_ is then set but health_ keeps its last value,
  // unlike in a full load, where a failed probe replaces it with an empty object.
  std::optional<Json> health;
  try {
    // The temporary PlatformApi lives until the whole expression ends, the wait included, so the
    // request never outlives it.
    health = co_await PlatformApi(scope->session->client.fresh()).platformHealth();
  } catch (const std::exception &) {
  }
  // The screen can be destroyed while the probe is out, and from here on members are written.
  if (!self) co_return;
  if (health) health_ = *health;
  probeFailed_ = !health;
  checking_ = false;
  draw();
}

void PlatformDashboardScreen::draw() {
  // The sections built by the last draw go and column_ itself stays, so no pointer to a section
  // may be kept from one draw to the next.
  clearLayout(column_);
  QPointer<PlatformDashboardScreen> self(this);
  // Makes a handler and does not navigate itself: open(u"/plans"_s) returns a function that opens
  // that page when called. The function holds its own copy of href and does nothing once the
  // screen is gone.
  const auto open = [self](QString href) {
    return [self, href] {
      if (self) openModuleByHref(self, href);
    };
  };
  auto *hero = new home::HomeHero(u"Hello, Admin"_s, u"Kavrel Bot · platform"_s);
  hero->setTagline(u"EVERY SCHOOL, AT A GLANCE"_s);
  column_->addWidget(hero);

  // Decides where the first two tiles get their numbers. With three schools loaded, two of them
  // active, they show 3 and 2; with an empty list, as after a failed read, they fall back to the
  // overview's own counts.
  const bool none = schools_.empty();
  int active = 0;
  for (const Json &s : schools_) active += fieldText(s, "status") == u"active";
  // value() works only on objects, so a reply of another kind is replaced by an empty object.
  const Json ov = overview_.is_object() ? overview_ : Json::object();
  // A missing key comes back as null, and the choice of text for it is left to Stat.
  const auto at = [&ov](const char *key) { return ov.value(key, Json()); };
  auto *tiles = new DashTileGrid({
      {KvIcon::school, none ? shown(at("schools")) : shown(Json(schools_.size())), u"Schools"_s, u"Tenants"_s, open(u"/schools"_s)},
      {KvIcon::checkCircle, none ? shown(at("active_schools")) : shown(Json(active)), u"Active"_s, u"Plans"_s, open(u"/plans"_s)},
      {KvIcon::users, shown(at("users")), u"Platform users"_s, std::nullopt, {}},
      {KvIcon::graduationCap, shown(at("students")), u"Students"_s, std::nullopt, {}},
      {KvIcon::wallet, shown(at("revenue"), true), u"Collected"_s, u"Billing"_s, open(u"/billing"_s)},
      {KvIcon::warning, shown(at("outstanding"), true), u"Outstanding"_s, u"Review dues"_s, open(u"/billing"_s)},
  });
  tiles->setObjectName(u"platformFigures"_s);
  column_->addWidget(tiles);

  column_->addWidget(new PlatformSection(u"Control Center"_s));
  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips, 10);
  const std::tuple<QString, QString, QString> shortcuts[] = {
      {u"/schools"_s, u"building"_s, u"Create School"_s}, {u"/plans"_s, u"rate-plan"_s, u"Manage Plans"_s},
      {u"/billing"_s, u"wallet"_s, u"Review Dues"_s},     {u"/support"_s, u"support"_s, u"Support Desk"_s},
      {u"/security"_s, u"receipt"_s, u"Audit Logs"_s}};
  // The tuple's order is page, icon, label; the label doubles as the accessible name.
  for (const auto &[href, icon, label] : shortcuts) {
    auto *chip = new QPushButton(label);
    chip->setObjectName(u"shortcut"_s);
    chip->setIcon(kvKeyIcon(icon, kvColor(Kv::brand)));
    chip->setProperty("kind", u"outlined"_s);
    chip->setAccessibleName(label);
    connect(chip, &QPushButton::clicked, this, open(href));
    flow->addWidget(chip);
  }
  column_->addWidget(chips);

  // While a probe is out the section gets an empty function in place of an action.
  column_->addWidget(new PlatformSection(u"System health"_s, checking_ ? u"Checking…"_s : u"Re-check"_s,
                                         checking_ ? std::function<void()>() : std::function<void()>([self] {
                                           if (self) self->recheck();
                                         })));
  auto *healthBox = new QWidget;
  auto *hcol = new QVBoxLayout(healthBox);
  hcol->setContentsMargins(0, 0, 0, 0);
  for (const ServiceState &row : platformHealthRows(health_, probeFailed_, busy())) {
    auto *line = new QHBoxLayout;
    line->addWidget(plainLine(row.label, nullptr, Kv::ink, 13.5, 600), 1);
    auto *chip = new KvChip(row.state, serviceTone(row.state));
    chip->setObjectName(u"serviceState"_s);
    line->addWidget(chip);
    hcol->addLayout(line);
  }
  if (probeFailed_)
    hcol->addWidget(new PlatformHint(u"The health probe itself could not be reached, so no service state is known."_s,
                                     KvIcon::cloudOff));
  column_->addWidget(card(healthBox));

  column_->addWidget(new PlatformSection(u"Schools overview"_s, u"View all"_s, open(u"/schools"_s)));
  // An empty list proves nothing while a load is running, so "No schools yet" is held back until
  // the screen is no longer busy.
  if (busy() || !none) {
    int n = 0;
    for (const Json &s : schools_) {
      // Compares first and counts afterwards: n is 0 to 7 for the eight rows drawn, and the ninth
      // school ends the loop.
      if (n++ == 8) break;
      QStringList sub{fieldText(s, "slug"), platformTitleCase(fieldText(s, "plan"))};
      // A null QString equals an empty one in Qt, so this drops missing parts. A slug of abc on
      // plan basic gives both parts with a dot between them; without a plan only abc is left, with
      // no stray dot.
      sub.removeAll(QString());
      const QString status = fieldText(s, "status");
      auto *row = new PlatformRow({.title = fieldText(s, "name"),
                                   .subtitle = sub.join(u" · "_s),
                                   .trailing = new KvChip(platformTitleCase(status), overviewTone(status)),
                                   .onTap = open(u"/schools"_s),
                                   .leading = new PlatformIconBox(u"building"_s, 44)});
      row->setObjectName(u"overviewSchool"_s);
      column_->addWidget(row);
    }
  } else {
    column_->addWidget(new PlatformRow({.title = u"No schools yet"_s,
                                        .subtitle = u"Create one to get started"_s,
                                        .leading = new PlatformIconBox(u"building"_s, 44)}));
  }

  column_->addWidget(new PlatformSection(u"Plan mix"_s));
  auto *mixBox = new QWidget;
  auto *mcol = new QVBoxLayout(mixBox);
  mcol->setContentsMargins(0, 0, 0, 0);
  const int live = int(schools_.size());
  mcol->addWidget(plainLine(u"Across the "_s + QString::number(live) + u" live tenant"_s + (live == 1 ? u""_s : u"s"_s) +
                                u" — archived tenants excluded."_s,
                            nullptr, Kv::muted, 12.5, 400));
  // Uses the same test as the tiles, so it also appears when the schools could not be read.
  if (none) mcol->addWidget(plainLine(u"No plans to show yet."_s, nullptr, Kv::secondary, 13, 400));
  for (const PlanShare &share : platformPlanMix(Json(schools_)))
    mcol->addWidget(new PlatformShareBar(platformTitleCase(share.plan), share.pct, planColour(share.plan)));
  column_->addWidget(card(mixBox));

  column_->addWidget(new PlatformSection(u"Needs attention"_s, u"View all"_s, open(u"/schools"_s)));
  const std::vector<AttentionItem> items = platformAttention(health_, schools_);
  // "All clear" likewise waits until no load is running and the attention list is empty.
  if (busy() || !items.empty()) {
    int n = 0;
    for (const AttentionItem &item : items) {
      // Six items are drawn at most; the seventh ends the loop.
      if (n++ == 6) break;
      // An item about a service gets an empty onTap, while one about a school opens the schools
      // page.
      auto *row = new PlatformRow({.title = item.title,
                                   .subtitle = item.subtitle,
                                   .trailing = new KvChip(item.status, item.tone),
                                   .onTap = item.service ? std::function<void()>() : open(u"/schools"_s),
                                   .leading = new PlatformIconBox(item.service ? u"cloud-off"_s : u"triangle-alert"_s, 44)});
      row->setObjectName(u"attention"_s);
      column_->addWidget(row);
    }
  } else {
    column_->addWidget(new PlatformRow({.title = u"All clear"_s,
                                        .subtitle = u"Every service is up and every school is active"_s,
                                        .leading = new PlatformIconBox(u"shield-check"_s, 44)}));
  }
  // Takes up the spare height, so the sections stay together at the top of a tall window.
  column_->addStretch(1);
}

} // namespace kavrel::superadmin
