#include "features/payroll/payroll_hr_module.h"

#include "features/payroll/pay_scales_screen.h"
#include "features/payroll/payroll_details_screen.h"
#include "features/payroll/payroll_rules_screen.h"
#include "features/payroll/salary_register_screen.h"
#include "features/payroll/salary_revisions_screen.h"
#include "features/payroll/staff_exits_screen.h"
#include "features/payroll/staff_transfers_screen.h"

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (roleKey != u"principal") return nullptr;
  // compared exactly: no trimming, no trailing "/" or query
  if (href == u"/employee-salary/payroll-rules") return new PayrollRulesScreen;
  if (href == u"/employee-salary/payroll-details") return new PayrollDetailsScreen;
  if (href == u"/employee-salary/register") return new SalaryRegisterScreen;
  if (href == u"/employee-salary/pay-scales") return new PayScalesScreen;
  if (href == u"/employee-salary/revisions") return new SalaryRevisionsScreen;
  if (href == u"/staff/exits") return new StaffExitsScreen;
  if (href == u"/staff/transfers") return new StaffTransfersScreen;
  return nullptr;
}

} // namespace kavrel::payroll_hr

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_payroll_hr(const QString &roleKey, const QString &href) {
  return kavrel::payroll_hr::buildModuleScreen(roleKey, href);
}
