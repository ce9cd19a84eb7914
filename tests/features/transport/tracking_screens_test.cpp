// The tracking screens: the status words and the family's headline, ages and bill; the fleet's
// cards and student view; the driver's trips; and the family's request sheet and its limits.
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/transport/driver_route_screen.h"
#include "features/transport/fleet_tracking_screen.h"
#include "features/transport/parent_transport_screen.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_request_sheet.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

// Tests the tracking wording and figures as plain functions on JSON, then the fleet, driver and
// family screens that show them. A screen test scripts its replies first, opens the screen, waits
// for the load and compares the visible labels with the expected sentences. To show a change on
// the server, a test scripts a new reply for the same address and reloads, then waits until the
// new data can be seen. The request sheet works the other way: its checks are met one by one until
// the form is sent.
QStringList labelsOf(const QWidget *w) {
  QStringList out;
  for (const QLabel *l : w->findChildren<QLabel *>())
    if (!l->text().isEmpty() && l->isVisibleTo(w->window())) out << l->text();
  for (const KvChip *c : w->findChildren<KvChip *>())
    if (!c->label().isEmpty() && c->isVisibleTo(w->window())) out << c->label();
  return out;
}

// The defaults make a pending bill for child c1, so a case names just what sets it apart. A null
// due leaves dueDate unset.
Invoice bill(const char *title, const char *due, const char *status = "pending", const char *child = "c1") {
  Invoice i;
  i.title = QString::fromUtf8(title);
  i.amount = u"900"_s;
  i.amountPaid = u"300"_s;
  i.status = QString::fromLatin1(status);
  if (due) i.dueDate = QString::fromLatin1(due);
  i.studentId = QString::fromLatin1(child);
  return i;
}

TEST(TrackingRules, StatusWordsAgesAndHeadlines) {
  // Status and minutes are Json so that a case can hold null. Minutes are cut, not rounded (4.7
  // gives 4m), 0 reads "just now", and a bus without a signal shows no age even when minutes are
  // present.
  struct Label {
    Json status, minutes;
    const char *want;
  } labels[] = {{"moving", 4.7, "Moving · 4m ago"}, {"idle", 0, "Stopped · just now"}, {"offline", 42, "Offline · 42m ago"},
                {"moving", nullptr, "Moving"},      {"no_signal", 5, "No signal"},      {nullptr, 5, "No signal"}};
  for (const Label &l : labels) EXPECT_EQ(busStatusLabel(l.status, l.minutes), QString::fromUtf8(l.want)) << l.want;

  // Here the value is rounded, unlike in the status label: 59.6 becomes 1 h, and 90 minutes, an
  // hour and a half, becomes 2 h. Days begin at exactly 1440, so 1439 still reads 24 h.
  struct Age {
    double minutes;
    const char *want;
  } ages[] = {{0, "0 min ago"}, {59.4, "59 min ago"}, {59.6, "1 h ago"}, {90, "2 h ago"}, {1439, "24 h ago"}, {1440, "1 days ago"}};
  for (const Age &a : ages) EXPECT_EQ(busAgo(a.minutes), QString::fromLatin1(a.want)) << a.minutes;

  // The count of stops away decides the headline when there is one: 0 is at the stop and a
  // negative count is past it. An offline bus overrides its count, so 2 stops away is not shown
  // from an old position. With a null count the status alone picks the words.
  struct Head {
    Json away;
    const char *status, *want;
    Argb color;
  } heads[] = {{0, "moving", "At your stop now", Kv::okText},         {1, "idle", "One stop away", Kv::okText},
               {3, "moving", "3 stops away", Kv::warnText},           {-1, "moving", "Already passed your stop", Kv::muted},
               {2, "offline", "No recent signal from this bus", Kv::danger},
               {nullptr, "no_signal", "This bus isn't reporting its position yet", Kv::muted},
               {nullptr, "moving", "On the move", Kv::ink},           {nullptr, "idle", "Currently stopped", Kv::ink}};
  for (const Head &h : heads) {
    const Headline got = busHeadline(h.away, QString::fromLatin1(h.status));
    EXPECT_EQ(got.text, QString::fromUtf8(h.want));
    EXPECT_EQ(got.color, h.color) << h.want;
  }
  const std::vector<std::pair<QString, QString>> stops = {{u"Gate"_s, u"07:10"_s}, {u"School"_s, u""_s}};
  // With a ping the line names the last stop passed. Without one it falls back to the first stop's
  // time and name, and with no stops it gives just the bare sentence.
  EXPECT_EQ(busSeenLine(Json{{"minutes_since_ping", 3}, {"last", {{"last_stop", "Gate"}}}}, stops), u"Last seen 3 min ago, passing Gate");
  EXPECT_EQ(busSeenLine(Json{{"minutes_since_ping", nullptr}}, stops), u"Not reporting yet. The trip starts at 07:10 from Gate.");
  EXPECT_EQ(busSeenLine(Json::object(), {}), u"Not reporting yet.");
}

