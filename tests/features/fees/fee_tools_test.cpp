// Demand lines by academic year and month, and the fee head import.
#include "features/fees/demand_lines.h"
#include "features/fees/fee_run_dialog.h"
#include "features/fees/fee_structure_tools.h"

#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

// The id goes into the title after " — ", which is how ids() finds it again in a demand line. A
// null date leaves dueDate unset.
Invoice due(const char *id, const char *date, const char *amount = "1000", const char *status = "pending") {
  Invoice i;
  i.id = QString::fromLatin1(id);
  i.title = u"Tuition Fee — "_s + QString::fromLatin1(id);
  i.amount = QString::fromLatin1(amount);
  i.status = QString::fromLatin1(status);
  if (date) i.dueDate = QString::fromLatin1(date);
  return i;
}

// section(" — ", 1) takes everything after the first separator, so a line titled "Tuition Fee —
// jun26" gives back "jun26". It works only on unmerged lines, since a merged title has no such
// part.
QStringList ids(const std::vector<DemandLine> &lines) {
  QStringList out;
  for (const DemandLine &l : lines) out << l.title.section(u" — "_s, 1);
  return out;
}

// Months were compared by name alone, so next year's June counted as this June and last
// year's August as after this June.
TEST(DemandLines, TheWindowIsMonthsOfTheChosenYear) {
  // January 2027 belongs to the session starting in 2026, but June 2027 does not. The last two are
  // unwanted in any window: one has nothing to pay and the other is cancelled.
  const std::vector<Invoice> invoices{due("may26", "2026-05-15"), due("jun26", "2026-06-10"),
                                      due("jun27", "2027-06-10"), due("aug25", "2025-08-01"),
                                      due("jan27", "2027-01-05"), due("nodate", nullptr),
                                      due("paid", "2026-06-01", "0"), due("cancel", "2026-06-01", "500", "cancelled")};
  // The fourth argument brings in dues from before the window, here May 2026 and August 2025;
  // without it only June remains. An undated invoice comes either way, and the lines keep the
  // order of the input rather than that of the dates.
  EXPECT_EQ(ids(demandLines(invoices, false, u"June"_s, true, {}, 2026)),
            (QStringList{u"may26"_s, u"jun26"_s, u"aug25"_s, u"nodate"_s}));
  EXPECT_EQ(ids(demandLines(invoices, false, u"June"_s, false, {}, 2026)), (QStringList{u"jun26"_s, u"nodate"_s}));
  EXPECT_EQ(ids(demandLines(invoices, false, u"January"_s, false, u"March"_s, 2026)),
            (QStringList{u"jan27"_s, u"nodate"_s}));
  // October to May is an empty window; earlier dues still come with the flag
  EXPECT_EQ(ids(demandLines(invoices, false, u"October"_s, false, u"May"_s, 2026)), QStringList{u"nodate"_s});
  // The same four lines as in the first case, folded into one: 4 × 1000 = 4000, under the title
  // before the dash.
  const auto merged = demandLines(invoices, true, u"June"_s, true, {}, 2026);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_DOUBLE_EQ(merged[0].amount, 4000);
  EXPECT_EQ(merged[0].title, u"Tuition Fee");
  // The start year is the one before the hyphen. A name without a year gives nullopt, so callers
  // have to handle a session with no known start.
  EXPECT_EQ(sessionStartYear(u"2026-27"_s), std::optional<int>(2026));
  EXPECT_EQ(sessionStartYear(u"Current"_s), std::nullopt);
}

