// The family's fee screens: the list's figures and rows, the invoice and receipt documents as
// laid out, the student's totals and printed receipt, and the checkout's unknown messages.
#include "features/common/common_fixture.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/parent_invoice_screen.h"
#include "features/fees/razorpay_checkout_io.h"
#include "features/fees/student_fees_screen.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::run;
using test::settle;

// Builds an invoice whose amounts are text, so the rules under test have to read numbers out of
// strings. The texts pass through fromLatin1, so a title with a character outside Latin-1, such as
// a long dash, must be set on the result afterwards.
Invoice inv(const char *id, const char *amount, const char *paid, const char *status, std::optional<QString> due = std::nullopt,
            const char *title = "Tuition Fee") {
  Invoice i;
  i.id = QString::fromLatin1(id);
  i.title = QString::fromLatin1(title);
  i.amount = QString::fromLatin1(amount);
  i.amountPaid = QString::fromLatin1(paid);
  i.status = QString::fromLatin1(status);
  i.dueDate = std::move(due);
  i.studentName = u"Asha Rao"_s;
  return i;
}

// Empty labels are left out here, so the list holds only texts that say something.
QStringList labelsOf(const QWidget *w) {
  QStringList out;
  for (const QLabel *l : w->findChildren<QLabel *>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

TEST(FamilyFeeRules, StatusFigureAndPayLabel) {
  // The day is passed in, so these checks do not depend on the clock.
  const QDate today(2026, 7, 1);
  EXPECT_EQ(familyStatusText(inv("a", "1000", "0", "pending", u"2026-07-10"_s), true, today), u"due 10 Jul");
  // The second argument tells whether online payment is available. When it is not, an open bill
  // also says where to pay.
  EXPECT_EQ(familyStatusText(inv("a", "1000", "0", "pending", u"2026-07-10"_s), false, today), u"due 10 Jul · pay at the office");
  // A due date that cannot be read is neither shown nor taken as past: the word "due" stays with
  // nothing after it.
  EXPECT_EQ(familyStatusText(inv("b", "1000", "0", "pending", u"soon"_s), true, today), u"due ");
  // a bill past its date reads as overdue, whether the server marked it or not
  EXPECT_EQ(familyStatusText(inv("g", "1000", "0", "pending", u"2026-06-30"_s), true, today), u"overdue · was due 30 Jun");
  EXPECT_EQ(familyStatusText(inv("h", "1000", "200", "overdue", u"2026-06-10"_s), false, today),
            u"overdue · was due 10 Jun · pay at the office");
  // nothing left but not marked paid: its status and its full amount, not counted open
  const Invoice settled = inv("c", "1000", "1000", "partial");
  EXPECT_EQ(familyStatusText(settled, true, today), u"partial");
  EXPECT_DOUBLE_EQ(familyFigure(settled), 1000);
  // A part-paid bill shows what is left, 1000 less 250.
  EXPECT_DOUBLE_EQ(familyFigure(inv("d", "1000", "250", "partial")), 750);
  // A cancelled bill shows its status alone, with no due wording, although its full amount is
  // unpaid.
  EXPECT_EQ(familyStatusText(inv("e", "1000", "0", "cancelled"), true, today), u"cancelled");
  // With one bill open there is nothing to tell apart, so the title is left out. The amount is
  // grouped by thousands and keeps its single decimal.
  EXPECT_EQ(familyPayLabel(inv("f", "1500.5", "0", "pending"), 1), u"Pay ₹1,500.5");
  // with two bills open the title follows, cut past 18 characters; the uncut form is kept for the tooltip
  Invoice term = inv("f", "30000", "0", "pending");
  term.title = u"Tuition Fee — Term 1 2026-27"_s;
  EXPECT_EQ(familyPayLabel(term, 2), u"Pay ₹30,000 · Tuition Fee — Ter…");
  EXPECT_EQ(familyPayLabel(term, 2, true), u"Pay ₹30,000 · Tuition Fee — Term 1 2026-27");
  // Asking for the uncut form does not bring the title in by itself: with one open bill the label
  // still holds only the amount.
  EXPECT_EQ(familyPayLabel(term, 1, true), u"Pay ₹30,000");
}

// The result never passes 18 characters, mark included. A title of 18 stays whole, while one of 19
// keeps its first 17 and gets the mark as the 18th.
TEST(FamilyFeeRules, AShortTitleCutsOnlyPastEighteenCharacters) {
  const struct {
    const char *title, *shown;
  } cases[] = {{"", ""},
               {"Lab Fee", "Lab Fee"},
               {"Eighteen chars ok!", "Eighteen chars ok!"},   // 18: whole
               {"Nineteen chars here", "Nineteen chars he…"}, // 19: 17 and the mark
               {"Tuition & Transport Fee — Term 1", "Tuition & Transpo…"}};
  for (const auto &c : cases) EXPECT_EQ(familyShortTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.shown)) << c.title;
}

// Signs in as a parent. SetUp hides the one of the base class, so it calls that first to put the
// fake plugins in place before the window is used.
struct FamilyFees : test::WithFakePlugins {
  test::ScopedWindow sw;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "parent");
    sw.window.show();
  }
  // Both replies are scripted before the screen exists, so they are ready whenever it starts to
  // load. The window is the parent and owns the returned screen. A failed load is not checked
  // here, so a test that cares must look at error().
  ParentFeesScreen *open(const Json &invoices, bool available) {
    sw.fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 200, Json{{"items", invoices}});
    sw.fake->reply("GET", u"/api/payments/online-status"_s, 200, Json{{"available", available}, {"message", ""}});
    auto *s = new ParentFeesScreen(&sw.window);
    s->resize(800, 700);
    s->show();
    for (int i = 0; i < 100 && s->busy(); ++i) settle(2);
    // A few more rounds after loading let the rows and the layout catch up before labels are read.
    settle(4);
    return s;
  }
  static Json row(const char *id, const char *amount, const char *paid, const char *status, const char *due, const char *title) {
    Json j{{"id", id}, {"title", title}, {"amount", amount}, {"amount_paid", paid}, {"status", status}, {"student_name", "Asha Rao"}};
    // A null due leaves the key out altogether, which is how a bill without a date is scripted.
    if (due) j["due_date"] = due;
    return j;
  }
};

