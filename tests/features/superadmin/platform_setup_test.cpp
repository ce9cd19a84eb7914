// The set-up guide: one area under each group heading, and only the plans' page lists work done
// elsewhere, in its order.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/superadmin/platform_setup_screen.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::settle;

// Opens the set-up guide's index and then each section's page, and compares the headings, rows and
// links shown with fixed lists. The lists are compared whole, so a missing, extra or reordered
// entry fails.
TEST(PlatformSetup, OneAreaPerGroupAndLinksOnlyForPlans) {
  test::ScopedWindow sw;
  sw.window.show();
  auto *index = new PlatformSetupScreen(&sw.window);
  index->resize(700, 700);
  index->show();
  settle(1);
  QStringList seen;
  for (QLabel *l : index->findChildren<QLabel *>(u"setupGroup"_s)) seen << l->text();
  EXPECT_EQ(seen, (QStringList{u"TENANCY"_s, u"BILLING"_s, u"ACCESS"_s, u"PLATFORM"_s}));
  QStringList rows;
  for (PlatformRow *r : index->findChildren<PlatformRow *>(u"setupRow"_s)) rows << r->titleLabel()->text();
  EXPECT_EQ(rows, (QStringList{u"Schools & Tenants"_s, u"Plans & Pricing"_s, u"Audit & Security"_s, u"Platform Settings"_s}));

  // The pages are built from the same section table the code exposes, so a newly added section is
  // checked here too.
  for (const PlatformSetupSection &s : platformSetupSections()) {
    auto *page = new PlatformSetupSectionScreen(s, &sw.window);
    page->show();
    settle(1);
    QStringList links;
    for (QPushButton *b : page->findChildren<QPushButton *>(u"setupLink"_s)) links << b->accessibleName();
    // Two booleans are compared, so this fails both when the plans' page lacks the heading and
    // when another page has it; the key printed tells which.
    EXPECT_EQ(e2e::shownTexts(page).contains(u"DONE ELSEWHERE"_s), s.key == u"plans") << s.key.toStdString();
    if (s.key == u"plans")
      EXPECT_EQ(links, (QStringList{u"Create, edit and retire plans: Plans"_s, u"Activate, suspend or archive a school: Schools"_s,
                                    u"The plan mix across the platform: Dashboard"_s}));
    if (s.key == u"platform") EXPECT_EQ(s.href, u"/settings"_s);
    // The window owns each page, so without this the earlier pages would stay open in it while the
    // next is checked.
    delete page;
  }
}

} // namespace
} // namespace kavrel::superadmin
