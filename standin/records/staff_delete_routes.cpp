// "Delete employee" on the staff roll: the record goes with its leave, payslips and loans, and its
// login leaves the school; the sections, periods and work the employee was on stay, with the
// teacher unassigned. The school's books (a salary paid, a ledger entry) and its history (an exit,
// a transfer, feedback, the registers) keep what they hold.
#include "access/accounts.h"
#include "records/desk_rows.h"
#include "records/staff_unassign.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The employee's own rows of the desk, which go with the record.
const char *const kErasedKinds[] = {"staff_leave", "payslip", "staff_loan"};

Reply deleteStaffRecord(Service &s, const Request &r) {
  const Claims &who = r.who();
  const QString school = *who.schoolId;
  const QString id = r.params[0];
  // the platform administrator in the school deletes as the platform does: the record stays, inactive
  if (who.role == u"superadmin"_s) return {200, platformDeleteStaff(s, who, id)};
  if (!s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ?"_s, {school, id}).isValid())
    fail(404, u"No such staff member."_s);
  // weighed before anything goes: a refusal leaves all as it was
  const QString login = requireStaffDeleteWithinOwn(s, who, school, id);

  for (const char *kind : kErasedKinds)
    s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = ? AND (owner = ? OR json_extract(data, '$.staff_id') = ?)"_s,
             {school, QString::fromLatin1(kind), id, id});
  unassignStaffWork(s, school, id);
  unassignStaffAuthorship(s, school, id);
  // no one's next Add Employee step picks up a record that is gone
  s.db.run(u"DELETE FROM added_staff WHERE school_id = ? AND staff_id = ?"_s, {school, id});
  s.db.run(u"DELETE FROM staff WHERE school_id = ? AND id = ?"_s, {school, id});
  const bool erased = removeStaffLogin(s, login, school);
  return {200, Json{{"id", str(id)}, {"deleted", true}, {"login_removed", !login.isEmpty()}, {"login_erased", erased}}};
}

} // namespace

void addStaffDeleteRoute(Router &router, Service &s) {
  router.add("DELETE", u"/api/erp/staff/{}"_s, office("employee", "/staff"),
             [&s](const Request &r) { return deleteStaffRecord(s, r); });
}

} // namespace kavrel::standin