TEST_F(FamilyFees, TilesListAndTheOpenOnlyView) {
  const test::FrozenClock clock; // 1 June 2026: every open date still ahead
  // The rows are scripted out of order, with the paid one first, so the checks below show that the
  // screen sorts them itself: c without a date, then b, then a, and p no longer payable.
  const Json rows = Json::array({row("p", "500", "500", "paid", "2026-04-10", "Annual Fee"),
                                 row("a", "1000", "0", "pending", "2026-07-10", "Tuition Fee — Term 2 and more"),
                                 row("b", "800", "300", "partial", "2026-06-15", "Lab Fee"),
                                 row("c", "300", "0", "pending", nullptr, "Sports Kit")});
  ParentFeesScreen *s = open(rows, true);
  ASSERT_FALSE(s->error());
  // payable first, by due text, a missing date first
  EXPECT_EQ(s->invoices()[0].id, u"c");
  EXPECT_EQ(s->openInvoices().size(), 3u);
  // The list starts folded: three of the four invoices are shown until toggleMore() opens it.
  EXPECT_EQ(s->shownInvoices().size(), 3u);
  const QStringList texts = labelsOf(s);
  // The remainders of the open bills: 1000 for a, 800 less 300 for b, and 300 for c.
  EXPECT_TRUE(texts.contains(u"₹1,800"_s)); // due now
  // The 500 of the paid bill and the 300 already paid on b.
  EXPECT_TRUE(texts.contains(u"₹800"_s));   // paid in all
  // Bill c heads the list but has no date, so the tile passes over it and takes the earliest real
  // one, from b.
  EXPECT_TRUE(texts.contains(u"15 Jun"_s)); // the next date still ahead
  auto *pay = s->findChild<QPushButton *>(u"familyPay"_s);
  ASSERT_TRUE(pay);
  // The button offers the first payable bill. Three are open, so its title follows the amount.
  EXPECT_EQ(pay->text(), u"Pay ₹300 · Sports Kit");
  s->toggleMore();
  EXPECT_EQ(s->shownInvoices().size(), 4u);
  s->showOpen();
  EXPECT_TRUE(s->openOnly());
  EXPECT_EQ(s->shownInvoices().size(), 3u);
  EXPECT_TRUE(labelsOf(s).contains(u"Open invoices"_s));
  s->toggleMore(); // "See all" from the open view: every invoice, expanded
  EXPECT_FALSE(s->openOnly());
  EXPECT_EQ(s->shownInvoices().size(), 4u);
}

