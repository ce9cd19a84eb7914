/*
 * Interprets grants against the privilege tree. A grant is a tree id alone, such as "fees", or a
 * tree id, "::" and a further part, which names a page when it starts with a slash. Some functions
 * expand tree ids into page ids for seeding and for tick boxes; grantAllows and pageGrantAllows
 * answer whether a module or page is open. The two sides share one rule: page grants narrow a
 * module, so a bare id beside them adds nothing.
 */
#include "core/access/privilege_tree.h"

#include <QHash>

namespace kavrel {

namespace {

// The grants that name the tree: the bare id, or the id followed by "::".
QStringList grantsOfTree(const QStringList &grants, const QString &treeId) {
  QStringList out;
  // The separator is part of the prefix so that the tree id "class" does not pick up grants of a
  // longer id such as "classroom::/x".
  const QString prefix = treeId + u"::"_s;
  for (const QString &g : grants)
    if (g == treeId || g.startsWith(prefix)) out.append(g);
  return out;
}

Json jsonList(const QStringList &texts) {
  Json out = Json::array();
  for (const QString &t : texts)
    out.push_back(ss(t));
  return out;
}

} // namespace

QStringList TreeGroup::ids() const {
  QStringList out;
  for (const TreePage &p : pages)
    out.append(p.id());
  return out;
}

// Matches at whole path segments: "/staff/add" is under "/staff", but "/staffing" is not, because
// the character after the prefix must be a slash.
bool pathUnder(const QString &path, const QString &prefix) {
  return path == prefix ||
         (path.startsWith(prefix) && path.size() > prefix.size() && path[prefix.size()] == u'/');
}

// The result follows the order of the tree, not of the argument, and an id the tree does not have
// adds nothing.
QStringList treeIdsFor(const QStringList &treeIds) {
  QStringList out;
  for (const TreeGroup &g : privilegeTree())
    for (const TreePage &p : g.pages)
      if (treeIds.contains(p.treeId)) out.append(p.id());
  return out;
}

QStringList allTreeIds() {
  QStringList out;
  for (const TreeGroup &g : privilegeTree())
    out.append(g.ids());
  return out;
}

QStringList teacherGrant() {
  return treeIdsFor({u"home"_s, u"timetable"_s, u"attendance"_s, u"homework"_s, u"exam"_s, u"result"_s,
                     u"student"_s, u"class"_s, u"communication"_s, u"leave"_s, u"salary"_s, u"holiday"_s,
                     u"reports"_s});
}

// Builds the starting designation entries with ids 1 to 9, so nextDesignationId gives 10 for the
// first one added. The type matters as well as the list: resolveAccess treats "Admin" as
// unrestricted and does not read that entry's grants.
Json seedDesignations() {
  struct Seed {
    int id;
    const char *name;
    const char *type;
    QStringList granted;
  };
  const QStringList teacher = teacherGrant();
  const Seed seeds[] = {
      {1, "Teacher", "Others", teacher},
      {2, "Senior Teacher", "Others", teacher},
      {3, "Head of Department", "Others", teacher},
      {4, "Vice Principal", "Admin", allTreeIds()},
      {5, "Coordinator", "Others", teacher},
      {6, "Lab Assistant", "Others",
       treeIdsFor({u"home"_s, u"class"_s, u"timetable"_s, u"leave"_s, u"salary"_s, u"holiday"_s})},
      {7, "Librarian", "Others",
       treeIdsFor({u"home"_s, u"operations"_s, u"student"_s, u"communication"_s, u"leave"_s, u"salary"_s,
                   u"holiday"_s})},
      {8, "Accountant", "Others",
       treeIdsFor({u"home"_s, u"employee"_s, u"fees"_s, u"payments"_s, u"reports"_s, u"leave"_s, u"salary"_s,
                   u"holiday"_s})},
      {9, "Clerk", "Others",
       treeIdsFor({u"home"_s, u"employee"_s, u"admission"_s, u"communication"_s, u"leave"_s, u"salary"_s,
                   u"holiday"_s})},
  };
  Json out = Json::array();
  for (const Seed &s : seeds)
    out.push_back(Json{{"id", s.id}, {"name", s.name}, {"type", s.type}, {"granted", jsonList(s.granted)}});
  return out;
}

// College pages are for colleges only, the two paths below are for schools only, and everything
// else suits both.
bool pageForInstitution(const QString &path, bool college) {
  if (pathUnder(path, u"/college"_s)) return college;
  if (pathUnder(path, u"/udise"_s) || pathUnder(path, u"/students/pickup-id"_s)) return !college;
  return true;
}

std::vector<TreeGroup> visibleTree(bool college) {
  std::vector<TreeGroup> out;
  for (const TreeGroup &g : privilegeTree()) {
    TreeGroup kept{g.id, g.title, g.section, {}};
    for (const TreePage &p : g.pages)
      if (pageForInstitution(p.path, college)) kept.pages.push_back(p);
    if (!kept.pages.empty()) out.push_back(std::move(kept));
  }
  return out;
}

// "fees::/billing" gives "/billing". A bare "fees" gives none, and so does "fees::view", because
// what follows the separator does not start with a slash.
std::optional<QString> grantPage(const QString &grantId) {
  const qsizetype at = grantId.indexOf(u"::"_s);
  if (at < 0) return std::nullopt;
  QString page = grantId.mid(at + 2);
  if (!page.startsWith(u'/')) return std::nullopt;
  return page;
}

// Converts stored grants to ticks, one tree id at a time. "fees" alone ticks all of its pages, but
// "fees" with "fees::/billing" ticks only the billing page, which agrees with pageGrantAllows.
QSet<QString> asTreeTicks(const QStringList &grants) {
  QStringList keys;
  QHash<QString, QStringList> byKey;
  for (const QString &g : grants) {
    const qsizetype at = g.indexOf(u"::"_s);
    const QString key = at < 0 ? g : g.left(at);
    if (!byKey.contains(key)) keys.append(key);
    byKey[key].append(g);
  }
  QSet<QString> ticks;
  for (const QString &key : keys) {
    // Grants under this key never become ticks.
    if (key == u"members") continue;
    const QStringList &ids = byKey[key];
    QStringList paged;
    for (const QString &id : ids)
      if (grantPage(id)) paged.append(id);
    if (!paged.isEmpty()) {
      for (const QString &id : paged)
        ticks.insert(id);
      continue;
    }
    // An id with no pages in the tree keeps its grants as they are, so they are not lost from the
    // result.
    const QStringList pages = treeIdsFor({key});
    for (const QString &id : pages.isEmpty() ? ids : pages)
      ticks.insert(id);
  }
  return ticks;
}

// No restriction, or no tree id to test, allows. An empty grant list refuses every named tree id.
bool grantAllows(const GrantList &grants, const std::optional<QString> &treeId) {
  if (!grants || !treeId || treeId->isEmpty()) return true;
  return !grantsOfTree(*grants, *treeId).isEmpty();
}

bool pageGrantAllows(const GrantList &grants, const std::optional<QString> &treeId,
                     const std::optional<QString> &href) {
  if (!grants || !treeId || treeId->isEmpty()) return true;
  const QStringList matching = grantsOfTree(*grants, *treeId);
  if (matching.isEmpty()) return false;
  QStringList pages;
  for (const QString &g : matching)
    if (auto page = grantPage(g)) pages.append(*page);
  // Once any page is named, only the named pages open, compared exactly: with "fees" and
  // "fees::/billing", "/billing" is allowed while "/fees" and "/billing/42" are refused. Without
  // an href, any matching grant is enough.
  if (!pages.isEmpty() && href) return pages.contains(*href);
  return true;
}

} // namespace kavrel
