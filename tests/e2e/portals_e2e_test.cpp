// The demo parent's home against the stand-in: both children with their classes, the active
// child's figures filled, and a switch that fills the other child's; a stranger's child is refused.
#include "core/app_state.h"
#include "core/session/active_child.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/portals/child_scope.h"
#include "features/portals/parent_home_screen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QStringList texts(QWidget *w) { return shownTexts(w); }

class PortalsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("parent"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(PortalsE2e, DemoParentSeesTheChildrenAndTheActiveChildsHome) {
  auto *screen = new portals::ParentHomeScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->children()->kidsLoaded() && !screen->busy() && !screen->property("loading").toBool(); }));
  ASSERT_FALSE(screen->children()->kidsError());
  // copies: the screen may read its children again while the test waits
  const std::vector<portals::ChildInfo> kids = screen->children()->kids();
  ASSERT_EQ(kids.size(), 2u);
  QStringList names, labels;
  for (const auto &k : kids) names << k.name(), labels << k.label;
  EXPECT_TRUE(names.contains(u"Aarav Kumar"_s));
  EXPECT_TRUE(names.contains(u"Diya Kumar"_s));
  EXPECT_TRUE(labels.contains(u"Class 8-A"_s));
  EXPECT_TRUE(labels.contains(u"Class 4-A"_s));
  ASSERT_TRUE(screen->children()->child());
  const portals::ChildInfo active = *screen->children()->child();

  // the home's panels fill after the children read, on a later turn of the event loop; the fee
  // panel counts the child's invoices the fee page lists
  const auto across = [&](const QString &child) -> QString {
    const Json fees = test::run(app->session().client.fresh().get(u"/api/erp/guardians/me/children/"_s + child + u"/fees"_s));
    return u"Across "_s + QString::number(fees.value("invoices", Json::array()).size()) + u" invoices"_s;
  };
  const QString activeAcross = across(active.id());
  ASSERT_TRUE(waitUntil([&] { return texts(screen).contains(activeAcross); })) << activeAcross.toStdString();
  QStringList shown = texts(screen);
  EXPECT_TRUE(shown.contains(u"Here's how "_s + active.firstName() + u" is doing"_s));
  EXPECT_TRUE(shown.contains(active.firstName() + u"'s schedule today"_s));
  EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.endsWith(u'%') && t != u"\u2014"; }));
  EXPECT_TRUE(shown.contains(activeAcross));
  EXPECT_TRUE(shown.contains(u"Latest results"_s));

  // switching fills the other child's figures
  const QString other = kids[0].id() == active.id() ? kids[1].id() : kids[0].id();
  QPushButton *chip = nullptr;
  for (QPushButton *c : screen->findChild<ChildSwitcher *>()->chips())
    if (c->property("childId") == other) chip = c;
  ASSERT_TRUE(chip);
  QTest::mouseClick(chip, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return screen->children()->activeId() == other && !screen->busy() && !screen->property("loading").toBool(); }));
  EXPECT_EQ(ActiveChild::id(), other);
  const QString otherAcross = across(other);
  ASSERT_TRUE(waitUntil([&] { return texts(screen).contains(otherAcross); })) << otherAcross.toStdString();
  EXPECT_TRUE(texts(screen).contains(u"Here's how "_s + screen->children()->child()->firstName() + u" is doing"_s));
}

TEST_F(PortalsE2e, AnotherFamilysChildIsRefused) {
  // a student of the school who is not this parent's
  const QString stranger = u"not-a-child-of-this-family"_s;
  try {
    test::run(app->session().api.erp.childFees(stranger));
    ADD_FAILURE() << "another family's child was served";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 404);
  }
}

} // namespace
