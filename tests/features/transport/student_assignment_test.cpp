// Putting a student on a route: the picker's search, the stops that follow each other, the
// checks before sending, the body sent, and the mapping removed by the student's id.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/common/platform_widgets.h"
#include "features/transport/assign_sheet.h"
#include "features/transport/assign_student_screen.h"
#include "features/transport/transport_student_picker.h"
#include "support/fake_plugins.h"
#include "features/transport/transport_fixture.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

// Covers the student picker's matching and the request body as plain functions, then the two ways
// to put a student on a route: the full screen and the sheet opened for one route. The fixture
// loads two routes, one existing mapping and one vehicle, so the seat line, the list of mappings
// and the checks have data to work on. Both forms name the first missing choice as their problem,
// and once the choices are complete they post to the same address and show the server's refusal or
// close the step.
StudentRecord student(const char *id, const char *first, const char *adm) {
  StudentRecord s;
  s.id = QString::fromLatin1(id);
  s.firstName = QString::fromLatin1(first);
  s.admissionNo = QString::fromLatin1(adm);
  return s;
}

TEST(StudentPicker, MatchesNameOrAdmissionAnyCaseAtMostTheCap) {
  std::vector<StudentRecord> all;
  // The pointer from constData() lives until the end of this full statement, which is enough
  // because student() copies the text into a QString.
  for (int i = 0; i < 250; ++i) all.push_back(student("x", "Asha", QString(u"A-%1"_s).arg(i).toLatin1().constData()));
  all.push_back(student("k", "Kiran", ""));
  // Blank text filters nothing, so all 251 students match and the cap cuts them to 200.
  EXPECT_EQ(matchingStudents(all, u"   "_s).size(), 200u);
  EXPECT_EQ(matchingStudents(all, u"KIR"_s).size(), 1u);
  // A-24 itself and the ten from A-240 to A-249 make 11.
  EXPECT_EQ(matchingStudents(all, u"a-24"_s).size(), 11u); // … A-249
  // Kiran has an empty admission number, so the separator is dropped with it.
  EXPECT_EQ(studentChoice(all.back()), u"Kiran");
  EXPECT_EQ(studentChoice(all.front()), u"Asha · A-0");
}

TEST(StudentAssignment, BodyLeavesOutEmptyAndRepeatedStops) {
  // A drop equal to the pickup adds nothing, so drop_stop_name is left out; the next check shows
  // it sent once the two differ.
  EXPECT_EQ(assignmentBody(u"s1"_s, u"r1"_s, u"Gate"_s, u"Gate"_s), (Json{{"student_id", "s1"}, {"route_id", "r1"}, {"stop_name", "Gate"}}));
  EXPECT_EQ(assignmentBody(u"s1"_s, u"r1"_s, u"Gate"_s, u"Market"_s)["drop_stop_name"], "Market");
  EXPECT_EQ(assignmentBody(u"s1"_s, u"r1"_s, {}, {}), (Json{{"student_id", "s1"}, {"route_id", "r1"}}));
}

// Route 1 says "KA-01" while the vehicle record says "ka-01" with one seat, so the seat line
// depends on matching numbers whatever their case. Route 2's KA-99 has no record, which gives the
// unknown capacity.
struct AssignScreen : test::WithFakePlugins {
  test::ScopedWindow sw;
  AssignStudentScreen *s = nullptr;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
    const Json routes = Json::array(
        {Json{{"id", "r1"}, {"name", "Route 1"}, {"vehicle_no", "KA-01"}, {"fare", "900"},
              {"stops", Json::array({Json{{"name", "Gate"}, {"time", "07:10"}}, Json{{"name", "Market"}, {"time", nullptr}}})}},
         Json{{"id", "r2"}, {"name", "Route 2"}, {"vehicle_no", "KA-99"}, {"stops", Json::array()}}});
    sw.fake->reply("GET", u"/api/erp/transport/routes?limit=100&offset=0"_s, 200, routes);
    sw.fake->reply("GET", u"/api/erp/transport/assignments?limit=100&offset=0"_s, 200,
                   Json::array({Json{{"id", "a1"}, {"route_id", "r1"}, {"student_id", "s7"}, {"student_name", "Ravi"}, {"stop_name", "Gate"}, {"drop_stop_name", nullptr}}}));
    sw.fake->reply("GET", u"/api/erp/records/transport-vehicle?limit=100"_s, 200,
                   Json::array({Json{{"id", "v"}, {"data", {{"number", "ka-01"}, {"seats", 1}}}}}));
    s = new AssignStudentScreen(&sw.window);
    s->resize(900, 800);
    s->show();
    for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
    settle(4);
  }
  QStringList texts() {
    QStringList out;
    for (QLabel *l : s->findChildren<QLabel *>())
      if (l->isVisibleTo(s)) out << l->text();
    return out;
  }
};

