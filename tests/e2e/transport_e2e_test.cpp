// The office's transport road against the stand-in: the seeded routes with their riders and
// seats, a student unassigned from a route's sheet and a route deleted, each shown on the
// reloaded screen; a bus shows where its trip last reported it, and nothing before.
#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "features/common/date_pick.h"
#include "features/transport/assign_stoppage_screen.h"
#include "features/transport/assign_student_screen.h"
#include "features/transport/driver_route_screen.h"
#include "features/transport/fleet_tracking_screen.h"
#include "features/transport/parent_transport_screen.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_requests_screen.h"
#include "features/transport/transport_routes_screen.h"
#include "features/transport/transport_setup_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::transport;
using namespace Qt::StringLiterals;

namespace {

QDialog *visibleDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

// Fixture for all the transport tests: it signs in with a role read from the running test's name
// and swaps the platform plugins for fakes, which TearDown() takes out again before the base class
// cleans up.
class TransportE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    // the road's role is the first word of its name
    const QString road = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Only the start of the name counts: DriverStartsAPickup... signs in as the teacher, while
    // FleetCardsFollowTheMovingBus... falls through to the principal. Renaming a test can
    // therefore change who runs it.
    signIn(road.startsWith(u"Family"_s) ? "parent" : road.startsWith(u"Driver"_s) ? "teacher" : "principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // Reads the number a KPI tile shows, skipping tiles that were explicitly hidden; if several
  // remain, the last one wins. With no such tile the result is empty, which toInt() turns into 0.
  static QString figure(QWidget *screen, const char *name) {
    QString out;
    for (KpiTile *tile : screen->findChildren<KpiTile *>(QLatin1String(name)))
      if (!tile->isHidden()) out = tile->valueLabel()->text();
    return out;
  }
  // The office's requests screen, once it lists a waiting request; null when it does not.
  TransportRequestsScreen *openRequests() {
    auto *screen = new TransportRequestsScreen(&window);
    screen->resize(1280, 800);
    screen->show();
    const bool ready = waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); });
    // A timeout and an empty list both give null, so callers have to assert the pointer before
    // using it.
    return ready && !screen->requests().empty() ? screen : nullptr;
  }
  test::FakePlugins fakes;
};

