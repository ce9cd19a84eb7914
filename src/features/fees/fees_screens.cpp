/*
 * Fills the route table with the fee screens by role and path in one call. Each entry holds a
 * factory that ignores the widget it is handed and makes a new screen without a parent, so no
 * screen is built here and the caller of the factory has to take ownership. The last two steps add
 * what is not a plain route: the budget page as a named record action, and the fee structure tools
 * through their own registration.
 */
#include "features/fees/fees_screens.h"

#include "features/fees/billing_screen.h"
#include "features/fees/class_fee_screen.h"
#include "features/fees/collect_fee_screen.h"
#include "features/fees/demand_receipt_screen.h"
#include "features/fees/fee_refunds_screen.h"
#include "features/fees/fee_structure_tools.h"
#include "features/fees/fee_student_form_screen.h"
#include "features/fees/finance_budget_screen.h"
#include "features/fees/monthly_fee_screen.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/student_concessions_screen.h"
#include "features/fees/student_fees_screen.h"
#include "features/fees/transport_fee_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::fees {

void registerFeeScreens() {
  registerRoute(u"principal"_s, u"/billing"_s, [](QWidget *) -> QWidget * { return new BillingScreen; });
  registerRoute(u"principal"_s, u"/payments/student-fee"_s, [](QWidget *) -> QWidget * { return new CollectFeeScreen; });
  registerRoute(u"principal"_s, u"/payments/monthly-fee"_s, [](QWidget *) -> QWidget * { return new MonthlyFeeScreen; });
  registerRoute(u"principal"_s, u"/payments/demand-receipt"_s, [](QWidget *) -> QWidget * { return new DemandReceiptScreen; });
  // Three paths share one form class, and the FeeFormAction handed to the constructor is the only
  // thing that tells them apart.
  registerRoute(u"principal"_s, u"/payments/add-fee"_s,
                [](QWidget *) -> QWidget * { return new FeeStudentFormScreen(FeeFormAction::payment); });
  registerRoute(u"principal"_s, u"/payments/bulk-extra-fee"_s,
                [](QWidget *) -> QWidget * { return new FeeStudentFormScreen(FeeFormAction::extraFee); });
  registerRoute(u"principal"_s, u"/payments/bulk-discount"_s,
                [](QWidget *) -> QWidget * { return new FeeStudentFormScreen(FeeFormAction::discount); });
  // "/payments/receipts" belongs to the fee administration group's receipts register; this
  // receipt list opens from the billing screen
  registerRoute(u"principal"_s, u"/fees/concessions"_s, [](QWidget *) -> QWidget * { return new StudentConcessionsScreen; });
  registerRoute(u"principal"_s, u"/fees/refunds"_s, [](QWidget *) -> QWidget * { return new FeeRefundsScreen; });
  registerRoute(u"principal"_s, u"/fees/manage-class-fee"_s, [](QWidget *) -> QWidget * { return new ClassFeeScreen; });
  registerRoute(u"principal"_s, u"/fees/transport-fee-manage"_s, [](QWidget *) -> QWidget * { return new TransportFeeScreen; });
  // "/fees" is registered once for "student" and once for "parent" with a different screen, so the
  // role and the path together pick the screen; the path alone is not unique.
  registerRoute(u"student"_s, u"/fees"_s, [](QWidget *) -> QWidget * { return new StudentFeesScreen; });
  registerRoute(u"parent"_s, u"/fees"_s, [](QWidget *) -> QWidget * { return new ParentFeesScreen; });
  // the "Budget vs actual" tool of the income and expense heads
  records::provideScreenAction(u"openFinanceBudgets"_s, openFinanceBudgets);
  registerFeeStructureTools();
}

} // namespace kavrel::fees
