/*
 * Ties the HR screens to their routes and gives the payroll runs list its payslips action. What is
 * registered are small factories, so a screen is built when its factory is called and not at
 * registration. Most routes belong to the principal, one to the parent role, and the student leave
 * page is registered directly, with no role. SalaryScreen and LoansScreen each serve several
 * routes and are told apart by their constructor arguments.
 */
#include "features/hr/register_hr.h"

#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/assign_structure_screen.h"
#include "features/hr/create_payment_screen.h"
#include "features/hr/hr_console_screen.h"
#include "features/hr/leave_assign_screen.h"
#include "features/hr/loans_screen.h"
#include "features/hr/salary_screens.h"
#include "features/hr/salary_structure_screens.h"
#include "features/hr/staff_leave_screens.h"
#include "features/hr/staff_upload_screen.h"
#include "features/hr/student_leave_approval_screen.h"
#include "features/hr/student_leave_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/open_by_href.h"
#include "features/shell/route_table.h"

namespace kavrel::hr {

// Has to run before these routes are looked up, since they exist only once registered.
void registerHrScreens() {
  // the payroll runs list's "Payslips & mark paid": the payroll screen on the run's month
  records::provideScreenAction(
      u"_openPayslips"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
        const QString month = fieldText(row, "month");
        // With no scope or navigator around the context the action ends quietly. A row without a
        // month passes nullopt instead of an empty string.
        if (AppScope *scope = AppScope::of(context); scope && scope->navigator)
          scope->navigator->push(new SalaryScreen(
              SalaryMode::process, month.isEmpty() ? std::nullopt : std::optional<QString>(month)));
        // Makes the lambda a coroutine, as its Task return type needs; nothing in it is awaited.
        co_return;
      });
  // every staff role decides student leave here, before any module or access test
  registerDirectPage(u"/student-leave"_s,
                     [](QWidget *) -> QWidget * { return new StudentLeaveApprovalScreen; });
  // As with the other factories here, the widget argument is ignored and the screen is made
  // without a parent, so whoever receives it takes over its lifetime.
  registerRoute(u"parent"_s, u"/leave-requests"_s, [](QWidget *) -> QWidget * { return new StudentLeaveScreen; });
  // Shared by the registrations below, so that they all use the same role key.
  const QString principal = u"principal"_s;
  registerRoute(principal, u"/hr"_s, [](QWidget *) -> QWidget * { return new HrConsoleScreen; });
  // The three salary routes differ by mode alone and pass no month, unlike the payslips action
  // above.
  registerRoute(principal, u"/employee-salary/payment-process"_s,
                [](QWidget *) -> QWidget * { return new SalaryScreen(SalaryMode::process); });
  registerRoute(principal, u"/employee-salary/delete-pending"_s,
                [](QWidget *) -> QWidget * { return new SalaryScreen(SalaryMode::deletePending); });
  registerRoute(principal, u"/employee-salary/print-payslip"_s,
                [](QWidget *) -> QWidget * { return new SalaryScreen(SalaryMode::print); });
  registerRoute(principal, u"/employee-salary/salary-structure"_s,
                [](QWidget *) -> QWidget * { return new SalaryStructureScreen; });
  registerRoute(principal, u"/employee-salary/assign-structure"_s,
                [](QWidget *) -> QWidget * { return new AssignSalaryStructureScreen; });
  registerRoute(principal, u"/employee-salary/create-payment"_s,
                [](QWidget *) -> QWidget * { return new CreateSalaryPaymentScreen; });
  // The last argument is sent as the loans request's status filter and also picks the empty
  // message, here "No loan is waiting on you."
  registerRoute(principal, u"/employee-salary/approve-loan"_s, [](QWidget *) -> QWidget * {
    return new LoansScreen(u"Loan Approvals"_s, u"Loan requests waiting on a decision."_s, u"pending"_s);
  });
  // Same screen with another filter: a row whose status is approved carries Mark closed in place
  // of Approve and Reject.
  registerRoute(principal, u"/employee-salary/approved-loan"_s, [](QWidget *) -> QWidget * {
    return new LoansScreen(u"Active Loans"_s, u"Loans granted, and what is being recovered."_s,
                           u"approved"_s);
  });
  registerRoute(principal, u"/employee-leave/apply-leave"_s,
                [](QWidget *) -> QWidget * { return new ApplyLeaveScreen; });
  registerRoute(principal, u"/employee-leave/leave-assign"_s,
                [](QWidget *) -> QWidget * { return new LeaveAssignScreen; });
  // in place of the generic import, which skipped bad rows without saying which
  registerRoute(principal, u"/staff/upload"_s, [](QWidget *) -> QWidget * { return new StaffUploadScreen; });
  registerRoute(principal, u"/leave"_s, [](QWidget *) -> QWidget * { return new LeaveManagementScreen; });
  registerRoute(principal, u"/employee-leave/approve-leave"_s,
                [](QWidget *) -> QWidget * { return new ApproveLeaveScreen; });
}

} // namespace kavrel::hr
