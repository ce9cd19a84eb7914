#include "features/shell/module_hub.h"

#include "core/values/kv.h"
#include "core/access/module_access.h"
#include "core/access/parent_nav.h"
#include "core/registry/module_conditions.h"
#include "core/registry/module_registry.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/shell/hub_model.h"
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
ModuleHub::WarmUp &warmUp() {
  static ModuleHub::WarmUp w;
  return w;
}

Argb tierColour(ModuleTier t) {
  switch (t) {
  case ModuleTier::native: return Kv::brand;
  case ModuleTier::portal: return opaque(0x7C3AED);
  case ModuleTier::platform: return opaque(0x059669);
  case ModuleTier::soon: return opaque(0xD97706);
  }
  return Kv::brand;
}

QLabel *tierBadge(ModuleTier t) {
  const QColor c = kvColor(tierColour(t));
  auto *b = new QLabel(tierLabel(t));
  b->setObjectName(u"tierBadge"_s);
  b->setStyleSheet(u"color: %1; background: rgba(%2,%3,%4,26); border-radius: 8px; padding: 2px 8px;"
                   u" font-size: 10px; font-weight: 700;"_s.arg(c.name())
                       .arg(c.red())
                       .arg(c.green())
                       .arg(c.blue()));
  return b;
}

QIcon assetIcon(const QString &key) { return QIcon(u"assets/icons/"_s + key + u".svg"_s); }

QLabel *caption(const QString &text, bool first) {
  auto *c = new QLabel(text.toUpper());
  c->setObjectName(u"hubCaption"_s);
  c->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.8px; margin-top: %2px;"_s
                       .arg(kvColor(Kv::muted).name())
                       .arg(first ? 0 : 8));
  return c;
}

struct Tile {
  QString label;
  QString icon;
  std::function<void()> onTap;
  bool dimmed = false;
  bool unread = false;
};

QWidget *tileGrid(const std::vector<Tile> &tiles, int width) {
  auto *grid = new QWidget;
  grid->setObjectName(u"tileGrid"_s);
  auto *layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  const int columns = std::max(1, (width + 12) / (150 + 12));
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile &t = tiles[i];
    auto *b = new QToolButton;
    b->setObjectName(u"hubTile"_s);
    b->setText(t.label);
    b->setIcon(assetIcon(t.icon));
    b->setIconSize({22, 22});
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMaximumWidth(150);
    b->setMinimumHeight(int(150 / 0.98) / 2);
    b->setAutoRaise(true);
    b->setProperty("iconKey", t.icon);
    b->setProperty("dimmed", t.dimmed);
    b->setProperty("unread", t.unread);
    if (t.dimmed) b->setStyleSheet(u"color: rgba(11,18,32,128);"_s); // half opacity, still tappable
    QObject::connect(b, &QToolButton::clicked, b, t.onTap);
    layout->addWidget(b, int(i) / columns, int(i) % columns);
  }
  return grid;
}
} // namespace

void ModuleHub::setWarmUp(WarmUp warm) { warmUp() = std::move(warm); }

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
  auto *inner = new QWidget;
  inner->setMaximumWidth(960);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(16, 16, 16, 16);
  search_ = new QLineEdit;
  search_->setObjectName(u"hubSearch"_s);
  search_->setClearButtonEnabled(true);
  column_->addWidget(search_);
  column_->addStretch();
  scroll->setWidget(inner);
  outer->addWidget(scroll);

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(350);
  connect(timer_, &QTimer::timeout, this, [this] {
    std::vector<ModuleEntry> hits = visible();
    if (hits.size() > 6) hits.resize(6);
    warm(hits);
  });
  connect(search_, &QLineEdit::textChanged, this, [this] {
    redraw();
    warmSearchHits();
  });
  if (access_) {
    connect(access_, &ModuleAccess::changed, this, &ModuleHub::redraw);
    if (roleKey_ == u"teacher") (void)access_->refreshOffice();
  }
  probeConditions();
  redraw();
}

ModuleHub::~ModuleHub() { timer_->stop(); }

