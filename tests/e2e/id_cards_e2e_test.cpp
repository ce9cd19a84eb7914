// The office's ID card printing against the stand-in: the demo school's students load with
// their sections, one section is chosen and its cards print as one PDF of A4 pages, and the
// staff cards load for the employees of chosen rows.
#include "core/api/erp_api.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/id_cards/id_card_screen.h"
#include "support/fake_plugins.h"

#include <QBuffer>
#include <QPdfDocument>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::id_cards;

namespace {

class IdCardsE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
    ErpApi::clearCache();
  }
  IdCardScreen *open(IdCardScreen *screen) {
    int loads = 0;
    QObject::connect(screen, &LoadingScreen::loaded, screen, [&loads] { ++loads; });
    QObject::connect(screen, &LoadingScreen::failed, screen, [&loads] { ++loads; });
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
    QObject::disconnect(screen, nullptr, screen, nullptr);
    return screen;
  }
  test::FakePlugins fakes;
};

TEST_F(IdCardsE2e, ASectionsCardsPrintAsOneDocument) {
  IdCardScreen *screen = open(new IdCardScreen(CardPopulation::student));
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  ASSERT_FALSE(screen->cards().empty());
  const IdCardPerson &first = screen->cards().front();
  ASSERT_TRUE(first.sectionId);
  EXPECT_NE(first.fields.value(u"classDesig"_s), u"\u2014"_s); // the section's label from the classes read
  EXPECT_TRUE(first.fields.value(u"validTill"_s).startsWith(u"31 Mar "_s));
  screen->chooseSection(first.sectionId);
  const size_t inSection = screen->visibleCards().size();
  ASSERT_GT(inSection, 0u);
  ASSERT_LT(inSection, screen->cards().size());
  screen->setSide(IdCardSide::front);
  auto run = screen->print();
  ASSERT_TRUE(waitUntil([&] { return !fakes.printing->printed.empty(); }));
  const auto &[pdf, job] = fakes.printing->printed.front();
  EXPECT_EQ(job, u"Student ID cards"_s);
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&buffer);
  EXPECT_EQ(doc.pageCount(), int((inSection + 8) / 9)); // nine upright cards a page
}

TEST_F(IdCardsE2e, StaffCardsOpenForTheChosenRows) {
  const auto staff = test::run(ErpApi(app->session().client).allStaff());
  ASSERT_GE(staff.size(), 2u);
  IdCardScreen *screen = open(new IdCardScreen(CardPopulation::employee, {staff[0].id, staff[1].id}));
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(screen->scope(), u"Particular Employee"_s);
  EXPECT_EQ(screen->visibleCards().size(), 2u);
  EXPECT_FALSE(screen->departments().isEmpty());
}

} // namespace