TEST_F(AssignScreen, StopsFollowEachOtherAndARouteChangeResetsThem) {
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  s->chooseRoute(u"r1"_s);
  s->choosePickup(u"Gate"_s);
  // Until a drop is chosen by hand, it takes the pickup's value.
  EXPECT_EQ(s->drop(), u"Gate");
  s->chooseDrop(u"Market"_s);
  // Going to Market and back to Gate would leave the drop at Gate if it still followed the pickup.
  s->choosePickup(u"Market"_s);
  s->choosePickup(u"Gate"_s);
  EXPECT_EQ(s->drop(), u"Market"); // picked by hand, kept
  settle(2);
  // one seat, one taken: full, still allowed
  EXPECT_TRUE(texts().contains(u"Route 1 runs KA-01 · 1 of 1 seats taken · ₹900 is billed to each student assigned"_s))
      << texts().join(u" | "_s).toStdString();
  // a mapping without a drop stop shows its pickup as the drop
  EXPECT_TRUE(texts().contains(u"Route 1 · Pickup: Gate · Drop: Gate"_s));
  s->chooseRoute(u"r2"_s);
  // Route 2 has no stops, so Gate and Market must not linger from route 1.
  EXPECT_TRUE(s->pickup().isEmpty());
  EXPECT_TRUE(s->drop().isEmpty());
  settle(2);
  EXPECT_TRUE(texts().contains(u"Route 2 runs KA-99 · seat capacity unknown — set it on Manage Vehicle Detail"_s));
  EXPECT_TRUE(texts().contains(u"No data available in table"_s));
}

TEST_F(AssignScreen, ChecksInOrderThenSendsAStoplessRouteWithoutStopsAndRemovesByStudent) {
  test::run(s->assign());
  EXPECT_EQ(s->problem(), u"Please select a route.");
  s->chooseRoute(u"r1"_s);
  test::run(s->assign());
  EXPECT_EQ(s->problem(), u"Please select a student.");
  s->chooseStudent(student("s1", "Asha", "A-1"));
  test::run(s->assign());
  EXPECT_EQ(s->problem(), u"Please select the pickup stop.");

  // The student chosen above survives the change of route, as the body sent below shows, and a
  // route with no stops asks for no pickup.
  s->chooseRoute(u"r2"_s);
  sw.fake->reply("POST", u"/api/erp/transport/assignments"_s, 201, Json{{"id", "a2"}});
  test::run(s->assign());
  EXPECT_FALSE(s->problem());
  const Json sent = lastBody(*sw.fake);
  EXPECT_EQ(sent, (Json{{"student_id", "s1"}, {"route_id", "r2"}}));
  EXPECT_EQ(lastSnack(), u"Student assigned ✓");

  s->chooseRoute(QString());
  sw.fake->reply("DELETE", u"/api/erp/transport/assignments/s7"_s, 200, Json{{"ok", true}});
  // The address ends in s7, the mapping's student_id, not in its own id a1. No route is selected
  // at this point, so the removal rests on the mapping alone.
  test::run(s->unassign(s->data().assignments.front()));
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/transport/assignments/s7"_s), 1);
}

TEST_F(AssignScreen, AFailedAssignmentKeepsTheFormAndShowsTheServersSentence) {
  s->chooseRoute(u"r1"_s);
  s->chooseStudent(student("s1", "Asha", "A-1"));
  s->choosePickup(u"Market"_s);
  sw.fake->reply("POST", u"/api/erp/transport/assignments"_s, 422, Json{{"detail", "This bus is full."}});
  test::run(s->assign());
  EXPECT_EQ(s->problem(), u"This bus is full.");
  // The refused choice stays in the form, so the user can change it or try again without starting
  // over.
  EXPECT_EQ(s->pickup(), u"Market");
  EXPECT_EQ(s->drop(), u"Market");
}

TEST_F(AssignScreen, TheRoutesListSheetChecksItsChoicesAndSendsThePickupAlone) {
  auto *sheet = new AssignSheet(s->data().routes.front(), s->data(), &sw.window);
  sheet->open();
  settle(2);
  const PlatformHint *hint = sheet->findChild<PlatformHint *>(u"seatHint"_s);
  ASSERT_TRUE(hint);
  // The same fullness and fare as on the screen, without the route and bus in front. A full bus is
  // a notice here too: the submit below still goes through.
  EXPECT_EQ(hint->accessibleName(), u"1 of 1 seats taken · ₹900 is billed to each student assigned");
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), u"Pick a student.");
  sheet->chooseStudent(student("s1", "Asha", "A-1"));
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), u"Pick the pickup stop.");
  sheet->choosePickup(u"Market"_s);
  sw.fake->reply("POST", u"/api/erp/transport/assignments"_s, 201, Json{{"id", "a3"}});
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  const Json sent = lastBody(*sw.fake);
  // Unlike the screen, the sheet is given no drop, and the body has no drop_stop_name.
  EXPECT_EQ(sent, (Json{{"student_id", "s1"}, {"route_id", "r1"}, {"stop_name", "Market"}}));
}

} // namespace
} // namespace kavrel::transport
