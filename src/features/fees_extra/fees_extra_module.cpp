/*
 * Offers the fee screens as one feature group under a fixed key, with a load step that is finished
 * from the start and a builder that turns a role and a path into a screen.
 */
#include "features/fees_extra/fees_extra_module.h"

#include "features/fees_extra/fee_registers.h"
#include "features/fees_extra/fee_reports.h"
#include "features/fees_extra/fee_structure_screen.h"
#include "features/shell/feature_groups.h"

#include <QToolButton>
#include <QFuture>

namespace kavrel::fees_extra {

using namespace Qt::StringLiterals;

// Each match makes a new widget without a parent, so the caller must take it over. Another role
// gets nullptr before the path is looked at, and so does an unlisted path such as
// "/fees/cheques/".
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

void registerFeesExtraGroup() {
  // the group's code is linked in, so its load is already done
  registerFeatureGroup(u"fees_extra"_s, {[] { return QtFuture::makeReadyFuture(); }, buildModuleScreen});
}

} // namespace kavrel::fees_extra
