/*
 * Checks the hub at three levels: the plain functions that group, search and tier modules, a whole
 * ModuleHub inside a ShellWindow, and the tiles and grid it is drawn with. In the opening tests
 * the hub reaches the test's navigator through the window's scope, so each opened module or group
 * shows up as a page in the recorder's list, while a module still to come leaves only a snack. The
 * shell test instead scripts HTTP answers and looks at which modules the hub ends up with. Text
 * and tile sizes are set by hand and read back from the widgets.
 */
#include "core/registry/module_registry.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/common/platform_widgets.h"
#include "features/shell/app_shell.h"
#include "features/shell/hub_model.h"
#include "features/shell/hub_widgets.h"
#include "features/shell/module_hub.h"
#include "features/shell/route_table.h"
#include "shell_fixture.h"

#include <tuple>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Takes ownership of pushed pages and keeps them alive until the test ends, so that a test can
// look inside a page after the hub has opened it. Going back does nothing here, so the list only
// grows and its size counts the opens.
struct RecordingNavigator : Navigator {
  QList<QWidget *> pushed;
  void push(QWidget *page) override { pushed << page; }
  bool canPop(const QWidget *) const override { return true; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
  ~RecordingNavigator() override { qDeleteAll(pushed); }
};

// A href that the role does not have gives a default entry, not a failure, so a renamed module
// shows up as a mismatch in the expectations that follow.
ModuleEntry entryOf(const QString &key, const QString &href) {
  for (const ModuleEntry &e : roleModules(key))
    if (e.href == href) return e;
  return {};
}

// Searches the whole widget tree below the hub and takes both kinds of row, reading the title as a
// Qt property. A hub that shows only tiles gives an empty list.
QStringList rowTitles(const QWidget *hub) {
  QStringList out;
  for (auto *row : hub->findChildren<PlatformRow *>())
    if (row->objectName() == u"moduleRow" || row->objectName() == u"hubRow") out << row->property("title").toString();
  return out;
}
} // namespace

TEST(HubModel, GroupsIconsAndTiers) {
  // The two "Fees" entries are kept apart by one without a group, so the expected pair in
  // groups[0] shows that grouping goes by name and not by neighbours. The entry without a group
  // lands under "All modules".
  const std::vector<ModuleEntry> mods{{u"/a"_s, u"A"_s, u"Fees"_s},
                                      {u"/b"_s, u"B"_s, std::nullopt},
                                      {u"/c"_s, u"C"_s, u"Fees"_s}};
  const std::vector<ModuleGroup> groups = groupModules(mods);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, u"Fees"_s);
  EXPECT_EQ(groups[0].modules.size(), 2u);
  EXPECT_EQ(groups[1].name, u"All modules"_s);
  // the first rule wins, in the order written
  EXPECT_EQ(groupIcon(u"Class Attendance"_s), u"class-management"_s);
  EXPECT_EQ(groupIcon(u"Fee Settings"_s), u"configuration"_s);
  EXPECT_EQ(groupIcon(u"AI Studio"_s), u"sparkles"_s);
  EXPECT_EQ(groupIcon(u"Marks Entry"_s), u"result"_s);
  // No rule matches this name, so it gets the fallback icon.
  EXPECT_EQ(groupIcon(u"Zebra"_s), u"grid"_s);
  // a search of spaces is no search; title, group and href all match
  EXPECT_EQ(visibleModules(mods, u"   "_s, {}).size(), 3u);
  // Titles here are "A" and "C", so both hits come from the group name, compared without regard to
  // case.
  EXPECT_EQ(visibleModules(mods, u"FEES"_s, {}).size(), 2u);
  EXPECT_EQ(visibleModules(mods, u"/b"_s, {}).size(), 1u);
  // the words a user types for a module its title calls otherwise
  const std::vector<ModuleEntry> teaching{{u"/assignments"_s, u"Assignments"_s, std::nullopt},
                                          {u"/timetable"_s, u"Timetable"_s, std::nullopt}};
  // Part of such a word is enough, in either case, but two letters are too few: "Homew" finds
  // Assignments while "ho" finds nothing.
  for (const auto &[typed, found] : {std::pair{u"homework"_s, 1u}, {u"Homew"_s, 1u}, {u"schedule"_s, 1u}, {u"ho"_s, 0u}})
    EXPECT_EQ(visibleModules(teaching, typed, {}).size(), found) << typed.toStdString();

  // Only "/a" has a builder, which is all that sets the first two results apart.
  RouteTable routes{{u"/a"_s, [](QWidget *) { return new QWidget; }}};
  EXPECT_EQ(shownTier(u"principal"_s, mods[0], routes), ModuleTier::native);
  EXPECT_EQ(shownTier(u"principal"_s, mods[1], routes), ModuleTier::portal);
  // Taken from the role's own registry, because a missing route alone does not make a module
  // "soon": mods[1] has no route either and is a portal module.
  const ModuleEntry sms = entryOf(u"principal"_s, u"/configuration/sms-balance"_s);
  EXPECT_EQ(shownTier(u"principal"_s, sms, routes), ModuleTier::soon);
}

