// Paying online: the checkout page and its options, what it may open, what it reports, and the
// pay screen's two roads on a scripted service.
#include "features/common/common_fixture.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/razorpay_checkout.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

// The plain functions around the checkout, tested without a window or service: turning a
// preference into a gateway method, building the options and the page, reading the page's message,
// and filtering addresses.
TEST(CheckoutIo, MethodsOptionsAndResults) {
  EXPECT_EQ(razorpayMethodFor(Json("UPI")), std::optional<QString>(u"upi"_s));
  EXPECT_EQ(razorpayMethodFor(Json("Net Banking")), std::optional<QString>(u"netbanking"_s));
  EXPECT_EQ(razorpayMethodFor(Json("card")), std::nullopt); // case matters
  EXPECT_EQ(razorpayMethodFor(Json("Wallet")), std::nullopt);
  // The preference is read both from a nested billing object and from a flat
  // "billing.preferredMethod" key.
  EXPECT_EQ(preferredMethodOf(Json{{"billing", {{"preferredMethod", "Card"}}}}), std::optional<QString>(u"card"_s));
  EXPECT_EQ(preferredMethodOf(Json{{"billing.preferredMethod", "UPI"}}), std::optional<QString>(u"upi"_s));

  const Json order{{"order_id", "order_1"}, {"key_id", "rzp_test"}, {"amount", 150050}, {"currency", "INR"},
                   {"name", "School"},      {"description", "Tuition"}};
  // Without a name or email the prefill still holds both keys, as empty strings.
  const Json options = checkoutOptions(order, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(options["key"], "rzp_test");
  EXPECT_EQ(options["prefill"], (Json{{"name", ""}, {"email", ""}}));
  EXPECT_EQ(options["theme"]["color"], "#0A55EB");

  const Json hostile{{"description", "</script><script>alert(1)</script>\u2028x\u2029"}};
  const QString page = checkoutPage(checkoutOptions(hostile, u"A"_s, u"a@b.c"_s, u"upi"_s));
  EXPECT_EQ(page.count(u"</script>"_s), 2); // the loader's and the inline script's own, nothing more
  EXPECT_FALSE(page.contains(QChar(0x2028)));
  EXPECT_FALSE(page.contains(QChar(0x2029)));
  EXPECT_TRUE(page.contains(u"\\u003c/script>"_s));

  // The page reports a closed checkout with the bare word "dismissed"; as it is no payment
  // message, it gives no result.
  EXPECT_EQ(checkoutResultOf(u"dismissed"_s).has_value(), false);
  // A missing signature still parses and comes out empty. The caller has to check for it before
  // verifying, as the pay screen does below.
  const auto r = checkoutResultOf(uR"({"razorpay_order_id":"o","razorpay_payment_id":"p"})"_s);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->paymentId, u"p");
  EXPECT_EQ(r->signature, u"");

  // Only https addresses on the gateway's own hosts may open. The third address merely begins with
  // the gateway's domain and ends in another one, so a test for "contains" or "starts with" would
  // let it through.
  EXPECT_TRUE(checkoutMayOpen(QUrl(u"https://checkout.razorpay.com/v1/checkout.js"_s)));
  EXPECT_TRUE(checkoutMayOpen(QUrl(u"https://api.razorpay.com/v1/payments"_s)));
  EXPECT_FALSE(checkoutMayOpen(QUrl(u"https://razorpay.com.evil.example/"_s)));
  EXPECT_FALSE(checkoutMayOpen(QUrl(u"http://checkout.razorpay.com/"_s)));
  EXPECT_FALSE(checkoutMayOpen(QUrl(u"file:///etc/passwd"_s)));
}

TEST(CheckoutIo, FamilyInvoicesPayableFirstThenByDueDate) {
  auto inv = [](const char *id, const char *status, std::optional<QString> due) {
    Invoice i;
    i.id = QString::fromLatin1(id);
    i.status = QString::fromLatin1(status);
    i.dueDate = std::move(due);
    return i;
  };
  // The paid invoice has the earliest date and still goes last, and the undated overdue one comes
  // before the dated pending one.
  const auto sorted = familyOrder({inv("pending", "pending", u"2026-05-01"_s), inv("paid", "paid", u"2026-01-01"_s),
                                   inv("overdue", "overdue", std::nullopt)});
  EXPECT_EQ(sorted[0].id, u"overdue");
  EXPECT_EQ(sorted[1].id, u"pending");
  EXPECT_EQ(sorted[2].id, u"paid");
}