TEST_F(TransportE2e, RoutesShowRidersAndSeatsThenUnassignAndDeleteShowOnTheReloadedScreen) {
  auto *screen = new TransportRoutesScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  // Filled alone is not enough: a screen can hold data while another request is still running, so
  // busy() is checked too. The waits after each action do the same.
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  EXPECT_EQ(figure(screen, "kpiRoutes"), u"3"_s);
  const int assigned = figure(screen, "kpiAssigned").toInt();
  // One rider is unassigned below and more must go with the deleted route, so the seeded data
  // needs a few to lose.
  ASSERT_GT(assigned, 3);
  EXPECT_EQ(figure(screen, "kpiStops"), u"12"_s);
  // the first bus has 40 seats; its fare is shown in whole rupees
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"₹1,200"_s); }));
  const QStringList shown = shownTexts(screen);
  // The number of riders in the middle is left open; only the bus and its 40 seats are fixed.
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) {
    return t.startsWith(u"KA-01-F-4421 · "_s) && t.endsWith(u" student(s) of 40 seats"_s);
  })) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"₹1,200"_s));

  // A copy, because the unassignment reloads the screen's data before this same route is deleted.
  const Json route = screen->data().routes.front();
  screen->showStudents(route);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"routeStudentsSheet"_s) != nullptr; }));
  QDialog *sheet = visibleDialog(u"routeStudentsSheet"_s);
  // Each rider has such a button and findChild() returns a single one, so exactly one rider is
  // taken off.
  auto *unassign = sheet->findChild<QToolButton *>(u"unassign"_s);
  ASSERT_TRUE(unassign);
  unassign->click();
  ASSERT_TRUE(waitUntil([&] { return figure(screen, "kpiAssigned").toInt() == assigned - 1 && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Mapping removed ✓"_s);
  sheet->reject();

  // deleting a route takes its riders with it; the answer is read back from the server
  screen->deleteRoute(route);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  visibleDialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return figure(screen, "kpiRoutes") == u"2"_s && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Route deleted ✓"_s);
  // With 20 assigned at first, the unassignment leaves 19, and the deletion must bring the figure
  // below 19.
  EXPECT_LT(figure(screen, "kpiAssigned").toInt(), assigned - 1);
  EXPECT_EQ(screen->data().routes.size(), 2u);
}

// No bus has reported: each reads without a signal, and a read moves none. A position the
// office records by hand, with no trip running, shows the bus stopped there.
TEST_F(TransportE2e, TheBusesReadWithoutASignalUntilAPositionIsReported) {
  OpsApi ops(app->session().client.fresh());
  const std::vector<Json> first = test::run(ops.fleetTracking());
  ASSERT_EQ(first.size(), 3u);
  for (const Json &bus : first) {
    EXPECT_EQ(fieldText(bus, "status"), u"no_signal"_s);
    EXPECT_TRUE(bus["last"].is_null());
    EXPECT_GT(bus.value("students", 0), 0);
  }
  // Reading twice gives identical answers, so asking for the fleet does not itself create or move
  // a position.
  EXPECT_EQ(test::run(ops.fleetTracking()), first);
  test::run(app->session().client.post(u"/api/erp/transport/routes/route-1/ping"_s,
                                       Json{{"lat", 12.9362}, {"lng", 77.5800}, {"last_stop", "Sony World Signal"}}));
  const std::vector<Json> placed = test::run(ops.fleetTracking());
  // Relies on the fleet list starting with route-1, the route just pinged; the next bus in the
  // list must be untouched.
  EXPECT_EQ(fieldText(placed[0], "status"), u"idle"_s);
  EXPECT_EQ(placed[0]["minutes_since_ping"], 0);
  EXPECT_EQ(fieldText(placed[0]["last"], "last_stop"), u"Sony World Signal"_s);
  EXPECT_EQ(fieldText(placed[1], "status"), u"no_signal"_s);
}

TEST_F(TransportE2e, AssigningAStudentPutsThemOnTheRoutesMappingList) {
  auto *screen = new AssignStudentScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const Json route = screen->data().routes.back();
  const std::vector<StudentRecord> students = test::run(ErpApi(app->session().client).allStudents());
  std::optional<StudentRecord> rider;
  // Looks for the first student that no assignment names, since giving a seat to one who already
  // has it would not lengthen the list.
  for (const StudentRecord &s : students) {
    bool seated = false;
    for (const Json &a : screen->data().assignments) seated = seated || txt(a["student_id"]) == s.id;
    if (!seated) {
      rider = s;
      break;
    }
  }
  ASSERT_TRUE(rider);
  screen->chooseRoute(txt(route["id"]));
  screen->chooseStudent(*rider);
  // The pickup is given by name and has to be a stop of the route chosen above.
  screen->choosePickup(txt(route["stops"][1]["name"]));
  const int before = int(screen->data().assignments.size());
  screen->assign();
  ASSERT_TRUE(waitUntil([&] { return int(screen->data().assignments.size()) == before + 1 && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Student assigned ✓"_s);
  // The data can be in place before the labels are rebuilt, so the visible text gets a wait of its
  // own.
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(rider->name()); }));
  EXPECT_TRUE(screen->pickup().isEmpty()); // the form starts again on the same route
}

// Route 3's bus has 17 seats: filled, the page's assignment of one more child shows the service's
// sentence on the form, and the route keeps its riders.
TEST_F(TransportE2e, AnEighteenthChildOnASeventeenSeatBusIsRefusedInASentence) {
  auto *screen = new AssignStudentScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  // Counts Route 3's riders on the server at each call, over all pages, so that the result does
  // not depend on what the screen has loaded.
  const auto onRoute = [&] {
    int n = 0;
    for (const Json &a : test::run(ErpApi(app->session().client.fresh()).allPages(u"/api/erp/transport/assignments"_s)))
      n += txt(a["route_id"]) == u"route-3"_s ? 1 : 0;
    return n;
  };
  std::vector<StudentRecord> free;
  for (const StudentRecord &s : test::run(ErpApi(app->session().client).allStudents())) {
    bool seated = false;
    for (const Json &a : screen->data().assignments) seated = seated || txt(a["student_id"]) == s.id;
    if (!seated) free.push_back(s);
  }
  ASSERT_GT(free.size(), 10u);
  // n is both the rider count and the index into free: with 9 riders at the start, free[9] to
  // free[16] are posted, eight children, which makes 17. at() throws rather than reading past the
  // end.
  for (int n = onRoute(); n < 17; ++n)
    test::run(app->session().client.post(u"/api/erp/transport/assignments"_s,
                                         Json{{"student_id", ss(free.at(std::size_t(n)).id)}, {"route_id", "route-3"}, {"stop_name", "Sankey Tank"}}));
  ASSERT_EQ(onRoute(), 17);
  // The posts went around the screen, so it has to reload before its form is used.
  screen->refreshButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->data().assignments.size() >= 17; }));
  screen->chooseRoute(u"route-3"_s);
  screen->chooseStudent(free.back());
  screen->choosePickup(u"Cubbon Park"_s);
  screen->assign();
  // A refusal is kept in problem() as the sentence for the form, so this waits for that value and
  // not for a longer list.
  ASSERT_TRUE(waitUntil([&] { return screen->problem().has_value() && !screen->busy(); }));
  EXPECT_EQ(*screen->problem(), u"Route 3 · Malleswaram is full: 17 of 17 seats taken."_s);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(*screen->problem()); }));
  EXPECT_EQ(onRoute(), 17);
}

