/*
 * Feeds hand-built heads, staff, JSON replies and payslips to the salary rules and compares the
 * returned figures, messages and lists with worked answers. Structure amounts are keyed by the
 * full head label, and the figures computed from them also drive the template prefill and the net
 * pay check. The payslip tests follow a slip from its paid, held or payable state to its printed
 * lines, where earnings less deductions must match the net. Expected texts are compared whole, so
 * changing a word or a dash in a message means changing it here too. The months test is the one
 * that sets shared state, the clock.
 */
#include "features/hr/salary_rules.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::hr;

namespace {

// The full label is the key into the amounts, and its bracketed ending decides whether the head
// adds to pay or comes off it.
const QString basicHead = u"BASIC SALARY [001] (Earning)"_s;
const QString travel = u"TRAVEL ALLOWANCE [002] (Earning)"_s;
const QString hraHead = u"HRA [005] (Earning)"_s;
const QString tax = u"INCOME TAX [003] (Deduction)"_s;
const QString absent = u"Absent Deduction [004] (Deduction)"_s;

// Mixes flat and percentage entries on both sides, so a percentage taken of the wrong base shows
// up in the totals.
Amounts sample() {
  return {{basicHead, {u"amount"_s, 20000}},
          {travel, {u"amount"_s, 1500}},
          {hraHead, {u"percent"_s, 40}},
          {tax, {u"percent"_s, 5}},
          {absent, {u"amount"_s, 1000}}};
}

} // namespace

TEST(SalaryStructure, PercentagesAreOfBasicAndDeductionsComeOff) {
  const QStringList heads{basicHead, travel, hraHead, tax, absent};
  // The flat earnings make the base, 20000 + 1500 = 21500. HRA is 40% of that, 8600, so gross is
  // 30100. Tax is 5% of the base and not of gross, 1075, and with the flat 1000 deductions reach
  // 2075, leaving 28025.
  const StructureFigures f = computeStructure(heads, sample());
  EXPECT_EQ(f.base, 21500);
  EXPECT_EQ(f.valueOf(hraHead), 8600);
  EXPECT_EQ(f.gross, 30100);
  EXPECT_EQ(f.valueOf(tax), 1075);
  EXPECT_EQ(f.deductions, 2075);
  EXPECT_EQ(f.net, 28025);
  // The prefilled basic is the whole base, travel included, not the basic head's own 20000.
  const TemplatePrefill p = templatePrefill(heads, sample());
  EXPECT_EQ(p.basic, 21500);
  EXPECT_EQ(p.hra, 8600);
  EXPECT_EQ(p.da, 0);
  EXPECT_EQ(p.other, 0);
  EXPECT_EQ(p.deductions, 2075);
  // halves away from zero on the product
  const Amounts a{{u"B (Earning)"_s, {u"amount"_s, 1005}}, {u"X (Earning)"_s, {u"percent"_s, 10}}};
  // 1005 × 10 / 100 is 100.5, which goes up to 101; rounding halves to even would give 100.
  EXPECT_EQ(computeStructure({u"B (Earning)"_s, u"X (Earning)"_s}, a).valueOf(u"X (Earning)"_s), 101);
  const Amounts b{{basicHead, {u"amount"_s, 21500}}, {u"PF (Earning)"_s, {u"percent"_s, 8.33}}};
  // 21500 × 8.33 / 100 is 1790.95, so the result is 1791; truncating would lose a rupee.
  EXPECT_EQ(computeStructure({basicHead, u"PF (Earning)"_s}, b).valueOf(u"PF (Earning)"_s), 1791);
  // the bracketed word makes a deduction whatever the type says
  EXPECT_TRUE(isDeductionHead(u"Loan (Deduction) [009] (Earning)"_s));
  EXPECT_TRUE(isDeductionHead(u"x (DEDUCTION)"_s));
  // The bare word in a head's name doesn't count; it has to stand in round brackets.
  EXPECT_FALSE(isDeductionHead(u"Deduction [1] (Earning)"_s));
}

