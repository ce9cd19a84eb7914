/*
 * Builds the page of modules for a role as tiles, search rows or pushed list pages, and opens a
 * module's screen when it is tapped. The middle of it is redraw(), which replaces the whole
 * content widget from visible() and officeGroups(); it runs after a search edit, an access change
 * and a condition that passes. Conditions are asked over the network once a session can be found,
 * and the hrefs that pass gather in passed_, which modules() reads. Taps on a module end in open()
 * and taps on an office page in openOffice(); both ask the access again before push() hands the
 * page to the navigator.
 */
#include "features/shell/module_hub.h"

#include "core/values/kv.h"
#include "core/access/module_access.h"
#include "core/access/parent_nav.h"
#include "core/registry/module_conditions.h"
#include "core/registry/module_registry.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/messages_unread.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/shell/hub_model.h"
#include "features/shell/hub_widgets.h"
#include "features/shell/module_builder.h"
#include "features/shell/open_by_href.h"
#include "features/shell/shell_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
// One hook shared by all hubs, made at first use, so it can be set before a hub exists. Until then
// it is an empty function, which warm() tests for.
ModuleHub::WarmUp &warmUp() {
  static ModuleHub::WarmUp w;
  return w;
}

// One list of rows with the shared controls' spacing.
QVBoxLayout *listColumn(QWidget *list) {
  auto *column = new QVBoxLayout(list);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(2);
  return column;
}
} // namespace

// Replaces the hook for the hubs already made too. An empty function turns the warm-up off.
void ModuleHub::setWarmUp(WarmUp warm) { warmUp() = std::move(warm); }

// The order matters at the end: redraw() reads search_ and fills column_, so both are made before
// it. When no session can be found yet, probeConditions() does nothing here and event() tries
// again later.
ModuleHub::ModuleHub(QString roleKey, ModuleAccess *access, RouteTable routes, RouteTable officeRoutes,
                     QWidget *parent)
    : QWidget(parent), roleKey_(std::move(roleKey)), access_(access), routes_(std::move(routes)),
      officeRoutes_(std::move(officeRoutes)) {
  setObjectName(u"moduleHub"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // one column, centred, no wider than the content width
  auto *holder = new QWidget;
  auto *centre = new QHBoxLayout(holder);
  centre->setContentsMargins(16, 16, 16, 16);
  inner_ = new QWidget;
  column_ = new QVBoxLayout(inner_);
  column_->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit;
  search_->setObjectName(u"hubSearch"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  column_->addWidget(search_);
  // Takes up the spare height below the content, so a short list stays at the top. redraw()
  // inserts the content between the search field and this stretch.
  column_->addStretch();
  centre->addWidget(inner_, 1);
  scroll->setWidget(holder);
  outer->addWidget(scroll);

  // Each edit restarts this one-shot timer, so the warm-up runs only after 350 ms without typing.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(350);
  connect(timer_, &QTimer::timeout, this, [this] {
    std::vector<ModuleEntry> hits = visible();
    // A short query can match a long list; only the first six hits are warmed.
    if (hits.size() > 6) hits.resize(6);
    warm(hits);
  });
  connect(search_, &QLineEdit::textChanged, this, [this] {
    redraw();
    warmSearchHits();
  });
  if (access_) {
    connect(access_, &ModuleAccess::changed, this, &ModuleHub::redraw);
    // officeGroups() returns nothing for other keys, so only a teacher's hub needs the office
    // access fetched.
    if (roleKey_ == u"teacher") (void)access_->refreshOffice();
  }
  probeConditions();
  redraw();
}

// The timer is a child object and lives until the base class deletes its children, after this
// class's own members are gone. Stopped here, it has no timeout left to deliver to them.
ModuleHub::~ModuleHub() { timer_->stop(); }

bool ModuleHub::event(QEvent *e) {
  // made before it is placed (the shell's Modules page): its reads start once it finds the scope
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish || e->type() == QEvent::Show)
    if (!probed_ && AppScope::of(this)) {
      // A scope without a session leaves probed_ false, so the next of these events tries again.
      // The redraw is needed even if no condition passes, since college() and the office plan also
      // come from the session.
      probeConditions();
      redraw();
    }
  return QWidget::event(e);
}

void ModuleHub::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // With no limit given, the maximum is lifted again; otherwise the column would keep the narrow
  // width set at an earlier size.
  inner_->setMaximumWidth(contentMaxWidth(this).value_or(QWIDGETSIZE_MAX));
}