TEST_F(TransportE2e, ApprovingAWaitingRequestTakesItOffTheWaitingList) {
  TransportRequestsScreen *screen = openRequests();
  ASSERT_TRUE(screen);
  // The request and the list size are copied before decide(), because approval reloads the list
  // they come from.
  const Json request = screen->requests().front();
  const std::size_t before = screen->requests().size();
  screen->decide(request, u"approved"_s, QString());
  ASSERT_TRUE(waitUntil([&] { return screen->requests().size() == before - 1 && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Approved; the family has been told"_s);
  // the child now boards at the stop the family asked for
  bool moved = false;
  for (const Json &a : test::run(ErpApi(app->session().client.fresh()).allPages(u"/api/erp/transport/assignments"_s)))
    moved = moved || (a["student_id"] == request["student_id"] && a["stop_name"] == request["new_stop"]);
  // Checks the effect on the seat as well: some assignment must pair this student with the
  // requested stop.
  EXPECT_TRUE(moved);
}

// The driver of Route 3 starts a pickup and the bus reports two places on it: the fleet shows it
// moving and draws it at the stop it passed; its next report shows on a pull-down.
TEST_F(TransportE2e, FleetCardsFollowTheMovingBusAndDrawItsRoute) {
  // A second client signed in as the teacher, so the driver can report while the window stays
  // signed in as the principal.
  Desk driver(standin.port(), "teacher");
  const QString ping = u"/api/erp/transport/routes/route-3/ping"_s;
  // The trip has to run before the reports: a position recorded without one makes the bus read
  // idle, not moving.
  test::run(driver.client().post(u"/api/erp/transport/driver/trips"_s, Json{{"route_id", "route-3"}, {"direction", "pickup"}}));
  test::run(driver.client().post(ping, Json{{"lat", 13.0035}, {"lng", 77.5709}, {"last_stop", "Malleswaram 8th Cross"}}));
  // The place changes but the last stop does not, so the bus counts as moving while the drawing
  // still puts it at the first stop, index 0.
  test::run(driver.client().post(ping, Json{{"lat", 13.0070}, {"lng", 77.5730}, {"last_stop", "Malleswaram 8th Cross"}}));
  auto *screen = new FleetTrackingScreen(std::chrono::seconds(30), &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_EQ(screen->entries().size(), 3u);
  EXPECT_EQ(figure(screen, "kpiMoving"), u"1"_s);
  EXPECT_EQ(figure(screen, "kpiSilent"), u"2"_s);
  // The entries are addressed by position; the assertion below makes sure that the third one is
  // the driver's route.
  const QString moving = txt(screen->entries()[2]["route_id"]);
  ASSERT_EQ(moving, u"route-3"_s);
  screen->toggleRoute(moving);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<RouteDrawing *>() != nullptr; }));
  EXPECT_EQ(screen->findChild<RouteDrawing *>()->args().busAt, 0);
  // Kept as a copy so the wait below can tell a newly read position from the one already shown.
  const Json before = screen->entries()[2]["last"];
  // the next report, read on a pull-down past the cache
  test::run(driver.client().post(ping, Json{{"lat", 13.0090}, {"lng", 77.5750}, {"last_stop", "Sankey Tank"}}));
  screen->refreshButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->entries()[2]["last"] != before; }));
  EXPECT_EQ(fieldText(screen->entries()[2]["last"], "last_stop"), u"Sankey Tank"_s);
  // A refresh must not fold up the route the user had opened.
  EXPECT_EQ(screen->openRoute(), moving);
  screen->selectView(1);
  // riders() stays without a value until the second view has loaded its list, which is different
  // from a loaded but empty list.
  ASSERT_TRUE(waitUntil([&] { return screen->riders().has_value(); }));
  EXPECT_FALSE(screen->riders()->empty());
}