TEST(ModuleHub, SearchBadgesAndTheWarmUpPause) {
  installFakePlugins();
  ShellWindow w;
  w.signIn("principal");
  std::vector<std::vector<ModuleEntry>> warmed;
  // The hook is shared by all hubs and is set before this one exists, so the list holds every
  // warm-up call from the first keystroke on.
  ModuleHub::setWarmUp([&warmed](const QString &, const std::vector<ModuleEntry> &m) { warmed.push_back(m); });
  // The route table is empty, so no module counts as native and the badges checked below can only
  // be of the other kinds. The window owns the hub and deletes it.
  auto *hub = new ModuleHub(u"principal"_s, &w.access, {}, {}, &w.window);
  EXPECT_TRUE(hub->searchField()->placeholderText().startsWith(u"Search "_s));
  EXPECT_GT(hub->findChildren<HubTile *>(u"hubTile"_s).size(), 1); // one tile per group

  // Spaces must neither start the pause nor replace the tiles with result rows.
  hub->searchField()->setText(u"   "_s);
  EXPECT_FALSE(hub->searchTimer()->isActive());
  EXPECT_TRUE(rowTitles(hub).isEmpty());

  hub->searchField()->setText(u"sms usage"_s);
  settleEvents();
  EXPECT_EQ(rowTitles(hub), QStringList{u"SMS Usage"_s});
  auto *row = hub->findChild<PlatformRow *>(u"moduleRow"_s);
  EXPECT_FALSE(row->property("tappable").toBool()); // a module still to come
  EXPECT_EQ(row->findChild<KvChip *>(u"tierBadge"_s)->label(), u"Soon"_s);

  // Typing only starts the 350 ms pause; the warm-up itself waits for the timer to run out.
  hub->searchField()->setText(u"fee"_s);
  EXPECT_TRUE(hub->searchTimer()->isActive());
  EXPECT_EQ(hub->searchTimer()->interval(), 350);
  settleEvents();
  for (auto *badge : hub->findChildren<KvChip *>(u"tierBadge"_s))
    EXPECT_TRUE(badge->label() == u"Web only" || badge->label() == u"Soon" || badge->label() == u"Device");
  // Fires the timer's signal by name, so the test need not wait out the 350 ms. QTimer::timeout is
  // a private signal and cannot be emitted directly from here.
  QMetaObject::invokeMethod(hub->searchTimer(), "timeout");
  // One call in total also shows that the earlier texts, the spaces and "sms usage", warmed
  // nothing. The batch holds at least one module and at most six, however many match "fee".
  ASSERT_EQ(warmed.size(), 1u);
  EXPECT_LE(warmed[0].size(), 6u);
  EXPECT_FALSE(warmed[0].empty());

  hub->searchField()->setText(u"zzzz-nothing"_s);
  settleEvents();
  ASSERT_TRUE(hub->findChild<QLabel *>(u"hubNoMatch"_s));
  EXPECT_EQ(hub->findChild<QLabel *>(u"hubNoMatch"_s)->text(), u"No module matches that."_s);
  // The lambda refers to the local list, so the hook has to be dropped before that list goes out
  // of scope; a later hub would otherwise write into a dead vector.
  ModuleHub::setWarmUp(nullptr);
}