TEST(SalaryStructure, StoredAmountsReadWithDefaults) {
  // Covers what stored JSON may hold: mixed-case modes, numbers kept as text with spaces around
  // them, text that isn't a number, an entry that isn't an object, and missing fields.
  const Json stored =
      Json::parse(R"({"A": {"mode": "Percent", "value": "12.5"}, "B": {"mode": "percent", "value": " 7 "},
    "C": {"value": "abc"}, "D": 5, "E": {"mode": "PERCENT"}})");
  const Amounts a = amountsFrom(stored);
  // Five keys go in and four entries come out, since the bare number under D has no mode or value
  // to read.
  ASSERT_EQ(a.size(), 4u);
  // a stored mode in capitals is still a percentage, never a sum of rupees
  EXPECT_EQ(amountOf(a, u"A"_s), (AmountEntry{u"percent"_s, 12.5}));
  EXPECT_EQ(amountOf(a, u"B"_s), (AmountEntry{u"percent"_s, 7}));
  // A missing mode falls back to a flat amount and an unreadable value to 0, the same result as
  // for a head that isn't stored at all.
  EXPECT_EQ(amountOf(a, u"C"_s), (AmountEntry{u"amount"_s, 0}));
  EXPECT_EQ(amountOf(a, u"E"_s), (AmountEntry{u"percent"_s, 0}));
  EXPECT_EQ(amountOf(a, u"missing"_s), (AmountEntry{u"amount"_s, 0}));
  EXPECT_TRUE(amountsFrom(Json::array()).empty());
}

