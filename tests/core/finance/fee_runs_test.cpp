/*
 * Checks the planning of a monthly fee run, from stored settings to the totals shown before
 * billing. Heads come from the setting and students from their records. A head must be due in the
 * month and apply to a student's class before it counts as an invoice. The plan also reports heads
 * that match nobody and refuses a month in which two due heads share a name. Titles and default
 * due dates are checked last.
 */
#include "core/finance/fee_runs.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// The defaults make a head that is due in every month and applies to every class, so a test names
// just what it narrows.
FeeHead head(const char *name, double amount, const char *freq = "Monthly",
             const char *applies = "All Classes") {
  FeeHead h;
  h.name = QString::fromUtf8(name);
  h.amount = amount;
  h.freq = QString::fromUtf8(freq);
  h.applies = QString::fromUtf8(applies);
  return h;
}

// RunStudent takes the class label first, the reverse of this helper's argument order.
RunStudent student(const char *id, const char *classLabel) {
  return {QString::fromUtf8(classLabel), QString::fromUtf8(id), u"S "_s + QString::fromUtf8(id)};
}

// April is a month in which monthly, quarterly and annual heads are all due.
const QDate kApril(2025, 4, 1);

} // namespace

TEST(ConfiguredHeads, ReadsAndFiltersTheSetting) {
  const Json value = {{"heads",
                       {{{"name", " Tuition Fee "}, {"amount", "1500.50"}, {"applies", {"Class 1", "all"}}},
                        {{"name", "Bus"}, {"amount", 800}, {"freq", "Quarterly"}, {"mandatory", false}},
                        {{"name", "Zero"}, {"amount", 0}},
                        {{"name", ""}, {"amount", 100}},
                        {{"name", "Off"}, {"amount", 100}, {"active", false}},
                        {{"name", "Junk"}, {"amount", "abc"}},
                        "not a map"}}};
  // Just the first two entries survive. A head needs a name, a positive readable amount and not to
  // be switched off, and entries that are not objects are skipped.
  const auto heads = configuredHeads(value);
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].name, u"Tuition Fee"_s);
  EXPECT_EQ(heads[0].amount, 1500.5);
  EXPECT_EQ(heads[0].freq, u"Monthly"_s);
  // A named class beats "all" in the same list, so this head bills Class 1 and not the whole
  // school.
  EXPECT_EQ(heads[0].applies, u"Class 1"_s);
  EXPECT_TRUE(heads[0].mandatory);
  EXPECT_EQ(heads[1].freq, u"Quarterly"_s);
  EXPECT_FALSE(heads[1].mandatory);
  EXPECT_TRUE(configuredHeads(nullptr).empty());
  EXPECT_TRUE(configuredHeads(Json{{"heads", "x"}}).empty());
}

TEST(FeeApplies, ListAndJoin) {
  // Text is split at slashes and commas, and repeats are dropped.
  EXPECT_EQ(feeAppliesJoin(Json("Class 1 / Class 2, Class 1")), u"Class 1, Class 2"_s);
  EXPECT_EQ(feeAppliesJoin(Json("all classes")), u"All Classes"_s);
  EXPECT_EQ(feeAppliesJoin(Json::array()), u"All Classes"_s);
  EXPECT_EQ(feeAppliesJoin(nullptr), u"All Classes"_s);
  // Entries of an array are trimmed but not split, so "Class 2/3" stays one class.
  EXPECT_EQ(feeAppliesList(Json{" Class 1 ", "", "Class 2/3"}), (QStringList{u"Class 1"_s, u"Class 2/3"_s}));
}

TEST(HeadDueIn, ByFrequency) {
  struct Case {
    const char *freq;
    std::vector<int> months;
  };
  // Quarters are counted from April, which puts the last one in January. An unknown frequency is
  // never due, so such a head is not billed.
  const Case cases[] = {{"Monthly", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                        {"Quarterly", {1, 4, 7, 10}},
                        {"Annually", {4}},
                        {"Weekly", {}},
                        {"", {}}};
  for (const auto &c : cases)
    for (int m = 1; m <= 12; ++m) {
      // All twelve months are compared, so a head that is due too often fails as well.
      const bool expected = std::find(c.months.begin(), c.months.end(), m) != c.months.end();
      EXPECT_EQ(headDueIn(head("H", 1, c.freq), QDate(2025, m, 15)), expected) << c.freq << " " << m;
    }
  // A head read without a frequency defaults to Monthly and is therefore due in February.
  EXPECT_TRUE(
      headDueIn(configuredHeads(Json{{"heads", {{{"name", "H"}, {"amount", 1}}}}})[0], QDate(2025, 2, 1)));
}

TEST(HeadAppliesTo, ClassWithOrWithoutSection) {
  const FeeHead named = head("H", 1, "Monthly", "Class 1, Class 2");
  EXPECT_TRUE(headAppliesTo(named, u"Class 1 · A"_s));
  EXPECT_TRUE(headAppliesTo(named, u"class 2"_s));
  // The whole class name is compared after the section is removed. A prefix match would let "Class
  // 1" bill Class 10 too.
  EXPECT_FALSE(headAppliesTo(named, u"Class 10 · B"_s));
  // A student with no class label is not billed for heads that name classes, but is still billed
  // for heads open to everyone.
  EXPECT_FALSE(headAppliesTo(named, u""_s));
  for (const char *all : {"All Classes", "all", ""}) {
    EXPECT_TRUE(headAppliesTo(head("H", 1, "Monthly", all), u"Class 7 · C"_s)) << all;
    EXPECT_TRUE(headAppliesTo(head("H", 1, "Monthly", all), u""_s)) << all;
  }
}

TEST(FeeRunStudents, SkipsInactiveAndLabelsBySection) {
  const std::vector<Json> students = {
      {{"id", 7}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"section_id", "s1"}, {"status", "active"}},
      {{"id", "8"}, {"first_name", "Ravi"}, {"status", "inactive"}},
      {{"id", "9"}, {"first_name", "Mira"}, {"last_name", ""}, {"section_id", "unknown"}},
  };
  // Inactive students are dropped, while a missing status counts as active. A section without a
  // label does not remove the student; the label is just left blank.
  const auto run = feeRunStudents(students, {{u"s1"_s, u"Class 1 · A"_s}});
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0].id, u"7"_s);
  EXPECT_EQ(run[0].name, u"Asha Rao"_s);
  EXPECT_EQ(run[0].classLabel, u"Class 1 · A"_s);
  EXPECT_EQ(run[1].name, u"Mira"_s);
  EXPECT_EQ(run[1].classLabel, u""_s);
}