// Without a scope or session the answer is false, so the hub lists a school's modules until
// event() finds the session and redraws.
bool ModuleHub::college() const {
  const AppScope *scope = AppScope::of(this);
  return scope && scope->session && scope->session->isCollege();
}

std::vector<ModuleEntry> ModuleHub::modules() const { return hubModules(roleKey_, college(), passed_); }

std::vector<ModuleEntry> ModuleHub::visible() const {
  AccessTest allowed;
  // The test holds its own QPointer, so an access object that has been destroyed reads as null and
  // counts like a hub made without one.
  if (access_) allowed = [a = access_](const auto &tree, const auto &href) { return !a || a->allowed(tree, href); };
  return visibleModules(modules(), search_->text(), allowed);
}

// Office pages are looked up under the "principal" key and officeRoutes_, although the user's own
// key is "teacher". openOffice() makes the same lookup; keep the two alike, or a listed page may
// not open.
std::vector<TreeGroup> ModuleHub::officeGroups() const {
  if (roleKey_ != u"teacher" || !access_) return {};
  const AppScope *scope = AppScope::of(this);
  PlanModules plan;
  if (scope && scope->session && scope->session->membership()) plan = scope->session->membership()->modules;
  std::vector<TreeGroup> out;
  for (TreeGroup g : access_->officeGroups(college(), plan)) {
    // The loop takes each group by value, so pages are erased from a copy. A group of three pages
    // with no builder for any of them ends up empty and is left out below.
    std::erase_if(g.pages, [&](const TreePage &p) {
      return !moduleBuilderFor(u"principal"_s, p.path, p.title, officeRoutes_);
    });
    if (!g.pages.empty()) out.push_back(std::move(g));
  }
  return out;
}

ModuleTier ModuleHub::tierOf(const ModuleEntry &e) const { return shownTier(roleKey_, e, routes_); }

void ModuleHub::probeConditions() {
  const AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) return;
  // Set before the requests go out, so an event that arrives while replies are pending does not
  // send them again.
  probed_ = true;
  std::vector<ModuleEntry> all = roleModules(roleKey_);
  for (const ModuleEntry &e : extraModulesFor(roleKey_)) all.push_back(e);
  for (const ModuleEntry &e : all) {
    // a page the institution does not offer is not asked about: a school's pupil has no college record
    if (!moduleForInstitution(e.href, college(), roleKey_)) continue;
    std::optional<ModuleCondition> cond = moduleConditionFor(roleKey_, e.href);
    if (!cond) continue;
    // The lambda captures nothing on purpose of lifetime: a coroutine's parameters are copied into
    // its frame, while captures would stay in the closure, which is gone after this turn of the
    // loop.
    auto probe = [](QPointer<ModuleHub> self, ApiClient *client, ModuleCondition c, QString href) -> QCoro::Task<void> {
      std::optional<Json> reply;
      try {
        reply = co_await client->get(c.probePath);
      } catch (...) {
        // A failed request is passed on as an empty reply, and the condition's own test decides
        // what that means.
        reply = std::nullopt;
      }
      // The hub may have been destroyed while the reply was awaited, so nothing of it is touched
      // before this check.
      if (!self) co_return;
      if (c.test(reply)) {
        // Hrefs are only ever added, so a condition that passed holds for the life of the hub.
        // Each pass redraws by itself: modules appear one after another as the replies come in.
        self->passed_.insert(href);
        self->redraw();
      }
    };
    // A QCoro task starts at once and runs on after the returned object is dropped, so the probes
    // do not wait for each other.
    probe(QPointer<ModuleHub>(this), &scope->session->client, *cond, e.href);
  }
}

// The search hits come filtered from visible(), but openGroup() passes its list as given, so the
// access is applied here for both.
void ModuleHub::warm(const std::vector<ModuleEntry> &modules) {
  if (!warmUp()) return;
  std::vector<ModuleEntry> open;
  for (const ModuleEntry &e : modules)
    if (!access_ || access_->allowed(e.treeId, e.href)) open.push_back(e);
  warmUp()(roleKey_, open);
}

// Stopping first means that clearing the field also cancels a warm-up still waiting.
void ModuleHub::warmSearchHits() {
  timer_->stop();
  if (!search_->text().trimmed().isEmpty()) timer_->start();
}

// Takes charge of the page in both cases: with no navigator to receive it, the page is deleted
// here, as no one else holds it.
void ModuleHub::push(QWidget *page) {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->push(page);
  else delete page;
}