TEST(SalaryStructure, FirstProblemInOrder) {
  const QStringList stored{u"Basic Plan"_s};
  const Amounts ok{{basicHead, {u"amount"_s, 100}}};
  struct Case {
    Amounts amounts;
    QStringList chosen;
    QString name;
    std::optional<QString> problem;
  };
  // Some rows break more than one rule and so fix the order. With no heads the net would also be
  // zero, yet the heads message wins; with -5 the net would also be negative, yet the entry
  // message wins. The name is trimmed and matched without regard to case, and the message quotes
  // it as typed, less the spaces. HRA alone is 40% of an empty base, so its net is 0.
  const std::vector<Case> cases{
      {ok, {basicHead}, u"  "_s, u"Structure template name is required"_s},
      {ok, {}, u"New"_s, u"Select at least one salary head"_s},
      {ok, {basicHead}, u"  basic plan "_s, u"A template called “basic plan” already exists"_s},
      {ok, {basicHead, tax}, u"New"_s, u"Enter an amount or percentage for "_s + tax},
      {{{basicHead, {u"amount"_s, -5}}},
       {basicHead},
       u"New"_s,
       u"Enter an amount or percentage for "_s + basicHead},
      {{{hraHead, {u"percent"_s, 40}}},
       {hraHead},
       u"New"_s,
       u"Net pay works out to zero or less — check the deductions"_s},
      {ok, {basicHead}, u"New"_s, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(structureError(c.amounts, stored, c.chosen, c.name), c.problem) << c.name.toStdString();
}

TEST(SalaryStructure, PrefillSortsPercentHeadsByLabel) {
  const Amounts a{{basicHead, {u"amount"_s, 10000}},
                  {u"Medical Allowance [MDA1] (Earning)"_s, {u"percent"_s, 10}},
                  {u"House Rent [H1] (Earning)"_s, {u"percent"_s, 20}},
                  {u"Fixed HRA [H2] (Earning)"_s, {u"amount"_s, 500}},
                  {u"Bonus [B1] (Earning)"_s, {u"percent"_s, 5}}};
  QStringList labels;
  for (const auto &[l, e] : a)
    labels << l;
  // Base is 10000 + 500 = 10500, because a flat HRA head joins basic and not hra. The percentages
  // then give 1050 for da, 2100 for hra and 525 for other, the last taking a head that fits
  // neither.
  const TemplatePrefill p = templatePrefill(labels, a);
  EXPECT_EQ(p.basic, 10500);
  EXPECT_EQ(p.da, 1050);
  EXPECT_EQ(p.hra, 2100);
  EXPECT_EQ(p.other, 525);
}

TEST(SalaryStructure, MonthsAndTodayFollowTheClock) {
  // Time is frozen because each expected month is worked out from the current date.
  test::FrozenClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
  const QStringList months = salaryMonthsIso();
  // Twelve months back, the current one and twelve ahead make 25, which puts the current month at
  // index 12. The size must hold before that index is read.
  ASSERT_EQ(months.size(), 25);
  EXPECT_EQ(months.first(), u"2025-12"_s);
  EXPECT_EQ(months[12], u"2026-12"_s);
  EXPECT_EQ(months.last(), u"2027-12"_s);
  // March and April sit either side of the year's turn. The list runs from the April that opens
  // the previous April-to-March year to the March that closes the current one, so going from March
  // to 1 April moves both ends by a year.
  Clock::setForTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
  EXPECT_EQ(todayLabel(), u"05 Mar, 2026"_s);
  EXPECT_EQ(salaryMonths().first(), u"2024-04"_s);
  EXPECT_EQ(salaryMonths().last(), u"2026-03"_s);
  Clock::setForTest(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  EXPECT_EQ(salaryMonths().first(), u"2025-04"_s);
  EXPECT_EQ(salaryMonths().last(), u"2027-03"_s);
  EXPECT_EQ(nowMonth(), u"2026-04"_s);
}

TEST(SalaryStructure, StaffPickerRules) {
  const auto member = [](QString id, QString first, QString designation, QString status) {
    StaffRecord s;
    s.id = id;
    s.firstName = first;
    s.designation = designation;
    s.status = status;
    return s;
  };
  const std::vector<StaffRecord> staff{member(u"1"_s, u"Asha"_s, u"Teacher"_s, u"active"_s),
                                       member(u"2"_s, u"Ravi"_s, u"Senior Teacher"_s, u"inactive"_s),
                                       member(u"3"_s, u"Meena"_s, u"teacher"_s, u"Inactive"_s)};
  // The status is compared with its case, so the third record's capitalised one still counts as
  // assignable. Passing id 2 in the second argument keeps that inactive member in the list.
  EXPECT_EQ(assignableStaff(staff, {}).size(), 2u);
  EXPECT_EQ(assignableStaff(staff, {u"2"_s}).size(), 3u);
  // Designations that differ in case stay separate, and capitals sort before small letters.
  EXPECT_EQ(staffDesignations(staff), (QStringList{u"Senior Teacher"_s, u"Teacher"_s, u"teacher"_s}));
  EXPECT_EQ(shownStaff(staff, u"Teacher"_s, {}).size(), 1u);
  // An empty designation means no filter. The search text is trimmed and ignores case, and here it
  // matches the designation, not the first name.
  const auto senior = shownStaff(staff, {}, u" sen "_s);
  ASSERT_EQ(senior.size(), 1u);
  EXPECT_EQ(senior[0].id, u"2"_s);
  // Ticking adds the shown ids after those already picked, and unticking removes just the shown
  // ones, so a pick hidden by the filter survives both.
  EXPECT_EQ(pickShown({u"3"_s}, senior, true), (QStringList{u"3"_s, u"2"_s}));
  EXPECT_EQ(pickShown({u"3"_s, u"2"_s}, senior, false), (QStringList{u"3"_s}));
  EXPECT_EQ(assignProblem(100, u"2026-04"_s, 0, u"T"_s), u"Please select at least one employee"_s);
  EXPECT_EQ(assignProblem(100, u"2026-04"_s, 1, u""_s), u"Please select a salary template"_s);
  EXPECT_EQ(assignProblem(100, {}, 1, u"T"_s), u"Please select month effective from"_s);
  EXPECT_EQ(assignProblem(0, u"2026-04"_s, 1, u"T"_s), u"Please enter a valid basic salary"_s);
  EXPECT_EQ(assignButtonLabel(0, false), u"Assign"_s);
  EXPECT_EQ(assignButtonLabel(1, false), u"Assign to 1 employee"_s);
  // While saving, the label ignores the count.
  EXPECT_EQ(assignButtonLabel(4, true), u"Saving…"_s);
  EXPECT_EQ(assignResult(3, {}), u"Salary structure assigned to 3 employees"_s);
  EXPECT_EQ(assignResult(0, {}), u"Salary structure assigned to 0 employees"_s);
  // A non-empty list of failures switches to a different sentence that names them.
  EXPECT_EQ(assignResult(1, {u"Ravi (not found)"_s}), u"Assigned to 1; not to Ravi (not found)"_s);
}

TEST(SalaryText, RupeesAndMonthLabels) {
  // Grouping takes the last three digits and then pairs, as in 12,34,568. Halves round away from
  // zero, so 2.5 gives 3. A minus sign follows the rupee sign and isn't counted as a digit, hence
  // -123 without a comma. Numeric text is read as a number; null, blank, non-numeric and infinite
  // values become 0.
  const std::vector<std::pair<Json, QString>> cases{
      {Json(0), u"₹0"_s},
      {Json(999), u"₹999"_s},
      {Json(1000), u"₹1,000"_s},
      {Json(99999), u"₹99,999"_s},
      {Json(123456), u"₹1,23,456"_s},
      {Json(1234567.5), u"₹12,34,568"_s},
      {Json(100000000), u"₹10,00,00,000"_s},
      {Json(-123), u"₹-123"_s},
      {Json(-1234), u"₹-1,234"_s},
      {Json(2.5), u"₹3"_s},
      {Json(""), u"₹0"_s},
      {Json(), u"₹0"_s},
      {Json("abc"), u"₹0"_s},
      {Json("1500.4"), u"₹1,500"_s},
      {Json("Infinity"), u"₹0"_s},
  };
  for (const auto &[v, text] : cases)
    EXPECT_EQ(inr(v), text) << v.dump();
  EXPECT_EQ(salaryMonthLabel(u"2026-04"_s), u"Apr-2026"_s);
  // Anything but a four-digit year with a month from 01 to 12 comes back unchanged, an empty
  // string included.
  for (const QString &same : {u"2026-13"_s, u"2026-00"_s, u"26-04"_s, QString()})
    EXPECT_EQ(salaryMonthLabel(same), same);
}

TEST(SalaryText, ProcessedMessageCountsAndRefusesOddReplies) {
  // An empty object and a null reply both count as nothing processed, while an array is refused
  // with no message at all.
  EXPECT_EQ(processedMessage(Json::object(), u"Apr-2026"_s), u"0 salary payments processed for Apr-2026"_s);
  EXPECT_EQ(processedMessage(Json(), u"Apr-2026"_s), u"0 salary payments processed for Apr-2026"_s);
  EXPECT_EQ(processedMessage(Json{{"updated", 1}, {"skipped_zero", 0}}, u"Apr-2026"_s),
            u"1 salary payment processed for Apr-2026"_s);
  // Counts may arrive as text, and a clause is added only for a skip count above zero.
  EXPECT_EQ(processedMessage(Json{{"updated", "3"}, {"skipped_zero", 2}}, u"Apr-2026"_s),
            u"3 salary payments processed for Apr-2026 — 2 left pending with no salary structure"_s);
  EXPECT_EQ(processedMessage(Json::array({1}), u"Apr-2026"_s), std::nullopt);
  // a leaver's held payslips are named, so a press that pays nothing says why
  EXPECT_EQ(processedMessage(Json{{"updated", 0}, {"skipped_zero", 0}, {"skipped_settled", 1}}, u"Jan-2027"_s),
            u"0 salary payments processed for Jan-2027 — 1 settled in the full and final settlement"_s);
  EXPECT_EQ(processedMessage(Json{{"updated", 4}, {"skipped_zero", 1}, {"skipped_settled", 0}, {"skipped_left", 2}}, u"Feb-2027"_s),
            u"4 salary payments processed for Feb-2027 — 1 left pending with no salary structure — 2 not paid: a month after a "
            "leaver's last working day"_s);
}

// A held payslip is neither paid nor payable; a paid one is never held, whatever it carries.
TEST(SalaryText, AHeldPayslipIsNeitherPaidNorPayable) {
  // The blank held text in the second row counts as not held, so that slip stays payable.
  const struct {
    Json slip;
    bool paid, payable;
    const char *held;
  } cases[] = {{Json{{"status", "pending"}}, false, true, ""},
               {Json{{"status", "pending_approval"}, {"held", "  "}}, false, true, ""},
               {Json{{"status", "pending"}, {"held", "This payslip was settled in the full and final settlement."}}, false, false,
                "This payslip was settled in the full and final settlement."},
               {Json{{"status", "paid"}, {"held", "stale"}}, true, false, ""}};
  for (const auto &c : cases) {
    EXPECT_EQ(payslipPaid(c.slip), c.paid) << c.slip.dump();
    EXPECT_EQ(payslipPayable(c.slip), c.payable) << c.slip.dump();
    EXPECT_EQ(payslipHeld(c.slip), QString::fromUtf8(c.held)) << c.slip.dump();
  }
}

TEST(Payslip, LinesFromComponentsOrTheSlip) {
  const Json slip{{"basic", 25000}, {"allowances", 0}, {"deductions", 1800}, {"net", 28200}};
  const Json profile{
      {"payroll",
       {{"components", {{"basic", 20000}, {"hra", 8000}, {"da", 0}, {"otherAllowances", "2000"}}}}}};
  // Components win over the slip's own basic of 25000: 20000 + 8000 + 2000 = 30000, with the zero
  // da left out. Deductions still come from the slip, and 30000 - 1800 matches its net of 28200.
  PayslipLines l = payslipLines(slip, profile);
  ASSERT_EQ(l.earnings.size(), 3u);
  EXPECT_EQ(l.earnings[1].label, u"House Rent Allowance (HRA)"_s);
  EXPECT_EQ(l.gross, 30000);
  ASSERT_EQ(l.deductions.size(), 1u);
  EXPECT_EQ(l.totalDeductions, 1800);
  EXPECT_TRUE(l.agrees);
  Json off = slip;
  off["net"] = 26000;
  EXPECT_FALSE(payslipLines(off, profile).agrees);
  // A gap of 0.6 rupees still agrees, whereas the 2200 above doesn't.
  off["net"] = 28200.6;
  EXPECT_TRUE(payslipLines(off, profile).agrees);
  // no components: the slip's own figures, a zero one left out
  l = payslipLines(slip, Json::object());
  ASSERT_EQ(l.earnings.size(), 1u);
  EXPECT_EQ(l.earnings[0].label, u"Basic Salary"_s);
  // a positive value under another key switches to the component lines, all zero here
  l = payslipLines(slip, Json{{"payroll", {{"components", {{"deductions", 500}}}}}});
  // The slip's basic of 25000 isn't used as a fallback once the component lines are chosen.
  EXPECT_TRUE(l.earnings.empty());
  EXPECT_EQ(l.gross, 0);
}

// The month that pays a revision's arrears prints them as an earning of their own and adds up to
// what was paid, from the structure's heads or from the slip's own figures (whose allowances
// carry the arrears); arrears that take pay back print below zero.
TEST(Payslip, AnArrearsMonthPrintsItsArrearsAndAddsUp) {
  const Json profile{{"payroll", {{"components", {{"basic", 20000}, {"hra", 2000}, {"da", 500}, {"otherAllowances", 500}}}}}};
  const struct {
    Json slip, profile;
    double arrears, gross;
  } cases[] = {
      {Json{{"basic", 20000}, {"allowances", 5000}, {"arrears", 2000}, {"deductions", 2400}, {"net", 22600}}, profile, 2000, 25000},
      {Json{{"basic", 20000}, {"allowances", 5000}, {"arrears", 2000}, {"deductions", 2400}, {"net", 22600}}, Json::object(), 2000, 25000},
      {Json{{"basic", 20000}, {"allowances", 2000}, {"arrears", -1000}, {"deductions", 2400}, {"net", 19600}}, profile, -1000, 22000},
  };
  for (const auto &c : cases) {
    const PayslipLines l = payslipLines(c.slip, c.profile);
    // Stops the test before back() is called on an empty list, which is undefined.
    ASSERT_FALSE(l.earnings.empty()) << c.slip.dump();
    EXPECT_EQ(l.earnings.back().label, u"Arrears"_s) << c.slip.dump();
    EXPECT_EQ(l.earnings.back().amount, c.arrears) << c.slip.dump();
    EXPECT_EQ(l.gross, c.gross) << c.slip.dump();
    EXPECT_TRUE(l.agrees) << c.slip.dump();
  }
  // a month without arrears prints no such line
  EXPECT_NE(payslipLines(Json{{"basic", 20000}, {"allowances", 3000}, {"deductions", 2400}, {"net", 20600}}, profile).earnings.back().label,
            u"Arrears"_s);
}
