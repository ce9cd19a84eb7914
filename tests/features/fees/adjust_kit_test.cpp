// The fee adjustment kit: the day text, the tones, and the student field that searches as the
// user types (only the current query's answer is shown, short texts send nothing).
#include "features/common/common_fixture.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/fee_refunds_screen.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::ScopedWindow;
using test::settle;

// A value shorter than ten characters gives no day, and so does the word "null". From ten on, the
// first ten are read as a date; when they are none, as with month 13, the whole text is shown
// unchanged.
TEST(AdjustKit, DayTextAndTones) {
  struct Case {
    Json value;
    const char *day;
  } cases[] = {
      {Json(), ""},
      {Json(""), ""},
      {Json("null"), ""},
      {Json("2024-04-0"), ""},
      {Json("2024-04-05T10:30:00Z"), "05 Apr 2024"},
      {Json("2024-12-31"), "31 Dec 2024"},
      {Json("31/12/2024"), "31/12/2024"},
      {Json("2024-13-45 and more"), "2024-13-45 and more"},
      {Json(202404051), ""}, // nine digits: too short to be a day
      {Json(2024040512), "2024040512"},
  };
  for (const Case &c : cases) EXPECT_EQ(adjustDay(c.value), QString::fromUtf8(c.day)) << c.value.dump();
  // Each tone is sampled by one of its two colours, enough to catch tones that were swapped.
  EXPECT_EQ(adjustColors(AdjustTone::warn).foreground, opaque(0xB45309));
  EXPECT_EQ(adjustColors(AdjustTone::info).background, opaque(0xF0F9FF));
  EXPECT_EQ(adjustColors(AdjustTone::danger).foreground, opaque(0xBE123C));
  EXPECT_EQ(adjustColors(AdjustTone::neutral).background, opaque(0xF1F5F9));
}

TEST(AdjustKit, RefundRules) {
  // Paid comes as a number and refunded as text, and both must be read: 5000 − 1200 leaves 3800 to
  // give back.
  const Json inv{{"id", "i1"}, {"invoice_no", "INV-7"}, {"title", "Term 1"}, {"amount_paid", 5000}, {"refunded", "1200"}};
  StudentRecord asha;
  asha.id = u"st1"_s;
  // Each row breaks at most one rule, so the sentence expected can come from that rule alone; a
  // null problem means the refund may go. "1e3" and "Infinity" are refused although number parsers
  // accept them. The limit is inclusive: 3800 passes, also with blanks around it, and 3800.01 does
  // not. A reason counts after trimming, so " ab " is too short.
  struct Case {
    const char *amount;
    bool withInvoice;
    const char *reason;
    bool withStudent;
    const char *problem;
  } cases[] = {
      {"100", true, "excess", false, "Pick the student"},
      {"100", false, "excess", true, "Pick the invoice the money was paid on"},
      {"0", true, "excess", true, "Enter the amount to refund"},
      {"-5", true, "excess", true, "Enter the amount to refund"},
      {"abc", true, "excess", true, "Enter the amount to refund"},
      {"Infinity", true, "excess", true, "Enter the amount to refund"},
      {"1e3", true, "excess", true, "Enter the amount to refund"},
      {"10.005", true, "excess", true, "Amount can have at most two decimals"},
      {"3800.01", true, "excess", true, "At most ₹3,800 was paid on this invoice and not yet refunded"},
      {" 3800 ", true, "excess", true, nullptr},
      {"10", true, " ab ", true, "Say why the money is going back"},
      {"10", true, "abc", true, nullptr},
  };
  for (const Case &c : cases) {
    const auto got = refundProblem(QString::fromUtf8(c.amount), c.withInvoice ? std::optional<Json>(inv) : std::nullopt,
                                   QString::fromUtf8(c.reason), c.withStudent ? std::optional<StudentRecord>(asha) : std::nullopt);
    if (c.problem) EXPECT_EQ(got, std::optional<QString>(QString::fromUtf8(c.problem))) << c.amount;
    else EXPECT_FALSE(got) << c.amount;
  }
  // The amount goes as trimmed text, which keeps "150.50" exact to the last zero. A missing
  // payment and a blank reference are sent as null, not left out.
  EXPECT_EQ(refundBody(u" 150.50 "_s, u"i1"_s, u"bank"_s, {}, u" excess "_s, u"  "_s).dump(),
            R"({"invoice_id":"i1","payment_id":null,"amount":"150.50","reason":"excess","method":"bank","reference":null})");
  EXPECT_EQ(refundBody(u"5"_s, u"i1"_s, u"upi"_s, u"p9"_s, u"why"_s, u"432118765432"_s)["payment_id"], "p9");
  EXPECT_EQ(refundInvoiceLabel(inv), u"INV-7 · Term 1 · paid ₹5,000, refunded ₹1,200");
  // The word "null" counts as no invoice number, so the title takes its place and shows twice.
  // With nothing refunded that part is dropped.
  EXPECT_EQ(refundInvoiceLabel(Json{{"title", "Bus"}, {"amount_paid", 700}, {"invoice_no", "null"}}), u"Bus · Bus · paid ₹700");
  const Json paid{{"paid_on", "2026-05-10T09:00:00"}, {"approved_on", "2026-04-01"}};
  const Json approved{{"approved_on", "2026-04-20"}};
  // A refund with no date at all passes only while the range is open; as soon as one bound is set
  // it falls out.
  EXPECT_TRUE(refundInRange(Json::object(), {}, {}));
  EXPECT_FALSE(refundInRange(Json::object(), u"2026-01-01"_s, {}));
  // Both ends belong to the range, and the time of day in the stored value does not push it past
  // the last day.
  EXPECT_TRUE(refundInRange(paid, u"2026-05-10"_s, u"2026-05-10"_s));
  EXPECT_FALSE(refundInRange(paid, u"2026-04-01"_s, u"2026-04-30"_s)); // the paid day counts, not the approval
  // Without a paid day the approval day decides.
  EXPECT_TRUE(refundInRange(approved, u"2026-04-01"_s, u"2026-04-30"_s));
}

