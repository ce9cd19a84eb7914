// The transport set-up page: the vehicle and route sheets' checks and bodies (seats and fees read
// as numbers, stored keys kept, a gone bus kept), and the page's rows, status toggle and removals.
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/transport/transport_fixture.h"
#include "features/transport/transport_setup_screen.h"
#include "support/fake_plugins.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

struct TransportSetup : test::WithFakePlugins {
  test::ScopedWindow sw;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
  }
  // Returns null when no line edit has that object name, so a renamed field crashes the test at
  // its first use.
  QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }
};

TEST_F(TransportSetup, VehicleSheetReadsTheCapacityAsANumberAndKeepsStoredKeys) {
  // The row mixes fields the test edits with keys such as "colour" that it never touches; a save
  // has to carry those through unchanged.
  const Json row{{"id", "v1"},
                 {"data", {{"number", "KA-01"}, {"model", "N/A"}, {"seats", 30}, {"name", "Bus A"}, {"gpsId", "T-77"}, {"enabled", false}, {"colour", "yellow"}}}};
  auto *sheet = new VehicleFormSheet(row, &sw.window);
  EXPECT_EQ(edit(sheet, "vehicleModel")->text(), u""); // the stored placeholder opens empty
  struct Case {
    const char *typed;
    std::optional<int> seats;
    const char *problem;
  } cases[] = {{"40", 40, nullptr},
               {" 52 ", 52, nullptr},
               {"", std::nullopt, "Enter a valid capacity."},
               {"0", std::nullopt, "Enter a valid capacity."},
               {"40 seats", 40, nullptr},
               {"4.5", std::nullopt, "Enter a valid capacity."},
               {"seats", std::nullopt, "Enter a valid capacity."},
               {"9000", std::nullopt, "Enter a valid capacity."}};
  // One sheet serves all the cases, so body() must read the field afresh on each call. "40 seats"
  // gives 40, but "4.5" is refused and not cut to 4, and 9000 is refused although it is a number.
  for (const Case &c : cases) {
    edit(sheet, "vehicleSeats")->setText(QString::fromLatin1(c.typed));
    const VehicleFormSheet::Body b = sheet->body();
    if (c.seats) {
      // ASSERT stops the test here; with EXPECT the next line would dereference an empty optional.
      ASSERT_TRUE(b.data) << c.typed;
      EXPECT_EQ((*b.data)["seats"], *c.seats) << c.typed;
    } else {
      ASSERT_TRUE(b.problem) << c.typed;
      EXPECT_EQ(*b.problem, QString::fromLatin1(c.problem)) << c.typed;
    }
  }
  edit(sheet, "vehicleSeats")->setText(u"40"_s);
  // A blank name falls back to the trimmed number, so " KA-02 " ends up as both name and number in
  // the body below. The model, which opened empty, goes back as "N/A".
  edit(sheet, "vehicleName")->setText(u"  "_s);
  edit(sheet, "vehicleNumber")->setText(u" KA-02 "_s);
  sw.fake->reply("PATCH", u"/api/erp/records/transport-vehicle/v1"_s, 200, Json::object());
  // open() shows the dialog and returns at once; exec() would block in its own loop before
  // submitForm() could run.
  sheet->open();
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  const Json data = lastBody(*sw.fake, "PATCH")["data"];
  EXPECT_EQ(data, (Json{{"number", "KA-02"}, {"model", "N/A"}, {"seats", 40}, {"name", "KA-02"}, {"gpsId", "T-77"}, {"enabled", false}, {"colour", "yellow"}}));

  // A null row makes the sheet one for a new vehicle: "N/A" fills the model and gpsId, and enabled
  // starts as true.
  auto *fresh = new VehicleFormSheet(Json(), &sw.window);
  edit(fresh, "vehicleSeats")->setText(u"12"_s);
  EXPECT_EQ(fresh->body().problem, u"Vehicle number is required."_s); // the number is checked first
  edit(fresh, "vehicleNumber")->setText(u"KA-03"_s);
  EXPECT_EQ(*fresh->body().data, (Json{{"name", "KA-03"}, {"number", "KA-03"}, {"model", "N/A"}, {"gpsId", "N/A"}, {"seats", 12}, {"enabled", true}}));
  delete fresh;
}