// The pay button names its bill by the short title, whole on a phone (two lines) as on a laptop;
// its tooltip and accessible name keep the whole title, and an "&" in the office's title is
// shown, not taken for a shortcut mark.
TEST_F(FamilyFees, ThePayButtonShowsTheShortTitleWholeAtEveryWidth) {
  // The frozen day comes before both due dates, so neither bill turns overdue as real time passes.
  const test::FrozenClock clock;
  for (const char *title : {"Tuition Fee — Term 1 2026-27", "Tuition & Transport Fee — Term 1"}) {
    // The second bill keeps two invoices open, without which the label would carry no title. The
    // first has the earlier date, so the button offers it.
    const Json rows = Json::array({row("a", "30000", "0", "pending", "2026-07-10", title),
                                   row("b", "30000", "0", "pending", "2026-10-10", "Tuition Fee — Term 2 2026-27")});
    ParentFeesScreen *s = open(rows, true);
    const QString whole = u"Pay ₹30,000 · "_s + QString::fromUtf8(title);
    // Both titles are longer than 18 characters, so the expected cut is the first 17 and the mark.
    // This is worked out apart from the function under test.
    const QString label = u"Pay ₹30,000 · "_s + QString::fromUtf8(title).left(17) + u"…"_s;
    for (const int width : {1280, 390}) {
      SCOPED_TRACE(width);
      s->resize(width, 800);
      settle(4);
      // The button is looked up again at each width, since a new layout may replace it.
      auto *pay = s->findChild<QPushButton *>(u"familyPay"_s);
      ASSERT_TRUE(pay && pay->isVisibleTo(s));
      QStyleOptionButton option;
      option.initFrom(pay);
      // The style tells how much of the button is left for its contents once frame and padding are
      // taken off. Measuring against the full width would let text pass that is really clipped.
      const int room = pay->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pay).width();
      const QStringList lines = pay->text().split(u'\n');
      // Undoes what the button does for display: line breaks become spaces again, and the doubled
      // "&&", which Qt draws as a single "&", becomes one.
      EXPECT_EQ(lines.join(u' ').replace(u"&&"_s, u"&"_s), label);
      for (const QString &line : lines) EXPECT_LE(pay->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
      // The lines must also fit in height, or a label wrapped in two would be cut at the bottom.
      EXPECT_LE(pay->fontMetrics().height() * lines.size(), pay->height());
      EXPECT_EQ(pay->accessibleName(), whole);
      EXPECT_EQ(pay->toolTip(), plainToolTip(whole));
    }
    // Removes this screen before the next title opens another in the same window. Deleting a child
    // also takes it off its parent, so the window does not delete it a second time.
    delete s;
  }
}

// Once a date has passed the next due is the next date still ahead, and the late bill says it is
// overdue; with every open bill late the tile reads "Overdue".
TEST_F(FamilyFees, NextDueIsADateStillAheadAndALateBillSaysSo) {
  // Both bills are open, with due dates of 15 June and 10 July. The test moves the day past the
  // first date and then past both.
  const Json rows = Json::array({row("a", "1000", "0", "pending", "2026-07-10", "Tuition Fee"),
                                 row("b", "800", "300", "partial", "2026-06-15", "Lab Fee")});
  {
    // The inner block ends this freeze before the second clock below begins. On 20 June bill b is
    // five days late, so the tile has to move on to 10 July.
    const test::FrozenClock clock(QDateTime(QDate(2026, 6, 20), QTime(10, 0)));
    const QStringList texts = labelsOf(open(rows, true));
    EXPECT_TRUE(texts.contains(u"10 Jul"_s)) << texts.join(u" / "_s).toStdString();
    // The texts are joined first, so the phrase is found even when it is only part of a longer
    // label.
    EXPECT_TRUE(texts.join(u' ').contains(u"overdue · was due 15 Jun"_s)) << texts.join(u" / "_s).toStdString();
  }
  // By 30 December both dates have passed and no date is left to show.
  const test::FrozenClock clock(QDateTime(QDate(2026, 12, 30), QTime(10, 0)));
  EXPECT_TRUE(labelsOf(open(rows, true)).contains(u"Overdue"_s));
}