TEST(TrackingRules, FleetFiguresRidersAndTheTransportBill) {
  const FleetSummary none = fleetSummary({});
  // One sum checks that the five figures of an empty fleet are 0.
  EXPECT_EQ(none.buses + none.moving + none.idle + none.notReporting + none.riders, 0);
  // Riders are 3 + 0 + 0 + 2 + 0 = 5: 3.9 is cut to 3, and a null or missing count adds nothing.
  // Offline and no_signal together make the 2 not reporting. The parked bus counts among the 5
  // buses but in none of the status figures.
  const FleetSummary f = fleetSummary({Json{{"status", "moving"}, {"students", 3.9}}, Json{{"status", "idle"}, {"students", nullptr}},
                                       Json{{"status", "offline"}}, Json{{"status", "no_signal"}, {"students", 2}},
                                       Json{{"status", "parked"}}});
  EXPECT_EQ(std::make_tuple(f.buses, f.moving, f.idle, f.notReporting, f.riders), std::make_tuple(5, 1, 1, 2, 5));

  // The route id is the number 7 here and the text "7" on the rider, and the two must still pair
  // up.
  const std::vector<Json> tracking = {Json{{"route_id", 7}, {"route_name", "Route A"}, {"status", "moving"}}};
  const std::vector<Json> riders = {Json{{"route_id", "7"}, {"student_name", "Asha"}, {"stop_name", "Gate"}},
                                    Json{{"route_id", "9"}, {"student_name", " "}, {"admission_no", "A-12"}}};
  const std::vector<TrackedRider> all = trackedRiders(riders, tracking, u"   "_s);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_TRUE(all[0].route.has_value());
  // A rider whose route is not being tracked stays in the list, without a route.
  EXPECT_FALSE(all[1].route.has_value());
  EXPECT_EQ(all[1].name, u"—");
  // The search reaches past the rider's own fields to the name of the paired route; the next one
  // finds the nameless rider by admission number.
  EXPECT_EQ(trackedRiders(riders, tracking, u"route a"_s).size(), 1u);
  EXPECT_EQ(trackedRiders(riders, tracking, u"a-12"_s).size(), 1u);

  // Two bills are open to c1: Term 1, due in June, and Term 2, due in October, which is the one
  // expected. The later ones drop out because one is cancelled, one belongs to c2, and "Annual
  // Transport charge" does not begin with the word Transport. The titles differ in case and
  // separator on purpose.
  const std::vector<Invoice> invoices = {bill("Transport Fee — Term 1", "2026-06-10"), bill("Transport fee: Term 2", "2026-10-10"),
                                         bill("Transport — Term 3", "2027-01-10", "cancelled"),
                                         bill("Annual Transport charge", "2027-02-10"),
                                         bill("Transport — Term 3", "2027-01-10", "pending", "c2")};
  const std::optional<Invoice> got = transportBill(invoices, u"c1"_s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->title, u"Transport fee: Term 2");
  EXPECT_FALSE(transportBill(invoices, u"c9"_s));
}

struct TrackingScreens : test::WithFakePlugins {
  test::ScopedWindow sw;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
  }
  // Returns the screen under its own type so a test can call its methods. The replies must be
  // scripted before this call, since it shows the screen and waits for its load, giving up after
  // 200 rounds.
  template <typename S> S *open(S *s) {
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
    settle(4);
    return s;
  }
  // n counts the visible buttons of that name, so hidden ones do not shift the index. It gives
  // nullptr when there are too few, which tests check before using the button.
  QPushButton *buttonOf(QWidget *w, const QString &name, int n = 0) {
    const QList<QPushButton *> all = w->findChildren<QPushButton *>(name);
    QList<QPushButton *> shown;
    for (QPushButton *b : all)
      if (b->isVisibleTo(w)) shown << b;
    return n < shown.size() ? shown[n] : nullptr;
  }
};

