/*
 * Hosts the user's tabs and acts as the navigator for pages opened over them. redraw() derives the
 * tabs from the role and the access rules, refreshes navigation and actions, and replaces the tab
 * page only when the chosen tab differs; session changes, access changes and tab clicks all lead
 * back to it. Pushed pages lie in a stacked layout beside the frame that holds the bars and the
 * tab page, and pages_ records their order for going back. Widgets supplied from outside the shell
 * come in through hooks(), which are tested before use.
 */
#include "features/shell/app_shell.h"

#include "features/common/one_line_text.h"

#include "core/values/kv.h"
#include "core/access/module_access.h"
#include "core/registry/module_registry.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "features/common/ask_ai_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/messages_unread.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/back_handler.h"
#include "features/shell/module_builder.h"
#include "features/shell/module_hub.h"
#include "features/shell/nav_destination.h"
#include "features/shell/outbox_banner.h"
#include "features/shell/shell_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
// The bars: white, elevation 0, set apart from the page by hairlines of the rim colour.
QWidget *whiteSurface(const QString &name) {
  auto *w = new QWidget;
  w->setObjectName(name);
  // Without this the child widget would let its parent's background through and the palette colour
  // would not be painted.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kvColor(Kv::white));
  w->setPalette(pal);
  return w;
}

// One dimension is fixed at a pixel; the layout stretches the other.
QWidget *hairline(bool vertical) {
  auto *line = new QWidget;
  if (vertical) line->setFixedWidth(1);
  else line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, kvColor(Kv::rim));
  line->setPalette(pal);
  return line;
}

// Deletion is deferred because the click that leads here can come from one of these buttons:
// choose() redraws, and the redraw rebuilds the bar.
void clearLayout(QLayout *layout) {
  while (QLayoutItem *item = layout->takeAt(0)) {
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
}
} // namespace

ShellHooks &AppShell::hooks() {
  // Created at first use and shared by every shell, so hooks can be set before a shell exists.
  static ShellHooks h;
  return h;
}

void AppShell::setSchoolPickerFactory(std::function<QWidget *(QWidget *)> factory) {
  hooks().schoolPicker = std::move(factory);
}

AppShell::AppShell(QWidget *parent) : QWidget(parent) {
  setObjectName(u"appShell"_s);
  stack_ = new QStackedLayout(this);
  // Only the current page is visible, so a pushed page covers the frame with its bars as well.
  stack_->setStackingMode(QStackedLayout::StackOne);
  frame_ = new QWidget;
  auto *column = new QVBoxLayout(frame_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *bar = whiteSurface(u"shellAppBar"_s);
  bar->setFixedHeight(Kv::appBarHeight);
  auto *line = new QHBoxLayout(bar);
  line->setContentsMargins(8, 0, 8, 0);
  line->setSpacing(4);
  modules_ = kvBarButton(KvIcon::menu, u"shellModules"_s, u"Modules"_s, bar);
  connect(modules_, &QToolButton::clicked, this, &AppShell::openModules);
  line->addWidget(modules_);
  // a long tab's name gives way to a phone's width with "…"
  title_ = new OneLineText(QString(), QFont(), Kv::ink, bar);
  title_->setObjectName(u"shellTitle"_s);
  applyAppBarTitle(title_);
  line->addSpacing(8);
  line->addWidget(title_, 1);
  actions_ = new QWidget(bar);
  new QHBoxLayout(actions_);
  actions_->layout()->setContentsMargins(0, 0, 0, 0);
  line->addWidget(actions_);
  column->addWidget(bar);
  column->addWidget(hairline(false));

  auto *body = new QHBoxLayout;
  body->setSpacing(0);
  rail_ = whiteSurface(u"navigationRail"_s);
  auto *railColumn = new QVBoxLayout(rail_);
  railColumn->setContentsMargins(4, 12, 4, 12);
  railColumn->setSpacing(12);
  divider_ = hairline(true);
  body->addWidget(rail_);
  body->addWidget(divider_);
  // This column holds the banners on top and the tab page below them with all the stretch.
  content_ = new QVBoxLayout;
  content_->setSpacing(0);
  body->addLayout(content_, 1);
  column->addLayout(body, 1);
  bottomRule_ = hairline(false);
  column->addWidget(bottomRule_);
  bottomBar_ = whiteSurface(u"bottomNavigationBar"_s);
  bottomBar_->setFixedHeight(Kv::navigationBarHeight);
  auto *barLine = new QHBoxLayout(bottomBar_);
  barLine->setContentsMargins(4, 0, 4, 0);
  barLine->setSpacing(0);
  column->addWidget(bottomBar_);
  stack_->addWidget(frame_);

  scope_ = AppScope::of(parent);
  if (scope_) {
    // The navigator found here is put back by the destructor.
    previousNavigator_ = scope_->navigator;
    scope_->navigator = this;
    if (scope_->session) connect(scope_->session, &Session::changed, this, &AppShell::redraw);
    if (scope_->access) connect(scope_->access, &ModuleAccess::changed, this, &AppShell::redraw);
    // The outbox banner is added first and so holds index 0; redraw() relies on that when it
    // places the maintenance banner.
    if (scope_->outbox) {
      banner_ = new OutboxBanner(*scope_->outbox);
      content_->addWidget(banner_);
    }
  }
  redraw();
  placeNav();
}

AppShell::~AppShell() {
  // Restored only if this shell is still the navigator, so one that has taken over since is not
  // displaced.
  if (scope_ && scope_->navigator == this) scope_->navigator = previousNavigator_;
}

// Signed out, the key is worked out from an empty role.
QString AppShell::key() const { return roleKey(scope_ && scope_->session ? scope_->session->role() : std::nullopt); }

QString AppShell::title() const { return title_->fullText(); }

bool AppShell::railShown() const { return width() >= railBreakpoint; }

// Both bars are kept filled and only their visibility changes, so crossing the breakpoint rebuilds
// nothing. A window exactly as wide as railBreakpoint gets the rail.
void AppShell::placeNav() {
  const bool rail = railShown();
  rail_->setVisible(rail);
  divider_->setVisible(rail);
  bottomBar_->setVisible(!rail);
  bottomRule_->setVisible(!rail);
}

void AppShell::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  placeNav();
}