TEST(ModuleHub, OpeningWebOnlySoonAndBuiltModules) {
  installFakePlugins();
  ShellWindow w;
  RecordingNavigator nav;
  w.scope->navigator = &nav;
  w.signIn("principal");
  // The only built screen in this test. Its object name is what identifies it among the recorded
  // pages.
  RouteTable routes{{u"/billing"_s, [](QWidget *) {
                       auto *s = new QLabel(u"Billing"_s);
                       s->setObjectName(u"billingScreen"_s);
                       return s;
                     }}};
  ModuleHub hub(u"principal"_s, &w.access, routes, {}, &w.window);

  // Has no route in the table and is not marked as soon, so opening it pushes a page that names
  // the portal path instead of a screen.
  const ModuleEntry webOnly{u"/udise/report"_s, u"UDISE Report"_s, u"Reports"_s};
  hub.open(webOnly);
  ASSERT_EQ(nav.pushed.size(), 1);
  EXPECT_EQ(nav.pushed[0]->objectName(), u"notInAppYet"_s);
  EXPECT_EQ(nav.pushed[0]->findChild<QLabel *>(u"notInAppHref"_s)->accessibleName(),
            u"It works in the web portal at /udise/report — the app screen is still to come."_s);
  EXPECT_EQ(nav.pushed[0]->findChild<QLabel *>(u"notInAppLine"_s)->accessibleName(), u"This module is not built in the app yet."_s);

  // Clears any earlier message, so the text read next must come from this open. The page count
  // stays at 1 because a module still to come pushes nothing.
  clearLastSnack();
  hub.open(entryOf(u"principal"_s, u"/configuration/sms-balance"_s));
  EXPECT_EQ(lastSnack(), u"SMS Usage is not built in the web portal yet either."_s);
  EXPECT_EQ(nav.pushed.size(), 1);

  hub.open(ModuleEntry{u"/billing"_s, u"Billing"_s});
  ASSERT_EQ(nav.pushed.size(), 2);
  EXPECT_EQ(nav.pushed[1]->objectName(), u"billingScreen"_s);

  // a group tile opens the group page with one row per module
  auto tiles = hub.findChildren<HubTile *>(u"hubTile"_s);
  ASSERT_FALSE(tiles.isEmpty());
  tiles.front()->click();
  ASSERT_EQ(nav.pushed.size(), 3);
  EXPECT_FALSE(nav.pushed[2]->findChildren<PlatformRow *>(u"moduleRow"_s).isEmpty());
}

TEST(ModuleHub, ParentGroupOfOneOpensItsModule) {
  installFakePlugins();
  ShellWindow w;
  RecordingNavigator nav;
  w.scope->navigator = &nav;
  w.signIn("parent");
  ModuleHub hub(u"parent"_s, &w.access, {}, {}, &w.window);
  // The group is looked up in what the hub really shows, and its tile is found by label, so the
  // test does not depend on one fixed module name.
  for (const ModuleGroup &g : groupModules(hub.visible())) {
    if (g.modules.size() != 1) continue;
    for (auto *tile : hub.findChildren<HubTile *>(u"hubTile"_s))
      if (tile->label() == g.name) {
        tile->click();
        ASSERT_EQ(nav.pushed.size(), 1);
        EXPECT_EQ(nav.pushed[0]->objectName(), u"notInAppYet"_s); // the module itself, no group page
        return;
      }
  }
  // Reached when no group of one with a tile exists. The test then reports itself as skipped and
  // does not pass without having checked anything.
  GTEST_SKIP() << "no parent group of one module";
}

// The hub as the shell opens it: made without a parent, then placed on the Modules page.
TEST(ModuleHub, ConditionsRunWhenTheShellOpensTheHub) {
  installFakePlugins();
  ShellWindow w;
  // Must be a copy taken before the handler is replaced: the new handler passes other requests on
  // to it, and reading w.fake->handler from inside would call itself without end.
  const auto scripted = w.fake->handler;
  QStringList asked;
  // In place before sign-in, so the requests of both the sign-in and the hub are recorded. One
  // route in the driver answer is enough for "/driver" to be offered.
  w.fake->handler = [&](const HttpRequest &r) -> Scripted {
    const QString path = FakeTransport::pathOf(r);
    asked << path;
    if (path == u"/api/erp/transport/driver/me") return {200, R"({"routes": [{"id": "r1"}]})"};
    return scripted(r);
  };
  w.signIn("teacher");
  auto *shell = new AppShell(&w.window);
  shell->openModules();
  settleEvents();
  auto *hub = shell->findChild<ModuleHub *>();
  ASSERT_TRUE(hub);
  EXPECT_TRUE(asked.contains(u"/api/erp/transport/driver/me"_s));
  // a school offers no college page: its staff are not asked about the college's committee
  EXPECT_FALSE(asked.contains(u"/api/erp/college/grievances/role"_s));
  QStringList hrefs;
  for (const ModuleEntry &e : hub->modules()) hrefs << e.href;
  EXPECT_TRUE(hrefs.contains(u"/driver"_s));              // its read answered yes
  EXPECT_FALSE(hrefs.contains(u"/college/grievances"_s));
}