TEST_F(TransportSetup, RouteSheetOffersTheBusesAndReadsTheFeeAsRupees) {
  // no vehicle on file: only "Unassigned", sent as null; a new route goes out with no stops
  auto *none = new SetupRouteSheet(Json(), {}, &sw.window);
  EXPECT_EQ(none->findChild<QComboBox *>(u"setupRouteVehicle"_s)->count(), 1);
  edit(none, "setupRouteName")->setText(u"Central Line"_s);
  struct Case {
    const char *typed;
    Json fare;
    const char *problem;
  } cases[] = {{"₹1,200", 1200, nullptr},
               {"1200.00", 1200, nullptr},
               {"1200.50", nullptr, "Fee / Month must be in whole rupees, without paise."},
               {"1.255", nullptr, "Fee / Month must be in whole rupees, without paise."},
               {"", nullptr, "Enter a valid monthly fee."},
               {"0", nullptr, "Enter a valid monthly fee."},
               {"abc", nullptr, "Enter a valid monthly fee."}};
  // The rupee sign, the comma and a zero fraction are accepted, so "₹1,200" and "1200.00" both
  // give 1200. A fraction that isn't zero gets its own message, and "1.255" falls under it too.
  // The typed texts are decoded as UTF-8 for the sake of the rupee sign.
  for (const Case &c : cases) {
    edit(none, "setupRouteFee")->setText(QString::fromUtf8(c.typed));
    const SetupRouteSheet::Body b = none->body();
    // The branch goes by the problem and not by the fare, since a null Json in the table is still
    // a value.
    if (!c.problem) {
      ASSERT_TRUE(b.json) << c.typed;
      EXPECT_EQ((*b.json)["fare"], c.fare) << c.typed;
    } else {
      ASSERT_TRUE(b.problem) << c.typed;
      EXPECT_EQ(*b.problem, QString::fromLatin1(c.problem)) << c.typed;
    }
  }
  edit(none, "setupRouteFee")->setText(u"900"_s);
  EXPECT_EQ(*none->body().json, (Json{{"name", "Central Line"}, {"fare", 900}, {"vehicle_no", nullptr}, {"is_active", true}, {"stops", Json::array()}}));
  delete none;

  // a new route starts on the first bus; "Unassigned" sends null
  auto *fresh = new SetupRouteSheet(Json(), {u"KA-01"_s, u"KA-02"_s, u"KA-01"_s}, &sw.window);
  auto *box = fresh->findChild<QComboBox *>(u"setupRouteVehicle"_s);
  // The repeated KA-01 is listed once: two buses and "Unassigned" make three entries.
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentData().toString(), u"KA-01");
  delete fresh;

  // an edited route keeps a bus the records no longer hold, and its stops stay unsent
  const Json route{{"id", "r1"}, {"name", "North"}, {"fare", 750}, {"vehicle_no", "KA-GONE"}, {"is_active", false},
                   {"stops", Json::array({Json{{"name", "Gate"}}})}};
  // KA-GONE is not in the list handed over, so the sheet has to add it as an entry. Otherwise the
  // box would settle on another choice, and a plain save would change the route's bus.
  auto *sheet = new SetupRouteSheet(route, {u"KA-01"_s}, &sw.window);
  box = sheet->findChild<QComboBox *>(u"setupRouteVehicle"_s);
  EXPECT_EQ(box->currentData().toString(), u"KA-GONE");
  EXPECT_EQ(edit(sheet, "setupRouteFee")->text(), u"750");
  sw.fake->reply("PATCH", u"/api/erp/transport/routes/r1"_s, 200, Json::object());
  sheet->open();
  test::run(sheet->submitForm());
  EXPECT_EQ(lastBody(*sw.fake, "PATCH"), (Json{{"name", "North"}, {"fare", 750}, {"vehicle_no", "KA-GONE"}, {"is_active", false}}));

  // a stored fare with paise opens as its rupees and is sent back as stored while untouched
  Json paise = route;
  paise["fare"] = 1200.5;
  auto *kept = new SetupRouteSheet(paise, {}, &sw.window);
  EXPECT_EQ(edit(kept, "setupRouteFee")->text(), u"1200");
  // Saving without touching the fee must not shave the fare from 1200.5 to the 1200 on show. Once
  // the field is edited, the typed 1300 replaces the stored value.
  EXPECT_EQ((*kept->body().json)["fare"], 1200.5);
  edit(kept, "setupRouteFee")->setText(u"1300"_s);
  EXPECT_EQ((*kept->body().json)["fare"], 1300);
  delete kept;
}

