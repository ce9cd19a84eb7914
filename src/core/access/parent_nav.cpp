/*
 * Rearranges a parent's flat list of modules into family-facing groups and gives them the titles
 * parents see. groupParentModules indexes the modules by href, walks the fixed group table to
 * place the known ones, then appends the rest so that no href is lost. The group table therefore
 * sets the order of the result, and the title table only its wording.
 */
#include "core/access/parent_nav.h"

#include <QHash>
#include <QSet>

namespace kavrel {

// The order of groups, and of hrefs within each, is the order of the output. An href listed in two
// groups would be emitted twice, since the placing loop does not check for earlier placement.
const std::vector<ParentNavGroup> &parentNavGroups() {
  static const std::vector<ParentNavGroup> groups = {
      {u"Dashboard"_s,
       u"grid"_s,
       {u"/dashboard"_s, u"/my-children"_s, u"/announcements"_s, u"/newsletters"_s}},
      {u"Attendance & Leave"_s, u"attendance"_s, {u"/attendance"_s, u"/leave-requests"_s}},
      {u"Assignments"_s, u"homework"_s, {u"/assignments"_s, u"/diary"_s}},
      {u"Learning"_s, u"study-document"_s, {u"/courses"_s, u"/study-material"_s}},
      {u"Timetable & Online Classes"_s, u"time-table"_s, {u"/timetable"_s, u"/live-classes"_s}},
      {u"Exams & Results"_s, u"exam"_s, {u"/exams"_s, u"/grades"_s}},
      {u"Semester Results"_s, u"result"_s, {u"/college/results"_s}},
      {u"Portfolio & Assessment"_s, u"award"_s, {u"/portfolio"_s, u"/assessment"_s}},
      {u"Teachers & Messages"_s, u"communication"_s, {u"/teachers"_s, u"/messages"_s, u"/meetings"_s}},
      {u"Fees & Payments"_s, u"fees"_s, {u"/fees"_s}},
      {u"Transport"_s, u"transport"_s, {u"/transport"_s}},
      {u"Calendar"_s, u"holiday"_s, {u"/calendar"_s, u"/academic-calendar"_s}},
      {u"Documents & Certificates"_s, u"certificate"_s, {u"/documents"_s, u"/certificates"_s}},
      {u"Account"_s, u"users-round"_s, {u"/account"_s}},
      {u"AI Tutor"_s, u"sparkles"_s, {u"/ai-tutor"_s}},
  };
  return groups;
}

// Matches the whole href only: "/fees" has a title, while a path below it gets none.
std::optional<QString> parentTitleFor(const QString &href) {
  static const QHash<QString, QString> titles = {
      {u"/dashboard"_s, u"Overview"_s},
      {u"/my-children"_s, u"My Children"_s},
      {u"/announcements"_s, u"Announcements"_s},
      {u"/newsletters"_s, u"Newsletter"_s},
      {u"/attendance"_s, u"Attendance"_s},
      {u"/leave-requests"_s, u"Leave Requests"_s},
      {u"/assignments"_s, u"Assignments"_s},
      {u"/diary"_s, u"Daily Diary"_s},
      {u"/courses"_s, u"Courses"_s},
      {u"/study-material"_s, u"Study Material"_s},
      {u"/timetable"_s, u"Timetable"_s},
      {u"/live-classes"_s, u"Online Classes"_s},
      {u"/exams"_s, u"Exams & Report Cards"_s},
      {u"/grades"_s, u"Results"_s},
      {u"/college/results"_s, u"Semester Results"_s},
      {u"/portfolio"_s, u"Portfolio"_s},
      {u"/assessment"_s, u"Assessment"_s},
      {u"/teachers"_s, u"Teachers"_s},
      {u"/messages"_s, u"Messages"_s},
      {u"/meetings"_s, u"Parent Meetings (PTM)"_s},
      {u"/fees"_s, u"Fees & Payments"_s},
      {u"/transport"_s, u"Transport"_s},
      {u"/calendar"_s, u"School Calendar"_s},
      {u"/academic-calendar"_s, u"Academic Calendar"_s},
      {u"/documents"_s, u"Documents"_s},
      {u"/certificates"_s, u"Certificates"_s},
      {u"/account"_s, u"Account"_s},
      {u"/ai-tutor"_s, u"AI Tutor"_s},
  };
  auto it = titles.find(href);
  if (it == titles.end()) return std::nullopt;
  return *it;
}

std::vector<ModuleEntry> groupParentModules(const std::vector<ModuleEntry> &modules) {
  // Holds pointers into `modules`, valid because that vector is not changed during the call. Two
  // modules with the href "/fees" give one entry, with the tree id and tier of the second.
  QHash<QString, const ModuleEntry *> byHref;
  for (const ModuleEntry &m : modules)
    byHref.insert(m.href, &m); // the later of two wins
  std::vector<ModuleEntry> out;
  QSet<QString> placed;
  for (const ParentNavGroup &g : parentNavGroups())
    for (const QString &href : g.hrefs) {
      const ModuleEntry *m = byHref.value(href);
      // A group href the parent has no module for is skipped, so a group may end up with no
      // entries at all.
      if (!m) continue;
      // Each href in the present group table has a parent title; the module's own title is the
      // fallback for one added there without a title.
      out.push_back({m->href, parentTitleFor(href).value_or(m->title), g.label, m->treeId, m->tier});
      placed.insert(href);
    }
  // Modules outside the table follow in their incoming order, each using its own title as its
  // group label. Duplicates among these are all kept, unlike those placed above.
  for (const ModuleEntry &m : modules)
    if (!placed.contains(m.href)) out.push_back({m.href, m.title, m.title, m.treeId, m.tier});
  return out;
}

} // namespace kavrel
