// The transport set-up wizard: its steps' progress and the master records' checks and stored
// forms (one licence however it is spaced), the route, GPS and alert bodies, and the shell and
// its stages on a scripted service: the view following progress, a failed load, the fields
// that keep only digits, the drop stop following the pickup, a route's GPS save, and the
// drivers screen's login picker and alert rule.
#include "core/values/count_text.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/hostel/hostel_transport_module.h"
#include "features/transport/transport_drivers_screen.h"
#include "features/transport/transport_wizard_screen.h"
#include "features/transport/wizard_gps_stage.h"
#include "features/transport/wizard_master_stage.h"
#include "features/transport/wizard_routes_stage.h"
#include "features/transport/wizard_students_stage.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::hostel {
namespace {

using test::FakeTransport;
using test::Scripted;
using test::settle;

Json readJson(const char *text) { return parseJson(std::string(text)); }

// The five texts are JSON arrays in the order buses, drivers, stops, routes, assignments. They
// share one type, so a swapped pair still compiles and shows up only as a failed expectation. Pass
// "[]" for a list that should be empty.
WizardLists listsOf(const char *vehicles, const char *drivers, const char *stoppages, const char *routes, const char *assignments) {
  WizardLists l;
  for (const Json &j : readJson(vehicles)) l.vehicles.push_back(j);
  for (const Json &j : readJson(drivers)) l.drivers.push_back(j);
  for (const Json &j : readJson(stoppages)) l.stoppages.push_back(j);
  for (const Json &j : readJson(routes)) l.routes.push_back(j);
  for (const Json &j : readJson(assignments)) l.assignments.push_back(j);
  return l;
}

// The one-list form of listsOf. Rows are copied out of the parsed array, which lives only until
// the loop ends.
std::vector<Json> rowsOf(const char *text) {
  std::vector<Json> out;
  for (const Json &j : readJson(text)) out.push_back(j);
  return out;
}

// The shown child of that name: a redrawn form's old widgets wait hidden for their deletion.
template <typename T> T *live(QWidget *w, const char *name) {
  // The search goes through nested children too, and isVisibleTo asks whether the child would show
  // once w does, so it works on a stage whose window is not up. The result is null when no match
  // is shown, and callers that use it straight away count on the widget being there.
  for (T *c : w->findChildren<T *>(QString::fromLatin1(name)))
    if (c->isVisibleTo(w)) return c;
  return nullptr;
}

// A key left out is a different case from a key with a blank value: in the bus test a blank model
// is stored as "N/A", while the unlisted gpsId keeps the stored "T-9" on an edit.
FormValues formOf(std::initializer_list<std::pair<const char *, const char *>> values) {
  FormValues f;
  for (const auto &[k, v] : values) f.insert(QString::fromLatin1(k), QString::fromUtf8(v));
  return f;
}

// ---- rules -----------------------------------------------------------------------------------

TEST(WizardSteps, NothingSetUpOpensAtBusesAndEveryStepSaysWhatIsMissing) {
  // The order of the steps matters, since the tests below address them by index: 0 buses, 1
  // drivers, 2 stops, 3 routes, 4 students, 5 GPS, 6 go live. The last one has no detail text,
  // hence the empty string that ends the expected list.
  const std::vector<WizardStep> s = wizardSteps(WizardLists{});
  QStringList details;
  for (const WizardStep &step : s) details << step.detail;
  EXPECT_EQ(details, (QStringList{u"0 buses"_s, u"0 drivers"_s, u"0 stops"_s, u"No routes yet"_s, u"0 children on a bus"_s,
                                  u"Add routes first"_s, QString()}));
  EXPECT_EQ(firstOpenStep(s), 0);
  EXPECT_FALSE(wizardReady(s));
  // An unknown key falls back to the first step, and an index past the end is held at the last
  // one, so a stray link or number still lands on a real step.
  EXPECT_EQ(stepIndexOf(u"nowhere"_s), 0);
  EXPECT_EQ(clampStep(9), 6);
  EXPECT_EQ(stepIndexOf(u"gps"_s), 5);
}

TEST(WizardSteps, RoutesCountOnlyActiveOnesAndNeedABusADriverAndTwoStops) {
  // Buses, drivers and stops need only one row each to be done. What the row holds does not matter
  // here, so one text serves all three lists.
  const char *one = R"([{"data":{}}])";
  // an inactive route is left out; one without is_active counts
  WizardLists l = listsOf(one, one, one,
                          R"([{"id":1,"is_active":false,"vehicle_no":"A","driver_name":"D","stops":[{"name":"x"},{"name":"y"}]},
                              {"id":2,"vehicle_no":"A","driver_name":"D","stops":[{"name":"x"}]},
                              {"id":3,"vehicle_no":"A","driver_name":"D","gps_device_id":"T1",
                               "stops":[{"name":"x","lat":1,"lng":2},{"name":"y","lat":null,"lng":2}]}])",
                          R"([{"student_id":"s1"}])");
  // Route 1 is inactive and drops out, which leaves routes 2 and 3. Route 2 has a bus and a driver
  // but one stop, so 1 of 2 is incomplete. Only route 3 has a tracker. Of the 1 + 2 stops left,
  // only its "x" has both coordinates; "y" has a null latitude and is not placed.
  std::vector<WizardStep> s = wizardSteps(l);
  EXPECT_EQ(s[3].detail, u"1 of 2 routes need a bus, a driver or two stops"_s);
  EXPECT_FALSE(s[3].done);
  EXPECT_EQ(s[4].detail, u"1 child on a bus"_s);
  EXPECT_EQ(s[5].detail, u"1 of 2 buses have a tracker · 1 of 3 stops on the map"_s);
  EXPECT_EQ(firstOpenStep(s), 3);
  // the second route gains its second stop: every required step is done, GPS is not
  l.routes[1]["stops"].push_back(Json{{"name", "y"}});
  // The steps are worked out from the lists at the time of the call, so they must be computed
  // again after the route changes.
  s = wizardSteps(l);
  EXPECT_EQ(s[3].detail, u"2 routes"_s);
  EXPECT_TRUE(wizardReady(s));
  EXPECT_FALSE(s[5].done);
  // The GPS step is still open, yet the first open step is 6, not 5: an optional step never holds
  // the wizard back.
  EXPECT_EQ(firstOpenStep(s), 6);
}