// Markup in an invoice title shows as typed in its tooltip, as Qt would draw it.
TEST_F(FamilyFees, AnInvoiceTitleWithMarkupIsPlainInItsTooltip) {
  const QString title = u"<b>Tuition</b> <a href=\"https://evil.example\">Pay here</a>"_s;
  // The bytes from toUtf8() live until the end of the whole statement, and row() has copied them
  // into the Json by then.
  ParentFeesScreen *s = open(Json::array({row("a", "1000", "0", "pending", "2026-07-10", title.toUtf8().constData())}), true);
  // The row's object name ends in the invoice id, so the test finds it without knowing its place
  // in the list.
  auto *invoice = s->findChild<PlatformRow *>(u"familyInvoice-a"_s);
  ASSERT_TRUE(invoice);
  const QString tip = invoice->toolTip();
  QTextDocument shown;
  // A raw title would be taken for rich text here and lose its tags, reading "Tuition Pay here".
  // The tip passes only if what is drawn equals the title character for character.
  if (Qt::mightBeRichText(tip)) shown.setHtml(tip); // what QToolTip does
  else shown.setPlainText(tip);
  EXPECT_EQ(shown.toPlainText(), title);
}

// The list must hide its pay button when online payment is off, and the invoice view opened from
// it must not offer one either.
TEST_F(FamilyFees, WithoutOnlinePaymentNoPayButtonAndTheInvoiceViewHasNone) {
  ParentFeesScreen *s = open(Json::array({row("a", "1000", "0", "pending", "2026-07-10", "Tuition Fee")}), false);
  EXPECT_FALSE(s->findChild<QPushButton *>(u"familyPay"_s));
  EXPECT_TRUE(s->findChild<QWidget *>(u"onlineUnavailable"_s));
  sw.fake->reply("GET", u"/api/payments/invoices/a/document"_s, 200, Json{{"invoice_no", "INV/1"}, {"amount", 1000}});
  s->open(0);
  ASSERT_FALSE(sw.navigator.pushed.isEmpty());
  // The cast gives null if another kind of screen was pushed, and the assertion below then stops
  // the test.
  auto *view = qobject_cast<ParentInvoiceScreen *>(sw.navigator.pushed.last());
  ASSERT_TRUE(view);
  view->show();
  // The document has to arrive before the button is looked for, because a view still loading could
  // lack it for that reason alone.
  for (int i = 0; i < 100 && !view->document(); ++i) settle(2);
  EXPECT_FALSE(view->findChild<QPushButton *>(u"invoicePay"_s));
}

TEST_F(FamilyFees, AFamilyWithoutInvoices) {
  ParentFeesScreen *s = open(Json::array(), true);
  const QStringList texts = labelsOf(s);
  EXPECT_TRUE(texts.contains(u"No dues"_s));
  EXPECT_TRUE(texts.contains(u"No fee invoices have been raised yet."_s));
  // Two tiles show zero, what is due and what has been paid, while the tile for the next date says
  // there are no dues.
  EXPECT_EQ(texts.count(u"₹0"_s), 2);
  EXPECT_FALSE(s->findChild<QPushButton *>(u"familyPay"_s));
}