// A parent's window with fake plugins and one pending invoice, inv-9, which each test pays through
// its own scripted order reply.
struct PayOnline : test::WithFakePlugins {
  test::ScopedWindow sw;
  Invoice invoice;
  void SetUp() override {
    // The override hides the base SetUp, so it has to be called by hand; the tests rely on its
    // fake web view.
    WithFakePlugins::SetUp();
    sw.signIn(1, "parent");
    sw.window.show();
    invoice.id = u"inv-9"_s;
    invoice.title = u"Tuition Fee — Term 2"_s;
    invoice.amount = u"1500.5"_s;
    invoice.status = u"pending"_s;
  }
  // Gives the latest request on exactly this path whatever its method, or null if there was none.
  // Tests use the null to prove that no verification was sent.
  const HttpRequest *last(const QString &path) const {
    const HttpRequest *out = nullptr;
    for (const HttpRequest &r : sw.fake->requests)
      if (FakeTransport::pathOf(r) == path) out = &r;
    return out;
  }
};

TEST_F(PayOnline, TheTestGatewaySettlesThePaymentAsSimulated) {
  // An empty key is accepted here because the provider is "simulated"; with a real gateway the
  // same gap stops the payment.
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/create-order"_s, 201,
                 Json{{"order_id", "order_A"}, {"provider", "simulated"}, {"key_id", ""}});
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/verify"_s, 200,
                 Json{{"amount", 1500.5}, {"method", "upi"}, {"reference", "sim_order_A"}, {"status", "success"}});
  PayFeesScreen screen(invoice, &sw.window);
  screen.show();
  // The button shows the amount with digit grouping but unrounded, hence 1,500.5.
  EXPECT_EQ(screen.findChild<QPushButton *>(u"payOnline"_s)->text(), u"Pay ₹1,500.5 securely");
  run(screen.pay());
  ASSERT_TRUE(screen.result().has_value());
  EXPECT_TRUE(screen.simulated());
  // No checkout page reports a payment on this road, so the payment id is made from the order:
  // "sim_" and order_A. No signature is sent.
  EXPECT_EQ(FakeTransport::bodyOf(*last(u"/api/payments/invoices/inv-9/verify"_s)),
            (Json{{"order_id", "order_A"}, {"payment_id", "sim_order_A"}}));
}

TEST_F(PayOnline, TheGatewayRoadVerifiesWhatTheCheckoutReported) {
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/create-order"_s, 201,
                 Json{{"order_id", "order_B"}, {"provider", "razorpay"}, {"key_id", "rzp_live_x"}, {"amount", 150050}});
  sw.fake->reply("GET", u"/api/erp/preferences/parent-portal"_s, 200, Json{{"value", {{"billing", {{"preferredMethod", "Wallet"}}}}}});
  // The verification is made to fail so that one test covers both the body sent and how the
  // refusal is shown.
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/verify"_s, 422, Json{{"detail", "The payment could not be verified."}});
  PayFeesScreen screen(invoice, &sw.window);
  screen.show();
  // pay() stays waiting for the checkout's message, so the test pumps events until the fake page
  // exists and runs the payment to its end only after posting that message.
  auto paying = screen.pay();
  for (int i = 0; i < 50 && !fakes.webView->last; ++i) settle(2);
  ASSERT_TRUE(fakes.webView->last);
  test::FakeWebPage *page = fakes.webView->last;
  ASSERT_FALSE(page->htmls.isEmpty());
  EXPECT_FALSE(page->htmls.last().contains(u"\"method\""_s)); // "Wallet" is no checkout method
  EXPECT_FALSE(page->filter(QUrl(u"https://phish.example/pay"_s)));
  // The fake navigator records the pushed checkout, and the test shows it itself before posting.
  QWidget *checkout = sw.navigator.pushed.last();
  checkout->show();
  ASSERT_TRUE(page->post(u"Pay"_s,
                         uR"({"razorpay_order_id":"order_B","razorpay_payment_id":"pay_1","razorpay_signature":"s1"})"_s));
  run(std::move(paying));
  // Order, payment and signature go to the service exactly as the page reported them.
  EXPECT_EQ(FakeTransport::bodyOf(*last(u"/api/payments/invoices/inv-9/verify"_s)),
            (Json{{"order_id", "order_B"}, {"payment_id", "pay_1"}, {"signature", "s1"}}));
  // A refused verification shows the service's own text and ends the busy state.
  EXPECT_TRUE(screen.failed());
  EXPECT_EQ(screen.findChild<QLabel *>(u"payOnlineProblem"_s)->text(), u"The payment could not be verified.");
  EXPECT_FALSE(screen.busy());
}

