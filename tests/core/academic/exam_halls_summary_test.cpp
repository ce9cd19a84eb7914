/*
 * Checks how hall capacities are validated and how sitting plans become seat texts, then how exam
 * counts are normalised and merged across sections. hallAllocation gathers the plans by hall,
 * hallSeatsFor picks one hall from that, and hallAllocationText prints it against the capacity.
 * For the summaries, each reply is brought to one fixed shape, and combining adds the counts but
 * weights the pass rates. Several summary checks compare dumped text, so key order and number
 * format are pinned along with the values.
 */
#include "core/academic/exam_halls.h"
#include "core/academic/exam_summary.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
} // namespace

TEST(HallCapacity, RequiredAndPositive) {
  // Null and blank text both count as not given, which has its own message; a value that is given
  // but unusable gets the other one.
  EXPECT_EQ(hallCapacityError(Json()), u"Sitting capacity is required"_s);
  EXPECT_EQ(hallCapacityError(Json("   ")), u"Sitting capacity is required"_s);
  for (const Json &bad : {Json(0), Json("-5"), Json("twenty"), Json(-1.5)})
    EXPECT_EQ(hallCapacityError(bad), u"Sitting capacity must be a positive number"_s) << bad.dump();
  // Fractions and numbers typed with spaces around them are accepted here; the fraction is cut off
  // later, when the text is made.
  for (const Json &good : {Json("12.5"), Json(30), Json(" 40 ")})
    EXPECT_EQ(hallCapacityError(good), std::nullopt);
}

TEST(HallAllocation, CountsSeatsAndListsExamsOnce) {
  // A plan's fields may sit under "data" or at its top level, and both forms count. Hall h1 gets
  // two seats from the first plan and one from the second, making 3. The "junk" entry is skipped,
  // and the plan without allocations adds no hall.
  const Json plans = J(R"([
    {"id":"p1","data":{"exam_name":"Mid Term","section_label":"5 A",
      "allocations":[{"hall_id":"h1"},{"hall_id":"h1"},{"hall_id":"h2"}]}},
    {"exam_name":"Mid Term","section_label":"5 B","allocations":[{"hall_id":"h1"},"junk"]},
    {"exam_name":"Final"}])");
  const HallAllocation a = hallAllocation(plans);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].first, u"h1"_s);
  EXPECT_EQ(a[0].second.seats, 3);
  // Two seats in the same plan list its exam once; the section is part of the text, so 5 A and 5 B
  // stay separate.
  EXPECT_EQ(a[0].second.exams, (QStringList{u"Mid Term (5 A)"_s, u"Mid Term (5 B)"_s}));
  EXPECT_EQ(a[1].second.seats, 1);

  EXPECT_EQ(hallAllocationText(hallSeatsFor(a, u"h9"_s), Json(20)), u"No sitting plan yet"_s);
  EXPECT_EQ(hallAllocationText(hallSeatsFor(a, u"h2"_s), Json("25")),
            QString::fromUtf8("1 / 25 seats — Mid Term (5 A)"));
  // No readable capacity: every seat is over it.
  EXPECT_EQ(hallAllocationText(hallSeatsFor(a, u"h1"_s), Json("lots")),
            QString::fromUtf8("3 / 0 seats (over capacity) — Mid Term (5 A); Mid Term (5 B)"));
}

TEST(HallAllocation, ThirtySeatsInAHallOfTwentyFive) {
  HallSeats s{{u"Final (9 A)"_s}, 30};
  // The capacity is cut to a whole number, not rounded: 25.9 reads as 25, and 30 seats are over
  // it.
  EXPECT_EQ(hallAllocationText(&s, Json(25.9)),
            QString::fromUtf8("30 / 25 seats (over capacity) — Final (9 A)"));
}

