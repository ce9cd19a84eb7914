/*
 * Turns the literal row tables into module entries and answers lookups by role key and href. A
 * role's own list is built once and shared, while its extra modules are assembled on each call
 * with their groups renamed. moduleEntryFor ties these together: it resolves an alias, searches
 * the own list, then the extras. The institution rule is a separate question that the lookup does
 * not ask, so callers must apply it themselves.
 */
#include "core/registry/module_registry.h"

#include "core/access/privilege_tree.h"
#include "core/registry/module_rows.h"

#include <QHash>

namespace kavrel {

namespace registry {

// The href and title of a row must not be null, since their optionals are dereferenced unchecked;
// group and tree id may be. Rows start with the group but entries start with the href, so the
// order in the braces matters.
std::vector<ModuleEntry> entriesOf(std::span<const ModuleRow> rows) {
  auto text = [](const char16_t *s) {
    return s ? std::optional<QString>(QString::fromUtf16(s)) : std::nullopt;
  };
  std::vector<ModuleEntry> out;
  out.reserve(rows.size());
  for (const ModuleRow &r : rows)
    out.push_back({*text(r.href), *text(r.title), text(r.group), text(r.treeId), r.tier});
  return out;
}

} // namespace registry

namespace {

// Several stored names may share one target: both "Fees" and "Fees & Payments" become "Fees
// Management". Names are matched exactly, including case.
const QHash<QString, QString> &groupRenames() {
  static const QHash<QString, QString> map = {
      {u"Exams & Results"_s, u"Result Management"_s},
      {u"Admissions"_s, u"Admission & Enquiry"_s},
      {u"Students"_s, u"Student"_s},
      {u"Fees"_s, u"Fees Management"_s},
      {u"Fees & Payments"_s, u"Fees Management"_s},
      {u"Finance & Accounts"_s, u"Finance"_s},
      {u"Accounts"_s, u"Finance"_s},
      {u"Payroll"_s, u"Employee Salary"_s},
      {u"HR & Payroll"_s, u"Employee Salary"_s},
      {u"Staff"_s, u"Employee"_s},
      {u"Transport & Tracking"_s, u"Transport"_s},
      {u"Certificates & ID Cards"_s, u"Certificate"_s},
      {u"Employees"_s, u"Employee"_s},
  };
  return map;
}

// Older hrefs that links and notifications still use; only the principal has any.
const QHash<QString, QString> &principalAliases() {
  // An alias is followed once, so each target must be a final href and not another alias.
  static const QHash<QString, QString> map = {
      {u"/admissions/my-enquiry"_s, u"/enquiries"_s},
      {u"/admissions/all-enquiry"_s, u"/enquiries"_s},
      {u"/students/upload"_s, u"/migration"_s},
      {u"/fees/class-fee-type"_s, u"/setup/fee-structure"_s},
      // "/fees/manage-class-fee" is no alias: the class fee screen lives there
      {u"/setup/finance-heads"_s, u"/finance/head"_s},
      {u"/accounting"_s, u"/finance/vouchers"_s},
      {u"/finance/statement"_s, u"/finance/ledger"_s},
      {u"/finance/daily-register"_s, u"/finance/day-book"_s},
      {u"/finance/profit-loss"_s, u"/finance/income-expenditure"_s},
      {u"/rate-plan-tax/add"_s, u"/rate-plan-tax/tax-rule"_s},
      {u"/rate-plan-tax/all"_s, u"/rate-plan-tax/tax-rule"_s},
      {u"/exam-management/view-exam-attendance"_s, u"/exam-management/student-exam-attendance"_s},
      {u"/result-management/view-nonsubject-result"_s, u"/result-management/manage-nonsubject-result"_s},
      {u"/setup/transport"_s, u"/transport/route"_s},
      {u"/holiday/calendar"_s, u"/academic-calendar"_s},
      {u"/notices"_s, u"/communication/notice-board"_s},
      {u"/setup/classes"_s, u"/academics/class"_s},
      {u"/setup/subjects"_s, u"/academics/subject"_s},
      {u"/setup/academic-year"_s, u"/academics/session"_s},
      {u"/setup/grading"_s, u"/exam-management/grading-setup"_s},
      {u"/setup/hr"_s, u"/staff/department"_s},
      {u"/setup/certificate-templates"_s, u"/setup/document-templates"_s},
      {u"/attendance/devices/biometric"_s, u"/biometric"_s},
  };
  return map;
}

} // namespace

const std::vector<ModuleEntry> &roleModules(const QString &roleKey) {
  using namespace registry;
  // Built on the first call and never changed afterwards, which keeps the returned references
  // valid.
  static const QHash<QString, std::vector<ModuleEntry>> lists = {
      {u"principal"_s, entriesOf(principalRows())},   {u"teacher"_s, entriesOf(teacherRows())},
      {u"student"_s, entriesOf(studentRows())},       {u"parent"_s, entriesOf(parentRows())},
      {u"superadmin"_s, entriesOf(superadminRows())},
  };
  // Static because the function returns a reference, which must outlive the call for an unknown
  // key too.
  static const std::vector<ModuleEntry> none;
  auto it = lists.find(roleKey);
  return it == lists.end() ? none : *it;
}

QString renameModuleGroup(const QString &group) { return groupRenames().value(group, group); }

std::vector<ModuleEntry> extraModulesFor(const QString &roleKey) {
  std::vector<ModuleEntry> out;
  for (std::span<const registry::RoleRows> table : registry::extraTables())
    for (const registry::RoleRows &role : table) {
      if (QStringView(role.roleKey) != roleKey) continue;
      // Taken by value because the group is rewritten and the entry is then moved into the result.
      for (ModuleEntry e : registry::entriesOf(role.rows)) {
        if (e.group) e.group = renameModuleGroup(*e.group);
        out.push_back(std::move(e));
      }
    }
  return out;
}

// The first matching rule decides. With college true, "/teachers" is refused for a parent but
// accepted for a teacher, as that rule covers only students and parents. An href that no rule
// mentions suits both kinds of institution.
bool moduleForInstitution(const QString &href, bool college, const QString &roleKey) {
  if (pathUnder(href, u"/college"_s)) return college;
  if (pathUnder(href, u"/udise"_s) || pathUnder(href, u"/students/pickup-id"_s)) return !college;
  const bool family = roleKey == u"student" || roleKey == u"parent";
  if (family && pathUnder(href, u"/teachers"_s)) return !college;
  if (roleKey == u"student" && pathUnder(href, u"/maths-10"_s)) return !college;
  return true;
}

QString canonicalModuleHref(const QString &roleKey, const QString &href) {
  if (roleKey != u"principal") return href;
  return principalAliases().value(href, href);
}

// The own list wins when an href is in both places. For the principal, "/accounting" is searched
// as "/finance/vouchers"; for other roles the href is used as given.
std::optional<ModuleEntry> moduleEntryFor(const QString &roleKey, const QString &href) {
  const QString canonical = canonicalModuleHref(roleKey, href);
  for (const ModuleEntry &e : roleModules(roleKey))
    if (e.href == canonical) return e;
  for (const ModuleEntry &e : extraModulesFor(roleKey))
    if (e.href == canonical) return e;
  return std::nullopt;
}

QString tierLabel(ModuleTier tier) {
  switch (tier) {
  case ModuleTier::native:
    return u"App"_s;
  case ModuleTier::portal:
    return u"Web only"_s;
  case ModuleTier::platform:
    return u"Device"_s;
  case ModuleTier::soon:
    return u"Soon"_s;
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // tier lacks a label.
  return {};
}

} // namespace kavrel
