/*
 * Keeps one table of role, address and factory, and uses it both to build a screen directly and to
 * fill the route tables. registerAdmissionsRecordScreens() registers a handler for each row, and
 * that handler goes back through buildModuleScreen() when called. A new screen therefore needs
 * just one more row in entries().
 */
#include "features/admissions/register_admissions_records.h"

#include "features/admissions/admission_analytics_screen.h"
#include "features/admissions/admission_payments_screen.h"
#include "features/admissions/ai_lab_screen.h"
#include "features/admissions/ai_usage_screen.h"
#include "features/admissions/apaar_screen.h"
#include "features/admissions/campaigns_screen.h"
#include "features/admissions/catchment_screen.h"
#include "features/admissions/document_register_screen.h"
#include "features/admissions/document_templates_screen.h"
#include "features/admissions/fee_estimator_screen.h"
#include "features/admissions/numbering_screen.h"
#include "features/admissions/parent_live_classes_screen.h"
#include "features/admissions/parent_portfolio_screen.h"
#include "features/shell/route_table.h"

#include <QString>
#include <functional>

namespace kavrel::admissions_records {

namespace {

struct Entry {
  // Plain pointers are enough here because they point at string literals, which live as long as
  // the program.
  const char16_t *role, *href;
  std::function<QWidget *()> make;
};

const std::vector<Entry> &entries() {
  // The table is built on the first call and kept, so it doesn't depend on the order in which
  // static objects are set up. The AI lab has two rows, one class told apart by the role it is
  // given.
  static const std::vector<Entry> all{
      {u"principal", u"/admissions/campaigns", [] { return new CampaignsScreen; }},
      {u"principal", u"/admissions/fee-estimator", [] { return new FeeEstimatorScreen; }},
      {u"principal", u"/admissions/analytics", [] { return new AdmissionAnalyticsScreen; }},
      {u"principal", u"/admissions/catchment", [] { return new CatchmentScreen; }},
      {u"principal", u"/admissions/payments", [] { return new AdmissionPaymentsScreen; }},
      {u"principal", u"/students/apaar", [] { return new ApaarScreen; }},
      {u"principal", u"/students/documents", [] { return new DocumentRegisterScreen; }},
      {u"principal", u"/setup/document-templates", [] { return new DocumentTemplatesScreen; }},
      {u"principal", u"/setup/numbering", [] { return new NumberingScreen; }},
      {u"principal", u"/ai-tutor", [] { return new AiUsageScreen; }},
      {u"parent", u"/portfolio", [] { return new ParentPortfolioScreen; }},
      {u"parent", u"/live-classes", [] { return new ParentLiveClassesScreen; }},
      {u"student", u"/ai-lab", [] { return new AiLabScreen(u"student"_s); }},
      {u"teacher", u"/ai/lab", [] { return new AiLabScreen(u"teacher"_s); }},
  };
  return all;
}

} // namespace

// Role and address must both match exactly: "parent" with "/portfolio" gives a screen, "principal"
// with "/portfolio" gives null. The widget is new and has no parent, so the caller has to take
// ownership.
QWidget *buildModuleScreen(const QString &role, const QString &href) {
  for (const Entry &e : entries())
    if (role == QStringView(e.role) && href == QStringView(e.href)) return e.make();
  return nullptr;
}

void registerAdmissionsRecordScreens() {
  for (const Entry &e : entries()) {
    const QString role = QString::fromUtf16(e.role), href = QString::fromUtf16(e.href);
    // The handler holds its own copies of both strings, as the local ones end with each turn of
    // the loop.
    registerRoute(role, href, [role, href](QWidget *) -> QWidget * { return buildModuleScreen(role, href); });
  }
}

} // namespace kavrel::admissions_records
