/*
 * Checks what a student owes on an invoice and how that is charged, collected and grouped. Late
 * fee rules are parsed from stored data, computeFine picks the one to charge, and dueLineOf builds
 * its line with that result. Those lines then feed the split of a payment and the monthly totals.
 * Every computation is given the same fixed moment, so no test depends on the real clock.
 */
#include "core/finance/due_lines.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// Mid-morning rather than midnight, so a line due on this date is already past the start of its
// due day.
const QDateTime kNow(QDate(2025, 4, 20), QTime(10, 0));

LateFeeRule rule(const char *name, double amount, qint64 afterDays, bool perDay, QStringList applicable = {}) {
  return {QString::fromUtf8(name), amount, afterDays, applicable, perDay, true};
}

std::optional<QString> daysAgo(int n) { return kNow.date().addDays(-n).toString(Qt::ISODate); }

// The defaults describe an invoice of 1000, unpaid, pending and ten days late. A test changes just
// the argument it is about.
FineResult fineOf(const std::vector<LateFeeRule> &rules, std::optional<QString> due = daysAgo(10),
                  const char *title = "Tuition Fee — April 2025", Json fine = 0,
                  const char *status = "pending") {
  return computeFine(1000, 0, due, fine, rules, QString::fromUtf8(status), QString::fromUtf8(title), kNow);
}

DueLine line(const char *id, std::optional<QString> due, double amount, double paid = 0,
             const char *status = "pending") {
  return dueLineOf(amount, paid, due, QString::fromUtf8(id), {}, QString::fromUtf8(status), u"Fee"_s, kNow);
}

} // namespace

TEST(ComputeFine, FlatAndPerDayRulesTheLargerChargeWins) {
  const auto flat = rule("Flat", 50, 5, false);
  // The daily rule charges for the days beyond its afterDays: 10 - 7 = 3 days at 10 gives 30, so
  // the flat 50 wins. At 25 a day the same three days make 75.
  FineResult r = fineOf({flat, rule("Daily", 10, 7, true)}); // charges 50 and 30
  EXPECT_EQ(r.lateFee, 50);
  ASSERT_TRUE(r.rule);
  EXPECT_EQ(r.rule->name, u"Flat"_s);

  r = fineOf({flat, rule("Daily", 25, 7, true)}); // 50 and 75
  EXPECT_EQ(r.lateFee, 75);
  EXPECT_EQ(r.rule->name, u"Daily"_s);

  // Both rules charge 50, and the earlier one in the list is kept, so a later rule has to charge
  // more to replace it.
  r = fineOf({rule("First", 50, 0, false), rule("Second", 50, 1, false)});
  EXPECT_EQ(r.rule->name, u"First"_s);

  // Charges are rounded to paise.
  EXPECT_DOUBLE_EQ(fineOf({rule("Tiny", 0.333, 7, true)}).lateFee, 1.0);
}

TEST(ComputeFine, WhenNoRuleApplies) {
  const auto daily = rule("Daily", 10, 3, true);
  // The days overdue must exceed afterDays: 10 is not more than 10, but it is more than 9.
  EXPECT_EQ(fineOf({rule("Edge", 50, 10, false)}).lateFee, 0); // afterDays equal to the days overdue
  EXPECT_EQ(fineOf({rule("Edge", 50, 9, false)}).lateFee, 50);
  EXPECT_FALSE(fineOf({daily}, daysAgo(0)).rule);
  // An invoice that already carries a fine gets no rule on top, whether that fine is stored as a
  // number or as text.
  EXPECT_FALSE(fineOf({daily}, daysAgo(10), "Fee", 25).rule); // stored fine
  EXPECT_FALSE(fineOf({daily}, daysAgo(10), "Fee", Json("25")).rule);
  EXPECT_FALSE(fineOf({daily}, daysAgo(10), "Fee", 0, "paid").rule);
  EXPECT_FALSE(fineOf({daily}, daysAgo(10), "Fee", 0, "cancelled").rule);
  EXPECT_FALSE(fineOf({daily}, std::nullopt).rule);
  EXPECT_FALSE(fineOf({daily}, u"not a date"_s).rule);
  LateFeeRule off = daily;
  off.enabled = false;
  EXPECT_FALSE(fineOf({off}).rule);
  // The full 1000 has been paid, so nothing is left to charge on even though the status still says
  // partial.
  EXPECT_FALSE(computeFine(1000, Json("1000"), daysAgo(10), 0, {daily}, u"partial"_s, u"Fee"_s, kNow).rule);
  // A charge of 0 names no rule, so callers can take a present rule to mean a real charge.
  EXPECT_EQ(fineOf({rule("Zero", 0, 0, false)}).rule, std::nullopt);
}