TEST(WizardKit, StoredBlanksSameTextDuplicatesAndCounts) {
  // "N/A" is how an empty field is stored, so it reads back as blank; other text is only trimmed.
  EXPECT_EQ(storedBlank(readJson(R"("N/A")")), u""_s);
  EXPECT_EQ(storedBlank(readJson(R"(" Tata ")")), u"Tata"_s);
  // Null counts as empty text, and the comparison ignores outer blanks and letter case. The
  // duplicate search below relies on the same loose match.
  EXPECT_TRUE(sameText(Json(nullptr), u""_s));
  EXPECT_TRUE(sameText(readJson(R"(" KA-01 ")"), u"ka-01"_s));
  const std::vector<Json> rows = rowsOf(R"([{"id":1,"data":{"number":"KA-01","name":"Bus 1"}},
                                            {"id":2,"data":{"number":"ka-01 ","name":"Bus 2"}}])");
  // Both rows match " KA-01", and the first in list order is named. With row 1 excluded as the one
  // being edited, the search goes on to row 2. The excluded id is given as the text "1" although
  // the row stores the number 1, so ids are compared as text.
  EXPECT_EQ(duplicateName(rows, "number", u" KA-01"_s, std::nullopt), u"Bus 1"_s);
  EXPECT_EQ(duplicateName(rows, "number", u"KA-01"_s, u"1"_s), u"Bus 2"_s);
  EXPECT_EQ(duplicateName(rows, "number", u"KA-02"_s, std::nullopt), std::nullopt);
  EXPECT_EQ(countText(1, u"child"_s, u"children"_s), u"1 child"_s);
  // Without a plural of its own the word just gains an "s", so "bus" and "child" have to bring
  // theirs. Zero takes the plural.
  EXPECT_EQ(countText(2, u"stop"_s), u"2 stops"_s);
  EXPECT_EQ(countText(0, u"bus"_s, u"buses"_s), u"0 buses"_s);
}

TEST(MasterKinds, BusChecksAndStoredForm) {
  // The form built below shows neither gpsId nor enabled, so this row serves both as the duplicate
  // to find and as the stored record whose hidden fields an edit must carry over.
  const std::vector<Json> rows = rowsOf(R"([{"id":"v1","data":{"name":"Bus 1","number":"KA-01","gpsId":"T-9","enabled":false}}])");
  // Each refused form breaks one rule only, so the sentence that comes back shows which check
  // fired. A null problem means the form is accepted.
  const struct {
    FormValues form;
    std::optional<QString> editing;
    const char *problem;
  } cases[] = {
      {formOf({{"name", " "}, {"number", "X"}, {"seats", "4"}}), std::nullopt, "Name is required."},
      {formOf({{"name", "B"}, {"number", " "}, {"seats", "4"}}), std::nullopt, "Vehicle number is required."},
      {formOf({{"name", "B"}, {"number", "X"}, {"seats", "0"}}), std::nullopt, "Seats must be a whole number greater than zero."},
      {formOf({{"name", "B"}, {"number", "X"}, {"seats", ""}}), std::nullopt, "Seats must be a whole number greater than zero."},
      // a typed point is kept, so 4.5 seats is refused, never read as 45
      {formOf({{"name", "B"}, {"number", "X"}, {"seats", "4.5"}}), std::nullopt, "Seats must be a whole number greater than zero."},
      {formOf({{"name", "B"}, {"number", " ka-01 "}, {"seats", "4"}}), std::nullopt, "Vehicle number \"ka-01\" already exists (Bus 1)."},
      {formOf({{"name", "B"}, {"number", "KA-01"}, {"seats", "4"}}), u"v1"_s, nullptr}, // itself
  };
  for (const auto &c : cases) {
    // The last case has the same number as the row it edits, and passes only because its id is
    // handed in. Without that, saving a bus unchanged would report the bus as its own duplicate.
    const auto p = masterProblem(MasterKind::buses, c.form, rows, c.editing);
    if (c.problem) EXPECT_EQ(p.value_or(u"none"_s), QString::fromUtf8(c.problem));
    else EXPECT_EQ(p, std::nullopt);
  }
  const FormValues typed = formOf({{"name", " Bus 2 "}, {"number", "KA-02"}, {"seats", "40"}, {"model", " "}});
  // Comparing the dumped text pins the order and type of the fields as well as their values: seats
  // is the number 40, not "40". A new bus starts enabled, and its blank model and absent tracker
  // are both stored as "N/A".
  EXPECT_EQ(masterData(MasterKind::buses, typed, std::nullopt).dump(),
            R"({"name":"Bus 2","number":"KA-02","model":"N/A","gpsId":"N/A","seats":40,"enabled":true})");
  // an edit keeps what the form does not show
  EXPECT_EQ(masterData(MasterKind::buses, typed, rows[0]["data"]).dump(),
            R"({"name":"Bus 2","number":"KA-02","model":"N/A","gpsId":"T-9","seats":40,"enabled":false})");
  const Json stored = readJson(R"({"name":"Bus 2","number":"KA-02","model":"N/A","seats":40})");
  // The stored "N/A" opens as an empty field, and an empty field is saved as "N/A" again, so
  // opening and saving a record does not change it.
  EXPECT_EQ(masterForm(MasterKind::buses, stored).value(u"model"_s), u""_s);
  EXPECT_EQ(masterLine(MasterKind::buses, stored), (std::pair{u"Bus 2 · KA-02"_s, u"40 seats"_s}));
}