TEST(HubTiles, PlainNamesTwoLinesAndAGridThatReflows) {
  installFakePlugins();
  QWidget window;
  int taps = 0;
  auto *tile = new HubTile({.label = u"Class & Section Management of the Whole School Year"_s, .icon = u"grid"_s,
                            .onTap = [&] { ++taps; }},
                           &window);
  // Qt holds back the resize event of a hidden widget until it is shown, so with the window shown
  // first the sizes set below reach the tile at once.
  window.show();
  tile->resize(120, 122);
  EXPECT_TRUE(tile->shortcut().isEmpty()); // the "&" is a character, not a mnemonic
  const QStringList lines = tile->shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(u"Class &"_s));
  EXPECT_TRUE(lines[1].endsWith(u"…"_s));
  EXPECT_EQ(tile->toolTip(), tile->label()); // cut, so the whole name is a tooltip away
  // With room for the whole name the tooltip must go again, so it follows the current width and is
  // not set once.
  tile->resize(700, 122);
  EXPECT_EQ(tile->shownLines().size(), 1);
  EXPECT_TRUE(tile->toolTip().isEmpty());
  tile->click();
  EXPECT_EQ(taps, 1);

  // a one-word name wider than the line reads whole: set smaller, else broken over the two lines
  for (auto [name, width, lines] : {std::tuple{u"Announcements"_s, 145, 1}, {u"Attendance"_s, 105, 1},
                                    {u"Assignments"_s, 105, 1}, {u"Announcements"_s, 90, 2}}) {
    HubTile one({.label = name, .icon = u"grid"_s}, &window);
    one.resize(width, width);
    const QStringList shown = one.shownLines();
    EXPECT_EQ(shown.size(), lines) << name.toStdString() << " at " << width;
    // Joined without a separator, the lines must give back the exact name: no ellipsis, no hyphen
    // and no lost letter at the break.
    EXPECT_EQ(shown.join(QString()), name) << name.toStdString() << " at " << width;
    EXPECT_TRUE(one.toolTip().isEmpty());
  }
  // every one-word module and group name of every role, at the tile widths of 1280 and 390 wide
  QStringList cut;
  for (const char *role : {"principal", "teacher", "student", "parent", "superadmin"}) {
    std::vector<ModuleEntry> all = roleModules(QString::fromLatin1(role));
    for (const ModuleEntry &e : extraModulesFor(QString::fromLatin1(role))) all.push_back(e);
    for (const ModuleEntry &e : all)
      for (const QString &name : {e.title, e.group.value_or(QString())})
        for (int width : {145, 105})
          if (!name.isEmpty() && !name.trimmed().contains(u' ')) {
            HubTile one({.label = name, .icon = u"grid"_s}, &window);
            one.resize(width, width);
            // Misfits are collected and reported together after the loops, so one run names each
            // word and width that fails.
            if (one.shownLines().join(QString()) != name) cut << name + u" at "_s + QString::number(width);
          }
  }
  EXPECT_TRUE(cut.isEmpty()) << cut.join(u", "_s).toStdString();

  // as many columns as fit at most 150 points each with 12 between
  for (auto [width, columns] : {std::pair{1100, 7}, {358, 3}, {150, 1}, {151, 2}, {162, 2}, {312, 2}, {313, 3}, {0, 1}}) {
    // The step comes just past 312: two columns give (312 - 12) / 2 = 150, while at 313 they would
    // give 150.5, so a third is added. At 1100, six columns would be 173.3 wide and seven are
    // 146.9. Even a width of 0 keeps one column.
    EXPECT_EQ(TileGrid::columnsFor(width), columns) << width;
    if (width > 0) EXPECT_LE((width - 12.0 * (columns - 1)) / columns, 150.0) << width; // no tile past 150
  }
  std::vector<HubTileArgs> many(10, HubTileArgs{.label = u"Fees"_s, .icon = u"fees"_s});
  TileGrid grid(many);
  grid.show();
  // A width of 358 makes three columns of (358 - 24) / 3 = 111.3 each, so the ten tiles fill four
  // rows of 3, 3, 3 and 1.
  grid.resize(358, grid.heightForWidth(358));
  const auto tiles = grid.findChildren<HubTile *>();
  ASSERT_EQ(tiles.size(), 10);
  EXPECT_LE(tiles[2]->geometry().right(), 358);
  EXPECT_EQ(tiles[3]->geometry().left(), 0); // the fourth starts the second row
  // Four rows with three gaps of 12 between them; the tolerance of 3 leaves room for rounding, as
  // the tile width is not a whole number.
  EXPECT_NEAR(grid.heightForWidth(358), 4 * tiles[0]->height() + 3 * 12, 3);
}