TEST(PlanFeeRun, CountsBilledAndUnmatchedHeads) {
  const std::vector<FeeHead> heads = {head("Tuition", 1000.5), head("Lab", 300, "Monthly", "Class 9"),
                                      head("Bus", 500, "Monthly", "Class 2"),
                                      head("Annual", 2000, "Annually")};
  const std::vector<RunStudent> students = {student("a", "Class 1 · A"), student("b", "Class 9 · B")};
  // All four heads fall due in April, but no student is in Class 2, so Bus moves to the unmatched
  // list. Tuition and Annual reach two students each and Lab one, which makes five invoices.
  RunPlan plan = planFeeRun(heads, kApril, students);
  EXPECT_FALSE(plan.problem);
  ASSERT_EQ(plan.dueHeads.size(), 3u);
  EXPECT_EQ(plan.dueHeads[1].name, u"Lab"_s);
  ASSERT_EQ(plan.unmatchedHeads.size(), 1u);
  EXPECT_EQ(plan.unmatchedHeads[0].name, u"Bus"_s);
  EXPECT_EQ(plan.studentCount, 2);
  EXPECT_EQ(plan.invoiceCount, 5);
  EXPECT_DOUBLE_EQ(plan.totalAmount, 2 * 1000.5 + 300 + 2 * 2000);

  // In May the annual head is not due. With no students, the other three heads are all unmatched.
  plan = planFeeRun(heads, QDate(2025, 5, 1), {});
  EXPECT_EQ(plan.studentCount, 0);
  EXPECT_EQ(plan.unmatchedHeads.size(), 3u);
}

TEST(PlanFeeRun, RefusesTwoDueHeadsOfOneName) {
  // One fee item would bill both classes at one amount.
  const std::vector<FeeHead> heads = {head("Tuition", 1000, "Monthly", "Class 1"),
                                      head("Tuition", 1200, "Monthly", "Class 2")};
  const std::vector<RunStudent> students = {student("a", "Class 1"), student("b", "Class 2")};
  // The two classes do not overlap, yet the run is refused, because the check looks at the names
  // of due heads and not at who they bill.
  const RunPlan plan = planFeeRun(heads, kApril, students);
  ASSERT_TRUE(plan.problem);
  EXPECT_TRUE(plan.problem->contains(u"\"Tuition\""_s));
  // A same-named head not due this month does not matter.
  EXPECT_FALSE(
      planFeeRun({head("Tuition", 1000), head("Tuition", 5000, "Annually")}, QDate(2025, 5, 1), students)
          .problem);
}

TEST(FeeRunTexts, PeriodTitleAndDueDates) {
  EXPECT_EQ(periodTitle(head("Tuition Fee", 1), kApril), u"Tuition Fee — April 2025"_s);
  const QDateTime the25th(QDate(2025, 4, 25), QTime(9, 0));
  // On 25 April the 10th of March and of April have passed, so both fall back to 5 May. May's own
  // 10th is still ahead and is used as it is.
  EXPECT_EQ(defaultFeeDueDate(kApril, the25th), QDate(2025, 5, 5));
  EXPECT_EQ(defaultFeeDueDate(QDate(2025, 3, 1), the25th), QDate(2025, 5, 5));
  EXPECT_EQ(defaultFeeDueDate(QDate(2025, 5, 1), the25th), QDate(2025, 5, 10));
  EXPECT_TRUE(feeDueIsPast(QDate(2025, 4, 24), the25th));
  // Today does not count as past, whatever the time of day.
  EXPECT_FALSE(feeDueIsPast(QDate(2025, 4, 25), the25th));
}