TEST(MasterKinds, DriverChecksTheLicenceOnceHoweverItIsSpaced) {
  // Ravi meets the current rules. Old has a short licence, no Aadhaar and an age over 70, and
  // stands for records that must stay editable even though they could not be added now.
  const std::vector<Json> rows = rowsOf(R"([{"id":"d1","data":{"name":"Ravi","license":"KA0120190012345","aadhaar":"234567890123","age":"40"}},
                                            {"id":"d2","data":{"name":"Old","license":"DL-77","aadhaar":"","age":"75"}}])");
  const auto problem = [&](FormValues f, std::optional<QString> editing) {
    return masterProblem(MasterKind::drivers, f, rows, editing).value_or(u"none"_s);
  };
  // The name is fixed and valid, so a refusal can come only from the licence, the Aadhaar or the
  // age.
  const auto with = [](const char *licence, const char *aadhaar, const char *age) {
    return formOf({{"name", "Anil"}, {"license", licence}, {"aadhaar", aadhaar}, {"age", age}});
  };
  // the same licence typed with blanks or in lower case is a duplicate
  EXPECT_EQ(problem(with("ka 01 2019 0012345", "345678901234", "30"), std::nullopt),
            u"Licence \"ka 01 2019 0012345\" is already on file for Ravi."_s);
  // Hyphens are ignored in the comparison as blanks and case are, but the message quotes the
  // licence as it was typed.
  EXPECT_EQ(problem(with("KA-01-2019-0012345", "345678901234", "30"), std::nullopt),
            u"Licence \"KA-01-2019-0012345\" is already on file for Ravi."_s);
  // One digit differs from Ravi's licence (KA02 against KA01), which is enough to make it another
  // licence.
  EXPECT_EQ(problem(with("KA0220190012345", "345678901234", "30"), std::nullopt), u"none"_s);
  EXPECT_EQ(problem(with("KA12", "345678901234", "30"), std::nullopt),
            u"Enter the licence number as on the licence: 2 letters and 13 digits, like KA0120190012345."_s);
  EXPECT_EQ(problem(with("KA0220190012345", "", "30"), std::nullopt), u"Aadhaar number is required."_s);
  EXPECT_EQ(problem(with("KA0220190012345", "345678901234", "17"), std::nullopt), u"Age must be a whole number from 18 to 70."_s);
  EXPECT_EQ(problem(with("KA0220190012345", "345678901234", " "), std::nullopt), u"Age is required."_s);
  // If the point were dropped, 2.5 would become 25 and pass the 18 to 70 check, so it has to be
  // refused as typed.
  EXPECT_EQ(problem(with("KA0220190012345", "345678901234", "2.5"), std::nullopt), u"Age must be a whole number from 18 to 70."_s);
  // an old driver whose licence and age break today's rules is edited while they stay unchanged;
  // an emptied Aadhaar skips its check
  EXPECT_EQ(problem(with("DL-77", "", "75"), u"d2"_s), u"none"_s);
  // The licence and age are unchanged and still excused, but the Aadhaar goes from empty to "123".
  // That is a new value, so it gets the full check.
  EXPECT_EQ(problem(with("DL-77", "123", "75"), u"d2"_s), u"An Aadhaar number is 12 digits and does not start with 0 or 1."_s);
  // the edited driver is no duplicate of itself
  EXPECT_EQ(problem(with("KA0120190012345", "234567890123", "40"), u"d1"_s), u"none"_s);
  // The two numbers are cleaned differently. The Aadhaar is cut to its digits, so "2345-6789 0123"
  // becomes "234567890123", while the licence is only trimmed and keeps its inner blank. Age is
  // stored as text, and an empty address stays empty where phone and email become "N/A".
  const Json data = masterData(MasterKind::drivers, with(" ka 01 ", "2345-6789 0123", "41"), std::nullopt);
  EXPECT_EQ(data.dump(), R"({"name":"Anil","license":"ka 01","phone":"N/A","email":"N/A","age":"41","address":"","aadhaar":"234567890123"})");
}

TEST(MasterKinds, StopsAreUniqueByNameAndKeepTheirPlace) {
  const std::vector<Json> rows = rowsOf(R"([{"id":"s1","data":{"name":"Green Park","lat":"12.9","lng":"77.5","enabled":true}}])");
  EXPECT_EQ(masterProblem(MasterKind::stops, formOf({{"name", " green park"}}), rows, std::nullopt),
            u"A stop called \"green park\" already exists."_s);
  // The form has only a name, so the coordinates and the enabled flag have to come from the stored
  // record; renaming a stop must not lose its place on the map. A new stop, below, starts with
  // "N/A" for both.
  EXPECT_EQ(masterData(MasterKind::stops, formOf({{"name", "Gate"}}), rows[0]["data"]).dump(),
            R"({"name":"Gate","lat":"12.9","lng":"77.5","enabled":true})");
  EXPECT_EQ(masterData(MasterKind::stops, formOf({{"name", "Gate"}}), std::nullopt).dump(),
            R"({"name":"Gate","lat":"N/A","lng":"N/A","enabled":true})");
}

TEST(WizardBodies, RouteFareTimesAndDriverPhone) {
  // The braces fill name, bus, driver, fare and stops in that order. The empty fare is deliberate:
  // the first body below sends it as 0.
  WizardRouteForm f{u" North "_s, u"KA-01"_s, u"Ravi"_s, u""_s, rowsOf(R"([{"name":"A","time":null,"lat":1.5},{"name":"B","time":"07:30"}])")};
  const std::vector<Json> drivers = rowsOf(R"([{"data":{"name":"Ravi","phone":"N/A"}},{"data":{"name":"Anil","phone":" 98450 "}}])");
  // A stored "N/A" goes out as null, so the placeholder never travels as if it were a phone
  // number; a real number is trimmed.
  EXPECT_EQ(driverPhoneOf(drivers, u"Ravi"_s), Json(nullptr));
  EXPECT_EQ(driverPhoneOf(drivers, u"Anil"_s), Json("98450"));
  // The last argument says whether the route is new. Only a new route carries is_active, so an
  // edit leaves that flag out of the request. Stops go out with just the keys they came with: A
  // keeps its latitude and B gains none.
  EXPECT_EQ(wizardRouteBody(f, nullptr, true).body->dump(),
            R"({"name":"North","vehicle_no":"KA-01","driver_name":"Ravi","driver_phone":null,)"
            R"("stops":[{"name":"A","time":null,"lat":1.5},{"name":"B","time":"07:30"}],"fare":0,"is_active":true})");
  f.fare = u"1200"_s;
  const Json update = *wizardRouteBody(f, nullptr, false).body;
  EXPECT_EQ(update["fare"], 1200);
  EXPECT_FALSE(update.contains("is_active"));
  // One fare is too large and the other has a point. Both must come back as a problem; reading the
  // second without its point would charge 120050.
  for (const char *refused : {"99999999999999", "1200.50"}) {
    f.fare = QString::fromLatin1(refused);
    EXPECT_TRUE(wizardRouteBody(f, nullptr, true).problem) << refused;
  }
  // a fare left as it opened goes back as stored; a changed one as typed
  f.storedFare = 1200.5;
  // A stored fare of 1200.5 opens in the field as 1200, so finding 1200 there means nobody touched
  // it and the 1200.5 goes back. 1250 differs from the opened text and is sent as typed.
  f.fare = u"1200"_s;
  EXPECT_EQ((*wizardRouteBody(f, nullptr, false).body)["fare"], 1200.5);
  f.fare = u"1250"_s;
  EXPECT_EQ((*wizardRouteBody(f, nullptr, false).body)["fare"], 1250);
  f.storedFare = nullptr;
  // Only stop A is left after this, one short of the two a route needs.
  f.stops.pop_back();
  EXPECT_EQ(wizardRouteProblem(f), u"A route needs at least two stops: where it starts and where it ends."_s);
  // Hour and minute may have a single digit. Text without a colon is not taken apart: "0730" gives
  // the same 07:00 start as no time at all, not 07:30.
  EXPECT_EQ(timeStart(u"7:5"_s), (std::pair{7, 5}));
  EXPECT_EQ(timeStart(u"0730"_s), (std::pair{7, 0}));
  EXPECT_EQ(timeStart(std::nullopt), (std::pair{7, 0}));
  EXPECT_EQ(timeText(7, 5), u"07:05"_s);
}