// Can run at any time and repeatedly: navigation and page are replaced only on a real difference,
// while the action buttons are made anew on every run.
void AppShell::redraw() {
  const QString raw = scope_ && scope_->session ? scope_->session->role().value_or(QString()) : QString();
  QPointer<ModuleAccess> access = scope_ ? scope_->access : nullptr;
  const AccessTest allowed = [access](const std::optional<QString> &tree, const std::optional<QString> &href) {
    // Without an access object every tab passes.
    return !access || access->allowed(tree, href);
  };
  std::vector<ShellTab> tabs = tabsForAccess(raw, allowed);
  // The user's choice is handed over as a remembered href, not as a position, since positions
  // shift when access adds or removes a tab.
  const int chosen = chosenTabIndex(tabs, remembered_, chosenByUser_);
  // Compared before the new values are stored below; afterwards the old ones are gone.
  const bool navChanged = tabs != tabs_ || chosen != chosen_;
  tabs_ = std::move(tabs);
  chosen_ = chosen;
  if (navChanged) rebuildNav();
  rebuildActions();
  // the roles whose modules hold the messages see the unread dot on the menu
  const bool messages = std::any_of(roleModules(key()).begin(), roleModules(key()).end(),
                                    [](const ModuleEntry &e) { return e.href == u"/messages"; });
  // The dot is made once and kept across redraws, then deleted when the role's modules no longer
  // include messages.
  if (messages && !modulesBadge_)
    modulesBadge_ = new UnreadBadge(modules_, true, [m = modules_] { return m->rect().adjusted(10, 10, -10, -10); });
  else if (!messages && modulesBadge_)
    delete modulesBadge_.data();
  // Comparing the tab, not its index, keeps the open page and its state when the list around it
  // changes. The tab list must not be empty here, because chosen_ indexes straight into it.
  if (!shownTab_ || !(*shownTab_ == tabs_[size_t(chosen_)])) showPage();
  title_->setFullText(tabs_[size_t(chosen_)].label);

  const bool superadmin = raw == u"superadmin";
  // Made once for a superadmin. If the hook returns nothing, it is asked again at the next redraw.
  if (superadmin && !maintenance_ && hooks().maintenanceBanner) {
    maintenance_ = hooks().maintenanceBanner(this);
    // Goes below the outbox banner if there is one, otherwise to the top.
    if (maintenance_) content_->insertWidget(banner_ ? 1 : 0, maintenance_);
  }
}

