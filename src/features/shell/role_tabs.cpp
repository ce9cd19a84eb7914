/*
 * Picks the shell's tabs from the raw role and trims them by module access when the role key is
 * `teacher`. tabsForAccess starts from tabsFor, drops the tabs whose module is refused and, when
 * the dashboard itself is closed, puts the module found by teacherFirstOpenHref in front.
 * chosenTabIndex then turns a remembered href into a position in such a list.
 */
#include "features/shell/role_tabs.h"

#include "core/registry/module_registry.h"
#include "core/session/role_key.h"

namespace kavrel {

namespace {
ShellTab tab(const char16_t *label, std::optional<QString> href, const char16_t *icon) {
  return {std::move(href), QString::fromUtf16(icon), QString::fromUtf16(label)};
}

// The home tab carries no href, so its access is judged by the dashboard module.
QString hrefOrDashboard(const ShellTab &t) { return t.href.value_or(u"/dashboard"_s); }

// Null means the teacher list has no such module; tabsForAccess takes that as nothing to restrict
// and keeps the tab.
const ModuleEntry *teacherEntry(const QString &href) {
  for (const ModuleEntry &e : roleModules(u"teacher"_s))
    if (e.href == href) return &e;
  return nullptr;
}

QString leadingIcon(const QString &href) {
  if (href == u"/timetable") return u"nav-timetable"_s;
  if (href == u"/attendance") return u"nav-attendance"_s;
  if (href == u"/assignments") return u"nav-homework"_s;
  return u"nav-home"_s;
}
} // namespace

// Compares the raw role exactly, so an unknown or differently spelt role gets the single Home tab.
std::vector<ShellTab> tabsFor(const QString &rawRole) {
  if (rawRole == u"principal")
    return {tab(u"Dashboard", std::nullopt, u"nav-dashboard"), tab(u"Attendance", u"/attendance"_s, u"nav-attendance"),
            tab(u"Approvals", u"/leave"_s, u"nav-approvals"), tab(u"Fees", u"/billing"_s, u"nav-fees")};
  if (rawRole == u"teacher" || rawRole == u"staff" || rawRole == u"hr" || rawRole == u"accountant")
    return {tab(u"Today", std::nullopt, u"nav-today"), tab(u"Attendance", u"/attendance"_s, u"nav-attendance"),
            tab(u"Messages", u"/messages"_s, u"nav-messages")};
  if (rawRole == u"student")
    return {tab(u"Home", std::nullopt, u"nav-home"), tab(u"Homework", u"/assignments"_s, u"nav-homework"),
            tab(u"Timetable", u"/timetable"_s, u"nav-timetable")};
  if (rawRole == u"parent")
    return {tab(u"Home", std::nullopt, u"nav-home"), tab(u"Children", u"/my-children"_s, u"nav-children"),
            tab(u"Fees", u"/fees"_s, u"nav-fees")};
  if (rawRole == u"superadmin")
    return {tab(u"Platform", u"/dashboard"_s, u"nav-dashboard"), tab(u"Schools", u"/schools"_s, u"nav-schools"),
            tab(u"Announcements", u"/communication"_s, u"nav-announcements")};
  return {tab(u"Home", std::nullopt, u"nav-home")};
}

// The order of the module list decides. The fallback at the end means there is always an href to
// lead with.
QString teacherFirstOpenHref(const AccessTest &allowed) {
  static const QStringList skipped{u"/online-class/schedule"_s, u"/ai/board"_s,       u"/ai-tutor"_s,
                                   u"/ai-tools"_s,              u"/library/catalog"_s, u"/library/issue"_s};
  for (const ModuleEntry &e : roleModules(u"teacher"_s)) {
    if (skipped.contains(e.href) || e.href.startsWith(u"/college")) continue;
    if (allowed(e.treeId, e.href)) return e.href;
  }
  return u"/account"_s;
}

std::vector<ShellTab> tabsForAccess(const QString &rawRole, const AccessTest &allowed) {
  std::vector<ShellTab> tabs = tabsFor(rawRole);
  if (roleKey(rawRole) != u"teacher") return tabs;
  std::vector<ShellTab> kept;
  for (const ShellTab &t : tabs) {
    const ModuleEntry *e = teacherEntry(hrefOrDashboard(t));
    if (!e || allowed(e->treeId, e->href)) kept.push_back(t);
  }
  const ModuleEntry *dashboard = teacherEntry(u"/dashboard"_s);
  // With the dashboard open, or not listed at all, the home tab is still in front and the order
  // stands.
  if (!dashboard || allowed(dashboard->treeId, dashboard->href)) return kept;

  const QString first = teacherFirstOpenHref(allowed);
  std::optional<ShellTab> leading;
  for (const ShellTab &t : kept)
    if (t.href == first) {
      leading = t;
      break;
    }
  // The first open module need not be one of the fixed tabs. If only /timetable and /messages are
  // open to a teacher, kept holds Messages alone, a timetable tab is made here, and the result is
  // timetable, then Messages.
  if (!leading) {
    const ModuleEntry *e = teacherEntry(first);
    leading = ShellTab{first, leadingIcon(first), e ? e->title : u"My Profile"_s};
  }
  std::vector<ShellTab> out{*leading};
  for (const ShellTab &t : kept)
    if (t.href != leading->href) out.push_back(t);
  return out;
}

// Until a tab was chosen, `remembered` is ignored. Afterwards an empty value matches the home tab,
// which has no href, and an href whose tab has since been trimmed away falls back to 0.
int chosenTabIndex(const std::vector<ShellTab> &tabs, const std::optional<QString> &remembered, bool chosen) {
  if (chosen)
    for (size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i].href == remembered) return int(i);
  return 0;
}

} // namespace kavrel
