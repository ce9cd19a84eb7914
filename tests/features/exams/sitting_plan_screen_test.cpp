// The sitting plan on a scripted service: every page of stored plans is read, a stored plan is
// restored and updated in place, a new one is created, and the record holds what was seated.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/sitting_plan_screen.h"
#include "support/json_literal.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Each test starts with class c5 and section sA chosen and the stored plans read. The tests then
// differ in the exam they pick: e1 has a stored plan for this section, e2 has one for another
// section only.
struct Seating : ::testing::Test {
  ScopedWindow sw;
  SittingPlanScreen *screen = nullptr;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    auto base = sw.fake->handler;
    // The lambda owns a copy of the earlier handler and uses it for unknown paths. The checks run
    // from top to bottom, so the GET branch for sitting plans must stay above the catch-all for
    // the same path, or reads would get the answer meant for writes.
    sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto json = [](const Json &j) { return test::Scripted{200, QByteArray::fromStdString(j.dump())}; };
      if (path.startsWith(u"/api/erp/classes"_s)) return {200, R"({"items": [{"id": "c5", "name": "Class 5"}]})"};
      if (path.startsWith(u"/api/erp/sections"_s))
        return {200, R"({"items": [{"id": "sA", "name": "A", "class_id": "c5"}], "meta": {"pages": 1}})"};
      if (path.startsWith(u"/api/erp/academic-years"_s)) return {200, R"({"items": [{"id": "y1", "name": "2026-27", "is_current": true}]})"};
      // Hall A's capacity is a number and Hall B's is text, so counting free seats has to read
      // both forms.
      if (path.startsWith(u"/api/erp/records/exam-hall-detail"_s))
        return {200, R"({"items": [{"id": "h1", "data": {"name": "Hall A", "capacity": 3}},
                                  {"id": "h2", "data": {"name": "Hall B", "capacity": "40"}}]})"};
      if (path.startsWith(u"/api/erp/records/exam-hall-plan"_s))
        return {200, R"({"items": [{"id": "p1", "data": {"name": "Term 1 seating"}}]})"};
      if (path.startsWith(u"/api/erp/exams"_s))
        return {200, R"({"items": [{"id": "e1", "name": "Half Yearly"}, {"id": "e2", "name": "Unit Test"}]})"};
      // Names run against roll numbers: st1 has roll 1 and the name S5, st5 has roll 5 and the
      // name S1. Sorting by name and by roll therefore puts different students first.
      if (path.startsWith(u"/api/erp/students"_s)) {
        Json rows = Json::array();
        for (int i = 1; i <= 5; ++i)
          rows.push_back(Json{{"id", "st" + std::to_string(i)}, {"first_name", "S" + std::to_string(6 - i)},
                              {"admission_no", "A" + std::to_string(i)}, {"roll_no", std::to_string(i)}});
        return json(Json{{"items", rows}, {"meta", {{"pages", 1}}}});
      }
      if (path.startsWith(u"/api/erp/records/exam-sitting-plan"_s) && r.method == "GET") {
        // the second page holds this section's stored plan and another section's seats in Hall B
        if (path.contains(u"offset=100"_s))
          return json(Json{{"items", {J(R"({"id": "sp1", "data": {"exam_id": "e1", "section_id": "sA", "hall_plan_id": "p1",
                  "halls": [{"id": "h1"}], "allocations": [{"hall_id": "h1", "hall_name": "Hall A", "seat_no": 1}]}})"),
                                      J(R"({"id": "sp2", "data": {"exam_id": "e2", "section_id": "sB",
                  "allocations": [{"hall_id": "h2"}, {"hall_id": "h2"}]}})")}},
                           {"meta", {{"pages", 2}}}});
        // A full page of 100 plans for an exam that is not in the list. They match nothing, so the
        // plan to restore can only come from the request with offset=100.
        Json filler = Json::array();
        for (int i = 0; i < 100; ++i) filler.push_back(Json{{"id", "x" + std::to_string(i)}, {"data", {{"exam_id", "old"}}}});
        return json(Json{{"items", filler}, {"meta", {{"pages", 2}}}});
      }
      // Creating and updating get this same answer, so a test tells them apart by the recorded
      // method and path.
      if (path.startsWith(u"/api/erp/records/exam-sitting-plan"_s)) return {200, R"({"id": "new"})"};
      return base(r);
    };
    screen = new SittingPlanScreen;
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(40);
    // The section belongs to c5, so the class is chosen first. The longer settle lets the reads
    // that follow finish before a test picks an exam.
    screen->chooseClass(u"c5"_s);
    screen->chooseSection(u"sA"_s);
    settle(60);
  }
  QPushButton *button(const QString &name) const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the controls of earlier draws
    return screen->findChild<QPushButton *>(name);
  }
  // The pointers lead into the fake's own request list and are not copies, so the tests call this
  // again after each save instead of keeping an old result.
  std::vector<const HttpRequest *> writes() const {
    std::vector<const HttpRequest *> out;
    for (const auto &r : sw.fake->requests)
      if (r.method != "GET" && test::FakeTransport::pathOf(r).contains(u"exam-sitting-plan"_s)) out.push_back(&r);
    return out;
  }
};