TEST(WizardBodies, GpsPositionsReadBoundedAndRounded) {
  // Stop A has a key the GPS body does not know, and a latitude without a longitude. The first
  // shows below that "extra" is left out of the body, the second that half a position does not
  // count as placed.
  const std::vector<Json> stops = rowsOf(R"([{"name":"A","time":"07:00","lat":1,"extra":true},{"name":"B","time":null}])");
  // Positions pair with stops by index. 12.9715987 is rounded to six decimals, giving 12.971599,
  // and replaces the stored latitude 1. B has only blanks, which send null for both coordinates
  // and so clear a place.
  const GpsBody both = gpsBody(u" T-1 "_s, stops, {{u"12.9715987"_s, u"77.5946"_s}, {u""_s, u" "_s}});
  ASSERT_TRUE(both.body);
  EXPECT_EQ(both.body->dump(), R"({"gps_device_id":"T-1","stops":[{"name":"A","time":"07:00","lat":12.971599,"lng":77.5946},)"
                               R"({"name":"B","time":null,"lat":null,"lng":null}]})");
  // The limits themselves are allowed, and 90.5 is just over. Half a position is refused in either
  // direction, and so is the exponent form "1e2", while a leading plus or a bare ".5" is fine.
  const struct {
    const char *lat, *lng;
    bool ok;
  } cases[] = {{"90", "-180", true}, {"-90", "180", true}, {"90.5", "0", false}, {"12", "", false},
               {"", "77", false},    {"1e2", "3", false},  {"abc", "3", false}, {"+12.5", ".5", true}};
  for (const auto &c : cases) {
    // The second stop gets an empty pair, which is valid, so only stop A can cause a refusal and
    // the message must name it. The null device text goes out as a null tracker.
    const GpsBody b = gpsBody(QString(), stops, {{QString::fromLatin1(c.lat), QString::fromLatin1(c.lng)}, {}});
    EXPECT_EQ(bool(b.body), c.ok) << c.lat << " " << c.lng;
    if (!c.ok) EXPECT_EQ(*b.problem, u"Give \"A\" a latitude (-90 to 90) and a longitude (-180 to 180), or leave both blank."_s);
    else EXPECT_EQ((*b.body)["gps_device_id"], Json(nullptr));
  }
  EXPECT_EQ(placedStops(stops), 0);
}

// ---- screens ---------------------------------------------------------------------------------

struct WizardScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  // The scripted service reads these lists when a request arrives. A test can therefore change one
  // between two loads and the next load sees it, with no new handler needed.
  Json vehicles = Json::array(), drivers = Json::array(), stoppages = Json::array(), routes = Json::array(),
       assignments = Json::array();
  // Any value but 200 makes the routes request fail with a detail text while the other lists still
  // load. Set it before open, which waits for the load to end.
  int routesStatus = 200;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1);
    sw.window.resize(1000, 800);
    sw.window.show();
    // The earlier handler is copied and captured by value because the next line overwrites its
    // slot. Calling it through sw.fake instead would make the new handler call itself without end.
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      const QString p = FakeTransport::pathOf(r);
      const auto json = [](int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (r.method == "GET") {
        // Matching by prefix lets a query follow the path. The lists are wrapped in "items", the
        // form the wizard's loads are given throughout these tests.
        if (p.startsWith(u"/api/erp/records/transport-vehicle")) return json(200, {{"items", vehicles}});
        if (p.startsWith(u"/api/erp/records/transport-driver")) return json(200, {{"items", drivers}});
        if (p.startsWith(u"/api/erp/records/transport-stoppage")) return json(200, {{"items", stoppages}});
        if (p.startsWith(u"/api/erp/transport/routes"))
          return routesStatus == 200 ? json(200, {{"items", routes}}) : json(routesStatus, {{"detail", "You may not see this."}});
        if (p.startsWith(u"/api/erp/transport/assignments")) return json(200, {{"items", assignments}});
      } else if (p.startsWith(u"/api/erp/")) {
        // Any write under /api/erp/ succeeds with an empty object, so a test scripts a reply only
        // when it needs a refusal or a particular answer.
        return json(200, Json::object());
      }
      return base(r);
    };
  }
  void TearDown() override {
    // Work still under way gets a chance to finish before the plugins are reset beneath it.
    settle();
    Plugins::resetForTest();
    // Deletions queued with deleteLater are carried out here, while the window still exists: the
    // fixture's members are destroyed only after TearDown returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The window becomes the screen's owner, so tests need not delete it. Giving a widget a new
  // parent hides it, which is why show comes after setParent.
  template <typename S> S *open(S *s) {
    s->setParent(&sw.window);
    s->resize(960, 760);
    s->show();
    // The wait is capped at 40 rounds so that a stuck load cannot hang the run. It then returns a
    // screen that is still loading, so a test should check the state before relying on its
    // content.
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // Later matches overwrite earlier ones, so this is the body of the last such request. With none
  // sent it stays null and dumps as "null". The path must match in full, unlike the prefixes in
  // the handler.
  Json sent(const QByteArray &method, const QString &path) const {
    Json body;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) body = FakeTransport::bodyOf(r);
    return body;
  }
  // A chip shows its title and its status on two lines; this takes what follows the first line
  // break.
  static QString stepStatus(TransportWizardScreen *s, int i) { return s->pathBar()->chip(i)->text().section(u'\n', 1); }
};