// "2,500" split into two cells and became ₹2; quoted it is one amount now, and an amount that
// is no number refuses its line instead of importing ₹0.
TEST(FeeHeadImport, QuotedAmountsAndRefusedLines) {
  // New ids go on from the highest existing one. The string "7" counts as a number and "x" is
  // ignored, so the next id is 8.
  const std::vector<Json> existing{Json{{"id", 3}}, Json{{"id", "7"}}, Json{{"id", "x"}}};
  // The five lines cover a quoted amount with a comma, an amount with a currency sign and "/-",
  // missing trailing columns, a line without a name, and an amount that is no number.
  const FeeHeadImport got = parseFeeHeadsCsv(u"Tuition Fee, Academic, \"2,500\", Monthly, All Classes, Mandatory\n"
                                             "Bus Fee, Transport, ₹1200/-, monthly, Route 4, optional\n"
                                             "Annual Day, Facility, 500, One-time\n"
                                             ", Academic, 100\n"
                                             "Lab Fee, Academic, lots, Monthly\n"_s,
                                             existing);
  ASSERT_EQ(got.heads.size(), 3u);
  EXPECT_EQ(got.heads[0]["id"], 8);
  EXPECT_EQ(got.heads[0]["amount"], 2500);
  // Transport is not kept as a category and falls back to Academic. The frequency is matched
  // whatever its case, so "monthly" is stored as "Monthly".
  EXPECT_EQ(got.heads[1]["category"], "Academic");
  EXPECT_EQ(got.heads[1]["amount"], 1200);
  EXPECT_EQ(got.heads[1]["freq"], "Monthly");
  EXPECT_EQ(got.heads[1]["mandatory"], false);
  // The third line ends after its frequency: the missing column defaults to all classes, and
  // One-time sets the due text to "At event".
  EXPECT_EQ(got.heads[2]["applies"], "All Classes");
  EXPECT_EQ(got.heads[2]["dueIn"], "At event");
  EXPECT_EQ(got.heads[2]["id"], 10);
  ASSERT_EQ(got.problems.size(), 1);
  EXPECT_EQ(got.problems[0], u"Line 5 (Lab Fee): Amount must be a number (digits only).");
}

} // namespace
} // namespace kavrel::fees

namespace kavrel::fees {
namespace {

TEST(FeeRunTexts, QuestionAndOutcome) {
  RunPlan plan;
  FeeHead lib;
  lib.name = u"Library Fee"_s;
  lib.amount = 300;
  FeeHead bus;
  bus.name = u"Bus Fee"_s;
  bus.applies = u"Class 12 · C"_s;
  plan.dueHeads = {lib};
  plan.unmatchedHeads = {bus};
  plan.studentCount = 1;
  plan.invoiceCount = 1;
  // The text takes the plan's totals as they are and does not work them out from the heads: 150000
  // reads ₹1.50 L, although the only due head is 300 for one student.
  plan.totalAmount = 150000;
  EXPECT_EQ(monthLabel(QDate(2025, 4, 1)), u"April 2025");
  EXPECT_EQ(feeRunQuestion(plan, QDate(2026, 3, 5), true),
            u"1 fee head (Library Fee) will be raised for 1 student — 1 invoice, ₹1.50 L in all, due 2026-03-05. That "
            "date has already passed, so every one of them will show as overdue.\n\nNot billed: Bus Fee (Class 12 · C) — "
            "it applies to no student in this run.\n\nA student already billed for one of these is skipped, so running "
            "this again for the same month does not bill anyone twice.");
  // The arguments are invoices raised, students already billed and, optionally, those left out for
  // another reason. Zero counts are dropped from the sentence.
  EXPECT_EQ(feeRunOutcome(1, 0), u"Raised 1 invoice.");
  EXPECT_EQ(feeRunOutcome(40, 3), u"Raised 40 invoices, skipped 3 already billed.");
  EXPECT_EQ(feeRunOutcome(0, 12), u"Nothing new to raise — all 12 were already billed.");
  // a student not billed for another reason is named apart, never as already billed
  EXPECT_EQ(feeRunOutcome(1, 0, 9), u"Raised 1 invoice, 9 not billed as left or not on the roll.");
  EXPECT_EQ(feeRunOutcome(4, 2, 1), u"Raised 4 invoices, skipped 2 already billed, 1 not billed as left or not on the roll.");
  // "all" is used only when everyone was already billed; with a second reason in play, each group
  // gets its own count.
  EXPECT_EQ(feeRunOutcome(0, 3, 2), u"Nothing new to raise — 3 already billed, 2 not billed as left or not on the roll.");
  EXPECT_EQ(feeRunOutcome(0, 0, 2), u"Nothing new to raise — 2 not billed as left or not on the roll.");
}

} // namespace
} // namespace kavrel::fees
