#include "features/fee_administration/fees_extra_module.h"

#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fee_structure_screen.h"

#include <QToolButton>

namespace kavrel::fees_extra {

using namespace Qt::StringLiterals;

QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (roleKey != u"principal") return nullptr;
  // compared exactly: no trimming, no trailing "/" or query
  if (href == u"/setup/fee-structure") return new FeeStructureScreen;
  if (href == u"/fees/settings") return new FeeSettingsScreen;
  if (href == u"/fees/cheques") return new ChequeRegisterScreen;
  if (href == u"/fees/imprest") return new ImprestScreen;
  if (href == u"/fees/day-book") return new FeeDayBookScreen;
  if (href == u"/payments/receipts") return new PaymentReceiptsScreen;
  if (href == u"/fees/gst-report") return new GstReportScreen;
  if (href == u"/finance/group") return new GroupFeesScreen;
  return nullptr;
}

} // namespace kavrel::fees_extra

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_fees_extra(const QString &roleKey, const QString &href) {
  return kavrel::fees_extra::buildModuleScreen(roleKey, href);
}
