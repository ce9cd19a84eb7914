// The transport set-up wizard and the drivers screen against the stand-in: the seeded school
// opens at Go live, a route's tracker and stop positions saved in the GPS step come back on the
// reloaded step and in its progress; a route given a driver login and a new alert distance are
// read back on the reloaded drivers screen.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/hostel/hostel_transport_module.h"
#include "features/transport/transport_drivers_screen.h"
#include "features/transport/transport_wizard_screen.h"
#include "features/transport/wizard_gps_stage.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::hostel;
using namespace Qt::StringLiterals;

namespace {

// Each test signs in as the principal, builds a screen from its address and waits until it has
// loaded. It then works the screen's own widgets or calls, and checks the outcome twice: in the
// text shown and in the data the screen holds after saving. The fixture's window is the parent of
// each opened screen, and the fake plugins are installed before sign-in.
class TransportWizardE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // Gives null when the address builds a screen of another type, or when it is not both filled and
  // idle before the wait ends, so callers assert on the result before using it.
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    return waitUntil([&] { return s->state() == LoadingScreen::State::filled && !s->busy(); }) ? s : nullptr;
  }
  test::FakePlugins fakes;
};

TEST_F(TransportWizardE2e, TheSeededSchoolIsReadyAndAGpsSaveShowsOnTheReloadedStep) {
  auto *wizard = open<TransportWizardScreen>("/transport-setup");
  ASSERT_TRUE(wizard);
  // Steps count from 0: 6 is Go live, and entry 5 below is the GPS step, whose detail line is
  // compared before and after the save.
  EXPECT_EQ(wizard->current(), 6);
  EXPECT_TRUE(wizardReady(wizard->steps()));
  EXPECT_EQ(wizard->steps()[5].detail, u"0 of 3 buses have a tracker · 0 of 12 stops on the map"_s);
  wizard->goKey(u"gps"_s);
  auto *gps = qobject_cast<GpsStage *>(wizard->stage());
  ASSERT_TRUE(gps);
  const QString first = hostel::htTxt(wizard->lists().routes.front()["id"]);
  RouteGpsCard *card = gps->card(first);
  ASSERT_TRUE(card);
  ASSERT_TRUE(waitUntil([&] { return gps->providerText().startsWith(u"GPS provider: Demo tracker service, not connected yet."_s); }));
  EXPECT_EQ(card->device()->text(), u"GPS-101"_s); // from the bus's record
  const char *positions[][2] = {{"12.925", "77.5838"}, {"12.9362", "77.58"}, {"12.9507", "77.5848"}, {"12.9715987", "77.5946"}};
  for (int i = 0; i < 4; ++i) {
    card->latitude(i)->setText(QString::fromLatin1(positions[i][0]));
    card->longitude(i)->setText(QString::fromLatin1(positions[i][1]));
  }
  card->saveButton()->click();
  // The tracker number was already in the field while the count stood at 0 of 3, so only a saved
  // link counts. One save moves both figures: 0 to 1 bus, and 0 to 4 stops.
  ASSERT_TRUE(waitUntil([&] { return wizard->steps()[5].detail == u"1 of 3 buses have a tracker · 4 of 12 stops on the map"_s; }))
      << wizard->steps()[5].detail.toStdString();
  // The card found before the save is read again here, so the stage must keep it alive through the
  // reload.
  ASSERT_TRUE(waitUntil([&] { return shownTexts(card).contains(u"Tracker linked"_s); }));
  EXPECT_EQ(card->saveButton()->text(), u"Saved"_s);
  const Json stop = wizard->lists().routes.front()["stops"][3];
  // The typed 12.9715987 comes back rounded to six decimals, as 12.971599.
  EXPECT_EQ(stop["lat"], 12.971599);
  EXPECT_EQ(stop["name"], "School Gate");
}

TEST_F(TransportWizardE2e, ADriverLoginAndAnAlertDistanceAreReadBack) {
  auto *screen = open<TransportDriversScreen>("/transport/drivers");
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return !screen->sent().empty(); }));
  // These are copies taken before the assignment; the check after it must read reply() afresh.
  const std::vector<Json> routes = hostel::htMaps(screen->reply()["routes"]);
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_TRUE(routes[0]["driver_staff_id"].is_null());
  EXPECT_FALSE(routes[2]["driver_staff_id"].is_null()); // the demo teacher drives the third
  const QString staff = hostel::htTxt(screen->reply()["staff"][0]["staff_id"]);
  test::run(screen->assign(hostel::htTxt(routes[0]["route_id"]), staff));
  EXPECT_EQ(lastSnack(), u"Driver login set"_s);
  EXPECT_EQ(hostel::htTxt(screen->reply()["routes"][0]["driver_staff_id"]), staff);

  screen->nearField()->setText(u"750"_s);
  // Distance and switch go in one save, so turning alerts off must not lose the new 750.
  screen->alertsSwitch()->setChecked(false);
  test::run(screen->saveRule());
  EXPECT_EQ(lastSnack(), u"Alert settings saved"_s);
  EXPECT_EQ(screen->nearField()->text(), u"750"_s);
  EXPECT_FALSE(screen->alertsOn());
  EXPECT_EQ(screen->reply()["alerts"]["near_metres"], 750);
}

} // namespace
