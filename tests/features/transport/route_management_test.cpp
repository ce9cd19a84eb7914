// The office's route management: the route's ends and search, the form's checks and the body it
// sends (the fare read as rupees, the middle stops kept), and the list's search and hint.
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/transport/manage_route_screen.h"
#include "support/fake_plugins.h"
#include "features/transport/transport_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

Json stop(const char *name, Json time = nullptr) { return Json{{"name", name}, {"time", time}}; }

// A stop the GPS step placed on the map.
Json placed(const char *name, const char *time, double lat, double lng) {
  Json s = stop(name, time);
  s["lat"] = lat;
  s["lng"] = lng;
  return s;
}

Json fourStops() {
  return Json{{"id", 5},
              {"name", "Route 5"},
              {"vehicle_no", "KA-09-OLD"},
              {"driver_name", "Ravi"},
              {"fare", 0},
              {"is_active", false},
              {"stops", Json::array({placed("Gate", "07:00", 12.9, 77.5), placed("Market", "07:10", 12.91, 77.51), stop("Temple", "07:20"),
                                     placed("School", "07:45", 12.97, 77.59)})}};
}

std::vector<Json> drivers() {
  return {Json{{"id", "d1"}, {"data", {{"name", "Ravi"}, {"phone", "N/A"}}}},
          Json{{"id", "d2"}, {"data", {{"name", "Suresh"}, {"phone", "98450 12345"}}}}};
}

TEST(RouteRules, EndsSearchAndFirstProblem) {
  const Json at{{"lat", 12.9}, {"lng", 77.5}};
  const std::vector<RouteStop> three = {{u"A"_s, u"07:00"_s, at}, {u"B"_s, u"07:10"_s, at}, {u"C"_s, u"07:45"_s, at}};
  // an end typed as it stands is the stored stop whole; one renamed in place keeps its time, not
  // the old place's position; the middle stops go unchanged
  struct EndCase {
    const char *from, *to;
    const char *firstName, *firstTime;
    bool firstPlaced, lastPlaced;
  } ends[] = {{" A ", "C", "A", "07:00", true, true}, {" X ", "C", "X", "07:00", false, true}, {"A", "Y", "A", "07:00", true, false}};
  for (const EndCase &c : ends) {
    const std::vector<RouteStop> sent = stopsWithEnds(three, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
    ASSERT_EQ(sent.size(), 3u) << c.from;
    EXPECT_EQ(sent[0].name, QString::fromLatin1(c.firstName));
    EXPECT_EQ(sent[0].time, QString::fromLatin1(c.firstTime)) << c.from;
    EXPECT_EQ(sent[0].rest.contains("lat"), c.firstPlaced) << c.from;
    EXPECT_EQ(sent[2].time, u"07:45"_s) << c.to;
    EXPECT_EQ(sent[2].rest.contains("lat"), c.lastPlaced) << c.to;
    EXPECT_EQ(sent[1].time, u"07:10"_s);
    EXPECT_EQ(sent[1].rest, at);
  }
  const std::vector<RouteStop> two = stopsWithEnds({three[0], three[1]}, u"X"_s, u"B"_s);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].time, u"07:10"_s);
  EXPECT_EQ(two[1].rest, at);
  // a route of one stop has no second end to keep: the typed end is new
  const std::vector<RouteStop> one = stopsWithEnds({three[0]}, u"A"_s, u"Y"_s);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].rest, at);
  EXPECT_FALSE(one[1].time);
  EXPECT_EQ(stopsWithEnds({}, u"X"_s, u"Y"_s).size(), 2u);
  // what the route stores is what goes back, every key of each stop
  EXPECT_EQ(stopsJson(routeStops(fourStops())), fourStops()["stops"]);

  const Json route = fourStops();
  for (const char *q : {"route 5", "GATE", "school", "ka-09", "rav", "  "}) EXPECT_TRUE(routeMatches(route, QString::fromLatin1(q))) << q;
  EXPECT_FALSE(routeMatches(route, u"temple"_s)); // a middle stop is not an end
  EXPECT_EQ(routeFrom(Json{{"stops", nullptr}}), u"—");

  struct Case {
    RouteFormTexts t;
    const char *want;
  } cases[] = {{{u" "_s, u"A"_s, u"B"_s, u"V"_s, u"D"_s}, "Route Name is required."},
               {{u"N"_s, u""_s, u""_s, u""_s, u""_s}, "Route From is required."},
               {{u"N"_s, u"A"_s, u" "_s, u"V"_s, u"D"_s}, "Route To is required."},
               {{u"N"_s, u"A"_s, u"B"_s, u""_s, u""_s}, "Please select a vehicle."},
               {{u"N"_s, u"A"_s, u"B"_s, u"V"_s, u""_s}, "Please select a driver."}};
  for (const Case &c : cases) EXPECT_EQ(routeFormProblem(c.t), QString::fromLatin1(c.want));
  EXPECT_FALSE(routeFormProblem({u"N"_s, u"A"_s, u"B"_s, u"V"_s, u"D"_s}));
}

struct RouteManagement : test::WithFakePlugins {
  test::ScopedWindow sw;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
  }
};