// Fixture for the student field: a signed-in window whose fake service logs the searches.
struct SearchField : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  // Counts searches for any text, so one sent too early, for a half-typed name, would show in the
  // number.
  int searches() const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (FakeTransport::pathOf(r).startsWith(u"/api/erp/students?limit=20&q="_s)) ++n;
    return n;
  }
};

TEST_F(SearchField, SearchesAfterThePauseAndShowsOnlyTheCurrentAnswer) {
  // The replies are keyed by path and query together; only the exact text "asha" gets these two
  // students.
  sw.fake->reply("GET", u"/api/erp/students?limit=20&q=asha"_s, 200,
                 Json{{"items", {{{"id", "st1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"admission_no", "A-1"}},
                                 {{"id", "st2"}, {"first_name", "Asha"}, {"last_name", "K"}}}}});
  sw.fake->reply("GET", u"/api/erp/students?limit=20&q=zz"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", u"/api/erp/students?limit=20&q=qq"_s, 500, Json{{"detail", "down"}});
  auto *field = new StudentSearchField(&sw.window);
  field->show();
  std::vector<std::optional<StudentRecord>> picked;
  // Collects each change: a student when one is picked, nothing when the choice is let go.
  QObject::connect(field, &StudentSearchField::changed, field, [&](std::optional<StudentRecord> s) { picked.push_back(s); });
  auto *edit = field->findChild<QLineEdit *>(u"studentSearch"_s);
  // Two keys, but one character after trimming, which is what the minimum length is measured on.
  QTest::keyClicks(edit, u" a"_s);
  // Ends the typing pause at once, so the test need not wait for a real timer.
  field->flushPending();
  settle(5);
  EXPECT_EQ(searches(), 0); // one character sends nothing and opens no panel
  EXPECT_EQ(field->panelText(), u"");
  // Added to the " a" already there. The search sent is for "asha", without the leading blank.
  QTest::keyClicks(edit, u"sha"_s); // three keys inside one pause: one search for the whole text
  field->flushPending();
  // Checked before any turn of the event loop, while the answer cannot have come yet.
  EXPECT_EQ(field->panelText(), u"Searching…");
  for (int i = 0; i < 50 && field->searching(); ++i) settle(2);
  EXPECT_EQ(searches(), 1);
  auto *rows = field->findChild<QListWidget *>(u"studentSearchResults"_s);
  ASSERT_EQ(rows->count(), 2);
  EXPECT_EQ(rows->item(0)->text(), u"Asha Rao  A-1");
  EXPECT_EQ(rows->item(1)->text(), u"Asha K"); // no number: no trailing blanks
  // Sends the list's own signal in place of a key or double click, which would depend on focus and
  // layout.
  rows->itemActivated(rows->item(0));
  settle(3);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0]->id, u"st1");
  // Picking empties both the query and the edit, so the next search starts from nothing.
  EXPECT_EQ(field->query(), u"");
  EXPECT_EQ(edit->text(), u"");

  edit->setText({});
  QTest::keyClicks(edit, u"zz"_s);
  field->flushPending();
  for (int i = 0; i < 50 && field->searching(); ++i) settle(2);
  // An empty answer and a failed one have different sentences, so a fault is not taken for "no
  // such student".
  EXPECT_EQ(field->panelText(), u"No student matches.");
  edit->clear();
  QTest::keyClicks(edit, u"qq"_s);
  field->flushPending();
  for (int i = 0; i < 50 && field->searching(); ++i) settle(2);
  EXPECT_EQ(field->panelText(), u"Could not search the students.");

  // a student held by the screen shows in place of the search, and can be let go
  StudentRecord asha;
  asha.id = u"st1"_s;
  asha.firstName = u"Asha"_s;
  // Setting the student from outside must not report a change: the count goes from 1 to 2 only
  // through the click below, and that entry is empty.
  field->setSelected(asha);
  EXPECT_FALSE(edit->isVisible());
  field->findChild<QToolButton *>(u"changeStudent"_s)->click();
  ASSERT_EQ(picked.size(), 2);
  EXPECT_FALSE(picked[1].has_value());
}

} // namespace
} // namespace kavrel::fees