TEST(FamilyDocuments, InvoiceDetailsDaysAndReceiptRows) {
  // The tax rate is split evenly between CGST and SGST, so 18 gives 9 each and 5 gives 2.5 each.
  EXPECT_EQ(halfRateText(18), u"9%");
  EXPECT_EQ(halfRateText(5), u"2.5%");
  // One tax amount is a number and the other is text, and both must read the same.
  EXPECT_EQ(taxDetailLine(Json{{"hsn_sac", "996412"}, {"taxable_value", 1000}, {"tax_rate", 18}, {"cgst", 90}, {"sgst", "90"}}),
            u"HSN/SAC 996412 · taxable ₹1,000 · CGST ₹90 (9%) · SGST ₹90 (9%)");
  // A missing HSN/SAC shows a dash, while missing tax amounts drop their parts of the line.
  EXPECT_EQ(taxDetailLine(Json{{"taxable_value", "200.5"}, {"tax_rate", 0}}), u"HSN/SAC — · taxable ₹200.5");
  EXPECT_EQ(documentDay(Json("2025-04-05T10:00:00Z")), u"05 Apr 2025");
  // Null, a date without a day, a month and day that do not exist, and a number each give the dash
  // instead of a wrong date.
  for (const Json &bad : {Json(), Json("2025-04"), Json("2025-13-40"), Json(12)}) EXPECT_EQ(documentDay(bad), u"—");
  EXPECT_EQ(receivedTitle(Json{{"date", "2026-06-01"}}), u"Receipt · 01 Jun 2026");
  // Only the parts that are present are joined, so no stray separators appear. One day late takes
  // the singular, and the next check gives the days as text.
  EXPECT_EQ(receivedSubtitle(Json{{"method", "upi"}, {"reference", "pay_9"}, {"days_late", 1}}), u"UPI / Online · Transaction ID pay_9 · 1 day late");
  EXPECT_EQ(receivedSubtitle(Json{{"days_late", "3"}}), u"3 days late");
  // Zero days late and an empty reference count as absent, which leaves the whole line empty.
  EXPECT_EQ(receivedSubtitle(Json{{"days_late", 0}, {"reference", ""}}), u"");

  // A payment with few fields: a missing receipt number shows a dash, a missing method stays
  // empty, and a balance of zero is put in words. Without a student name or a transaction those
  // rows are left out.
  const auto rows = receiptRows(Json{{"invoice", {{"title", "Tuition"}, {"amount", "1000"}}},
                                     {"amount", 400},
                                     {"paid_to_date", 1000},
                                     {"balance_after", 0},
                                     {"date", "2026-06-15"}});
  const std::vector<std::pair<QString, QString>> want{{u"Receipt"_s, u"—"_s},          {u"Date"_s, u"15 Jun"_s},
                                                      {u"Towards"_s, u"Tuition"_s},     {u"Method"_s, u""_s},
                                                      {u"Bill total"_s, u"₹1,000"_s},  {u"Paid to date"_s, u"₹1,000"_s},
                                                      {u"Balance on the bill"_s, u"Nothing due"_s}};
  EXPECT_EQ(rows, want);
  const auto withTx = receiptRows(Json{{"invoice", {{"title", "T"}, {"invoice_no", "INV/7"}, {"student_name", "Asha"}}},
                                       {"transaction", "sim_order_1"}});
  EXPECT_EQ(withTx[2].second, u"T (invoice INV/7)");
  // Optional rows shift the ones after them: "For" takes index 3, which moves the method to 4 and
  // puts the transaction at 5.
  EXPECT_EQ(withTx[3], (std::pair{u"For"_s, u"Asha"_s}));
  EXPECT_EQ(withTx[5], (std::pair{u"Transaction ID"_s, u"sim_order_1"_s})); // no demo wording here
}

// The scripted document mixes good and odd parts: an unreadable due date, a line that is only a
// number, a fine of zero and a payment without an id. The view has to lay out the rest around
// them.
TEST_F(FamilyFees, TheInvoiceViewLaysOutATaxInvoiceAndOpensAReceipt) {
  sw.fake->reply("GET", u"/api/payments/invoices/i1/document"_s, 200,
                 Json{{"school", {{"name", "Kavrel School"}, {"gstin", "29AAB"}, {"state", "Karnataka"}}},
                      {"tax_invoice", true},
                      {"invoice_no", "INV/00042"},
                      {"issued_on", "2026-04-01"},
                      {"due_date", "bad"},
                      {"status", "cancelled"},
                      {"student_name", "Asha Rao"},
                      {"lines", {{{"description", "Bus Fee"}, {"amount", 1180}, {"tax_rate", 18}, {"cgst", 90}, {"sgst", 90}}, 7}},
                      {"fine", 0},
                      {"tax_total", 180},
                      {"amount", 1180},
                      {"amount_paid", 1180},
                      {"balance", 0},
                      {"payments", {{{"id", "pay-1"}, {"receipt_no", "R-1"}, {"date", "2026-04-03"}, {"amount", 1180}}, {{"amount", 5}}}}});
  bool paid = false;
  // The handler captures paid by reference, so paid is declared first and outlives the view. The
  // view is on the stack with the window as parent and is destroyed first, taking itself off the
  // window.
  ParentInvoiceScreen view(u"i1"_s, [&] { paid = true; }, u"Pay ₹100"_s, &sw.window);
  view.show();
  for (int i = 0; i < 100 && !view.document(); ++i) settle(2);
  settle(4);
  const QStringList texts = labelsOf(&view);
  for (const QString &want : {u"TAX INVOICE"_s, u"INV/00042"_s, u"Issued 01 Apr 2026"_s, u"Due —"_s, u"CANCELLED"_s, u"GST"_s,
                              u"Total"_s, u"Balance"_s, u"Received"_s, u"GSTIN 29AAB · Karnataka"_s})
    EXPECT_TRUE(texts.contains(want)) << want.toStdString();
  // A fine of zero gets no row.
  EXPECT_FALSE(texts.contains(u"Late fee"_s));
  EXPECT_TRUE(view.findChild<QWidget *>(u"invoiceLine0"_s));
  EXPECT_FALSE(view.findChild<QWidget *>(u"invoiceLine1"_s)); // a line that is no map is skipped
  // The bill is cancelled with nothing left to pay, yet the button is there: the handler and label
  // passed in are enough for it to show.
  view.findChild<QPushButton *>(u"invoicePay"_s)->click();
  EXPECT_TRUE(paid);
  // The object name is "received" followed by the payment id, so the payment without an id ends up
  // as plain "received" below.
  auto *received = view.findChild<PlatformRow *>(u"receivedpay-1"_s);
  ASSERT_TRUE(received);
  EXPECT_TRUE(received->accessibleName().startsWith(u"R-1 · 03 Apr 2026"_s));
  received->click();
  ASSERT_FALSE(sw.navigator.pushed.isEmpty());
  EXPECT_TRUE(qobject_cast<ParentReceiptScreen *>(sw.navigator.pushed.last()));
  // Counted after the first receipt was pushed, so the check below sees only what the second click
  // does.
  const auto before = sw.navigator.pushed.size();
  view.findChild<PlatformRow *>(u"received"_s)->click(); // a payment without an id opens nothing
  EXPECT_EQ(sw.navigator.pushed.size(), before);
}