TEST(WizardRouter, OpensBothTransportScreensForThePrincipalOnly) {
  for (const char *href : {"/transport-setup", "/transport/drivers"}) {
    QWidget *w = buildModuleScreen(u"principal"_s, QString::fromLatin1(href));
    EXPECT_NE(w, nullptr) << href;
    // The screen was built without a parent, so the test owns it.
    delete w;
    EXPECT_EQ(buildModuleScreen(u"teacher"_s, QString::fromLatin1(href)), nullptr) << href;
  }
}

TEST_F(WizardScreens, AnEmptySchoolOpensAtBusesAndTheFirstBusTurnsItToDrivers) {
  auto *s = open(new TransportWizardScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->current(), 0);
  EXPECT_EQ(stepStatus(s, 0), u"In progress"_s);
  EXPECT_EQ(stepStatus(s, 1), u"To do"_s);
  EXPECT_EQ(stepStatus(s, 5), u"Optional"_s);
  EXPECT_EQ(stepStatus(s, 6), u"Review"_s);
  auto *stage = qobject_cast<MasterStage *>(s->stage());
  ASSERT_TRUE(stage);
  // letters typed into Seats go at once
  QTest::keyClicks(stage->field(u"seats"_s), u"4x.5"_s);
  EXPECT_EQ(stage->field(u"seats"_s)->text(), u"4.5"_s); // the point stays, for the check to refuse
  stage->field(u"seats"_s)->setText(u"40"_s);
  stage->field(u"name"_s)->setText(u"Bus 1"_s);
  stage->field(u"number"_s)->setText(u"KA-01"_s);
  // The save is followed by a reload, and that reload must already find the new bus. So the list
  // is changed before the click; otherwise step 0 would stay open and the wizard would not move
  // on.
  vehicles = readJson(R"([{"id":"v1","data":{"name":"Bus 1","number":"KA-01","seats":40,"model":"N/A"}}])");
  stage->saveButton()->click();
  // The click only starts the save, so the move to step 1 has to be waited for.
  ASSERT_TRUE(e2e::waitUntil([&] { return s->current() == 1; }));
  EXPECT_EQ(sent("POST", u"/api/erp/records/transport-vehicle"_s).dump(),
            R"({"data":{"name":"Bus 1","number":"KA-01","model":"N/A","gpsId":"N/A","seats":40,"enabled":true}})");
  EXPECT_EQ(stepStatus(s, 0), u"Done"_s);
  // once the user moves, the wizard stays where it was put across reloads
  s->pathBar()->chip(3)->click();
  settle(2);
  // With a driver on file the first open step is now 2, the stops. Staying at 3 after the reload
  // therefore shows that the user's own choice wins.
  drivers = readJson(R"([{"id":"d1","data":{"name":"Ravi"}}])");
  test::run(s->reload());
  EXPECT_EQ(s->current(), 3);
  s->goKey(u"nowhere"_s);
  EXPECT_EQ(s->current(), 0);
  s->go(9);
  EXPECT_EQ(s->current(), 6);
  // Go live is the last step, so there is no next one to offer.
  EXPECT_FALSE(s->findChild<QPushButton *>(u"wizardNext"_s)->isVisibleTo(s));
}

TEST_F(WizardScreens, ARefusedLoadSaysSoInOneLine) {
  routesStatus = 403;
  auto *s = open(new TransportWizardScreen);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  ASSERT_TRUE(s->error());
  EXPECT_TRUE(s->error()->startsWith(u"Could not read the transport set-up. "_s)) << s->error()->toStdString();
  // The steps stay in view although the lists could not be read.
  EXPECT_TRUE(s->pathBar()->isVisibleTo(s));
}

TEST_F(WizardScreens, EveryRequiredStepDoneOpensAtGoLiveEvenWithoutGps) {
  // These five lists hold the least that completes the required steps: one bus, one driver, one
  // stop, a route with a bus, a driver and two stops, and one child. No tracker and no coordinates
  // are given, so GPS alone stays open.
  vehicles = readJson(R"([{"id":"v1","data":{"name":"Bus 1","number":"KA-01","seats":40}}])");
  drivers = readJson(R"([{"id":"d1","data":{"name":"Ravi","phone":"N/A"}}])");
  stoppages = readJson(R"([{"id":"s1","data":{"name":"Gate"}}])");
  routes = readJson(R"([{"id":"r1","name":"North","vehicle_no":"KA-01","driver_name":"Ravi","stops":[{"name":"A"},{"name":"Gate"}]}])");
  assignments = readJson(R"([{"student_id":"st1","route_id":"r1","student_name":"Asha"}])");
  auto *s = open(new TransportWizardScreen);
  EXPECT_EQ(s->current(), 6);
  EXPECT_EQ(stepStatus(s, 6), u"Ready"_s);
  EXPECT_TRUE(s->pathBar()->chip(6)->property("ticked").toBool());
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Transport is set up. Parents can follow their child's bus on the Bus Tracker, and you can watch "
                             u"every bus from Tracking."_s));
  EXPECT_TRUE(shown.contains(u"GPS (optional)"_s));
  // the only "Set up" left is the GPS step's
  EXPECT_TRUE(s->findChild<QPushButton *>(u"goLiveSetUp_gps"_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"goLiveSetUp_routes"_s));
}