TEST_F(Seating, AStoredPlanPastTheFirstPageIsRestoredAndUpdated) {
  // The 100 fillers of the first page plus the two plans of the second.
  ASSERT_EQ(screen->storedPlans().size(), 102u);
  screen->pickExam(u"e1"_s);
  // The tick comes from the halls list of sp1, and the single seat below from its allocations,
  // without generate being called.
  EXPECT_EQ(screen->ticked(), QStringList{u"h1"_s});
  ASSERT_TRUE(screen->allocations());
  EXPECT_EQ(screen->allocations()->size(), 1u);
  auto *save = button(u"savePlan"_s);
  ASSERT_TRUE(save && save->isEnabled());
  test::run(screen->save());
  ASSERT_EQ(writes().size(), 1u);
  // The restored plan carries its id, so saving addresses sp1 and creates no second record.
  EXPECT_EQ(writes()[0]->method, "PATCH");
  EXPECT_EQ(test::FakeTransport::pathOf(*writes()[0]), u"/api/erp/records/exam-sitting-plan/sp1"_s);
  EXPECT_EQ(lastSnack(), u"Sitting plan saved"_s);
}

TEST_F(Seating, GenerateSeatsInTickOrderAndANewPlanIsPosted) {
  screen->pickExam(u"e2"_s);
  // The stored plan for e2 belongs to section sB, so nothing is restored for sA, though its two
  // seats still count against Hall B: 40 - 2 = 38.
  EXPECT_FALSE(screen->allocations());
  const Json &hallB = screen->halls()[1];
  EXPECT_EQ(screen->freeSeats(hallB), 38); // another section holds two seats for this exam
  // Hall B is ticked first although it stands second in the list. Its 38 free seats hold all 5
  // students, so Hall A ends with none seated.
  screen->toggleHall(u"h2"_s, true);
  screen->toggleHall(u"h1"_s, true);
  screen->setOrder(u"Roll No"_s);
  screen->generate();
  ASSERT_TRUE(screen->allocations());
  EXPECT_EQ((*screen->allocations())[0]["hall_id"], "h2");
  EXPECT_EQ((*screen->allocations())[0]["student_id"], "st1");
  screen->setOrder(u"Name"_s); // the seats go until Generate runs again
  EXPECT_FALSE(screen->allocations());
  screen->generate();
  // S1 is the name of st5, so the first seat has really changed hands from st1.
  EXPECT_EQ((*screen->allocations())[0]["student_name"], "S1");
  test::run(screen->save());
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0]->method, "POST");
  const Json data = test::FakeTransport::bodyOf(*writes()[0])["data"];
  // Json keeps keys in the order they were added, so comparing the two lists checks the names of
  // the fields and their order, and that no other field is sent.
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"exam_id", "exam_name", "section_id", "section_label", "hall_plan_id", "hall_plan_name",
                                            "sort_by", "halls", "allocations", "generated_at"}));
  EXPECT_EQ(data["section_label"], "Class 5 · Section A");
  // No hall plan was chosen, and the key is sent as null instead of being left out.
  EXPECT_EQ(data["hall_plan_id"], nullptr);
  // Halls go out in tick order, each with its capacity in the form it was read, so "40" stays text
  // and 3 stays a number.
  EXPECT_EQ(data["halls"], J(R"([{"id": "h2", "name": "Hall B", "capacity": "40", "seated": 5},
                                 {"id": "h1", "name": "Hall A", "capacity": 3, "seated": 0}])"));
  EXPECT_TRUE(QString::fromStdString(data["generated_at"].get<std::string>()).endsWith(u'Z'));
}

// Hall A has 3 free seats for 5 students. The seat sp1 holds there is for e1, so it does not
// reduce the number for e2.
TEST_F(Seating, TooFewSeatsRefusesAndSendsNothing) {
  screen->pickExam(u"e2"_s);
  screen->toggleHall(u"h1"_s, true);
  screen->generate();
  EXPECT_EQ(screen->message().value_or(QString()),
            u"The selected halls have 3 free seats but the section has 5 students — add another hall."_s);
  EXPECT_FALSE(screen->allocations());
  // Generate left no allocations, and saving without them must not reach the service at all.
  test::run(screen->save());
  EXPECT_TRUE(writes().empty());
}

} // namespace
} // namespace kavrel::exams