TEST(ComputeFine, HeadMatchingIgnoresCaseBothWays) {
  struct Case {
    const char *title;
    const char *entry;
    bool fits;
  };
  // An entry fits when either text contains the other, so "tuition" fits the entry "Tuition Fee"
  // and "Tuition Fee" fits the entry "Tuition". Only the part before " — " is compared.
  const Case cases[] = {
      {"Tuition Fee — April 2025", "Tuition", true},
      {"tuition — April", "Tuition Fee", true},
      {"Tuition Fee — April 2025", "Transport Fee", false},
      {"Tuition Fee", "TUITION FEE", true}, // a title without " — " is its own head
      {" — April", "Transport Fee", true},  // an empty head fits every entry
  };
  for (const auto &c : cases) {
    const auto r = fineOf({rule("R", 50, 0, false, {QString::fromUtf8(c.entry)})}, daysAgo(10), c.title);
    EXPECT_EQ(r.rule.has_value(), c.fits) << c.title << " / " << c.entry;
  }
}

TEST(DueLine, OverdueFromTheStartOfTheDueDayAndGetters) {
  const LateFeeRule daily = rule("Daily", 10, 0, true);
  // Being overdue and being charged are separate tests: a line due today is zero whole days late,
  // so it has no fee, yet its status already shows overdue.
  DueLine today = dueLineOf(1000, 0, daysAgo(0), u"i1"_s, {daily}, u"pending"_s, u"Fee"_s, kNow);
  EXPECT_EQ(daysOverdue(daysAgo(0), kNow), 0);
  EXPECT_EQ(today.lateFee, 0);
  EXPECT_TRUE(today.overdue);
  EXPECT_EQ(today.shownStatus(), u"overdue"_s);

  // Three days at 10 give a late fee of 30. Payable is 1200.5 + 30 = 1230.5, and the balance takes
  // off the 200 paid. Gross is 1200.5 plus the trailing 100, without the fine.
  DueLine l = dueLineOf(Json("1200.50"), 200, daysAgo(3), u"i2"_s, {daily}, u"partial"_s, u"Fee"_s, kNow,
                        Json(100), Json(nullptr));
  EXPECT_EQ(l.lateFee, 30);
  EXPECT_EQ(l.lateFeeRule, u"Daily"_s);
  EXPECT_DOUBLE_EQ(l.payable(), 1230.5);
  EXPECT_DOUBLE_EQ(l.balance(), 1030.5);
  EXPECT_DOUBLE_EQ(l.fine(), 30);
  EXPECT_DOUBLE_EQ(l.gross(), 1300.5);
  EXPECT_TRUE(l.collectable());

  // Paying 150 on 100 leaves a balance of 0, not -50, and a paid line is not overdue however old
  // its due date.
  DueLine over = dueLineOf(100, 150, daysAgo(3), u"i3"_s, {}, u"paid"_s, u"Fee"_s, kNow);
  EXPECT_EQ(over.balance(), 0);
  EXPECT_FALSE(over.collectable());
  EXPECT_FALSE(over.overdue);
  EXPECT_EQ(over.shownStatus(), u"paid"_s);

  DueLine cancelled = line("i4", daysAgo(3), 500, 0, "cancelled");
  EXPECT_FALSE(cancelled.overdue);
  EXPECT_FALSE(cancelled.collectable());
  DueLine future = line("i5", u"2025-05-01"_s, 500);
  EXPECT_FALSE(future.overdue);
  // Unreadable amounts count as 0, and a null payment or missing due date is accepted.
  EXPECT_EQ(dueLineOf(Json("abc"), nullptr, std::nullopt, u"x"_s, {}, u""_s, u""_s, kNow).amount, 0);
}