TEST_F(WizardScreens, MasterStageEditsKeepsStoredFieldsAndCancels) {
  const std::vector<Json> rows = rowsOf(R"([{"id":"d1","data":{"name":"Ravi","license":"KA0120190012345","aadhaar":"234567890123",
                                             "age":"40","phone":"N/A","email":"r@x.in","address":"Jayanagar"}}])");
  int reloads = 0;
  // The stage calls this after a successful save; counting the calls tells a save that reloads
  // from one that was refused.
  auto *stage = new MasterStage(MasterKind::drivers, rows, [&reloads]() -> QCoro::Task<void> {
    ++reloads;
    co_return;
  }, &sw.window);
  stage->show();
  QTest::keyClicks(stage->field(u"aadhaar"_s), u"2.3-4"_s); // an Aadhaar keeps its digits alone
  EXPECT_EQ(stage->field(u"aadhaar"_s)->text(), u"234"_s);
  live<QToolButton>(stage, "masterEdit")->click();
  EXPECT_EQ(stage->field(u"phone"_s)->text(), u""_s); // the stored blank
  EXPECT_EQ(stage->saveButton()->text(), u"Save"_s);
  stage->field(u"phone"_s)->setText(u"9845012345"_s);
  test::run(stage->save());
  // Only the phone was changed in the form. The other fields must come back with their stored
  // values, since the request carries the whole record and not just the difference.
  EXPECT_EQ(sent("PATCH", u"/api/erp/records/transport-driver/d1"_s)["data"].dump(),
            R"({"name":"Ravi","license":"KA0120190012345","phone":"9845012345","email":"r@x.in","age":"40","address":"Jayanagar",)"
            R"("aadhaar":"234567890123"})");
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(stage->editing()); // back to adding, the form empty
  EXPECT_EQ(stage->field(u"name"_s)->text(), u""_s);
  // a refused save keeps what was typed and the editing row
  stage->edit(rows[0]);
  // The scripted 409 takes the place of the handler's usual success, and its detail is what the
  // stage must show.
  sw.fake->reply("PATCH", u"/api/erp/records/transport-driver/d1"_s, 409, Json{{"detail", "Someone else changed this driver."}});
  test::run(stage->save());
  EXPECT_EQ(stage->errorText(), u"Someone else changed this driver."_s);
  EXPECT_EQ(stage->editing(), u"d1"_s);
  EXPECT_EQ(stage->field(u"name"_s)->text(), u"Ravi"_s);
  stage->findChild<QPushButton *>(u"masterCancel"_s)->click();
  EXPECT_FALSE(stage->editing());
  EXPECT_EQ(stage->field(u"license"_s)->text(), u""_s);
  // The stage goes here and not with the window, because its callback holds a reference to the
  // local counter.
  delete stage;
}

TEST_F(WizardScreens, RoutesStageNamesWhatIsMissingAndSendsItsStops) {
  // Buses and stops are empty and the only driver is Ravi, while the route names bus GONE-1 and
  // driver Left. This is a route whose bus and driver were removed from the lists after it was
  // made.
  WizardLists l = listsOf(R"([])", R"([{"data":{"name":"Ravi","phone":"98450"}}])", R"([])",
                          R"([{"id":7,"name":"Old","vehicle_no":"GONE-1","driver_name":"Left","fare":1200.5,
                               "stops":[{"name":"A","time":"7:5","lat":12.9,"lng":77.5},{"name":"B","time":null}]}])",
                          R"([])");
  auto *stage = new RoutesStage(l, [](QString) {}, []() -> QCoro::Task<void> { co_return; }, &sw.window);
  stage->show();
  auto *missing = stage->findChild<WizardNotice *>(u"routesMissing"_s);
  ASSERT_TRUE(missing);
  // Drivers are not mentioned, as there is one. The buttons follow the same rule: one leads to
  // buses and none to drivers.
  EXPECT_EQ(missing->text(), u"Add buses, stops first: a route picks from those lists."_s);
  EXPECT_TRUE(stage->findChild<QPushButton *>(u"goTo_buses"_s));
  EXPECT_FALSE(stage->findChild<QPushButton *>(u"goTo_drivers"_s));
  stage->edit(l.routes[0]);
  settle(2);
  // a bus and a driver no longer listed still show; the fare shows whole
  EXPECT_EQ(live<KvPicker>(stage, "routeBus")->shownText(), u"GONE-1"_s);
  EXPECT_EQ(live<KvPicker>(stage, "routeDriver")->shownText(), u"Left"_s);
  EXPECT_EQ(stage->fareField()->text(), u"1200"_s);
  QTest::keyClicks(stage->fareField(), u"x."_s); // whole rupees: the field keeps its digits only
  EXPECT_EQ(stage->fareField()->text(), u"1200"_s);
  EXPECT_EQ(live<KvPicker>(stage, "routeStopPick")->hintText(), u"No stops yet"_s);
  stage->addStop();
  EXPECT_EQ(stage->errorText(), u"Pick a stop to add."_s);
  // The driver Left is not on the list, so no phone can be found for him and driver_phone goes out
  // as null.
  test::run(stage->save());
  // an edit sends the stops back as they came, coordinates too, and no is_active; the fare
  // field was not touched, so the stored fare goes back as it is
  EXPECT_EQ(sent("PATCH", u"/api/erp/transport/routes/7"_s).dump(),
            R"({"name":"Old","vehicle_no":"GONE-1","driver_name":"Left","driver_phone":null,)"
            R"("stops":[{"name":"A","time":"7:5","lat":12.9,"lng":77.5},{"name":"B","time":null}],"fare":1200.5})");
  EXPECT_FALSE(stage->editing());
  delete stage;
}