TEST(ExamsSummary, NormalisesCountsRateAndResults) {
  // Counts are read from number texts and cut to whole numbers, so "4" gives 4 and 2.9 gives 2,
  // while "x" gives 0. Of the two draft rows the later value, 3, wins. Unknown statuses and
  // non-objects are dropped.
  const Json n = normaliseExamsSummary(J(R"({"total":"4","results_published":2.9,"pending_marks":"x",
      "avg_pass_rate":"72.5","results":[{"status":"draft","value":1},{"status":"draft","value":"3"},
      {"status":"odd","value":9},"skip",{"status":"published","value":2}]})"));
  EXPECT_EQ(n.dump(), J(R"({"total":4,"results_published":2,"pending_marks":0,"avg_pass_rate":72.5,
      "scheduled":0,"ongoing":0,"published":0,"pending_review":0,"results":[{"status":"upcoming","value":0},
      {"status":"draft","value":3},{"status":"not_published","value":0},{"status":"published","value":2}]})")
                          .dump());
  const Json empty = normaliseExamsSummary(Json::object());
  // A missing or unreadable rate stays null and does not become 0, which would read as everybody
  // failing.
  EXPECT_TRUE(empty["avg_pass_rate"].is_null());
  EXPECT_EQ(empty["results"].size(), 4u);
  EXPECT_TRUE(normaliseExamsSummary(J(R"({"avg_pass_rate":"n/a"})"))["avg_pass_rate"].is_null());
}

TEST(ExamsSummary, SectionWeightCountsExamsWithAPassMark) {
  // Section ids match as number or text. The rows with 40 and "33" count; a blank or missing pass
  // mark does not, and 50 belongs to section 6.
  const Json exams = J(R"([{"section_id":5,"pass_pct":40},{"section_id":"5","pass_pct":""},
      {"section_id":"5"},{"section_id":"6","pass_pct":50},{"section_id":"5","pass_pct":"33"}])");
  EXPECT_EQ(sectionPassCount(exams, u"5"_s), 2);
}

TEST(ExamsSummary, CountsPastWhatACountHoldsReadAsNone) {
  // 2^64-1 read through a signed cast is -1; two sections of 9e18 would sum to a negative total
  const Json one = normaliseExamsSummary(J(R"({"total":18446744073709551615,"ongoing":2})"));
  EXPECT_EQ(one["total"], 0);
  EXPECT_EQ(one["ongoing"], 2);
  // One 9e18 plus 4 would still fit a signed 64-bit integer, yet pending_marks gives 4. So the
  // oversized count is already dropped when it is read, before any adding.
  const Json both = combineExamSummaries({{1, J(R"({"total":9000000000000000000,"pending_marks":"9000000000000000000"})")},
                                          {1, J(R"({"total":9000000000000000000,"pending_marks":4})")}});
  EXPECT_EQ(both["total"], 0);
  EXPECT_EQ(both["pending_marks"], 4);
}

TEST(ExamsSummary, CombinesWithWeightedRate) {
  struct Case {
    double r1;
    int w1;
    double r2;
    int w2;
    std::optional<double> avg;
  };
  // The first rate is (80×3 + 60×1) / 4 = 75. The second is (66.66 + 70×2) / 3 = 68.887, rounded
  // to one decimal. With both weights 0 there is nothing to divide by, so the rate is null.
  const Case cases[] = {{80, 3, 60, 1, 75.0}, {66.66, 1, 70, 2, 68.9}, {80, 0, 60, 0, std::nullopt}};
  for (const auto &c : cases) {
    const Json out = combineExamSummaries({{c.w1, Json{{"total", 2}, {"avg_pass_rate", c.r1}}},
                                           {c.w2, Json{{"total", 3}, {"avg_pass_rate", c.r2}}}});
    if (c.avg)
      EXPECT_DOUBLE_EQ(out["avg_pass_rate"].get<double>(), *c.avg);
    else
      EXPECT_TRUE(out["avg_pass_rate"].is_null());
    // The weights touch the rate alone: counts add up to 2 + 3 even where both weights are 0.
    EXPECT_EQ(out["total"], 5);
  }
  // The first section has no rate, so its weight must stay out of the divisor too: 50×2 / 2 = 50,
  // where dividing by 3 would give 33.3. Results add up by status, draft being 2 + 1.
  const Json merged = combineExamSummaries(
      {{1, J(R"({"ongoing":1,"results":[{"status":"draft","value":2}]})")},
       {2,
        J(R"({"ongoing":2,"avg_pass_rate":50,"results":[{"status":"draft","value":1},{"status":"upcoming","value":4}]})")}});
  EXPECT_EQ(merged.dump(), J(R"({"total":0,"results_published":0,"pending_marks":0,"scheduled":0,"ongoing":3,
      "published":0,"pending_review":0,"avg_pass_rate":50.0,"results":[{"status":"upcoming","value":4},
      {"status":"draft","value":3},{"status":"not_published","value":0},{"status":"published","value":0}]})")
                               .dump());
}