// An index outside the tabs is ignored. Nothing is switched here directly; the choice is recorded
// and redraw() carries it out.
void AppShell::choose(int index) {
  if (index < 0 || index >= int(tabs_.size())) return;
  remembered_ = tabs_[size_t(index)].href;
  chosenByUser_ = true;
  redraw();
}

void AppShell::rebuildNav() {
  clearLayout(rail_->layout());
  clearLayout(bottomBar_->layout());
  // The first pass fills the bottom bar and the second the rail, so both offer the same tabs
  // whichever is visible.
  for (int vertical = 0; vertical < 2; ++vertical) {
    QLayout *into = vertical ? rail_->layout() : bottomBar_->layout();
    for (size_t i = 0; i < tabs_.size(); ++i) {
      auto *b = new NavDestination(tabs_[i], int(i) == chosen_, vertical);
      // The captured index stays valid because a change in the tabs rebuilds these buttons.
      connect(b, &NavDestination::clicked, this, [this, i] { choose(int(i)); });
      into->addWidget(b);
    }
    // Keeps the rail's destinations together at the top; in the bottom bar they share the width
    // instead.
    if (vertical) static_cast<QVBoxLayout *>(into)->addStretch();
  }
}

void AppShell::rebuildActions() {
  clearLayout(actions_->layout());
  QLayout *line = actions_->layout();
  const QString k = key();
  line->addWidget(new AskAiButton(k));
  const QString raw = scope_ && scope_->session ? scope_->session->role().value_or(QString()) : QString();
  // The raw role is tested here, while the account button below goes by the role key.
  if (raw != u"superadmin" && hooks().notificationBell)
    if (QWidget *bell = hooks().notificationBell(this)) line->addWidget(bell);
  if (k == u"principal") {
    QToolButton *account = kvBarButton(KvIcon::accountCircle, u"shellAccount"_s, u"Account"_s, actions_);
    // The hook is looked up at the click, so it may be set after the button was made.
    connect(account, &QToolButton::clicked, this, [this] {
      if (hooks().accountMenu) hooks().accountMenu(this);
    });
    line->addWidget(account);
  }
  // Switching makes sense only from two memberships up.
  if (scope_ && scope_->session && scope_->session->memberships().size() > 1) {
    QToolButton *swap = kvBarButton(KvIcon::swap, u"shellSwitchSchool"_s, u"Switch school"_s, actions_);
    connect(swap, &QToolButton::clicked, this, [this] {
      if (!hooks().schoolPicker) return;
      if (QWidget *picker = hooks().schoolPicker(this)) push(picker);
    });
    line->addWidget(swap);
  }
  QToolButton *out = kvBarButton(KvIcon::logout, u"shellSignOut"_s, u"Sign out"_s, actions_);
  connect(out, &QToolButton::clicked, this, [this] {
    // at once, without asking; the root drops the shell when the stage changes
    if (scope_ && scope_->session) (void)scope_->session->logout();
  });
  line->addWidget(out);
}

// The home tab has no href. It is tried as the hook's page, then as the role's own "/dashboard"
// route, and last as the not-built page; a builder that returns null moves on to the next choice.
// The hook's page is used as it is, while pages from a builder are wrapped in a ShellTabScope.
QWidget *AppShell::pageFor(const ShellTab &tab) {
  const QString k = key();
  if (!tab.href) {
    if (hooks().homePage)
      if (QWidget *home = hooks().homePage(k, this)) return home;
    // a role whose home is a route of its own table (the teacher's "/dashboard")
    const RouteTable own = baseNativeBuildersFor(k);
    if (auto it = own.find(u"/dashboard"_s); it != own.end() && it->second)
      if (QWidget *home = it->second(this)) return new ShellTabScope(home);
    return tabNotBuilt(tab.label, u"/dashboard"_s);
  }
  const RouteTable routes = nativeBuildersFor(k);
  if (std::optional<ScreenBuilder> builder = moduleBuilderFor(k, *tab.href, tab.label, routes))
    if (QWidget *screen = (*builder)(this)) return new ShellTabScope(screen);
  return tabNotBuilt(tab.label, *tab.href);
}