// students and last are Json so that a bus can have no count and no last report.
Json entry(const char *id, const char *status, Json students, Json last) {
  return Json{{"route_id", id}, {"route_name", std::string("Route ") + id}, {"vehicle_no", "KA-01"}, {"status", status},
              {"minutes_since_ping", 2}, {"students", students}, {"driver_name", "Ravi"}, {"driver_phone", "98450"},
              {"stops", Json::array({Json{{"name", "Gate"}, {"time", "07:10"}}, Json{{"name", "School"}, {"time", nullptr}}})},
              {"last", last}};
}

TEST_F(TrackingScreens, BusCardsCountRidersShowPositionsAndOpenOneRouteAtATime) {
  // The first bus has a full report. The second has a null student count, a latitude that is text
  // and no longitude.
  sw.fake->reply("GET", u"/api/erp/transport/tracking"_s, 200,
                 Json::array({entry("1", "moving", 1, Json{{"lat", 12.9716}, {"lng", 77.5946}, {"speed_kmph", 24}, {"last_stop", "Gate"}}),
                              entry("2", "idle", nullptr, Json{{"lat", "x"}, {"last_stop", "School"}})}));
  auto *s = open(new FleetTrackingScreen(std::chrono::seconds(30), &sw.window));
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = labelsOf(s);
  // The count 1 takes the singular "child", and the coordinates are padded to five decimals:
  // 12.9716 becomes 12.97160.
  EXPECT_TRUE(shown.contains(u"1 child · Driver: Ravi · 98450 · 12.97160, 77.59460 · 24 km/h"_s)) << shown.join(u" | "_s).toStdString();
  // a position without numbers is left out, not shown as 0, 0
  EXPECT_TRUE(shown.contains(u"0 children · Driver: Ravi · 98450"_s));
  EXPECT_TRUE(shown.contains(u"Moving · 2m ago"_s));

  buttonOf(s, u"viewRoute"_s, 0)->click();
  settle(2);
  ASSERT_EQ(s->findChildren<RouteDrawing *>().size(), 1);
  const RouteDrawing *first = s->findChildren<RouteDrawing *>().front();
  // busAt is an index into the route's stops: Gate, the last stop reported, is the first of two,
  // so 0.
  EXPECT_EQ(first->args().busAt, 0);
  EXPECT_TRUE(first->args().moving);
  buttonOf(s, u"viewRoute"_s, 1)->click();
  settle(2);
  EXPECT_EQ(s->openRoute(), u"2");
  // Drawings are counted by visibility, because a closed one may still be among the children.
  int drawings = 0;
  for (RouteDrawing *d : s->findChildren<RouteDrawing *>()) drawings += d->isVisibleTo(s) ? 1 : 0;
  EXPECT_EQ(drawings, 1);
  EXPECT_EQ(buttonOf(s, u"viewRoute"_s, 1)->text(), u"Hide route");
}

TEST_F(TrackingScreens, StudentViewSearchesRidersAndAFailedQuietReloadKeepsTheList) {
  sw.fake->reply("GET", u"/api/erp/transport/tracking"_s, 200, Json::array({entry("1", "moving", 2, nullptr)}));
  sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200,
                 Json::array({Json{{"route_id", "1"}, {"student_name", "Asha Rao"}, {"admission_no", "A-1"}, {"stop_name", "Gate"}},
                              Json{{"route_id", "1"}, {"student_name", "Kiran"}, {"stop_name", "School"}}}));
  auto *s = open(new FleetTrackingScreen(std::chrono::seconds(30), &sw.window));
  s->selectView(1);
  // The riders come from the assignments reply, which may arrive after the switch of view, so the
  // test waits for them separately.
  for (int i = 0; i < 50 && !s->riders(); ++i) settle(2);
  settle(2);
  EXPECT_TRUE(labelsOf(s).contains(u"2 riding"_s));
  // Neither name contains "gate"; Asha is found by her stop, and Kiran's is School.
  s->setSearch(u"gate"_s);
  settle(2);
  EXPECT_TRUE(labelsOf(s).contains(u"1 riding"_s));
  s->setSearch(u"nobody"_s);
  settle(2);
  EXPECT_TRUE(labelsOf(s).contains(u"No child matches that search."_s));

  // The reply for the same address now fails. The quiet load must not turn the filled screen into
  // an error or empty the one entry it shows.
  sw.fake->reply("GET", u"/api/erp/transport/tracking"_s, 500, Json{{"detail", "down"}});
  test::run(s->quietLoad());
  settle(2);
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->entries().size(), 1u);
}

