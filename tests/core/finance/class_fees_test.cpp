/*
 * Checks how a class fee turns into a stored fee item and how such items are read back. The item
 * name "Type — Class" links the two directions: the body builder writes it, and the usage count
 * splits it to recover the fee type. Due dates are worked out from the session and month, and the
 * list of fee types merges configured rows with standard ones.
 */
#include "core/finance/class_fees.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(ClassFeeDueDate, TenthOfTheMonthInTheSessionsYear) {
  // The "Current" cases carry no year, so they use the clock: May falls in 2027 and January in
  // 2028. January to March belong to the session's second year.
  kavrel::test::FrozenClock clock(QDateTime(QDate(2027, 6, 1), QTime(9, 0)));
  struct Case {
    const char *session;
    const char *month;
    std::optional<QString> due;
  };
  const Case cases[] = {
      {"2025-26", "Feb", u"2026-02-10"_s}, {"2025-26", "Apr", u"2025-04-10"_s},
      {"2025-26", "Jan", u"2026-01-10"_s}, {"2025-26", "Dec", u"2025-12-10"_s},
      {"2025-26", "Mar", u"2026-03-10"_s}, {"2025-26", "One Time", std::nullopt},
      {"2025-26", "April", std::nullopt},  {"Current", "May", u"2027-05-10"_s},
      {"Current", "Jan", u"2028-01-10"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(classFeeDueDate(QString::fromUtf8(c.session), QString::fromUtf8(c.month)), c.due)
        << c.session << c.month;
}

TEST(ClassFeeBody, NameDescriptionAndDueDate) {
  // Outer spaces are trimmed from both names before they are joined.
  EXPECT_EQ(
      classFeeBody(1500, u"Apr"_s, u" Tuition Fee "_s, u" Class 1 "_s, u"2025-26"_s).dump(),
      R"({"name":"Tuition Fee — Class 1","amount":1500,"description":"Session 2025-26 · Due Apr","due_date":"2025-04-10"})");
  // With no due date the "due_date" key is left out altogether, not written as null.
  EXPECT_EQ(
      classFeeBody(99.5, u"One Time"_s, u"Annual Fee"_s, u"Class 2"_s, u"2025-26"_s).dump(),
      R"({"name":"Annual Fee — Class 2","amount":99.5,"description":"Session 2025-26 · Due One Time"})");
}

TEST(ClassFeeUsage, CountsByFeeTypeInLowerCase) {
  const std::vector<Json> items = {{{"name", "Tuition Fee — Class 1"}},
                                   {{"name", "tuition fee — Class 2"}},
                                   {{"name", "Lab — Fee — Class 3"}},
                                   {{"name", "Plain fee item"}},
                                   {{"id", 5}},
                                   Json("not a map")};
  // Items without a dash, without a name or that are not objects are skipped, so six entries leave
  // two keys.
  const auto usage = classFeeUsage(items);
  EXPECT_EQ(usage.value(u"tuition fee"_s), 2);
  EXPECT_EQ(usage.value(u"lab — fee"_s), 1); // split at the last dash
  EXPECT_EQ(usage.size(), 2);
}

TEST(FeeTypeNames, EnabledRowsThenTheStandardTypes) {
  const std::vector<Json> rows = {{{"data", {{"name", " Hostel Fee "}}}},
                                  {{"data", {{"name", "Tuition Fee"}}}},
                                  {{"data", {{"name", "Bus Fee"}, {"enabled", false}}}},
                                  {{"data", {{"name", ""}}}},
                                  {{"id", 1}}};
  // Configured names keep their order and come first. "Tuition Fee" is not repeated from the
  // standard types, and the disabled, blank and data-less rows are dropped.
  EXPECT_EQ(feeTypeNames(rows),
            (QStringList{u"Hostel Fee"_s, u"Tuition Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s,
                         u"Examination Fee"_s, u"Library Fee"_s, u"Transport Fee"_s, u"Development Fee"_s}));
}