// Nothing is ever verified without the gateway's signature: an order reply that lacks the
// gateway's fields, and a checkout that reports no signature, say so and send no verification.
TEST_F(PayOnline, NoVerificationWithoutTheGatewaysSignature) {
  // Each order reply lacks one thing the road needs. A missing provider is not taken for the
  // simulated one, or an incomplete reply could settle a bill without a real payment.
  const struct {
    const char *name;
    Json order;
    QString problem;
  } cases[] = {
      {"real gateway without its key", Json{{"order_id", "order_D"}, {"provider", "razorpay"}, {"key_id", ""}},
       PayFeesScreen::couldNotStart},
      {"no provider", Json{{"order_id", "order_D"}}, PayFeesScreen::couldNotStart},
      {"no order id", Json{{"provider", "simulated"}}, PayFeesScreen::couldNotStart},
  };
  for (const auto &c : cases) {
    // Clears the log so that last() can find only a verification sent in this case.
    sw.fake->requests.clear();
    sw.fake->reply("POST", u"/api/payments/invoices/inv-9/create-order"_s, 201, c.order);
    PayFeesScreen screen(invoice, &sw.window);
    screen.show();
    run(screen.pay());
    EXPECT_EQ(last(u"/api/payments/invoices/inv-9/verify"_s), nullptr) << c.name;
    EXPECT_TRUE(screen.failed()) << c.name;
    EXPECT_EQ(screen.findChild<QLabel *>(u"payOnlineProblem"_s)->text(), c.problem) << c.name;
  }

  // This order is complete, so the checkout does open; what is missing is the signature in the
  // message it posts.
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/create-order"_s, 201,
                 Json{{"order_id", "order_E"}, {"provider", "razorpay"}, {"key_id", "rzp_live_x"}});
  sw.fake->reply("GET", u"/api/erp/preferences/parent-portal"_s, 200, Json{{"value", Json::object()}});
  PayFeesScreen screen(invoice, &sw.window);
  screen.show();
  auto paying = screen.pay();
  for (int i = 0; i < 50 && !fakes.webView->last; ++i) settle(2);
  ASSERT_TRUE(fakes.webView->last);
  sw.navigator.pushed.last()->show();
  ASSERT_TRUE(fakes.webView->last->post(u"Pay"_s, uR"({"razorpay_order_id":"order_E","razorpay_payment_id":"pay_2"})"_s));
  run(std::move(paying));
  EXPECT_EQ(last(u"/api/payments/invoices/inv-9/verify"_s), nullptr);
  EXPECT_TRUE(screen.failed());
  // The checkout did report a payment, so the screen says that it is not confirmed rather than
  // that it could not start.
  EXPECT_EQ(screen.findChild<QLabel *>(u"payOnlineProblem"_s)->text(), PayFeesScreen::notConfirmed);
}

TEST_F(PayOnline, DismissingTheCheckoutSendsNothing) {
  // The preference read is not scripted here, and the checkout still has to open without it.
  sw.fake->reply("POST", u"/api/payments/invoices/inv-9/create-order"_s, 201,
                 Json{{"order_id", "order_C"}, {"provider", "razorpay"}, {"key_id", "rzp_live_x"}});
  PayFeesScreen screen(invoice, &sw.window);
  screen.show();
  auto paying = screen.pay();
  for (int i = 0; i < 50 && !fakes.webView->last; ++i) settle(2);
  ASSERT_TRUE(fakes.webView->last);
  sw.navigator.pushed.last()->show();
  fakes.webView->last->post(u"Pay"_s, u"dismissed"_s);
  run(std::move(paying));
  EXPECT_EQ(last(u"/api/payments/invoices/inv-9/verify"_s), nullptr);
  // Closing the checkout counts as a choice and not as a failure: no problem is flagged and the
  // button is ready for another try.
  EXPECT_FALSE(screen.failed());
  EXPECT_TRUE(screen.findChild<QPushButton *>(u"payOnline"_s)->isEnabled());
}

} // namespace
} // namespace kavrel::fees

#include "features/fees/student_fees_screen.h"

namespace kavrel::fees {
namespace {

// Collects the payments of several invoices into one list, sorted across invoices and not grouped
// by them.
TEST(StudentFees, PaymentsOfEveryInvoiceNewestFirstAFailedReadLeftOut) {
  test::ScopedWindow sw;
  sw.signIn(1, "student");
  auto inv = [](const char *id, const char *title) {
    Invoice i;
    i.id = QString::fromLatin1(id);
    i.title = QString::fromLatin1(title);
    return i;
  };
  sw.fake->reply("GET", u"/api/payments/invoices/a/payments?limit=100"_s, 200,
                 Json{{"items", {{{"id", "p1"}, {"created_at", "2026-05-01T10:00:00Z"}}}}});
  // The read of invoice b fails. Its payments are left out while those of a and c still come
  // through, so one bad reply can't empty the list.
  sw.fake->reply("GET", u"/api/payments/invoices/b/payments?limit=100"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/payments/invoices/c/payments?limit=100"_s, 200,
                 Json{{"items", {{{"id", "p3"}, {"created_at", "2026-09-01T10:00:00Z"}}, {{"id", "p2"}}}}});
  const auto rows = run(paymentsOf(sw.client, {inv("a", "Annual"), inv("b", "Exam"), inv("c", "Term 2")}));
  // One row from a, none from b and two from c. Each row is tagged with its invoice's title under
  // _invoice, because the payment itself doesn't name it.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["id"], "p3");
  EXPECT_EQ(rows[0]["_invoice"], "Term 2");
  EXPECT_EQ(rows[1]["id"], "p1");
  EXPECT_EQ(rows[2]["id"], "p2"); // no date sorts last
}

} // namespace
} // namespace kavrel::fees
