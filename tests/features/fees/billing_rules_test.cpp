// The billing rules: derived status, numbers and money texts, figures, filters and export.
#include "core/finance/payment_texts.h"
#include "features/fees/billing_rules.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/collect_fee_screen.h"
#include "features/fees/fee_receipt.h"
#include "features/fees/receipts_screen.h"

#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

// Builds an invoice with only what the rules read. Amounts are texts, as the type holds them. The
// title is decoded as UTF-8 because its dash is outside Latin-1; the other fields are plain ASCII.
Invoice invoice(const char *id, const char *status, std::optional<QString> due, const char *amount = "1000",
                const char *paid = "0", const char *title = "Tuition Fee — Term 1") {
  Invoice i;
  i.id = QString::fromLatin1(id);
  i.status = QString::fromLatin1(status);
  i.dueDate = std::move(due);
  i.amount = QString::fromLatin1(amount);
  i.amountPaid = QString::fromLatin1(paid);
  i.title = QString::fromUtf8(title);
  return i;
}

// A fixed "now" handed to the rules, so no result depends on the day the tests run.
const QDateTime noon(QDate(2026, 10, 15), QTime(12, 0));

// Paid and cancelled stand whatever the due date, and the case of the stored word does not matter.
// Otherwise a due date before the 15th makes the invoice overdue; the 15th itself does not. With
// no readable date it cannot be overdue, and "unpaid" becomes "pending".
TEST(BillingRules, StatusIsDerivedFromStoredStatusAndDueDate) {
  struct Case {
    const char *stored;
    std::optional<QString> due;
    const char *expected;
  } cases[] = {
      {"PAID", u"2026-01-01"_s, "paid"},          {"cancelled", u"2026-01-01"_s, "cancelled"},
      {"partial", u"2026-10-14"_s, "overdue"},    {"partial", u"2026-10-15"_s, "partial"},
      {"unpaid", std::nullopt, "pending"},        {"unpaid", u"not a date"_s, "pending"},
      {"pending", u"2026-10-14T23:00:00"_s, "overdue"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(billingStatus(invoice("a", c.stored, c.due), noon), QString::fromLatin1(c.expected)) << c.stored;
}

TEST(BillingRules, NumbersAndMoneyTexts) {
  // The number is made from the first eight characters of the id, upper-cased; a shorter id is
  // used whole.
  EXPECT_EQ(invoiceNo(u"3f2c9a7e-1111"_s), u"INV/3F2C9A7E");
  EXPECT_EQ(invoiceNo(u"ab"_s), u"INV/AB");
  EXPECT_EQ(invoiceFeeType(u"Tuition Fee — April 2025"_s), u"Tuition Fee");
  EXPECT_EQ(invoiceFeeType(u"Bus repair"_s), u"Bus repair");
  // Nothing stands before the dash, so the whole title is kept instead of an empty fee type.
  EXPECT_EQ(invoiceFeeType(u" — April"_s), u" — April");
  EXPECT_EQ(inrWhole(1234567.4), u"₹12,34,567");
  EXPECT_EQ(inrWhole(999), u"₹999");
  EXPECT_EQ(inrWhole(-1500), u"-₹1,500");
  // Rounds to zero but keeps its sign, because the sign is taken from the value before rounding.
  EXPECT_EQ(inrWhole(-0.4), u"-₹0");
  EXPECT_EQ(inrWhole(1500.5), u"₹1,501");
  EXPECT_EQ(compactMoney(2.5e7), u"₹2.50 Cr");
  EXPECT_EQ(compactMoney(1.5e5), u"₹1.50 L");
  // The unit is chosen before rounding: 99999.6 is below one lakh, so it stays plain and then
  // rounds up to 100000. In the same way 9999999 stays in lakhs and shows as 100.00 L, not as a
  // crore.
  EXPECT_EQ(compactMoney(99999.6), u"₹100000");
  EXPECT_EQ(compactMoney(36000.0), u"₹36000");
  EXPECT_EQ(compactMoney(9999999.0), u"₹100.00 L");
  EXPECT_EQ(compactMoney(-500.0), u"₹-500");
  // A value that is no number counts as zero.
  EXPECT_EQ(compactMoney(Json("abc")), u"₹0");
  EXPECT_EQ(plainOutstanding(1500), u"1500");
  // Here a fraction gets two decimals, while plainAmount below writes only the digits needed;
  // whole amounts look the same in both.
  EXPECT_EQ(plainOutstanding(1500.5), u"1500.50");
  EXPECT_EQ(plainAmount(1500.5), u"1500.5");
  EXPECT_EQ(plainAmount(99.25), u"99.25");
  EXPECT_EQ(plainAmount(1500), u"1500");
}

// A cancelled invoice is no due: it counts as issued but never as pending or overdue.
TEST(BillingRules, FiguresLeaveCancelledInvoicesOutOfTheDues) {
  const std::vector<Invoice> invoices{
      invoice("a", "paid", u"2026-04-01"_s, "1000", "1000"),
      invoice("b", "partial", u"2026-10-01"_s, "1000", "400"),
      invoice("c", "cancelled", u"2026-09-01"_s, "5000", "0"),
      invoice("d", "pending", u"2026-12-01"_s, "250.50", "0"),
  };
  const BillingTotals t = billingTotals(invoices, noon);
  // 1000 + 1000 + 5000 + 250.50: the cancelled 5000 is in this sum and in none of the dues.
  EXPECT_DOUBLE_EQ(t.billed, 7250.5);
  EXPECT_DOUBLE_EQ(t.collected, 1400);
  EXPECT_EQ(t.overdueCount, 1);
  EXPECT_DOUBLE_EQ(t.overdueBalance, 600);
  // The overdue 600 is part of pending: 600 + 250.50.
  EXPECT_DOUBLE_EQ(t.pending, 850.5);
}

TEST(BillingRules, FiltersAndSearch) {
  BillingLookups look;
  look.setClasses({Json{{"id", "c5"}, {"name", "Class 5"}}, Json{{"id", "c6"}, {"name", "Class 6"}}});
  // Two classes have a section of the same name; the list of names must show it once.
  look.setSections({Json{{"id", "s5a"}, {"class_id", "c5"}, {"name", "A"}},
                    Json{{"id", "s6a"}, {"class_id", "c6"}, {"name", "A"}}});
  StudentRecord asha;
  asha.id = u"st1"_s;
  asha.admissionNo = u"ADM-042"_s;
  // The student holds only the section, and the class is reached through it.
  asha.sectionId = u"s5a"_s;
  look.setStudents({asha});
  Invoice a = invoice("3f2c9a7e-1", "partial", u"2026-10-20"_s);
  a.studentId = u"st1"_s;
  a.studentName = u"Asha Rao"_s;
  Invoice b = invoice("77aa", "paid", std::nullopt, "800", "800", "Library Fee");
  b.studentName = u"Ravi Das"_s; // not in the student list
  Invoice c = invoice("88bb", "cancelled", std::nullopt);

  auto passes = [&](const Invoice &inv, BillingFilter f) { return passesFilter(inv, look, f, noon); };
  // The filter "unpaid" is wider than one status: it takes the partly paid invoice and leaves out
  // the paid and the cancelled.
  EXPECT_TRUE(passes(a, {.status = u"unpaid"_s}));
  EXPECT_FALSE(passes(b, {.status = u"unpaid"_s}));
  EXPECT_FALSE(passes(c, {.status = u"unpaid"_s}));
  // The search is trimmed and ignores case, and it finds the number made from the id, which no
  // field of the invoice stores.
  EXPECT_TRUE(passes(a, {.search = u" inv/3f2c "_s}));
  EXPECT_TRUE(passes(a, {.search = u"class 5"_s}));
  EXPECT_TRUE(passes(a, {.search = u"adm-042"_s}));
  // This student is not in the lookups, so the name must come from the invoice itself.
  EXPECT_TRUE(passes(b, {.search = u"ravi"_s}));
  EXPECT_TRUE(passes(a, {.klass = u"Class 5"_s, .section = u"A"_s}));
  EXPECT_FALSE(passes(a, {.klass = u"Class 6"_s}));
  EXPECT_TRUE(passes(b, {.feeType = u"Library Fee"_s}));
  EXPECT_EQ(look.sectionNames(), QStringList{u"A"_s});
  EXPECT_EQ(look.klass(a), u"Class 5 · A");
  EXPECT_EQ(look.klass(b), u"—");

  const auto facts = look.facts(a, noon);
  ASSERT_EQ(facts.size(), 10u);
  EXPECT_EQ(facts[1].second, u"ADM-042");
  EXPECT_EQ(facts[8].second, u"Partial");
  EXPECT_EQ(look.facts(b, noon)[1].second, u"—");
  // The export puts its columns in another order than the facts: status is fact 8 but column 9.
  const QStringList row = exportRow(facts);
  EXPECT_EQ(row[8], u"2026-10-20"); // due date before status in the file
  EXPECT_EQ(row[9], u"Partial");
}

TEST(FeeReceipt, DateTextsAndJobName) {
  // The clock has twelve hours: 14:07 is 02:07 pm, half past midnight is 12:30 am and noon is
  // 12:00 pm.
  EXPECT_EQ(feeDateTime(QDateTime(QDate(2025, 4, 5), QTime(14, 7))), u"05 Apr 2025, 02:07 pm");
  EXPECT_EQ(feeDateTime(QDateTime(QDate(2025, 4, 5), QTime(0, 30))), u"05 Apr 2025, 12:30 am");
  EXPECT_EQ(feeDateTime(QDateTime(QDate(2025, 12, 31), QTime(12, 0))), u"31 Dec 2025, 12:00 pm");
  FeeReceipt r;
  r.number = u"RCP/1A2B3C4D, RCP/2026/000007"_s;
  r.items = {{1000, 50, u"Tuition"_s}, {234.5, 0, u"Exam"_s}};
  // Slashes would split a file name into folders, so they become hyphens; the comma and the blank
  // stay.
  EXPECT_EQ(feeReceiptJobName(r), u"fee-receipt-RCP-1A2B3C4D, RCP-2026-000007");
  // 1000 + 234.5: the 50 in the first item is not taken off the total.
  EXPECT_DOUBLE_EQ(r.total(), 1234.5);
  EXPECT_EQ(feeReceiptSection(r, u"Demo"_s).size(), 5u);
}

TEST(Receipts, SearchAndTheReversalQuestion) {
  const Json numbered{{"id", "p1"}, {"receipt_no", "RCP/2026/7"}, {"student_name", "Asha Rao"}, {"invoice_title", "Term 1"},
                      {"reference", "UTR991"}, {"amount", "1500.00"}};
  // No receipt number, student or title, so the search and the question both have to use their
  // fallbacks.
  const Json bare{{"id", "ab12cd34ef56"}, {"amount", 700}};
  struct Case {
    const Json *row;
    const char *search;
    bool match;
  } cases[] = {
      {&numbered, "", true},          {&numbered, "  ASHA ", true}, {&numbered, "utr99", true},
      {&numbered, "term 1", true},    {&numbered, "rcp/2026/7", true}, {&numbered, "Ravi", false},
      {&bare, "rcp/ab12cd34", true}, // no number: "RCP/" and the first 8 of the id, upper-cased
      {&bare, "ef56", false},
  };
  for (const Case &c : cases) EXPECT_EQ(receiptMatches(*c.row, QString::fromUtf8(c.search), ReceiptSearch::joined), c.match) << c.search;
  // The amount appears as the service sent it, "1500.00", without grouping. In the next question
  // the missing title becomes "the invoice".
  EXPECT_EQ(revertQuestion(numbered), u"₹1500.00 goes back onto \"Term 1\". The receipt is kept, marked reverted.");
  EXPECT_EQ(revertQuestion(bare), u"₹700 goes back onto \"the invoice\". The receipt is kept, marked reverted.");
}

} // namespace
} // namespace kavrel::fees