void ModuleHub::open(const ModuleEntry &entry) {
  // Rows on a group page already pushed are not rebuilt by redraw(), so the access is asked again
  // at the moment of the tap.
  if (access_ && !access_->allowed(entry.treeId, entry.href)) return;
  if (entry.tier == ModuleTier::soon) {
    showSnack(this, notBuiltYetText(entry.title));
    return;
  }
  std::optional<ScreenBuilder> builder = moduleBuilderFor(roleKey_, entry.href, entry.title, routes_);
  // No builder and a builder that returns null end alike, in the notInAppYet() page, so the tap
  // still leads somewhere.
  QWidget *page = builder ? (*builder)(this) : nullptr;
  push(page ? page : notInAppYet(entry));
}

QWidget *ModuleHub::plainRow(const QString &title, const QString &subtitle, std::function<void()> onTap,
                            const QString &icon, QWidget *trailing) {
  auto *lead = new PlatformIconBox(icon, 40);
  // A caller's own trailing widget replaces the chevron; moduleRow() therefore adds one itself
  // beside its badge.
  if (!trailing) trailing = chevron();
  auto *row = new PlatformRow({.title = title, .subtitle = subtitle, .trailing = trailing, .onTap = std::move(onTap),
                               .leading = lead});
  row->setObjectName(u"hubRow"_s);
  row->setProperty("title", title);
  return row;
}

QWidget *ModuleHub::chevron() {
  auto *c = new QLabel;
  c->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 18, devicePixelRatioF()));
  return c;
}

QWidget *ModuleHub::moduleRow(const ModuleEntry &e) {
  const ModuleTier tier = tierOf(e);
  const bool soon = tier == ModuleTier::soon;
  auto *trailing = new QWidget;
  auto *line = new QHBoxLayout(trailing);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  if (tier != ModuleTier::native) line->addWidget(tierBadge(tier));
  line->addWidget(chevron());
  // A module still to come gets an empty tap function. The other rows capture a copy of the entry,
  // since the row outlives the list it was made from.
  QWidget *row = plainRow(e.title, e.group.value_or(QString()),
                          soon ? std::function<void()>() : [this, e] { open(e); }, groupIcon(e.title), trailing);
  row->setObjectName(u"moduleRow"_s);
  row->setProperty("href", e.href);
  row->setProperty("iconKey", groupIcon(e.title));
  row->setProperty("tappable", !soon);
  // The cast relies on plainRow() making a PlatformRow behind its QWidget return type; change both
  // together.
  if (soon) setTextColor(static_cast<PlatformRow *>(row)->titleLabel(), Kv::muted);
  if (e.href == u"/messages")
    if (auto *box = row->findChild<PlatformIconBox *>()) new UnreadBadge(box, false, [box] { return box->rect(); });
  return row;
}

void ModuleHub::openGroup(const QString &name, const std::vector<ModuleEntry> &modules) {
  warm(modules);
  auto *list = new QWidget;
  QVBoxLayout *column = listColumn(list);
  for (const ModuleEntry &e : modules) column->addWidget(moduleRow(e));
  column->addStretch();
  push(titledPage(name, scrolled(list)));
}

// Checked with officeAllows() and the membership's plan, not with the allowed() test of open().
// Each failed step returns without a message.
void ModuleHub::openOffice(const TreePage &page) {
  if (!access_) return;
  const AppScope *scope = AppScope::of(this);
  PlanModules plan;
  if (scope && scope->session && scope->session->membership()) plan = scope->session->membership()->modules;
  if (!access_->officeAllows(page.path, college(), plan)) return;
  std::optional<ScreenBuilder> builder = moduleBuilderFor(u"principal"_s, page.path, page.title, officeRoutes_);
  if (!builder) return;
  if (QWidget *screen = (*builder)(this)) push(screen);
}

void ModuleHub::openOfficeGroup(const TreeGroup &group) {
  auto *list = new QWidget;
  QVBoxLayout *column = listColumn(list);
  for (size_t i = 0; i < group.pages.size(); ++i) {
    const TreePage &p = group.pages[i];
    // A caption is written only where it differs from the page before. Captions A, A, B give
    // headings above the first and third page; A, none, A gives the heading A twice.
    if (p.caption && (i == 0 || group.pages[i - 1].caption != p.caption))
      column->addWidget(hubCaption(*p.caption, i == 0));
    column->addWidget(plainRow(p.title, QString(), [this, p] { openOffice(p); }, groupIcon(p.title)));
  }
  column->addStretch();
  push(titledPage(group.title, scrolled(list)));
}