TEST_F(FamilyFees, AFailedDocumentSaysSo) {
  // The reply fails with a detail of its own, but the label expected below is the fixed sentence
  // for receipts.
  sw.fake->reply("GET", u"/api/payments/receipts/r9/document"_s, 500, Json{{"detail", "down"}});
  ParentReceiptScreen view(u"r9"_s, &sw.window);
  view.show();
  for (int i = 0; i < 100 && !view.error(); ++i) settle(2);
  ASSERT_TRUE(view.error());
  EXPECT_TRUE(labelsOf(&view).contains(u"This receipt could not be opened."_s));
}

// Tapping a payment prints its receipt as one page, named after its reference.
TEST_F(FamilyFees, AStudentPrintsTheReceiptOfAPayment) {
  sw.fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 200,
                 Json{{"items", {row("a", "1000", "400", "partial", "2026-07-10", "Tuition Fee")}}});
  // Payments are read per invoice, so this path carries the id of the invoice scripted above.
  sw.fake->reply("GET", u"/api/payments/invoices/a/payments?limit=100"_s, 200,
                 Json{{"items", {{{"id", "p1"}, {"amount", 400}, {"method", "upi"}, {"reference", "UTR-9"}, {"status", "success"},
                                  {"created_at", "2026-06-01T10:00:00Z"}}}}});
  StudentFeesScreen screen(&sw.window);
  screen.resize(800, 700);
  screen.show();
  // The wait covers both loads, the invoices and the payments, since the row to click exists only
  // after the second.
  for (int i = 0; i < 100 && (screen.busy() || screen.paymentsLoading()); ++i) settle(2);
  settle(4);
  ASSERT_EQ(screen.payments().size(), 1u);
  auto *payment = screen.findChild<PlatformRow *>(u"payment0"_s);
  ASSERT_TRUE(payment);
  payment->click();
  // The printed job does not have to be there when click() returns, so the test waits for the fake
  // to record one.
  for (int i = 0; i < 100 && fakes.printing->printed.empty(); ++i) settle(2);
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  // A recorded job is a pair of the document's bytes and the job name. The name uses the
  // reference, not the id p1.
  EXPECT_EQ(fakes.printing->printed[0].second, u"Receipt UTR-9");
  EXPECT_TRUE(fakes.printing->printed[0].first.startsWith("%PDF"));
}