TEST_F(TransportE2e, DriverStartsAPickupAndEndsItLearningTheAlertsSent) {
  auto *screen = new DriverRouteScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_EQ(screen->routes().size(), 1u);
  EXPECT_EQ(txt(screen->routes()[0]["name"]), u"Route 3 · Malleswaram"_s);
  auto *pickup = screen->findChild<QPushButton *>(u"startPickup"_s);
  ASSERT_TRUE(pickup);
  pickup->click();
  // The trip must be on the route and busyRoute() empty again, or the end of the trip could be
  // asked for while the start is still being handled.
  ASSERT_TRUE(waitUntil([&] { return screen->routes()[0]["trip"].is_object() && screen->busyRoute().isEmpty(); }));
  EXPECT_EQ(lastSnack(), u"Pickup trip started"_s);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"No position sent on this trip yet."_s); }));
  const QStringList shown = shownTexts(screen);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) { return t.startsWith(u"Pickup trip running since "_s); }));

  screen->end(screen->routes()[0], screen->routes()[0]["trip"]);
  ASSERT_TRUE(waitUntil([&] { return screen->routes()[0]["trip"].is_null() && screen->busyRoute().isEmpty(); }));
  // The count of alerts between the two ends of the message is not fixed here.
  EXPECT_TRUE(lastSnack().startsWith(u"Trip ended · "_s)) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().endsWith(u" sent"_s));
  EXPECT_TRUE(screen->tripError(u"route-3"_s).isEmpty());
}