TEST(LateFeeRule, FromData) {
  // Fractional days are cut to 7, not rounded to 8, and the number 3 in the list becomes text. A
  // rule that does not mention "enabled" is on.
  const LateFeeRule r = LateFeeRule::fromData(Json{{"name", "Late"},
                                                   {"amount", "25.5"},
                                                   {"afterDays", 7.9},
                                                   {"applicable", {"Tuition", 3}},
                                                   {"mode", "per_day"},
                                                   {"session", "2025-26"}});
  EXPECT_EQ(r.name, u"Late"_s);
  EXPECT_EQ(r.amount, 25.5);
  EXPECT_EQ(r.afterDays, 7);
  EXPECT_EQ(r.applicable, (QStringList{u"Tuition"_s, u"3"_s}));
  EXPECT_TRUE(r.perDay);
  EXPECT_TRUE(r.enabled);
  // A mode other than "per_day" is treated as a flat charge.
  const LateFeeRule d = LateFeeRule::fromData(Json{{"amount", "x"}, {"mode", "once"}, {"enabled", false}});
  EXPECT_EQ(d.name, u""_s);
  EXPECT_EQ(d.amount, 0);
  EXPECT_FALSE(d.perDay);
  EXPECT_FALSE(d.enabled);
}

TEST(AllocateCollection, OldestFirstUndatedBeforeAll) {
  const std::vector<DueLine> lines = {line("may", u"2025-05-10"_s, 1000), line("apr", u"2025-04-10"_s, 1000),
                                      line("none", std::nullopt, 200)};
  // The undated line takes 200 and April takes 1000, so 300 of the 1500 is left for May, which is
  // paid in part.
  const auto pairs = allocateCollection(lines, 1500);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].line.id, u"none"_s);
  EXPECT_EQ(pairs[0].pay, 200);
  EXPECT_EQ(pairs[1].line.id, u"apr"_s);
  EXPECT_EQ(pairs[1].pay, 1000);
  EXPECT_EQ(pairs[2].line.id, u"may"_s);
  EXPECT_EQ(pairs[2].pay, 300);
  // With nothing to hand out there are no pairs, rather than pairs that pay 0.
  EXPECT_TRUE(allocateCollection(lines, 0).empty());

  // Paise survive the running subtraction; a settled line takes nothing.
  const auto cents =
      allocateCollection({line("a", u"2025-04-01"_s, 0.1), line("b", u"2025-04-02"_s, 0.2, 0.2),
                          line("c", u"2025-04-03"_s, 0.2)},
                         0.3);
  // The first line takes 0.1 and the second is already settled, so the second pair is the third
  // line with the remaining 0.2.
  ASSERT_EQ(cents.size(), 2u);
  EXPECT_DOUBLE_EQ(cents[1].pay, 0.2);
}

TEST(GroupByDueMonth, SkipsCancelledAndUndatedAndSortsByMonth) {
  // The input is out of order and mixes in a cancelled line, one with no date and one with an
  // unreadable date. None of those three may open a month.
  const auto months = groupByDueMonth(
      {line("jan", u"2026-01-10"_s, 300, 100), line("dec", u"2025-12-10"_s, 500),
       line("dec2", u"2025-12-20"_s, 100, 150), line("gone", u"2025-11-01"_s, 9, 0, "cancelled"),
       line("none", std::nullopt, 9), line("bad", u"soon"_s, 9)});
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].key, u"2025-12"_s);
  EXPECT_EQ(months[0].label, u"Dec 2025"_s);
  EXPECT_EQ(months[0].lines.size(), 2u);
  EXPECT_EQ(months[0].billed(), 600);
  EXPECT_EQ(months[0].paid(), 150);
  EXPECT_EQ(months[0].due(), 500); // overpayment of one line does not offset another
  EXPECT_EQ(months[1].label, u"Jan 2026"_s);
  EXPECT_EQ(months[1].due(), 200);
}

TEST(LateFeeRule, DaysBeyondAnyIntegerNeverComeDue) {
  // The values go past 32-bit and then 64-bit range. Cut to 32 bits, 3000000000 would become
  // -1294967296, and an invoice ten days late would be charged. Converting a double that is too
  // large for an integer type is undefined in C++, so the read has to limit it first.
  for (const Json after : {Json(3000000000LL), Json("3000000000"), Json(1e19), Json("1e30")}) {
    const LateFeeRule r = LateFeeRule::fromData(Json{{"amount", 50}, {"afterDays", after}, {"mode", "flat"}});
    EXPECT_GE(r.afterDays, 3000000000LL) << after.dump();
    EXPECT_FALSE(fineOf({r}).rule) << after.dump(); // ten days late, not three billion
  }
  // A huge negative value is limited at the low end, to 0 days.
  EXPECT_EQ(LateFeeRule::fromData(Json{{"afterDays", "-1e30"}}).afterDays, 0);
}