bool ModuleHub::college() const {
  const AppScope *scope = AppScope::of(this);
  return scope && scope->session && scope->session->isCollege();
}

std::vector<ModuleEntry> ModuleHub::modules() const { return hubModules(roleKey_, college(), passed_); }

std::vector<ModuleEntry> ModuleHub::visible() const {
  AccessTest allowed;
  if (access_) allowed = [a = access_](const auto &tree, const auto &href) { return !a || a->allowed(tree, href); };
  return visibleModules(modules(), search_->text(), allowed);
}

std::vector<TreeGroup> ModuleHub::officeGroups() const {
  if (roleKey_ != u"teacher" || !access_) return {};
  const AppScope *scope = AppScope::of(this);
  PlanModules plan;
  if (scope && scope->session && scope->session->membership()) plan = scope->session->membership()->modules;
  std::vector<TreeGroup> out;
  for (TreeGroup g : access_->officeGroups(college(), plan)) {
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
  std::vector<ModuleEntry> all = roleModules(roleKey_);
  for (const ModuleEntry &e : extraModulesFor(roleKey_)) all.push_back(e);
  for (const ModuleEntry &e : all) {
    std::optional<ModuleCondition> cond = moduleConditionFor(roleKey_, e.href);
    if (!cond) continue;
    if (!scope || !scope->session) continue;
    auto probe = [](QPointer<ModuleHub> self, ApiClient *client, ModuleCondition c, QString href) -> QCoro::Task<void> {
      std::optional<Json> reply;
      try {
        reply = co_await client->get(c.probePath);
      } catch (...) {
        reply = std::nullopt;
      }
      if (!self) co_return;
      if (c.test(reply)) {
        self->passed_.insert(href);
        self->redraw();
      }
    };
    probe(QPointer<ModuleHub>(this), &scope->session->client, *cond, e.href);
  }
}

void ModuleHub::warm(const std::vector<ModuleEntry> &modules) {
  if (!warmUp()) return;
  std::vector<ModuleEntry> open;
  for (const ModuleEntry &e : modules)
    if (!access_ || access_->allowed(e.treeId, e.href)) open.push_back(e);
  warmUp()(roleKey_, open);
}

void ModuleHub::warmSearchHits() {
  timer_->stop();
  if (!search_->text().trimmed().isEmpty()) timer_->start();
}

void ModuleHub::push(QWidget *page) {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->push(page);
  else delete page;
}

void ModuleHub::open(const ModuleEntry &entry) {
  if (access_ && !access_->allowed(entry.treeId, entry.href)) return;
  if (entry.tier == ModuleTier::soon) {
    showSnack(this, notBuiltYetText(entry.title));
    return;
  }
  std::optional<ScreenBuilder> builder = moduleBuilderFor(roleKey_, entry.href, entry.title, routes_);
  QWidget *page = builder ? (*builder)(this) : nullptr;
  push(page ? page : notInAppYet(entry));
}

QWidget *ModuleHub::plainRow(const QString &title, const QString &subtitle, std::function<void()> onTap) {
  auto *row = new QPushButton;
  row->setObjectName(u"hubRow"_s);
  row->setFlat(true);
  row->setMinimumHeight(56);
  auto *line = new QHBoxLayout(row);
  auto *texts = new QVBoxLayout;
  auto *t = new QLabel(title);
  t->setObjectName(u"hubRowTitle"_s);
  t->setTextFormat(Qt::PlainText);
  texts->addWidget(t);
  if (!subtitle.isEmpty()) {
    auto *s = new QLabel(subtitle);
    s->setObjectName(u"hubRowSubtitle"_s);
    s->setTextFormat(Qt::PlainText);
    s->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(kvColor(Kv::muted).name()));
    texts->addWidget(s);
  }
  line->addLayout(texts, 1);
  row->setProperty("title", title);
  if (onTap) connect(row, &QPushButton::clicked, row, std::move(onTap));
  return row;
}