TEST_F(WizardScreens, StudentsStageDropFollowsPickupAndARouteChangeClearsBoth) {
  // The bus is stored as "ka-01" with its seats as text, while the route says "KA-01". The seat
  // count below comes out right only if the numbers are matched without regard to case and "32" is
  // read as a number.
  WizardLists l = listsOf(R"([{"data":{"number":"ka-01","seats":"32"}}])", R"([])", R"([])",
                          R"([{"id":"r1","name":"North","vehicle_no":"KA-01","stops":[{"name":"A"},{"name":"B"}]},
                              {"id":"r2","name":"South","stops":[]}])",
                          R"([{"student_id":"st1","route_id":"r1","student_name":"Asha","stop_name":"A","admission_no":"A-1"},
                              {"student_id":"st2","route_id":"r2","student_name":"Ben"}])");
  auto *stage = new StudentsStage(l, [](QString) {}, []() -> QCoro::Task<void> { co_return; }, &sw.window);
  stage->show();
  // The first route is chosen on opening, without any click.
  EXPECT_EQ(stage->routeId(), u"r1"_s);
  const QStringList shown = e2e::shownTexts(stage);
  EXPECT_TRUE(shown.contains(u"On North (1 of 32 seats)"_s));
  // Asha's assignment has only a pickup stop, so the drop shown is the pickup again.
  EXPECT_TRUE(shown.contains(u"Pickup: A · Drop: A · A-1"_s));
  StudentRecord ben;
  ben.id = u"st2"_s;
  ben.firstName = u"Ben"_s;
  stage->chooseChild(ben);
  // The child was only given an id and a name; that he already rides on South comes from the
  // assignments list.
  EXPECT_EQ(stage->childText(), u"Ben (on South)"_s);
  stage->choosePickup(u"B"_s);
  EXPECT_EQ(stage->drop(), u"B"_s);
  test::run(stage->add());
  // The drop equals the pickup here, and the body then names the one stop only.
  EXPECT_EQ(sent("POST", u"/api/erp/transport/assignments"_s).dump(), R"({"student_id":"st2","route_id":"r1","stop_name":"B"})");
  // a picked drop stays when the pickup changes; another route empties both, the child stays
  stage->chooseChild(ben);
  stage->chooseDrop(u"A"_s);
  stage->choosePickup(u"B"_s);
  EXPECT_EQ(stage->drop(), u"A"_s);
  stage->chooseRoute(u"r2"_s);
  settle(2);
  EXPECT_EQ(stage->pickup(), u""_s);
  EXPECT_EQ(stage->drop(), u""_s);
  // South has no bus, so there is no seat total to show. Ben is still counted there because this
  // test's reload callback does nothing and the lists stay as they were.
  EXPECT_TRUE(e2e::shownTexts(stage).contains(u"On South (1)"_s));
  EXPECT_EQ(live<KvPicker>(stage, "studentsPickup")->hintText(), u"This route has no stops"_s);
  // The detail is only a blank, which must not end up as an empty error: the stage falls back to
  // its own sentence.
  sw.fake->reply("DELETE", u"/api/erp/transport/assignments/st2"_s, 500, Json{{"detail", " "}});
  live<QToolButton>(stage, "studentsRemove")->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return !stage->errorText().isEmpty(); }));
  EXPECT_EQ(stage->errorText(), u"Could not take the child off"_s);
  delete stage;
}

TEST_F(WizardScreens, GpsCardStartsFromTheBusTrackerAndSavesEveryStop) {
  // The stage asks for the provider's status once it is up, so the answer has to be scripted
  // before it is built.
  sw.fake->reply("GET", u"/api/erp/transport/gps-status"_s, 200,
                 Json{{"connected", false}, {"label", "Trackly"}, {"reason", "No key yet."}, {"device_hint", " The IMEI. "}});
  // Neither route has a tracker of its own. North's card takes IMEI-1 from the record of bus
  // KA-01, and South's bus holds the stored blank.
  WizardLists l = listsOf(R"([{"data":{"number":"KA-01","gpsId":"IMEI-1"}},{"data":{"number":"KA-02","gpsId":"N/A"}}])", R"([])",
                          R"([])",
                          R"([{"id":"r1","name":"North","vehicle_no":"KA-01","stops":[{"name":"A","time":"07:00","lat":12.5,"lng":77.5},{"name":"B"}]},
                              {"id":"r2","name":"South","vehicle_no":"KA-02","stops":[]}])",
                          R"([])");
  int reloads = 0;
  auto *stage = new GpsStage(l, [](QString) {}, [&reloads]() -> QCoro::Task<void> {
    ++reloads;
    co_return;
  }, &sw.window);
  stage->show();
  settle(4);
  EXPECT_EQ(stage->providerText(), u"GPS provider: Trackly, not connected yet. No key yet. You can link trackers and place stops "
                                   u"now; positions start once it is connected."_s);
  RouteGpsCard *north = stage->card(u"r1"_s);
  ASSERT_TRUE(north);
  EXPECT_EQ(north->device()->text(), u"IMEI-1"_s);
  EXPECT_TRUE(e2e::shownTexts(north).contains(u"Taken from this bus's record on Manage Vehicle Detail."_s));
  EXPECT_TRUE(e2e::shownTexts(north).contains(u"The IMEI."_s));
  EXPECT_TRUE(e2e::shownTexts(north).contains(u"1 of 2 stops placed"_s));
  EXPECT_EQ(stage->card(u"r2"_s)->device()->text(), u""_s); // "N/A" is no tracker
  EXPECT_TRUE(e2e::shownTexts(stage->card(u"r2"_s)).contains(u"This route has no stops yet."_s));
  // A latitude without a longitude is half a position, so the save is refused before any request
  // is made. Adding the longitude below makes the same save pass.
  QTest::keyClicks(north->latitude(1), u"13"_s);
  test::run(north->save());
  EXPECT_TRUE(north->errorText().startsWith(u"Give \"B\" a latitude"_s));
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/transport/routes/r1"_s), 0);
  QTest::keyClicks(north->longitude(1), u"77.6"_s);
  test::run(north->save());
  // The whole stop list is sent, with A's place unchanged. B never had a time, so it goes as null,
  // and the typed 13 travels as the decimal number 13.0.
  EXPECT_EQ(sent("PATCH", u"/api/erp/transport/routes/r1"_s).dump(),
            R"({"gps_device_id":"IMEI-1","stops":[{"name":"A","time":"07:00","lat":12.5,"lng":77.5},{"name":"B","time":null,"lat":13.0,"lng":77.6}]})");
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(north->saveButton()->text(), u"Saved"_s);
  // Typing after a save turns the button back from "Saved", so it never claims that unsaved text
  // is stored. The field now reads IMEI-17.
  QTest::keyClicks(north->device(), u"7"_s);
  EXPECT_EQ(north->saveButton()->text(), u"Save this route"_s);
  // a reload keeps the typed texts and shows the route's own tracker
  l.routes[0]["gps_device_id"] = "IMEI-1";
  // The card must be the same object as before. Building a new one would lose the typed 7, while
  // the "Tracker linked" note still has to follow the fresh list.
  stage->setLists(l);
  EXPECT_EQ(stage->card(u"r1"_s), north);
  EXPECT_EQ(north->device()->text(), u"IMEI-17"_s);
  EXPECT_TRUE(e2e::shownTexts(north).contains(u"Tracker linked"_s));
  delete stage;
}