TEST_F(RouteManagement, EditKeepsMiddleStopsAndAGoneBusAndReadsTheFareAsRupees) {
  auto *sheet = new RouteFormSheet(fourStops(), {u"KA-01"_s, u"KA-01"_s}, {u"Ravi"_s, u"Suresh"_s}, drivers(), &sw.window);
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"routeFare"_s)->text(), u""); // a fare of 0 opens empty
  auto *vehicle = sheet->findChild<QComboBox *>(u"routeVehicle"_s);
  EXPECT_EQ(vehicle->currentData().toString(), u"KA-09-OLD");
  EXPECT_EQ(vehicle->count(), 3); // "", KA-01 once, and the route's own bus
  auto *fare = sheet->findChild<QLineEdit *>(u"routeFare"_s);
  struct Case {
    const char *typed;
    Json sent;
  } cases[] = {{"₹1,200", 1200}, {"1200.00", 1200}, {"", 0}, {" 950 ", 950}};
  for (const Case &c : cases) {
    fare->setText(QString::fromUtf8(c.typed));
    const RouteFormSheet::Body b = sheet->body();
    ASSERT_TRUE(b.json) << c.typed;
    EXPECT_EQ((*b.json)["fare"], c.sent) << c.typed;
  }
  // fares are whole rupees: paise are refused, never read as 120050
  fare->setText(u"1200.50"_s);
  EXPECT_EQ(sheet->body().problem, u"Monthly Fare must be in whole rupees, without paise."_s);
  fare->setText(u"950"_s);
  const Json body = *sheet->body().json;
  // a save of the fare alone sends every stop as it is stored, times and positions with it
  EXPECT_EQ(body["stops"], fourStops()["stops"]);
  EXPECT_TRUE(body["driver_phone"].is_null()); // the "N/A" placeholder is no phone
  EXPECT_EQ(body["is_active"], false);
  EXPECT_EQ(body["vehicle_no"], "KA-09-OLD");
  delete sheet;
}

TEST_F(RouteManagement, AFareThatIsNoNumberIsRefusedAndNothingIsSent) {
  auto *sheet = new RouteFormSheet(Json(), {u"KA-01"_s}, {u"Suresh"_s}, drivers(), &sw.window);
  sheet->open();
  settle(2);
  sheet->findChild<QLineEdit *>(u"routeName"_s)->setText(u"Route 9"_s);
  sheet->findChild<QLineEdit *>(u"routeFrom"_s)->setText(u"Gate"_s);
  sheet->findChild<QLineEdit *>(u"routeTo"_s)->setText(u"School"_s);
  sheet->findChild<QComboBox *>(u"routeVehicle"_s)->setCurrentIndex(1);
  sheet->findChild<QComboBox *>(u"routeDriver"_s)->setCurrentIndex(1);
  for (const char *bad : {"12abc", "-50", "1e9"}) {
    sheet->findChild<QLineEdit *>(u"routeFare"_s)->setText(QString::fromLatin1(bad));
    test::run(sheet->submitForm());
    ASSERT_TRUE(sheet->problem()) << bad;
    EXPECT_TRUE(sheet->problem()->startsWith(u"Monthly Fare"_s)) << sheet->problem()->toStdString();
    EXPECT_EQ(sheet->findChild<QLineEdit *>(u"routeFare"_s)->text(), QString::fromLatin1(bad));
  }
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/transport/routes"_s), 0);

  sheet->findChild<QLineEdit *>(u"routeFare"_s)->setText(u"1,500"_s);
  sw.fake->reply("POST", u"/api/erp/transport/routes"_s, 201, Json{{"id", "r9"}});
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  const Json sent = lastBody(*sw.fake);
  EXPECT_EQ(sent["fare"], 1500);
  EXPECT_EQ(sent["driver_phone"], "98450 12345");
  EXPECT_EQ(sent["stops"], Json::array({stop("Gate"), stop("School")}));
}

// Adding a stop to a route whose stored fare has paise sends the fare back as stored.
TEST_F(RouteManagement, AnUntouchedFareIsSentAsStored) {
  Json route = fourStops();
  route["fare"] = 1200.5;
  auto *sheet = new RouteFormSheet(route, {u"KA-01"_s}, {u"Ravi"_s, u"Suresh"_s}, drivers(), &sw.window);
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"routeFare"_s)->text(), u"1200"_s);
  sheet->findChild<QLineEdit *>(u"routeTo"_s)->setText(u"New School Gate"_s);
  EXPECT_EQ((*sheet->body().json)["fare"], 1200.5);
  delete sheet;
}

TEST_F(RouteManagement, ListCountsMatchesAndHintsWhenDriversAreMissing) {
  sw.fake->reply("GET", u"/api/erp/transport/routes?limit=100&offset=0"_s, 200, Json::array({fourStops()}));
  sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/records/transport-vehicle?limit=100"_s, 200, Json::array({Json{{"id", "v"}, {"data", {{"number", "KA-01"}}}}}));
  sw.fake->reply("GET", u"/api/erp/records/transport-driver?limit=100"_s, 200, Json::array());
  auto *s = new ManageRouteScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
  settle(4);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  auto texts = [&] {
    QStringList out;
    for (QLabel *l : s->findChildren<QLabel *>())
      if (l->isVisibleTo(s)) out << l->text();
    return out;
  };
  EXPECT_TRUE(texts().contains(u"1 route"_s)) << texts().join(u" | "_s).toStdString();
  bool hint = false;
  for (PlatformHint *h : s->findChildren<PlatformHint *>()) hint = hint || h->isVisibleTo(s);
  EXPECT_TRUE(hint);
  s->setSearch(u"nowhere"_s);
  settle(2);
  EXPECT_TRUE(texts().contains(u"0 routes"_s));
  EXPECT_TRUE(texts().contains(u"No data available in table"_s));
}

} // namespace
} // namespace kavrel::transport