TEST_F(TrackingScreens, NoRoutesShowsTheHintInBothViews) {
  sw.fake->reply("GET", u"/api/erp/transport/tracking"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200, Json::array());
  auto *s = open(new FleetTrackingScreen(std::chrono::seconds(30), &sw.window));
  s->selectView(1);
  settle(4);
  bool shown = false;
  for (PlatformHint *h : s->findChildren<PlatformHint *>()) shown = shown || h->isVisibleTo(s);
  EXPECT_TRUE(shown);
  // With no routes the hint takes the place of the rider count, instead of standing beside a zero.
  EXPECT_FALSE(labelsOf(s).contains(u"0 riding"_s));
}

// riders is text, as a server may send a count, and one of the two stops is not located. The trip
// and the last report are left to the caller, since their times decide what the card says.
Json driverRoute(Json trip, Json last) {
  return Json{{"route_id", "r3"}, {"name", "Route 3"}, {"vehicle_no", "KA-02"}, {"riders", "1"},
              {"stops", Json::array({Json{{"name", "Cross"}, {"time", "07:15"}, {"located", true}, {"students", Json::array({Json{{"name", "Asha"}, {"class", "5-A"}}})}},
                                     Json{{"name", "School"}, {"time", nullptr}, {"located", false}, {"students", Json::array()}}})},
              {"unassigned_stop", Json::array()}, {"trip", trip}, {"last", last}};
}

TEST_F(TrackingScreens, DriverDropTripReversesStopsAndAnOldReportIsNotThisTrips) {
  // The last report is from 09:59, one minute before the trip began at 10:00, so it belongs to
  // earlier running and the card says no position was sent.
  sw.fake->reply("GET", u"/api/erp/transport/driver/me"_s, 200,
                 Json::array({driverRoute(Json{{"id", "t1"}, {"direction", "drop"}, {"started_at", "2026-12-30T10:00:00Z"}},
                                          Json{{"at", "2026-12-30T09:59:00Z"}, {"last_stop", "Cross"}})}));
  auto *s = open(new DriverRouteScreen(&sw.window));
  const QStringList shown = labelsOf(s);
  EXPECT_TRUE(shown.contains(u"KA-02 · 1 student · 2 stops"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"No position sent on this trip yet."_s));
  // The start is stored in UTC and shown in Indian time: 10:00 plus 5:30 is 3:30 PM.
  EXPECT_TRUE(shown.contains(u"Drop trip running since 30 Dec, 3:30 PM"_s));
  // the drop runs from the school back: School is stop 1
  const QStringList heads = shown.filter(u"School"_s) + shown.filter(u"Cross · 07:15"_s);
  ASSERT_EQ(heads.size(), 2);
  EXPECT_LT(shown.indexOf(u"School"_s), shown.indexOf(u"Cross · 07:15"_s));
  EXPECT_TRUE(shown.contains(u"Asha (5-A)"_s));
  // School is the stop with located false; Cross gets no such mark.
  EXPECT_EQ(s->findChildren<QLabel *>(u"notLocated"_s).size(), 1);
  // A report from the very second of the start counts as this trip's, and a time that cannot be
  // read does not.
  EXPECT_TRUE(reportOnTrip(Json{{"at", "2026-12-30T10:00:00Z"}}, Json{{"started_at", "2026-12-30T10:00:00Z"}}));
  EXPECT_FALSE(reportOnTrip(Json{{"at", "soon"}}, Json{{"started_at", "2026-12-30T10:00:00Z"}}));
}

