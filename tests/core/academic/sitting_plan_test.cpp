/*
 * Covers seating a section of students in exam halls, from raw hall and plan records to numbered
 * seats. hallFreeSeats works out what other sections leave open, seatingOrder lines the students
 * up, and allocateSeats fills the halls in turn or returns a message saying why it can't. The
 * remaining helpers pick the usable halls and find or summarise a stored plan.
 */
#include "core/academic/sitting_plan.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
QString SittingPlanQ(const char *utf8) { return QString::fromUtf8(utf8); }

std::vector<Json> students(int n) {
  std::vector<Json> out;
  // Ids and names count from 1, so the student at index 2 is "3".
  for (int i = 1; i <= n; ++i) out.push_back(Json{{"student_id", std::to_string(i)}, {"student_name", "S" + std::to_string(i)}});
  return out;
}
} // namespace

TEST(SittingPlan, SeatsFillTheHallsInTheirGivenOrder) {
  // The number in each hall is its free seats, and Hall B goes first because it is listed first,
  // not by name.
  const SeatingResult r = allocateSeats({{u"b"_s, u"Hall B"_s, 3}, {u"a"_s, u"Hall A"_s, 5}}, students(6));
  ASSERT_TRUE(r.allocations);
  EXPECT_FALSE(r.message);
  ASSERT_EQ(r.allocations->size(), 6u);
  EXPECT_EQ((*r.allocations)[2], J(R"({"hall_id": "b", "hall_name": "Hall B", "seat_no": 3, "student_id": "3", "student_name": "S3"})"));
  EXPECT_EQ((*r.allocations)[3]["hall_id"], "a");
  // Seat numbers restart in each hall: Hall B takes students 1 to 3, so student 6 gets seat 3 of
  // Hall A.
  EXPECT_EQ((*r.allocations)[5]["seat_no"], 3);
}

TEST(SittingPlan, RefusalsNameWhatIsMissing) {
  const std::pair<SeatingResult, const char *> cases[] = {
      {allocateSeats({}, students(2)), "Tick at least one exam hall to seat the section in."},
      {allocateSeats({{u"a"_s, u"A"_s, 5}}, {}), "This section has no students to seat."},
      {allocateSeats({{u"a"_s, u"A"_s, 1}, {u"b"_s, u"B"_s, 0}}, students(2)),
       "The selected halls have 1 free seat but the section has 2 students — add another hall."},
      {allocateSeats({{u"a"_s, u"A"_s, 0}}, students(5)),
       "The selected halls have 0 free seats but the section has 5 students — add another hall."},
  };
  // A result carries either seats or a message, not both, and a shortage seats nobody instead of
  // part of the section.
  for (const auto &[r, want] : cases) {
    EXPECT_EQ(r.message.value_or(QString()), SittingPlanQ(want));
    EXPECT_FALSE(r.allocations);
  }
}

TEST(SittingPlan, FreeSeatsTakeOffOnlyOtherSectionsOfTheSameExam) {
  std::vector<Json> plans;
  Json seats = Json::array();
  for (int i = 0; i < 10; ++i) seats.push_back(Json{{"hall_id", "h1"}});
  // Each of the three plans fills ten seats of h1, but only this one counts. The section's own
  // plan is left out because planning again replaces it, and e2 is a different exam.
  plans.push_back(Json{{"data", {{"exam_id", "e1"}, {"section_id", "other"}, {"allocations", seats}}}});
  plans.push_back(Json{{"data", {{"exam_id", "e1"}, {"section_id", "mine"}, {"allocations", seats}}}});
  plans.push_back(Json{{"data", {{"exam_id", "e2"}, {"section_id", "other"}, {"allocations", seats}}}});
  // A record without data must be passed over without upsetting the count.
  plans.push_back(Json{{"id", "broken"}});
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": 40})"), plans, u"e1"_s, u"mine"_s), 30);
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": "40"})"), plans, u"e1"_s, u"mine"_s), 30);
  // An unreadable capacity counts as 0, so the hall offers no seats.
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": "forty"})"), plans, u"e1"_s, u"mine"_s), 0);
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": 5})"), plans, u"e1"_s, u"mine"_s), 0); // over full
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": 12.9})"), {}, u"e1"_s, u"mine"_s), 12);
  // Huge capacities are capped at 2^30, which keeps the value within an int.
  EXPECT_EQ(hallFreeSeats(J(R"({"id": "h1", "capacity": 1e300})"), {}, u"e1"_s, u"mine"_s), 1 << 30);
}

TEST(SittingPlan, RollOrderIsNumericWithTheUnnumberedLast) {
  std::vector<Json> rows{J(R"({"student_name": "c", "roll_no": "10"})"), J(R"({"student_name": "a"})"),
                         J(R"({"student_name": "b", "roll_no": " 2 "})"), J(R"({"student_name": "d", "roll_no": "x"})")};
  // Compared as text, "10" would come before "2". A missing roll number and the unreadable "x"
  // both count as unnumbered.
  const auto byRoll = seatingOrder(rows, u"Roll No"_s);
  EXPECT_EQ(byRoll[0]["student_name"], "b");
  EXPECT_EQ(byRoll[1]["student_name"], "c");
  EXPECT_EQ(byRoll[2]["student_name"], "a"); // unnumbered keep their order
  EXPECT_EQ(seatingOrder(rows, u"Name"_s)[0]["student_name"], "a");
}

TEST(SittingPlan, HallsAndTheStoredPlan) {
  const std::vector<Json> records{J(R"({"id": 1, "data": {"name": "b", "capacity": 5}})"),
                                  J(R"({"id": 2, "data": {"name": "B", "enabled": false}})"),
                                  J(R"({"id": 3, "data": {"name": ""}})"), J(R"({"id": 4, "data": {"name": "A"}})")};
  // The disabled hall and the one with no name are left out.
  const auto halls = seatingHalls(records);
  ASSERT_EQ(halls.size(), 2u);
  EXPECT_EQ(halls[0]["name"], "A"); // character codes: capitals first
  EXPECT_EQ(halls[1]["id"], "1");
  // namedRecords asks only for a name, so the disabled hall stays in.
  EXPECT_EQ(namedRecords(records).size(), 3u);
  // The result follows the order of the chosen ids, not of the halls, and drops "gone", which
  // matches no hall. A hall without a capacity reports null, not 0.
  const Json seated = seatedHalls({u"1"_s, u"4"_s, u"gone"_s}, halls, J(R"([{"hall_id": "1"}, {"hall_id": "1"}])"));
  EXPECT_EQ(seated, J(R"([{"id": "1", "name": "b", "capacity": 5, "seated": 2}, {"id": "4", "name": "A", "capacity": null, "seated": 0}])"));
  const std::vector<Json> plans{J(R"({"id": "p1", "data": {"exam_id": "e", "section_id": "s"}})")};
  // The returned pointer refers into the caller's vector, so it is valid only while that vector is
  // alive and unchanged.
  EXPECT_EQ(storedPlanOf(plans, u"e"_s, u"s"_s), &plans[0]);
  EXPECT_EQ(storedPlanOf(plans, u"e"_s, u"t"_s), nullptr);
}
