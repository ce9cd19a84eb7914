/*
 * Keeps the access state of the current role and answers menu questions from it without waiting.
 * load resets that state, starts the office request alongside, then awaits the staff record and
 * the two settings documents before it stores the grants. Each load takes a new number from
 * generation_, and a result is stored only if that number is still current after the wait. The
 * office request runs on its own through refreshOffice and runOffice, and both paths announce new
 * state with changed().
 */
#include "core/access/module_access.h"

#include "core/access/access_rules.h"

#include <QPointer>

namespace kavrel {

namespace {

const QStringList kFamilyAndHeads = {u"principal"_s, u"student"_s, u"parent"_s, u"superadmin"_s};
// Only these roles have grants fetched. A role in neither list, such as librarian, gets the office
// menu but no grant restriction.
const QStringList kGrantedRoles = {u"teacher"_s, u"staff"_s, u"hr"_s, u"accountant"_s};

// The list member `key` of a settings document's `value` object; empty when not so shaped.
std::vector<Json> entriesOf(const std::optional<Json> &document, const char *key) {
  if (!document || !document->is_object()) return {};
  auto value = document->find("value");
  if (value == document->end() || !value->is_object()) return {};
  auto list = value->find(key);
  if (list == value->end() || !list->is_array()) return {};
  return std::vector<Json>(list->begin(), list->end());
}

} // namespace

ModuleAccess::ModuleAccess(KavrelApi &api, QObject *parent) : QObject(parent), api_(api) {}

QCoro::Task<void> ModuleAccess::load(std::optional<QString> role) {
  const std::uint64_t ticket = ++generation_;
  office_ = OfficeAccessInfo();
  // Forgets a request of the previous load, since refreshOffice would otherwise join it and its
  // result would be discarded. This and officeMode_ must be set before the call below, which reads
  // both.
  pending_.reset();
  officeMode_ = role && !kFamilyAndHeads.contains(*role);
  refreshOffice(); // runs alongside; its result is stored only while this load is current
  staffLike_ = role && (kGrantedRoles.contains(*role) || *role == u"librarian");
  librarian_ = role == u"librarian"_s;

  // The previous role's grants must not open this role's menus: until the new ones are known,
  // a role with grants is refused every module that a grant governs.
  GrantList grants;
  const bool granted = role && kGrantedRoles.contains(*role);
  grants_ = granted ? GrantList(QStringList()) : std::nullopt;
  if (granted) {
    // The object may be destroyed while this coroutine is suspended. After each wait `self` must
    // be tested before any member, generation_ included, is touched.
    QPointer self(this);
    try {
      const std::optional<StaffRecord> record = co_await api_.erp.myStaffRecord();
      if (!self || generation_ != ticket) co_return;
      std::optional<QString> staffId, designation;
      Json profileRole;
      if (record) {
        staffId = record->id;
        designation = record->designation;
        if (record->profile.is_object()) profileRole = record->profile.value("role", Json());
      }
      const QString roleLabel = profileRole.is_null() ? QString() : textOf(profileRole);
      // Replaces the first guess made from the role alone: a teacher whose designation contains
      // "librarian" counts as a librarian from here on.
      librarian_ = isLibrarianLabel({designation, roleLabel, role});

      const std::optional<Json> designations = co_await api_.erp.setting(u"designation_privileges"_s);
      if (!self || generation_ != ticket) co_return;
      const std::optional<Json> employees = co_await api_.erp.setting(u"employee_privileges"_s);
      if (!self || generation_ != ticket) co_return;
      grants = resolveAccess(
          designation, entriesOf(designations, "designations"), entriesOf(employees, "employees"),
          profileRole.is_string() ? std::optional<QString>(qs(profileRole.get<std::string>())) : std::nullopt,
          staffId);
    } catch (...) {
      if (!self) co_return;
      grants = std::nullopt;
    }
  }
  // Also stops a superseded load whose request failed, because the handler above does not compare
  // tickets itself.
  if (generation_ != ticket) co_return;
  grants_ = grants;
  Q_EMIT changed();
}

bool ModuleAccess::allowed(const std::optional<QString> &treeId, const std::optional<QString> &href) const {
  // These two pages are refused to other staff before the grants are consulted, so neither a
  // library grant nor unrestricted access opens them.
  if (staffLike_ && !librarian_ && (href == u"/library/catalog"_s || href == u"/library/issue"_s))
    return false;
  if (!href) return grantAllows(grants_, treeId);
  return pageGrantAllows(grants_, treeId, href);
}

QFuture<void> ModuleAccess::refreshOffice() {
  if (!officeMode_) {
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
  }
  if (pending_) return *pending_;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const quint64 serial = ++pendingSerial_;
  // Must be set before runOffice starts, because that call may finish at once and clear it; set
  // afterwards, a finished future would be left behind as pending. For the same reason the return
  // below uses the promise and not pending_.
  pending_ = promise->future();
  runOffice(promise, serial); // frees itself when done
  return promise->future();
}

QCoro::Task<void> ModuleAccess::runOffice(std::shared_ptr<QPromise<void>> promise, quint64 serial) {
  QPointer self(this);
  const std::uint64_t ticket = generation_;
  OfficeAccessInfo info;
  bool keep = true;
  try {
    info = OfficeAccessInfo::fromJson(co_await api_.erp.myOfficeAccess());
    // A single renewal only: the second reply is used even if it still reports an outdated token,
    // so this cannot loop. If no token comes back, the office rights fall back to the empty
    // default.
    if (self && !info.tokenCurrent && generation_ == ticket) {
      // The token predates the current office rights: renew it once and read again.
      const std::optional<QString> token = co_await api_.client.renew(true);
      if (!self || generation_ != ticket)
        keep = false;
      else if (!token)
        info = OfficeAccessInfo();
      else
        info = OfficeAccessInfo::fromJson(co_await api_.erp.myOfficeAccess());
    }
  } catch (...) {
    info = OfficeAccessInfo();
  }
  if (self) {
    if (keep && generation_ == ticket) {
      office_ = info;
      Q_EMIT changed();
    }
    // Clears only its own request. If request 1 is still running when a load starts request 2, the
    // end of 1 finds serial 2 and leaves pending_ alone.
    if (pendingSerial_ == serial) pending_.reset();
  }
  // Reached on failure, on a stale result and after the object is gone, so waiting callers are
  // always released. The coroutine shares ownership of the promise, which keeps it valid here.
  promise->finish();
}

std::vector<TreeGroup> ModuleAccess::officeGroups(bool college, const PlanModules &plan) const {
  return officeLinkGroups(office_, college, plan);
}

// Compares whole paths, so a page below a menu page is not allowed by this test.
bool ModuleAccess::officeAllows(const QString &href, bool college, const PlanModules &plan) const {
  for (const TreeGroup &g : officeGroups(college, plan))
    for (const TreePage &p : g.pages)
      if (p.path == href) return true;
  return false;
}

} // namespace kavrel