void AppShell::showPage() {
  if (tabPage_) {
    // Taken out of the layout at once, since the deletion comes later and the old page would
    // otherwise share the space with the new one.
    content_->removeWidget(tabPage_);
    tabPage_->deleteLater();
  }
  shownTab_ = tabs_[size_t(chosen_)];
  tabPage_ = pageFor(*shownTab_);
  content_->addWidget(tabPage_, 1);
}

void AppShell::openModules() {
  const QString k = key();
  ModuleAccess *access = scope_ ? scope_->access : nullptr;
  // A teacher's hub also receives the principal's builders; for other roles that argument is an
  // empty table.
  auto *hub = new ModuleHub(k, access, nativeBuildersFor(k),
                            k == u"teacher" ? nativeBuildersFor(u"principal"_s) : RouteTable{});
  push(titledPage(u"Modules"_s, hub));
}

// A null page is ignored, so callers may pass on what a builder returned.
void AppShell::push(QWidget *page) {
  if (!page) return;
  pages_ << page;
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
}

// Finds the pushed page that is w or contains it. Entries whose page has been deleted elsewhere
// are passed over.
QWidget *AppShell::pageHolding(const QWidget *w) const {
  for (const QPointer<QWidget> &p : pages_)
    if (p && (p == w || p->isAncestorOf(w))) return p;
  return nullptr;
}

// False for widgets on a tab page, because only pushed pages are listed.
bool AppShell::canPop(const QWidget *w) const { return pageHolding(w) != nullptr; }

void AppShell::keyPressEvent(QKeyEvent *e) {
  const bool back = (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) || e->matches(QKeySequence::Back);
  QWidget *top = pages_.isEmpty() ? nullptr : pages_.last().data();
  // With no pushed page the key is passed on, so Escape on a tab page stays free for others.
  if (!back || !top) {
    QWidget::keyPressEvent(e);
    return;
  }
  // from where the focus is, so a page with a history of its own steps back inside it first
  QWidget *from = QApplication::focusWidget();
  pop(from && top->isAncestorOf(from) ? from : top);
  e->accept();
}

// Closes the page that holds w, unless something inside it can step back first. A widget outside
// the pushed pages changes nothing.
void AppShell::pop(QWidget *w) {
  QWidget *page = pageHolding(w);
  if (!page) return;
  // a page with a history of its own goes back inside it first
  for (QWidget *at = const_cast<QWidget *>(w); at && at != this; at = at->parentWidget())
    if (auto *handler = dynamic_cast<BackHandler *>(at); handler && handler->handleBack()) return;
  // With pages A, B, C and w in B the index is 1: C goes, then B, and A is shown.
  const qsizetype index = pages_.indexOf(page);
  // the page and everything above it
  while (pages_.size() > index) {
    QPointer<QWidget> top = pages_.takeLast();
    if (top) {
      // Removed and hidden now but deleted later, because the call often comes from a button on
      // this very page.
      stack_->removeWidget(top);
      top->hide();
      top->deleteLater();
    }
  }
  // With no page left the frame with the tabs returns.
  stack_->setCurrentWidget(pages_.isEmpty() ? frame_ : pages_.last().data());
}

// Closes the pushed pages without asking a back handler, so a page's inner history does not hold
// it open.
void AppShell::popToRoot() {
  while (!pages_.isEmpty()) {
    QPointer<QWidget> top = pages_.takeLast();
    if (top) {
      stack_->removeWidget(top);
      top->hide();
      top->deleteLater();
    }
  }
  stack_->setCurrentWidget(frame_);
}

// Looks from the top down for a page that still exists and falls back to the tab page.
QWidget *AppShell::shownPage() const {
  for (qsizetype i = pages_.size() - 1; i >= 0; --i)
    if (pages_[i]) return pages_[i];
  return tabPage_;
}

// Counts live pages only: three entries of which one was deleted elsewhere give 2.
int AppShell::depth() const { return int(std::count_if(pages_.begin(), pages_.end(), [](auto &p) { return !p.isNull(); })); }

} // namespace kavrel