TEST_F(TransportSetup, PageListsRowsAndSendsTheToggleAndRemovals) {
  // The rows are uneven on purpose: "ka-01 " differs from the vehicle's KA-01 in case and a space,
  // and South has no fare, stops or bus.
  const Json routes = Json::array({Json{{"id", "r1"}, {"name", "North"}, {"fare", 1200}, {"vehicle_no", "ka-01 "},
                                        {"stops", Json::array({Json{{"name", "Gate"}}, Json{{"name", "School"}}})}},
                                   Json{{"id", "r2"}, {"name", "South"}, {"is_active", false}}});
  // The page draws on three lists, and each needs its reply before the screen is built and starts
  // to load.
  sw.fake->reply("GET", u"/api/erp/transport/routes?limit=100&offset=0"_s, 200, routes);
  sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200, Json::array({Json{{"route_id", "r1"}}}));
  sw.fake->reply("GET", u"/api/erp/records/transport-vehicle?limit=100"_s, 200,
                 Json::array({Json{{"id", "v1"}, {"data", {{"number", "KA-01"}, {"seats", 40}, {"model", "Starbus"}}}},
                              Json{{"id", "v2"}, {"data", {{"number", "KA-02"}, {"seats", 20}, {"enabled", false}}}}}));
  auto *s = new TransportSetupScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
  settle(4);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  QStringList texts;
  for (QLabel *l : s->findChildren<QLabel *>())
    if (l->isVisibleTo(s)) texts << l->text();
  // "On North" shows that the bus is matched without regard to case or outer spaces, while the
  // route's own line prints "ka-01" merely trimmed. North has no is_active and counts as active,
  // South is off, and KA-02 is disabled, hence one active of each. Missing values read as 0 stops,
  // ₹0 and N/A.
  for (const QString &want : {u"Routes · 1 active"_s, u"Vehicles · 1 active"_s, u"2 stops · ₹1,200/month · ka-01"_s,
                              u"0 stops · ₹0/month · Unassigned"_s, u"Starbus · 40 seats · On North"_s, u"N/A · 20 seats · Unassigned"_s})
    EXPECT_TRUE(texts.contains(want)) << want.toStdString() << " in " << texts.join(u" | "_s).toStdString();

  sw.fake->reply("PATCH", u"/api/erp/transport/routes/r1"_s, 200, Json::object());
  test::run(s->toggleRoute(routes[0])); // absent is_active counts as running
  // The toggle sends the flag alone, so name, fare and stops can't be overwritten by it.
  EXPECT_EQ(lastBody(*sw.fake, "PATCH"), (Json{{"is_active", false}}));
  sw.fake->reply("DELETE", u"/api/erp/records/transport-vehicle/v2"_s, 200, Json::object());
  // The row comes from the screen's loaded data, where index 1 is v2. Counting the requests proves
  // that the removal went out once and to that id.
  test::run(s->removeVehicle(s->data().vehicles[1]));
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/records/transport-vehicle/v2"_s), 1);
}

} // namespace
} // namespace kavrel::transport