TEST_F(TrackingScreens, DriverEndsATripAndAFailedStartStaysInItsCard) {
  sw.fake->reply("GET", u"/api/erp/transport/driver/me"_s, 200,
                 Json::array({driverRoute(Json{{"id", "t/1"}, {"direction", "pickup"}, {"started_at", "2026-12-30T10:00:00Z"}}, nullptr)}));
  // The slash in the trip id "t/1" must be escaped as %2F, or it would split the path into another
  // segment.
  sw.fake->reply("POST", u"/api/erp/transport/driver/trips/t%2F1/end"_s, 200, Json{{"ok", true}});
  auto *s = open(new DriverRouteScreen(&sw.window));
  ASSERT_TRUE(buttonOf(s, u"endTrip"_s));
  test::run(s->end(s->routes().front(), s->routes().front()["trip"]));
  // The reply gives no number of alerts, and the message reads that as 0.
  EXPECT_EQ(lastSnack(), u"Trip ended · 0 stop alerts sent");
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/transport/driver/trips/t%2F1/end"_s), 1);

  // The route now comes back without a trip, which is what brings up the start buttons.
  sw.fake->reply("GET", u"/api/erp/transport/driver/me"_s, 200, Json::array({driverRoute(nullptr, Json{{"at", "2026-12-30T09:00:00Z"}})}));
  sw.fake->reply("POST", u"/api/erp/transport/driver/trips"_s, 409, Json{{"detail", "A trip is already running on this route."}});
  s->refreshButton()->click();
  // Waiting on busy alone could stop before the refresh has begun, so the loop also waits until
  // the old trip is gone from the data.
  for (int i = 0; i < 100 && (s->busy() || s->routes().front()["trip"].is_object()); ++i) settle(2);
  ASSERT_TRUE(buttonOf(s, u"startPickup"_s));
  test::run(s->start(s->routes().front(), u"pickup"_s));
  settle(2);
  // The error is kept under the route's id, so it can be shown in that route's card.
  EXPECT_EQ(s->tripError(u"r3"_s), u"A trip is already running on this route.");
  EXPECT_TRUE(labelsOf(s).contains(u"A trip is already running on this route."_s));
  // The button comes back after the refusal, so the driver can try again.
  EXPECT_TRUE(buttonOf(s, u"startPickup"_s)->isEnabled());
}

Json child(const char *id, const char *stop, Json route) {
  return Json{{"student_id", id}, {"student_name", "Asha Rao"}, {"stop_name", stop}, {"drop_stop_name", nullptr}, {"route", route}};
}

// The fare is text with paise. As a number, 1200.5 rounds up to the ₹1,201 the family sees.
Json familyRoute() {
  return Json{{"name", "Route 1"}, {"vehicle_no", "KA-01"}, {"driver_name", "Ravi"}, {"driver_phone", "98450"}, {"fare", "1200.50"},
              {"stops", Json::array({Json{{"name", "Gate"}, {"time", "07:10"}}, Json{{"name", "Market"}, {"time", "07:20"}},
                                     Json{{"name", "School"}, {"time", "07:45"}}})}};
}

// Child c1 rides and has a declined request; child c2 has no route and a pending one. The invoices
// fail with a 500, yet the screen must still fill and fall back to the route's fare.
TEST_F(TrackingScreens, FamilyCardShowsHeadlinePassedStopsAndBlocksAskingWhileAFirstRequestWaits) {
  sw.fake->reply("GET", u"/api/erp/transport/mine"_s, 200,
                 Json::array({child("c1", "Market", familyRoute()), child("c2", "", nullptr)}));
  sw.fake->reply("GET", u"/api/erp/transport/requests/mine"_s, 200,
                 Json::array({Json{{"student_id", "c1"}, {"kind_label", "Change of stop"}, {"new_stop", "Gate"}, {"status", "declined"}, {"decision_note", "Full"}},
                              Json{{"student_id", "c2"}, {"status", "pending"}}}));
  sw.fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/c1/bus"_s, 200,
                 Json{{"route", {{"status", "moving"}, {"minutes_since_ping", 0}, {"last", {{"last_stop", "Gate"}}}}}, {"stops_away", 1}, {"alerts_on", true}});
  auto *s = open(new ParentTransportScreen(std::chrono::seconds(30), &sw.window));
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = labelsOf(s);
  EXPECT_TRUE(shown.contains(u"One stop away"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"Last seen 0 min ago, passing Gate"_s));
  EXPECT_TRUE(shown.contains(u"Change of stop to Gate · Full"_s));
  EXPECT_TRUE(shown.contains(u"No transport assigned. Contact the school office to opt in."_s));
  // no invoice: the route's fare, read as a number and shown in whole rupees
  EXPECT_TRUE(shown.contains(u"₹1,201"_s)) << shown.join(u" | "_s).toStdString();
  const RouteDrawing *drawing = s->findChild<RouteDrawing *>();
  ASSERT_TRUE(drawing);
  // Gate, index 0, is the last stop passed, so one stop carries the "passed" mark, and Market, the
  // boarding stop, is one away.
  EXPECT_EQ(drawing->args().passedUpTo, 0);
  EXPECT_EQ(drawing->args().boarding, u"Market");
  EXPECT_EQ(s->findChildren<KvChip *>(u"passed"_s).size(), 1);
  // A declined request does not block a new one, and c2's pending request must not shut the button
  // on c1's card.
  EXPECT_TRUE(buttonOf(s, u"askOffice"_s)->isEnabled());

  // a waiting request among the child's first three shuts the button
  sw.fake->reply("GET", u"/api/erp/transport/requests/mine"_s, 200,
                 Json::array({Json{{"student_id", "c1"}, {"status", "approved"}}, Json{{"student_id", "c1"}, {"status", "pending"}}}));
  s->refreshButton()->click();
  // The old list begins with a declined request, so an approved one in front shows that the new
  // list has arrived. The pending one stands second, which proves that the button looks beyond the
  // first.
  for (int i = 0; i < 100 && (s->busy() || s->data().requests.front().value("status", "") != "approved"); ++i) settle(2);
  settle(2);
  ASSERT_TRUE(buttonOf(s, u"askOffice"_s));
  EXPECT_FALSE(buttonOf(s, u"askOffice"_s)->isEnabled());
  EXPECT_EQ(buttonOf(s, u"askOffice"_s)->text(), u"A request is waiting for the office");
}