// A change of stop the family asked on one route, approved after the office moved the child to
// a route without that stop, is refused in a sentence and seats nobody there; moved back to the
// route it was asked on, the same approval seats the child at the stop.
TEST_F(TransportE2e, ApprovingAChangeOfStopOffTheChildsRouteIsRefused) {
  TransportRequestsScreen *screen = openRequests();
  ASSERT_TRUE(screen);
  // Copied once and approved twice below, which works because the refused approval leaves the
  // request waiting.
  const Json request = screen->requests().front();
  ASSERT_EQ(request["kind"], "change_stop");
  const QString child = txt(request["student_id"]), stop = txt(request["new_stop"]);
  ErpApi erp(app->session().client.fresh());
  const std::vector<Json> routes = test::run(erp.allPages(u"/api/erp/transport/routes"_s));
  // Reads the child's current assignment from the server at each call; a child without a seat
  // gives a null value.
  const auto seat = [&] {
    for (const Json &a : test::run(ErpApi(app->session().client.fresh()).allPages(u"/api/erp/transport/assignments"_s)))
      if (txt(a["student_id"]) == child) return a;
    return Json();
  };
  const Json was = seat();
  Json other;
  // Picks a route that neither has the requested stop nor is the child's present one; if several
  // qualify, the last is used.
  for (const Json &r : routes) {
    const bool hasStop = std::any_of(r["stops"].begin(), r["stops"].end(), [&](const Json &st) { return txt(st["name"]) == stop; });
    if (!hasStop && txt(r["id"]) != txt(was["route_id"])) other = r;
  }
  ASSERT_TRUE(other.is_object());
  const QString otherStop = txt(other["stops"][0]["name"]);
  // Posting an assignment for a child who already has a seat moves that child, as the checks on
  // seat() below show.
  test::run(app->session().client.post(u"/api/erp/transport/assignments"_s,
                                       Json{{"student_id", ss(child)}, {"route_id", other["id"]}, {"stop_name", ss(otherStop)}}));
  const std::size_t waiting = screen->requests().size();
  // Clears any earlier message so that the check after decide() can only match the new one.
  clearLastSnack();
  test::run(screen->decide(request, u"approved"_s, QString()));
  EXPECT_TRUE(lastSnack().contains(u"has no stop "_s + stop)) << lastSnack().toStdString();
  EXPECT_EQ(txt(seat()["stop_name"]), otherStop);
  EXPECT_EQ(txt(seat()["route_id"]), txt(other["id"]));
  EXPECT_EQ(screen->requests().size(), waiting); // still waiting for the office

  // back on the route it was asked on, the approval seats the child at the new stop
  test::run(app->session().client.post(u"/api/erp/transport/assignments"_s,
                                       Json{{"student_id", ss(child)}, {"route_id", was["route_id"]}, {"stop_name", was["stop_name"]}}));
  test::run(screen->decide(request, u"approved"_s, QString()));
  EXPECT_EQ(lastSnack(), u"Approved; the family has been told"_s);
  EXPECT_EQ(txt(seat()["stop_name"]), stop);
}

TEST_F(TransportE2e, FamilySeesTheBusThenAsksForAStopChangeThatShowsAsWaiting) {
  QDate today = QDate::currentDate();
  // Answers the date picker without opening it, with a day one week ahead. The hook is global and
  // the lambda refers to a local variable, so the last line of the test removes it.
  datePickHooksForTest().date = [&](const DatePickArgs &) -> std::optional<QDate> { return today.addDays(7); };
  auto *screen = new ParentTransportScreen(std::chrono::seconds(30), &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const FamilyTransport data = screen->data();
  Json rider;
  // Only a child with a bus can ask for another stop; if several ride, the last one is taken.
  for (const Json &c : data.children)
    if (c["route"].is_object()) rider = c;
  ASSERT_TRUE(rider.is_object());
  ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<QLabel *>(u"busHeadline"_s).isEmpty(); }));
  // the office already decided one of the family's requests
  EXPECT_TRUE(std::any_of(data.requests.begin(), data.requests.end(), [](const Json &r) { return r.value("status", "") == "approved"; }));

  // The present stop is left out, as moving to it would be no change.
  QStringList offered;
  for (const Json &st : rider["route"]["stops"])
    if (txt(st["name"]) != txt(rider["stop_name"])) offered << txt(st["name"]);
  screen->ask(rider, offered);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"transportRequestSheet"_s) != nullptr; }));
  QDialog *sheet = visibleDialog(u"transportRequestSheet"_s);
  // Entry 0 is not one of the offered stops: index 1 is offered.front(), which the last check
  // expects in the request's text.
  sheet->findChild<QComboBox *>(u"newStop"_s)->setCurrentIndex(1);
  sheet->findChild<QPushButton *>(u"fromDate"_s)->click();
  // The button shows this text until a date is set, so a changed text means the hook's date has
  // arrived.
  ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QPushButton *>(u"fromDate"_s)->text() != u"From (date)"_s; }));
  sheet->findChild<QLineEdit *>(u"reason"_s)->setText(u"Closer to our new home"_s);
  sheet->findChild<QPushButton *>(u"submit"_s)->click();
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<Json> &rs = screen->data().requests;
    return !screen->busy() && std::any_of(rs.begin(), rs.end(), [](const Json &r) { return r.value("status", "") == "pending"; });
  }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"A request is waiting for the office"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"Change of stop to "_s + offered.front()));
  datePickHooksForTest().date = nullptr;
}

} // namespace