TEST(StudentFeeTotals, BilledPaidPercentAndNextDue) {
  const QDate today(2025, 6, 1);
  // Nothing billed must give 0 percent, not a division by zero.
  EXPECT_EQ(feeTotals({}, today).paidPercent, 0);
  EXPECT_FALSE(feeTotals({}, today).nextDue);
  const FeeTotals third = feeTotals({inv("a", "10000", "3333", "partial")}, today);
  // 3333 of 10000 is 33.33 percent, which rounds down.
  EXPECT_EQ(third.paidPercent, 33);
  EXPECT_EQ(feeTotals({inv("a", "10000", "6650", "partial")}, today).paidPercent, 67); // 66.5 away from zero
  const FeeTotals t = feeTotals({inv("a", "1000", "0", "pending", u"2025-07-10"_s), inv("b", "1000", "0", "unpaid", u"2025-06-15"_s),
                                 inv("c", "1000", "1000", "paid", u"2025-05-01"_s), inv("d", "500", "0", "cancelled", u"2025-01-01"_s)},
                                today);
  // a cancelled invoice still adds its ₹500 to the total fee, but nobody owes it
  EXPECT_DOUBLE_EQ(t.billed, 3500);
  // Only the paid invoice c adds here, since the others have nothing paid on them.
  EXPECT_DOUBLE_EQ(t.paid, 1000);
  // Counts a and b only. It is not billed less paid, which would be 2500, because the cancelled
  // 500 stays in the billed sum.
  EXPECT_DOUBLE_EQ(t.outstanding, 2000);
  // The earlier of the two open dates wins, whatever the order of the list. The dates of the paid
  // and the cancelled bill, both earlier still, are passed over.
  EXPECT_EQ(t.nextDue, std::optional<QString>(u"2025-06-15"_s));
  // once 15 June has passed that bill is overdue, and the next date still ahead is 10 July
  EXPECT_EQ(feeTotals({inv("a", "1000", "0", "pending", u"2025-07-10"_s), inv("b", "1000", "0", "unpaid", u"2025-06-15"_s)}, QDate(2025, 6, 20))
                .nextDue,
            std::optional<QString>(u"2025-07-10"_s));
  // with every open bill past its date there is no next due date
  EXPECT_FALSE(feeTotals({inv("b", "1000", "0", "unpaid", u"2025-06-15"_s)}, QDate(2025, 12, 30)).nextDue);
}

TEST(StudentFeeReceipt, JobNameAndFacts) {
  // A payment without a reference and with a bare day in created_at. The title of its invoice
  // comes in under the key _invoice.
  const Json bare{{"id", "p7"}, {"amount", "1200"}, {"method", "bank_transfer"}, {"status", "success"}, {"created_at", "2025-06-15"},
                  {"_invoice", "Tuition"}};
  // Without a reference the job is named after the payment id.
  EXPECT_EQ(studentReceiptJob(bare), u"Receipt p7");
  const auto facts = studentReceiptFacts(bare, u"Asha Rao"_s);
  // The reference and the date show a dash: created_at needs a time part to be read here, and the
  // fuller payment below, which has one, gives the day.
  const std::vector<std::pair<QString, QString>> want{{u"Student"_s, u"Asha Rao"_s}, {u"Fee"_s, u"Tuition"_s},
                                                      {u"Amount"_s, u"₹1,200"_s},    {u"Method"_s, u"Bank transfer"_s},
                                                      {u"Reference"_s, u"—"_s},      {u"Date"_s, u"—"_s},
                                                      {u"Status"_s, u"Success"_s}};
  EXPECT_EQ(facts, want);
  Json full = bare;
  full["reference"] = "UTR-1";
  full["created_at"] = "2025-06-15T10:20:30Z";
  EXPECT_EQ(studentReceiptJob(full), u"Receipt UTR-1");
  // Index 5 is the date row, as in the list above. Only the day is kept of the full timestamp.
  EXPECT_EQ(studentReceiptFacts(full, {})[5].second, u"2025-06-15");
}

TEST(CheckoutMessages, OnlyDismissedOrAnObjectCloseThePage) {
  EXPECT_TRUE(checkoutMessageKnown(u"dismissed"_s));
  EXPECT_TRUE(checkoutMessageKnown(uR"({"razorpay_payment_id":"p"})"_s));
  // An array and a quoted string are valid JSON but not objects, so they are refused along with
  // plain text, a broken object and an empty message.
  for (const QString &odd : {u"hello"_s, u"[1,2]"_s, u"\"text\""_s, u"{broken"_s, u""_s}) EXPECT_FALSE(checkoutMessageKnown(odd));
}

} // namespace
} // namespace kavrel::fees