// ---- drivers ---------------------------------------------------------------------------------

struct DriversScreen : WizardScreens {
  // This method hides the fixture's list of the same name. The drivers screen reads its routes and
  // staff from one reply of its own, not from the driver records.
  void drivers(const Json &reply) { sw.fake->reply("GET", u"/api/erp/transport/drivers"_s, 200, reply); }
};

TEST_F(DriversScreen, LoginPickerSendsOnlyAChangeAndTheRuleIsBounded) {
  drivers(readJson(R"({"routes":[{"route_id":"r1","name":"North","vehicle_no":"KA-01","driver_name":"Ravi","driver_phone":null,
                           "driver_staff_id":"st9","stops":3,"stops_located":1,"trip_running":true},
                          {"route_id":"r2","name":"South","stops":0,"stops_located":0}],
                "staff":[{"staff_id":"st9","name":"Meena","designation":"Teacher"},{"staff_id":"st5","name":"Arun","designation":"null"}]})"));
  // Each alert lacks something: the first has no distance and shows a dash, the second has no time
  // and gives its recipients as text. 02:00 UTC is shown as 07:30 am, Indian time.
  sw.fake->reply("GET", u"/api/erp/transport/alerts?days=7"_s, 200,
                 readJson(R"([{"stop":"Gate","route":"North","direction":"pickup","recipients":1,"sent_at":"2026-12-29T02:00:00Z"},
                       {"stop":"Park","route":"North","direction":"drop","distance_m":300,"recipients":"2"}])"));
  auto *s = open(new TransportDriversScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // Without a stored rule the screen starts with alerts on and a distance of 1000 metres.
  EXPECT_TRUE(s->alertsOn()); // no rule in the reply
  EXPECT_EQ(s->nearField()->text(), u"1000"_s);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Stops on the map: 1 of 3 (place them in Bus & Student Tracking)"_s));
  EXPECT_TRUE(shown.contains(u"Stops on the map: 0 of 0"_s));
  EXPECT_TRUE(shown.contains(u"Driver (as typed): Ravi"_s));
  EXPECT_TRUE(shown.contains(u"Trip running"_s));
  EXPECT_TRUE(shown.contains(u"North · pickup\n— m away · 1 family · 29 Dec, 07:30 am"_s));
  EXPECT_TRUE(shown.filter(u"300 m away · 2 families"_s).size());
  // The first picker belongs to North, the first route in the reply; value(0) gives null instead
  // of failing when there is none.
  KvPicker *login = s->findChildren<KvPicker *>(u"driverLogin"_s).value(0);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->shownText(), u"Meena (Teacher)"_s);
  KvComboBox *combo = login->combo();
  EXPECT_NE(combo->findText(u"Arun"_s), -1); // a designation "null" is none
  // the login the route already has sends nothing
  combo->setCurrentIndex(combo->findText(u"Meena (Teacher)"_s));
  // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
  // user, so the test emits it itself.
  Q_EMIT combo->activated(combo->currentIndex());
  settle(2);
  EXPECT_EQ(sw.fake->count("PUT", u"/api/erp/transport/routes/r1/driver"_s), 0);
  sw.fake->reply("PUT", u"/api/erp/transport/routes/r1/driver"_s, 200, Json{{"driver_staff_id", nullptr}});
  combo->setCurrentIndex(combo->findText(u"No login"_s));
  Q_EMIT combo->activated(combo->currentIndex());
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Driver login removed"; }));
  // Removing a login sends an explicit null rather than leaving the key out.
  EXPECT_EQ(sent("PUT", u"/api/erp/transport/routes/r1/driver"_s).dump(), R"({"staff_id":null})");

  for (const char *refused : {"99", "10001", "abc", ""}) {
    // Clearing first makes sure the message comes from this round and is not left over from the
    // one before.
    clearLastSnack();
    s->nearField()->setText(QString::fromLatin1(refused));
    test::run(s->saveRule());
    EXPECT_EQ(lastSnack(), u"Give a distance between 100 and 10,000 metres"_s) << refused;
  }
  EXPECT_EQ(sw.fake->count("PUT", u"/api/erp/settings/transport_alerts"_s), 0);
  // Both limits are allowed, and fractions are sent as typed without rounding.
  const struct {
    const char *typed, *sent;
  } accepted[] = {{"100", "100"}, {"10000", "10000"}, {"250.5", "250.5"}, {"250.125", "250.125"}};
  for (const auto &a : accepted) {
    // The switch is turned off again in each round because the reload after a save finds no rule
    // in the reply and puts it back on.
    s->alertsSwitch()->setChecked(false);
    s->nearField()->setText(QString::fromLatin1(a.typed));
    test::run(s->saveRule());
    EXPECT_EQ(sent("PUT", u"/api/erp/settings/transport_alerts"_s).dump(),
              std::string(R"({"value":{"enabled":false,"near_metres":)") + a.sent + "}}")
        << a.typed;
  }
  // the reload after a save writes the stored rule back over the switch
  EXPECT_TRUE(s->alertsOn());
}

TEST_F(DriversScreen, AReplyThatIsNoObjectFailsWithTheScreensSentence) {
  // The request itself succeeds with status 200; only the shape of the reply is wrong. The screen
  // must treat that as a failed load and not as a school without routes.
  sw.fake->reply("GET", u"/api/erp/transport/drivers"_s, 200, Json::array());
  auto *s = open(new TransportDriversScreen);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_EQ(*s->error(), u"Could not load the routes and drivers."_s);
}

} // namespace
} // namespace kavrel::hostel