namespace {

TEST_F(TransportE2e, SetupAddsAVehicleAndARouteOnItThatBothShowOnTheReloadedPage) {
  auto *screen = new TransportSetupScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const size_t vehicles = screen->data().vehicles.size(), routes = screen->data().routes.size();
  // An empty value opens the form for a new vehicle instead of an existing one; openRouteForm() is
  // used the same way.
  screen->openVehicleForm(Json());
  QDialog *sheet = nullptr;
  // The lambda stores the dialog and tests it in one step, so sheet is set once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (sheet = visibleDialog(u"vehicleFormSheet"_s)) != nullptr; }));
  sheet->findChild<QLineEdit *>(u"vehicleNumber"_s)->setText(u"KA-05-E2E"_s);
  sheet->findChild<QLineEdit *>(u"vehicleSeats"_s)->setText(u"32"_s);
  sheet->findChild<QPushButton *>(u"submit"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->data().vehicles.size() == vehicles + 1 && !screen->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"KA-05-E2E"_s); }));

  screen->openRouteForm(Json());
  ASSERT_TRUE(waitUntil([&] { return (sheet = visibleDialog(u"setupRouteSheet"_s)) != nullptr; }));
  sheet->findChild<QLineEdit *>(u"setupRouteName"_s)->setText(u"E2E Line"_s);
  // Typed with the currency sign and the comma on purpose: the form has to read it as 1250, and
  // the page then shows it as ₹1,250.
  sheet->findChild<QLineEdit *>(u"setupRouteFee"_s)->setText(u"₹1,250"_s);
  auto *bus = sheet->findChild<QComboBox *>(u"setupRouteVehicle"_s);
  // The new vehicle must be saved and loaded first: findData() gives -1 for an unknown number, and
  // that would clear the choice.
  bus->setCurrentIndex(bus->findData(u"KA-05-E2E"_s));
  sheet->findChild<QPushButton *>(u"submit"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->data().routes.size() == routes + 1 && !screen->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"0 stops · ₹1,250/month · KA-05-E2E"_s); }))
      << shownTexts(screen).join(u" | "_s).toStdString();
  // The vehicle's own line must now name the route, so the link is seen from both sides.
  EXPECT_TRUE(shownTexts(screen).contains(u"N/A · 32 seats · On E2E Line"_s));
}

TEST_F(TransportE2e, StoppagesAddedToARouteAreSavedAndReadBackInOrder) {
  auto *screen = new AssignStoppageScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  const QStringList names = stoppageNames(screen->data().stoppages);
  ASSERT_FALSE(names.isEmpty());
  const Json route = screen->data().routes.front();
  screen->selectRoute(txt(route["id"]));
  QString added;
  // Finds a stoppage the route does not have yet, so that its place after the reload can be told
  // without doubt.
  for (const QString &n : names) {
    bool on = false;
    for (const RouteStop &s : screen->stops()) on = on || s.name == n;
    if (!on) added = n;
  }
  ASSERT_FALSE(added.isEmpty());
  const size_t before = screen->stops().size();
  screen->chooseStoppage(added);
  screen->addStop();
  // addStop() appends, so the new stop stands at index before. On a route with 4 stops it goes
  // from index 4 to 3, and the former last stop ends at 4.
  screen->move(int(before), -1);
  screen->save();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Stoppages saved to "_s) && !screen->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return screen->stops().size() == before + 1; }));
  // before is unsigned, so on a route without stops before - 1 would wrap round to a huge index.
  ASSERT_GE(before, 1u);
  EXPECT_EQ(screen->stops()[before - 1].name, added); // read back from the saved route, one place up
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(added); }));
}

} // namespace