void ModuleHub::redraw() {
  const std::vector<ModuleEntry> all = modules();
  const std::vector<TreeGroup> office = officeGroups();
  qsizetype officePages = 0;
  for (const TreeGroup &g : office) officePages += qsizetype(g.pages.size());
  // Counts modules(), not visible(), so the number stays put while the user types: 14 modules and
  // 5 office pages read "Search 19 modules".
  search_->setPlaceholderText(u"Search %1 modules"_s.arg(qsizetype(all.size()) + officePages));

  // Deferred, so a handler of the old widgets that is still on the stack does not lose its object.
  if (content_) content_->deleteLater();
  content_ = new QWidget;
  content_->setObjectName(u"hubContent"_s);
  auto *column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(2);
  const std::vector<ModuleEntry> shown = visible();

  // A query of blanks only counts as no search and keeps the tiles, as in warmSearchHits().
  if (!search_->text().trimmed().isEmpty()) {
    const std::vector<OfficeHit> hits = officeHits(office, search_->text());
    if (shown.empty() && hits.empty()) {
      auto *none = new QLabel(u"No module matches that."_s);
      none->setObjectName(u"hubNoMatch"_s);
      none->setAlignment(Qt::AlignCenter);
      none->setStyleSheet(u"color: %1;"_s.arg(kvColor(Kv::muted).name()));
      column->addWidget(none);
    }
    for (const ModuleEntry &e : shown) column->addWidget(moduleRow(e));
    for (const OfficeHit &h : hits)
      column->addWidget(plainRow(h.page.title, u"School office · "_s + h.group.title,
                                 [this, p = h.page] { openOffice(p); }, groupIcon(h.page.title)));
  } else {
    const std::vector<ModuleGroup> groups = groupModules(shown);
    std::vector<HubTileArgs> tiles;
    // A single group is skipped as a level and its modules become the tiles. With no groups at all
    // the other branch runs over nothing and the grid is empty.
    if (groups.size() == 1) {
      // Unlike the rows, a dimmed tile still takes taps; open() then answers with the snack.
      for (const ModuleEntry &e : groups.front().modules)
        tiles.push_back({e.title, groupIcon(e.title), [this, e] { open(e); }, tierOf(e) == ModuleTier::soon,
                         e.href == u"/messages"});
    } else {
      for (const ModuleGroup &g : groups) {
        // The icon found by name is only the fallback: a parent navigation group with the same
        // label replaces it, whatever the role.
        QString icon = groupIcon(g.name);
        for (const ParentNavGroup &n : parentNavGroups())
          if (n.label == g.name) {
            icon = n.iconKey;
            break;
          }
        const bool unread = std::any_of(g.modules.begin(), g.modules.end(),
                                        [](const ModuleEntry &e) { return e.href == u"/messages"; });
        // For a parent, a group of one module opens that module at once; other roles get a list
        // page with one row.
        const bool direct = roleKey_ == u"parent" && g.modules.size() == 1;
        tiles.push_back({g.name, icon,
                         [this, g, direct] {
                           if (direct) open(g.modules.front());
                           else openGroup(g.name, g.modules);
                         },
                         false, unread});
      }
    }
    column->addWidget(new TileGrid(tiles));
    if (!office.empty()) {
      column->addWidget(hubCaption(u"School office"_s, false));
      std::vector<HubTileArgs> officeTiles;
      for (const TreeGroup &g : office) {
        if (g.pages.size() == 1) {
          const TreePage &p = g.pages.front();
          // The tile opens the page itself, so it names both: group "Fees" with page "Receipts"
          // reads "Fees: Receipts", and equal titles are written once.
          const QString label = g.title == p.title ? g.title : g.title + u": "_s + p.title;
          officeTiles.push_back({label, groupIcon(g.title), [this, p] { openOffice(p); }});
        } else {
          officeTiles.push_back({g.title, groupIcon(g.title), [this, g] { openOfficeGroup(g); }});
        }
      }
      column->addWidget(new TileGrid(officeTiles));
    }
  }
  // Index 1 is just below the search field. The old content stays in the layout, pushed one place
  // down, until its deferred deletion.
  column_->insertWidget(1, content_);
}

} // namespace kavrel