QWidget *ModuleHub::moduleRow(const ModuleEntry &e) {
  const ModuleTier tier = tierOf(e);
  const bool soon = tier == ModuleTier::soon;
  QWidget *row = plainRow(e.title, e.group.value_or(QString()),
                          soon ? std::function<void()>() : [this, e] { open(e); });
  row->setObjectName(u"moduleRow"_s);
  row->setProperty("href", e.href);
  row->setProperty("iconKey", groupIcon(e.title));
  row->setEnabled(!soon);
  if (soon) row->findChild<QLabel *>(u"hubRowTitle"_s)->setStyleSheet(u"color: %1;"_s.arg(kvColor(Kv::muted).name()));
  auto *line = static_cast<QHBoxLayout *>(row->layout());
  if (tier != ModuleTier::native) line->addWidget(tierBadge(tier));
  line->addWidget(new QLabel(u"›"_s));
  return row;
}

void ModuleHub::openGroup(const QString &name, const std::vector<ModuleEntry> &modules) {
  warm(modules);
  auto *list = new QWidget;
  auto *column = new QVBoxLayout(list);
  for (const ModuleEntry &e : modules) column->addWidget(moduleRow(e));
  column->addStretch();
  push(titledPage(name, list));
}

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
  auto *column = new QVBoxLayout(list);
  for (size_t i = 0; i < group.pages.size(); ++i) {
    const TreePage &p = group.pages[i];
    if (p.caption && (i == 0 || group.pages[i - 1].caption != p.caption)) column->addWidget(caption(*p.caption, i == 0));
    column->addWidget(plainRow(p.title, QString(), [this, p] { openOffice(p); }));
  }
  column->addStretch();
  push(titledPage(group.title, list));
}

void ModuleHub::redraw() {
  const std::vector<ModuleEntry> all = modules();
  const std::vector<TreeGroup> office = officeGroups();
  qsizetype officePages = 0;
  for (const TreeGroup &g : office) officePages += qsizetype(g.pages.size());
  search_->setPlaceholderText(u"Search %1 modules"_s.arg(qsizetype(all.size()) + officePages));

  if (content_) content_->deleteLater();
  content_ = new QWidget;
  content_->setObjectName(u"hubContent"_s);
  auto *column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 8, 0, 0);
  const int width = std::max(320, this->width() - 32);
  const std::vector<ModuleEntry> shown = visible();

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
                                 [this, p = h.page] { openOffice(p); }));
  } else {
    const std::vector<ModuleGroup> groups = groupModules(shown);
    std::vector<Tile> tiles;
    if (groups.size() == 1) {
      for (const ModuleEntry &e : groups.front().modules)
        tiles.push_back({e.title, groupIcon(e.title), [this, e] { open(e); }, tierOf(e) == ModuleTier::soon,
                         e.href == u"/messages"});
    } else {
      for (const ModuleGroup &g : groups) {
        QString icon = groupIcon(g.name);
        for (const ParentNavGroup &n : parentNavGroups())
          if (n.label == g.name) {
            icon = n.iconKey;
            break;
          }
        const bool unread = std::any_of(g.modules.begin(), g.modules.end(),
                                        [](const ModuleEntry &e) { return e.href == u"/messages"; });
        const bool direct = roleKey_ == u"parent" && g.modules.size() == 1;
        tiles.push_back({g.name, icon,
                         [this, g, direct] {
                           if (direct) open(g.modules.front());
                           else openGroup(g.name, g.modules);
                         },
                         false, unread});
      }
    }
    column->addWidget(tileGrid(tiles, width));
    if (!office.empty()) {
      column->addWidget(caption(u"School office"_s, false));
      std::vector<Tile> officeTiles;
      for (const TreeGroup &g : office) {
        if (g.pages.size() == 1) {
          const TreePage &p = g.pages.front();
          const QString label = g.title == p.title ? g.title : g.title + u": "_s + p.title;
          officeTiles.push_back({label, groupIcon(g.title), [this, p] { openOffice(p); }});
        } else {
          officeTiles.push_back({g.title, groupIcon(g.title), [this, g] { openOfficeGroup(g); }});
        }
      }
      column->addWidget(tileGrid(officeTiles, width));
    }
  }
  column_->insertWidget(1, content_);
}

} // namespace kavrel
