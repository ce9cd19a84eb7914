// The platform billing page's numbers and words: lenient amounts, the collection rate, the
// opening sentence, the total of the list, and each invoice's chip and subtitle.
#include "core/tenancy/billing_figures.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(BillingFigures, AmountsAreReadFromNumbersOrTheirTextAndOtherwiseZero) {
  const Json row{{"a", 1500.5}, {"b", " 1500.50 "}, {"c", "n/a"}, {"d", nullptr}, {"e", true}};
  EXPECT_EQ(billingNumber(row, "a"), 1500.5);
  EXPECT_EQ(billingNumber(row, "b"), 1500.5);
  // Unreadable text, null, a boolean and an absent key give the same zero, so a caller cannot tell
  // a missing amount from a real one.
  for (const char *key : {"c", "d", "e", "missing"}) EXPECT_EQ(billingNumber(row, key), 0) << key;
}

TEST(BillingFigures, CollectionRateAndLine) {
  struct Case {
    Json summary;
    int rate;
  };
  // Nothing billed gives 0 rather than a division by zero. Amounts sent as text count too: 200 of
  // 300 is 66.7 and rounds to 67. A rate sent by the server wins over the computed one, so 120
  // stands although 10 of 100 would give 10.
  const Case cases[] = {
      {{{"total_billed", 0}, {"total_collected", 0}}, 0},
      {{{"total_billed", 800}, {"total_collected", 100}}, 13}, // 12.5 rounds away from zero
      {{{"total_billed", "300"}, {"total_collected", "200"}}, 67},
      {{{"total_billed", 100}, {"total_collected", 10}, {"collection_rate_pct", 120}}, 120},
      {{{"collection_rate_pct", 66.5}}, 67},
  };
  for (const Case &c : cases) EXPECT_EQ(collectionRate(c.summary), c.rate) << c.summary.dump();
  // 816000 of 1200000 is 68 percent. The missing part-paid count reads 0, and the counts are
  // printed as received without being made to add up to the 6 invoices. Rupees are grouped the
  // Indian way.
  EXPECT_EQ(collectionLine(Json{{"total_billed", 1200000}, {"total_collected", 816000}, {"paid_count", 3}, {"unpaid_count", 2},
                                {"invoices", 6}}),
            u"68% of ₹12,00,000 collected · 3 paid, 0 part-paid, 2 unpaid — across all 6 invoices"_s);
}

TEST(BillingFigures, IntroSaysWhenTheListIsOnlyTheLatest) {
  // The first number is how many rows the list holds and the second how many exist. The longer
  // sentence appears when they differ here.
  EXPECT_EQ(billingIntro(100, 250),
            u"Fee invoices raised across the platform — the list shows the latest 100 of 250; the totals cover all of them."_s);
  EXPECT_EQ(billingIntro(100, 100), u"Fee invoices raised across the platform."_s);
  // The total in meta wins over the caller's row count, and a fraction sent as text is cut, not
  // rounded: 250.9 gives 250. Without a total, or when the reply is a bare array, the row count is
  // used.
  EXPECT_EQ(invoiceTotal(Json{{"items", Json::array()}, {"meta", {{"total", 250}}}}, 100), 250);
  EXPECT_EQ(invoiceTotal(Json{{"meta", {{"total", "250.9"}}}}, 100), 250);
  EXPECT_EQ(invoiceTotal(Json{{"meta", Json::object()}}, 40), 40);
  EXPECT_EQ(invoiceTotal(Json::array(), 7), 7);
}

TEST(BillingFigures, InvoiceChipsSubtitlesAndSearch) {
  struct Case {
    Json status;
    QString text;
    KvTone tone;
  };
  // An unknown status is made readable and stays neutral, so a new one from the server still
  // shows. A null status becomes a dash.
  const Case cases[] = {{"paid", u"Paid"_s, KvTone::ok},
                        {"partial", u"Part-paid"_s, KvTone::warn},
                        {"unpaid", u"Unpaid"_s, KvTone::danger},
                        {"written_off", u"Written off"_s, KvTone::neutral},
                        {nullptr, u"—"_s, KvTone::neutral}};
  for (const Case &c : cases) {
    const StatusChip chip = invoiceStatusChip(Json{{"status", c.status}});
    EXPECT_EQ(chip.text, c.text);
    EXPECT_EQ(chip.tone, c.tone);
  }
  // A paid amount of zero is left out, so the subtitle ends with the due date.
  EXPECT_EQ(invoiceSubtitle(Json{{"student_name", "Asha"}, {"due_date", "2026-04-10"}, {"amount_paid", 0}}), u"Asha · 10 Apr"_s);
  EXPECT_EQ(invoiceSubtitle(Json{{"student_name", "Asha"}, {"amount_paid", "2500"}}), u"Asha · paid ₹2,500"_s);
  // An amount alone adds nothing to the subtitle, which stays empty without a leftover separator.
  EXPECT_EQ(invoiceSubtitle(Json{{"amount", 10}}), QString());
  const Json inv{{"title", "Term 2 Tuition"}, {"student_name", "Asha Rao"}, {"status", "partial"}};
  EXPECT_TRUE(invoiceMatches(inv, u" RAO "_s));
  // The status is searched as well as the title and the student's name.
  EXPECT_TRUE(invoiceMatches(inv, u"PART"_s));
  EXPECT_FALSE(invoiceMatches(inv, u"bus"_s));
}
