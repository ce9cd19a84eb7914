/*
 * Works out what the module hub shows, as plain functions that keep no state. hubModules() gathers
 * the modules a role has, visibleModules() narrows them by access and search, and groupModules()
 * sorts the result into named groups. Icons and tiers are worked out per entry: groupIcon() goes
 * by the words of a title, shownTier() by whether a screen can be built for the route.
 * officeHits() is a separate search over the pages of the privilege tree.
 */
#include "features/shell/hub_model.h"

#include "core/access/parent_nav.h"
#include "core/registry/module_conditions.h"
#include "core/registry/module_registry.h"
#include "features/shell/module_builder.h"

#include <initializer_list>

namespace kavrel {

std::vector<ModuleEntry> hubModules(const QString &roleKey, bool college, const QSet<QString> &passed) {
  std::vector<ModuleEntry> list = roleModules(roleKey);
  // The role's own list comes first and wins: an extra module with the same href is dropped, so
  // the title, group and tier of the role's entry are the ones shown.
  QSet<QString> listed;
  for (const ModuleEntry &e : list) listed.insert(e.href);
  for (const ModuleEntry &e : extraModulesFor(roleKey))
    if (!listed.contains(e.href)) list.push_back(e);
  std::vector<ModuleEntry> kept;
  for (const ModuleEntry &e : list) {
    if (!moduleForInstitution(e.href, college, roleKey)) continue;
    // A conditional module stays hidden until its href is in `passed`, so a condition that has not
    // been answered yet counts the same as one that failed.
    if (moduleConditionFor(roleKey, e.href) && !passed.contains(e.href)) continue;
    kept.push_back(e);
  }
  // Regrouping comes last, so a parent's groups are formed only from modules that survived both
  // filters.
  if (roleKey == u"parent") return groupParentModules(kept);
  return kept;
}

namespace {
// The words people type for what a module's title calls otherwise ("homework" finds
// "Assignments"): a word of the title, then the words that find it too.
bool matchesOtherWord(const QString &title, const QString &q) {
  // a plain table: a pair holding an initializer_list would keep only dangling lists
  struct OtherWords {
    const char16_t *word;
    // Unused places are null and end the inner loop, so a row may give one, two or three words.
    const char16_t *others[3];
  };
  static const OtherWords words[] = {
      {u"assignment", {u"homework", u"task"}},
      {u"timetable", {u"schedule", u"periods"}},
      {u"notice", {u"announcement", u"circular"}},
      {u"exam", {u"test", u"marks"}},
      {u"result", {u"marks", u"grades", u"report card"}},
      {u"fee", {u"payment", u"dues"}},
      {u"transport", {u"bus", u"route"}},
      {u"hostel", {u"boarding", u"room"}},
      {u"payroll", {u"salary", u"payslip"}},
      {u"library", {u"books"}},
      {u"leave", {u"absence", u"holiday"}},
      {u"message", {u"chat", u"inbox"}},
  };
  const QString t = title.toLower();
  for (const OtherWords &w : words) {
    // A title can hit several rows, and the search goes on after a row that gives nothing: "Exam
    // Results" is not found by "grades" through "exam", but is through "result".
    if (!t.contains(QString::fromUtf16(w.word))) continue;
    for (const char16_t *other : w.others) {
      if (!other) break;
      const QString o = QString::fromUtf16(other);
      // Either may be the beginning of the other: "homew" finds "homework" while it is still being
      // typed, and "buses" finds "bus". `q` must be lower case and not empty, as an empty one is a
      // prefix of every word.
      if (o.startsWith(q) || q.startsWith(o)) return true;
    }
  }
  return false;
}
} // namespace

std::vector<ModuleEntry> visibleModules(const std::vector<ModuleEntry> &all, const QString &search,
                                        const AccessTest &allowed) {
  const QString q = search.trimmed().toLower();
  std::vector<ModuleEntry> out;
  for (const ModuleEntry &e : all) {
    // An empty `allowed` means no access test at all, and each module goes on to the search.
    if (allowed && !allowed(e.treeId, e.href)) continue;
    // The other words count only from three letters on. With fewer, a prefix says too little: "te"
    // would already bring up every exam module through "test". Title, group and href match from
    // the first letter, anywhere in the text.
    if (!q.isEmpty() && !e.title.toLower().contains(q) && !e.group.value_or(QString()).toLower().contains(q) &&
        !e.href.toLower().contains(q) && !(q.size() >= 3 && matchesOtherWord(e.title, q)))
      continue;
    out.push_back(e);
  }
  return out;
}

std::vector<ModuleGroup> groupModules(const std::vector<ModuleEntry> &visible) {
  std::vector<ModuleGroup> groups;
  for (const ModuleEntry &e : visible) {
    const QString name = e.group && !e.group->isEmpty() ? *e.group : u"All modules"_s;
    // Searching the groups made so far, not just the last one, joins modules of one group that
    // stand apart in the list, and keeps the groups in order of first appearance.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ModuleGroup &g) { return g.name == name; });
    if (it == groups.end()) groups.push_back({name, {e}});
    else it->modules.push_back(e);
  }
  return groups;
}

QString groupIcon(const QString &title) {
  const QString t = title.toLower();
  // Tests for parts of words, so a stem covers several forms: "facilit" matches both "facility"
  // and "facilities".
  auto has = [&](std::initializer_list<const char16_t *> words) {
    for (const char16_t *w : words)
      if (t.contains(QString::fromUtf16(w))) return true;
    return false;
  };
  struct Rule {
    std::function<bool()> test;
    const char16_t *key;
  };
  // The first rule that matches decides, so order matters and a narrow rule must stand above a
  // wider one. "Homework" has to be tested before "home", which it contains. "Staff Attendance"
  // gets "employee", because the staff rule comes before the attendance rule, and "Student Fees"
  // gets "student" in the same way. Before adding a word, check which titles it would take from
  // the rules below it. The table is rebuilt on each call, since its tests refer to this call's
  // title.
  const Rule rules[] = {
      {[&] { return has({u"dashboard"}); }, u"grid"},
      {[&] { return t == u"account"; }, u"users-round"},
      {[&] { return t == u"marks entry"; }, u"result"},
      {[&] { return t == u"my notes" || t == u"my subjects"; }, u"study-document"},
      {[&] { return has({u"tutor"}) || t.startsWith(u"ai "); }, u"sparkles"},
      {[&] { return has({u"library", u"book"}); }, u"study-document"},
      {[&] { return has({u"timetable"}); }, u"time-table"},
      {[&] { return has({u"message", u"announce", u"notice"}); }, u"communication"},
      {[&] { return has({u"setting"}); }, u"configuration"},
      {[&] { return has({u"profile", u"children", u"user"}); }, u"users-round"},
      {[&] { return has({u"course", u"material", u"assignment"}); }, u"study-document"},
      {[&] { return has({u"import"}); }, u"setup"},
      {[&] { return has({u"subscription", u"plan"}); }, u"rate-plan"},
      {[&] { return has({u"billing"}); }, u"payments"},
      {[&] { return has({u"module"}); }, u"layers"},
      {[&] { return has({u"homework"}); }, u"homework"},
      {[&] { return has({u"school", u"home"}); }, u"home"},
      {[&] { return has({u"leave"}); }, u"leave"},
      {[&] { return has({u"salary"}); }, u"salary"},
      {[&] { return has({u"employee", u"staff"}); }, u"employee"},
      {[&] { return has({u"class"}); }, u"class-management"},
      {[&] { return has({u"time table"}); }, u"time-table"},
      {[&] { return has({u"admission", u"enquiry"}); }, u"admission"},
      {[&] { return has({u"student"}); }, u"student"},
      {[&] { return has({u"fee"}); }, u"fees"},
      {[&] { return has({u"payment"}); }, u"payments"},
      {[&] { return has({u"attendance"}); }, u"attendance"},
      {[&] { return has({u"store", u"order"}); }, u"store-orders"},
      {[&] { return has({u"document", u"study"}); }, u"study-document"},
      {[&] { return has({u"exam"}); }, u"exam"},
      {[&] { return has({u"result"}); }, u"result"},
      {[&] { return has({u"tracking"}); }, u"tracking"},
      {[&] { return has({u"transport"}); }, u"transport"},
      {[&] { return has({u"holiday"}); }, u"holiday"},
      {[&] { return has({u"configuration"}); }, u"configuration"},
      {[&] { return has({u"mobile"}); }, u"mobile-app"},
      {[&] { return has({u"online"}); }, u"online-class"},
      {[&] { return has({u"discipline", u"behaviour"}); }, u"discipline"},
      {[&] { return has({u"health"}); }, u"health"},
      {[&] { return has({u"operations", u"facilit"}); }, u"operations"},
      {[&] { return has({u"communication"}); }, u"communication"},
      {[&] { return has({u"certificate"}); }, u"certificate"},
      {[&] { return has({u"finance"}); }, u"finance"},
      {[&] { return has({u"inventory", u"product"}); }, u"product-inventory"},
      {[&] { return has({u"rate", u"tax"}); }, u"rate-plan"},
      {[&] { return has({u"website"}); }, u"website"},
      {[&] { return has({u"member", u"access"}); }, u"members"},
      {[&] { return has({u"lecture"}); }, u"lecture-topics"},
      {[&] { return has({u"biometric"}); }, u"biometric"},
      {[&] { return has({u"smart board"}); }, u"smart-board"},
      {[&] { return has({u"analytic"}); }, u"analytics"},
      {[&] { return has({u"report"}); }, u"reports"},
      {[&] { return has({u"setup"}); }, u"setup"},
      {[&] { return has({u"activit"}); }, u"activities"},
      {[&] { return has({u"security"}); }, u"security"},
      {[&] { return has({u"support"}); }, u"support"},
  };
  for (const Rule &r : rules)
    if (r.test()) return QString::fromUtf16(r.key);
  // A title no rule knows gets the same icon as a dashboard, so the result is never empty.
  return u"grid"_s;
}

ModuleTier shownTier(const QString &roleKey, const ModuleEntry &entry, const RouteTable &routes) {
  // These two tiers are final. For the others the listed tier is not trusted but worked out again
  // from the routes: an entry listed as `native` still shows `portal` when nothing builds its
  // screen.
  if (entry.tier == ModuleTier::soon || entry.tier == ModuleTier::platform) return entry.tier;
  return moduleBuilderFor(roleKey, entry.href, entry.title, routes) ? ModuleTier::native : ModuleTier::portal;
}

std::vector<OfficeHit> officeHits(const std::vector<TreeGroup> &groups, const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<OfficeHit> out;
  // An empty search gives no hits here, whereas visibleModules() then keeps everything: office
  // pages appear only as answers to a search.
  if (q.isEmpty()) return out;
  for (const TreeGroup &g : groups)
    for (const TreePage &p : g.pages)
      if (p.title.toLower().contains(q) || g.title.toLower().contains(q) || p.path.toLower().contains(q))
        out.push_back({g, p});
  return out;
}

} // namespace kavrel