TEST_F(TrackingScreens, RequestSheetChecksInOrderAndSendsOnceWithTheTypedValues) {
  QDate picked(2027, 1, 4);
  // The hook stands in for the date dialog and checks the limits it is given: from the day passed
  // to the sheet, 2026-12-30, to 90 days later. That fixed day keeps the test free of the clock.
  datePickHooksForTest().date = [&](const DatePickArgs &a) -> std::optional<QDate> {
    EXPECT_EQ(a.first, QDate(2026, 12, 30));
    EXPECT_EQ(a.last, QDate(2027, 3, 30));
    return picked;
  };
  auto *sheet = new TransportRequestSheet(u"c1"_s, u"Asha"_s, {u"Gate"_s, u"School"_s}, &sw.window, QDate(2026, 12, 30));
  sheet->open();
  settle(2);
  auto *reason = sheet->findChild<QLineEdit *>(u"reason"_s);
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), u"Choose the new stop.");
  // Index 1 is Gate, the first stop offered, as the body sent below confirms; index 0 is the entry
  // with nothing chosen.
  sheet->findChild<QComboBox *>(u"newStop"_s)->setCurrentIndex(1);
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), u"Choose the date it should start.");
  test::run(sheet->pickFromDate());
  // The button shows the day first, 4/1/2027, while the body carries 2027-01-04.
  EXPECT_EQ(sheet->findChild<QPushButton *>(u"fromDate"_s)->text(), u"From 4/1/2027");
  // Spaces do not count towards the length: the two letters left after trimming are too short a
  // reason.
  reason->setText(u"  ok "_s);
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), u"Say briefly why.");
  reason->setText(u"  We moved house "_s);

  // a lost reply, then the same press again: one stored request
  sw.fake->reply("POST", u"/api/erp/transport/requests/mine"_s, test::Scripted{.fail = true});
  test::run(sheet->submitForm());
  // The sheet stays open after the lost reply with the text as typed, spaces included; the
  // trimming shows in the body alone.
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(reason->text(), u"  We moved house ");
  sw.fake->reply("POST", u"/api/erp/transport/requests/mine"_s, 201, Json{{"id", "q1"}, {"status", "pending"}});
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  QStringList keys;
  Json body;
  // Gathers the key of each POST to this address; body ends up holding the last one sent.
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/transport/requests/mine") {
      keys << QString::fromLatin1(r.header("Idempotency-Key"));
      body = test::FakeTransport::bodyOf(r);
    }
  ASSERT_GE(keys.size(), 2);
  EXPECT_FALSE(keys[0].isEmpty());
  // The same key on every attempt lets the server recognise the second press as the first request
  // repeated. A fresh key per press could store two.
  EXPECT_EQ(keys.count(keys[0]), keys.size());
  EXPECT_EQ(body, (Json{{"student_id", "c1"}, {"kind", "change_stop"}, {"new_stop", "Gate"}, {"from_date", "2027-01-04"}, {"reason", "We moved house"}}));
  // The hook holds a reference to the local picked, so it must not outlive this test.
  datePickHooksForTest().date = nullptr;
}

} // namespace
} // namespace kavrel::transport
