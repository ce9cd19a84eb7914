/*
 * Decides which office pages a staff member sees and which module a path belongs to. Two prefix
 * tables, one for plan modules and one for office modules, are searched by the same longest-prefix
 * rule. officeLinkGroups joins everything: it walks the office part of the privilege tree and
 * keeps a page only if the server's modules, the grants, the plan and the kind of institution all
 * agree. OfficeAccessInfo::fromJson supplies the first two of these from the server's reply.
 */
#include "core/access/office_menu.h"

namespace kavrel {

namespace {

// Has the `key` and `prefixes` fields that longestPrefixKey reads; OfficeModule has them too, so
// one template serves both tables.
struct PrefixRow {
  QString key;
  QStringList prefixes;
};

// Maps a plan module to the paths it covers. A path under no prefix here belongs to no plan
// module, and principalPageInPlan then shows it under every plan.
const std::vector<PrefixRow> &planPrefixes() {
  static const std::vector<PrefixRow> rows = {
      {u"admissions"_s, {u"/admissions"_s, u"/enquiries"_s, u"/invitees"_s}},
      {u"front_office"_s, {u"/visitors"_s, u"/service-requests"_s, u"/scheduled-services"_s}},
      {u"exams"_s, {u"/exams"_s, u"/exam-management"_s, u"/result-management"_s}},
      {u"online_exams"_s, {u"/online-exams"_s}},
      {u"homework"_s,
       {u"/homework"_s, u"/courses"_s, u"/study-documents"_s, u"/lecture-topics"_s, u"/academics/syllabus"_s,
        u"/academics/manage-syllabus"_s}},
      {u"online_classes"_s, {u"/online-class"_s, u"/virtual-classroom"_s}},
      {u"fees"_s, {u"/fees"_s, u"/billing"_s, u"/payments"_s, u"/rate-plan-tax"_s}},
      {u"accounting"_s, {u"/accounting"_s, u"/finance"_s}},
      {u"payroll"_s, {u"/hr"_s, u"/employee-salary"_s}},
      {u"library"_s, {u"/library"_s}},
      {u"transport"_s, {u"/transport"_s, u"/tracking"_s}},
      {u"hostel"_s, {u"/hostel"_s}},
      {u"inventory"_s, {u"/inventory"_s, u"/product-inventory"_s, u"/procurement"_s, u"/orders"_s}},
      {u"certificates"_s, {u"/certificates"_s, u"/certificate"_s}},
      {u"biometric"_s, {u"/biometric"_s}},
      {u"activities"_s, {u"/activities"_s, u"/achievements"_s, u"/events"_s, u"/gallery"_s}},
      {u"ptm"_s, {u"/ptm-feedback"_s}},
      {u"analytics"_s, {u"/analytics"_s, u"/early-warning"_s, u"/reports"_s}},
      {u"website"_s, {u"/website"_s}},
      {u"smart_board"_s, {u"/smart-board"_s}},
      {u"udise"_s, {u"/udise"_s}},
  };
  return rows;
}

// The key whose longest prefix the path is under; the first in table order among equals.
template <typename Rows> std::optional<QString> longestPrefixKey(const Rows &rows, const QString &path) {
  std::optional<QString> best;
  // Starts below any real length, and the strict comparison keeps the earlier row when two
  // prefixes are equally long.
  qsizetype bestLength = -1;
  for (const auto &row : rows)
    for (const QString &prefix : row.prefixes)
      if (prefix.size() > bestLength && pathUnder(path, prefix)) {
        best = row.key;
        bestLength = prefix.size();
      }
  return best;
}

// Callers check that the value is an array first.
QStringList texts(const Json &list) {
  QStringList out;
  for (const Json &v : list)
    out.append(textOf(v));
  return out;
}

} // namespace

// Reads leniently: a field of the wrong type leaves the default in place. A reply that is not an
// object gives no modules, and so an empty office menu.
OfficeAccessInfo OfficeAccessInfo::fromJson(const Json &reply) {
  OfficeAccessInfo info;
  if (!reply.is_object()) return info;
  if (auto it = reply.find("modules"); it != reply.end() && it->is_array())
    for (const QString &m : texts(*it))
      info.modules.insert(m);
  if (auto it = reply.find("grants"); it != reply.end()) {
    // An explicit null means no restriction, while a missing or malformed `grants` keeps the
    // default empty list, which grants nothing. The two cases must stay distinct.
    if (it->is_null())
      info.grants = std::nullopt;
    else if (it->is_array())
      info.grants = texts(*it);
  }
  // Stays true unless the server sends a boolean, so a missing field does not make ModuleAccess
  // renew the token.
  if (auto it = reply.find("token_current"); it != reply.end() && it->is_boolean())
    info.tokenCurrent = it->get<bool>();
  return info;
}

// Prefixes may nest across modules, and the longest one decides. "/students/pickup-id" is under
// "/students" (admission, 9 characters) and under its own prefix (transport, 19 characters), so it
// belongs to transport. Only the listed pages below "/reports" have a module here; other reports
// have none and officePageAllowed refuses them.
const std::vector<OfficeModule> &officeModules() {
  static const std::vector<OfficeModule> modules = {
      {u"employee"_s,
       u"Employees"_s,
       {u"/staff"_s, u"/staff/add"_s, u"/staff/upload"_s, u"/staff/transfers"_s, u"/staff/department"_s,
        u"/staff/exits"_s, u"/staff/id-print"_s, u"/work-allocation"_s, u"/duty-monitoring"_s}},
      {u"admission"_s,
       u"Admissions"_s,
       {u"/admissions"_s, u"/enquiries"_s, u"/invitees"_s, u"/setup/admission"_s, u"/reports/new-admission"_s,
        u"/students"_s, u"/certificates"_s, u"/certificate"_s, u"/udise"_s}},
      {u"fees"_s,
       u"Fees"_s,
       {u"/billing"_s, u"/fees"_s, u"/setup/fees"_s, u"/setup/fee-structure"_s, u"/payments"_s,
        u"/reports/receipt-pdf"_s, u"/reports/receipt-details"_s, u"/reports/due-payment"_s,
        u"/reports/due-payment-detail"_s, u"/reports/receipt-revert"_s}},
      {u"payments"_s, u"Finance & Accounts"_s, {u"/finance/ledger"_s, u"/finance"_s, u"/accounting"_s}},
      {u"transport"_s,
       u"Transport"_s,
       {u"/transport"_s, u"/transport-setup"_s, u"/students/pickup-id"_s, u"/tracking"_s}},
      {u"discipline"_s, u"Discipline & Behaviour"_s, {u"/discipline"_s, u"/behaviour"_s}},
      {u"health"_s, u"Health"_s, {u"/healthcare"_s, u"/medical-room"_s}},
      {u"operations"_s,
       u"Operations"_s,
       {u"/library"_s, u"/setup/library"_s, u"/hostel"_s, u"/setup/hostel"_s, u"/students/hostel-report"_s,
        u"/inventory"_s, u"/setup/inventory"_s, u"/product-inventory"_s, u"/rate-plan-tax"_s,
        u"/procurement"_s, u"/orders"_s, u"/visitors"_s, u"/service-requests"_s, u"/scheduled-services"_s}},
      {u"configuration"_s,
       u"Configuration"_s,
       {u"/setup/houses"_s, u"/setup/numbering"_s, u"/setup/print"_s, u"/setup/notifications"_s,
        u"/setup/custom-fields"_s, u"/setup/document-templates"_s, u"/setup/id-cards"_s,
        u"/configuration"_s}},
  };
  return modules;
}

std::vector<TreeGroup> officeMenuGroups() {
  std::vector<TreeGroup> out;
  for (const TreeGroup &g : privilegeTree())
    if (g.section == TreeSection::office) out.push_back(g);
  return out;
}

QStringList officeMenuPages() {
  QStringList out;
  for (const TreeGroup &g : officeMenuGroups())
    for (const TreePage &p : g.pages)
      out.append(p.path);
  return out;
}

std::optional<QString> officeModuleForPath(const QString &path) {
  return longestPrefixKey(officeModules(), path);
}

// Needed although the office modules are checked as well: "/staff/designation" lies under the
// "/staff" prefix of the employee module and would otherwise pass as an office page.
bool isPrincipalOnlyPage(const QString &path) {
  return pathUnder(path, u"/members"_s) || pathUnder(path, u"/staff/designation"_s) ||
         pathUnder(path, u"/setup/general"_s);
}

// True without a plan and for paths that no plan module covers. "/staff" is under none of the plan
// prefixes, so it is shown whatever the plan holds.
bool principalPageInPlan(const QString &path, const PlanModules &plan) {
  if (!plan) return true;
  const auto key = longestPrefixKey(planPrefixes(), path);
  return !key || plan->contains(*key);
}

bool officePageAllowed(const GrantList &grants, const QString &path, const QStringList &officePaths) {
  if (isPrincipalOnlyPage(path)) return false;
  const auto module = officeModuleForPath(path);
  if (!module) return false;
  if (!grants) return true;
  // Finds the longest menu page of the same module that contains the path, because pageGrantAllows
  // compares pages exactly. If the menu holds "/staff" and "/staff/add", then "/staff/add/7" is
  // judged by the grant for "/staff/add". With no such page the path itself is compared.
  std::optional<QString> page;
  for (const QString &candidate : officePaths)
    if ((!page || candidate.size() > page->size()) && pathUnder(path, candidate) &&
        officeModuleForPath(candidate) == module)
      page = candidate;
  return pageGrantAllows(grants, module, page.value_or(path));
}

std::vector<TreeGroup> officeLinkGroups(const OfficeAccessInfo &info, bool college, const PlanModules &plan) {
  std::vector<TreeGroup> out;
  // Without modules no page can pass the tests below, so the tree is not walked.
  if (info.modules.isEmpty()) return out;
  const QStringList officePaths = officeMenuPages();
  for (const TreeGroup &g : officeMenuGroups()) {
    // Starts with the group's heading and no pages; a group that stays empty is left out below, so
    // the menu shows no bare headings.
    TreeGroup kept{g.id, g.title, g.section, {}};
    for (const TreePage &p : g.pages)
      if (info.modules.contains(p.treeId) && officePageAllowed(info.grants, p.path, officePaths) &&
          principalPageInPlan(p.path, plan) && pageForInstitution(p.path, college))
        kept.pages.push_back(p);
    if (!kept.pages.empty()) out.push_back(std::move(kept));
  }
  return out;
}

} // namespace kavrel
