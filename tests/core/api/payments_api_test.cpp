/*
 * Checks the payments facade in two ways: a table of single requests through checkCalls, then
 * tests that script replies and look at the result. Most of the latter follow paged reads of
 * invoices, receipts and fee items, where the number of requests matters as much as the rows
 * returned. The rest cover filter encoding, the reminder count and the amounts of an invoice.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class PaymentsApiTest : public FacadeTest {};

// Builds one page of n rows with string ids counting up from `from`, so rows(3, 100) gives "100",
// "101" and "102". Starting from Json::array() matters for n = 0: the page is then [] and not
// null.
Json rows(int n, int from = 0) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) list.push_back({{"id", std::to_string(from + i)}});
  return list;
}
} // namespace

TEST_F(PaymentsApiTest, OperationsSendTheirRequests) {
  // Optional texts that are empty, such as the payment reference, the signature or the end date,
  // must be left out of the request. Amounts are compared as text, so 1500 has to go out as 1500
  // and not 1500.0. cancelInvoice and createPaymentOrder send an empty object, while revertPayment
  // sends no body at all. invoices(200) reads just the page at that offset.
  checkCalls({
      {"feeItems", [](KavrelApi &a) { return drop(a.payments.feeItems()); }, "GET", u"/api/payments/fee-items?limit=100"_s},
      {"createFeeItem", [](KavrelApi &a) { return drop(a.payments.createFeeItem(j(R"({"name":"Tuition"})"))); }, "POST",
       u"/api/payments/fee-items"_s, j(R"({"name":"Tuition"})")},
      {"updateFeeItem", [](KavrelApi &a) { return drop(a.payments.updateFeeItem(u"f1"_s, j(R"({"amount":10})"))); }, "PATCH",
       u"/api/payments/fee-items/f1"_s, j(R"({"amount":10})")},
      {"deleteFeeItem", [](KavrelApi &a) { return drop(a.payments.deleteFeeItem(u"f1"_s)); }, "DELETE", u"/api/payments/fee-items/f1"_s},
      {"feeItemUsage", [](KavrelApi &a) { return drop(a.payments.feeItemUsage(u"f1"_s)); }, "GET", u"/api/payments/fee-items/f1/usage"_s},
      {"assignFeeItem", [](KavrelApi &a) { return drop(a.payments.assignFeeItem(u"f1"_s, {j(R"({"student_id":"s1"})")})); },
       "POST", u"/api/payments/fee-items/f1/assign"_s, j(R"({"students":[{"student_id":"s1"}]})")},
      {"invoices", [](KavrelApi &a) { return drop(a.payments.invoices(200)); }, "GET", u"/api/payments/invoices?limit=100&offset=200"_s},
      {"invoicesForStudent", [](KavrelApi &a) { return drop(a.payments.invoicesForStudent(u"s1"_s)); }, "GET",
       u"/api/payments/invoices?limit=100&student_id=s1"_s},
      {"myInvoices", [](KavrelApi &a) { return drop(a.payments.myInvoices()); }, "GET", u"/api/payments/invoices/me?limit=100"_s},
      {"issueInvoice", [](KavrelApi &a) { return drop(a.payments.issueInvoice(j(R"({"title":"T"})"))); }, "POST",
       u"/api/payments/invoices"_s, j(R"({"title":"T"})")},
      {"payInvoice without reference", [](KavrelApi &a) { return drop(a.payments.payInvoice(u"i1"_s, 1500, u"cash"_s, u""_s)); },
       "POST", u"/api/payments/invoices/i1/pay"_s, j(R"({"amount":1500,"method":"cash"})")},
      {"payInvoice with reference",
       [](KavrelApi &a) { return drop(a.payments.payInvoice(u"i1"_s, 99.5, u"upi"_s, u"UTR9"_s)); }, "POST",
       u"/api/payments/invoices/i1/pay"_s, j(R"({"amount":99.5,"method":"upi","reference":"UTR9"})")},
      {"fineInvoice", [](KavrelApi &a) { return drop(a.payments.fineInvoice(u"i1"_s, j(R"({"amount":50})"))); }, "POST",
       u"/api/payments/invoices/i1/fine"_s, j(R"({"amount":50})")},
      {"discountInvoice", [](KavrelApi &a) { return drop(a.payments.discountInvoice(u"i1"_s, j(R"({"amount":5})"))); }, "POST",
       u"/api/payments/invoices/i1/discount"_s, j(R"({"amount":5})")},
      {"cancelInvoice", [](KavrelApi &a) { return drop(a.payments.cancelInvoice(u"i1"_s)); }, "PATCH",
       u"/api/payments/invoices/i1/cancel"_s, j("{}")},
      {"invoicePayments", [](KavrelApi &a) { return drop(a.payments.invoicePayments(u"i1"_s)); }, "GET",
       u"/api/payments/invoices/i1/payments?limit=100"_s},
      {"invoiceDocument", [](KavrelApi &a) { return drop(a.payments.invoiceDocument(u"i1"_s)); }, "GET", u"/api/payments/invoices/i1/document"_s},
      {"createPaymentOrder", [](KavrelApi &a) { return drop(a.payments.createPaymentOrder(u"i1"_s)); }, "POST",
       u"/api/payments/invoices/i1/create-order"_s, j("{}")},
      {"verifyPayment without signature",
       [](KavrelApi &a) { return drop(a.payments.verifyPayment(u"i1"_s, u"o1"_s, u"p1"_s)); }, "POST",
       u"/api/payments/invoices/i1/verify"_s, j(R"({"order_id":"o1","payment_id":"p1"})")},
      {"verifyPayment with signature",
       [](KavrelApi &a) { return drop(a.payments.verifyPayment(u"i1"_s, u"o1"_s, u"p1"_s, u"sig"_s)); }, "POST",
       u"/api/payments/invoices/i1/verify"_s, j(R"({"order_id":"o1","payment_id":"p1","signature":"sig"})")},
      {"onlinePaymentStatus", [](KavrelApi &a) { return drop(a.payments.onlinePaymentStatus()); }, "GET", u"/api/payments/online-status"_s},
      {"sendReminders", [](KavrelApi &a) { return drop(a.payments.sendReminders({u"i1"_s, u"i2"_s})); }, "POST",
       u"/api/payments/reminders"_s, j(R"({"invoice_ids":["i1","i2"]})")},
      {"collectionSummary", [](KavrelApi &a) { return drop(a.payments.collectionSummary()); }, "GET", u"/api/payments/summary"_s},
      {"receipts with status, start and an empty end",
       [](KavrelApi &a) { return drop(a.payments.receipts(u"success"_s, {.start = u"2024-04-01"_s, .end = u""_s})); }, "GET",
       u"/api/payments/payments?limit=100&offset=0&start=2024-04-01&status_filter=success"_s},
      {"receipts with every filter",
       [](KavrelApi &a) {
         // The filter is filled by position: start, end, student. In the path the status stands
         // between the dates and the student, and that order is fixed because the whole query is
         // compared as text.
         return drop(a.payments.receipts(u"reverted"_s, {u"2024-04-01"_s, u"2025-03-31"_s, u"s1"_s}));
       },
       "GET", u"/api/payments/payments?limit=100&offset=0&start=2024-04-01&end=2025-03-31&status_filter=reverted&student_id=s1"_s},
      {"receipts unfiltered", [](KavrelApi &a) { return drop(a.payments.receipts()); }, "GET", u"/api/payments/payments?limit=100&offset=0"_s},
      {"revertPayment", [](KavrelApi &a) { return drop(a.payments.revertPayment(u"p1"_s)); }, "POST", u"/api/payments/payments/p1/revert"_s},
      {"receiptDocument", [](KavrelApi &a) { return drop(a.payments.receiptDocument(u"r1"_s)); }, "GET", u"/api/payments/receipts/r1/document"_s},
  });
}

TEST_F(PaymentsApiTest, AllInvoicesStopsAfterAShortPage) {
  // A full page without a paging record cannot tell whether it is the last, so one more request is
  // needed, and the empty page ends the read.
  fake->reply("GET", u"/api/payments/invoices?limit=100&offset=0"_s, 200, rows(100));
  fake->reply("GET", u"/api/payments/invoices?limit=100&offset=100"_s, 200, Json::array());
  EXPECT_EQ(run(api.payments.allInvoices()).size(), 100u);
  EXPECT_EQ(fake->requests.size(), 2);
}

TEST_F(PaymentsApiTest, AllInvoicesReadOnToTheEnd) {
  fake->handler = [](const HttpRequest &r) {
    const int offset = r.url.query().section(u"offset="_s, 1).toInt();
    // Offsets 0 to 5900 give 60 full pages with ids 0 to 5999. The request at 6000 gets an empty
    // page and is the 61st.
    return Scripted{200, QByteArray::fromStdString(rows(offset < 6000 ? 100 : 0, offset).dump())};
  };
  const auto all = run(api.payments.allInvoices());
  EXPECT_EQ(all.size(), 6000u); // not the first 5,000 passed off as all of them
  EXPECT_EQ(all.back().id, u"5999"_s);
  EXPECT_EQ(fake->requests.size(), 61);
}

TEST_F(PaymentsApiTest, AFailingPageFailsTheWholeRead) {
  fake->reply("GET", u"/api/payments/invoices?limit=100&offset=0"_s, 200, rows(100));
  fake->reply("GET", u"/api/payments/invoices?limit=100&offset=100"_s, 500, j(R"({"detail":"boom"})"));
  // The 100 rows already read must not come back as if they were the whole list. The message is
  // taken from the detail member of the failed reply.
  EXPECT_EQ(failure(api.payments.allInvoices()).message, u"boom"_s);
}

TEST_F(PaymentsApiTest, ReceiptsFollowThePagingRecord) {
  // has_next false stops even after a full page
  fake->reply("GET", u"/api/payments/payments?limit=100&offset=0"_s, 200,
              {{"items", rows(100)}, {"meta", {{"total", 100}, {"offset", 0}, {"limit", 100}, {"has_next", false}}}});
  // By its length alone the page would call for another request, so the count of one shows that
  // has_next takes precedence over the row count.
  EXPECT_EQ(run(api.payments.receipts()).size(), 100u);
  EXPECT_EQ(fake->requests.size(), 1);
}

TEST_F(PaymentsApiTest, ReceiptsWithoutPagingRecordGoOnAfterAFullPage) {
  fake->reply("GET", u"/api/payments/payments?limit=100&offset=0"_s, 200, rows(100));
  // Three rows are fewer than the limit of 100, so this page ends the read without a third, empty
  // one. Its ids start at 100, which makes the last of the 103 rows "102".
  fake->reply("GET", u"/api/payments/payments?limit=100&offset=100"_s, 200, rows(3, 100));
  const auto all = run(api.payments.receipts());
  EXPECT_EQ(all.size(), 103u);
  EXPECT_EQ(all.back()["id"], "102");
  EXPECT_EQ(fake->requests.size(), 2);
}

TEST_F(PaymentsApiTest, ReceiptFiltersCannotAddQueryMembers) {
  // The & and = inside the value must become %26 and %3D. Sent raw, they would end the status
  // filter and start a student_id member of their own.
  run(api.payments.receipts(u"success&student_id=x"_s));
  EXPECT_EQ(lastPath(), u"/api/payments/payments?limit=100&offset=0&status_filter=success%26student_id%3Dx"_s);
}

TEST_F(PaymentsApiTest, RemindersSentDefaultsToZero) {
  answerAll(200, R"({"reminders_sent":4})");
  EXPECT_EQ(run(api.payments.sendReminders({u"i1"_s})), 4);
  answerAll(200, "{}");
  EXPECT_EQ(run(api.payments.sendReminders({u"i1"_s})), 0);
  // a count written as a real is still the count; one past any count is none, never negative
  for (auto [body, sent] : {std::pair{R"({"reminders_sent":3.0})", 3}, {R"({"reminders_sent":"2"})", 2},
                            {R"({"reminders_sent":18446744073709551615})", 0}, {R"({"reminders_sent":-4})", 0}}) {
    // The large number is 2^64 - 1, which a plain cast to a signed type would turn into -1; it has
    // to give 0, as does -4. The real 3.0 and the string "2" are still read as counts.
    answerAll(200, body);
    EXPECT_EQ(run(api.payments.sendReminders({u"i1"_s})), sent) << body;
  }
}

TEST_F(PaymentsApiTest, InvoicesAreRecords) {
  fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 200,
              j(R"([{"id":"i1","amount":1500,"amount_paid":"500.50","status":"partial"}])"));
  // The two amounts arrive in different forms, a number and a string, and both must be read: 1500
  // - 500.50 leaves 999.5 outstanding.
  const auto list = run(api.payments.myInvoices());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0].outstanding(), 999.5);
  EXPECT_TRUE(list[0].isPayable());
}

TEST_F(PaymentsApiTest, AllFeeItemsReadEveryPage) {
  // the first page carries no offset; a page with has_next true goes on even when short
  fake->reply("GET", u"/api/payments/fee-items?limit=100"_s, 200,
              {{"items", rows(2)}, {"meta", {{"total", 103}, {"offset", 0}, {"limit", 100}, {"has_next", true}}}});
  // The next offset is 100 although only two rows came, so the read advances by the page limit and
  // not by the rows received. Ids 2 to 101 follow, and as this page is full and has no record, a
  // third request fetches id 102.
  fake->reply("GET", u"/api/payments/fee-items?limit=100&offset=100"_s, 200, rows(100, 2));
  fake->reply("GET", u"/api/payments/fee-items?limit=100&offset=200"_s, 200, rows(1, 102));
  const auto all = run(api.payments.allFeeItems());
  EXPECT_EQ(all.size(), 103u);
  EXPECT_EQ(all.back()["id"], "102");
  EXPECT_EQ(fake->requests.size(), 3);

  fake->reply("GET", u"/api/payments/fee-items?limit=100&offset=100"_s, 500, j(R"({"detail":"boom"})"));
  // The first page is now a full bare array, so the read goes on to offset 100 and meets the error
  // there. Both replies must replace those scripted above for the same paths.
  fake->reply("GET", u"/api/payments/fee-items?limit=100"_s, 200, rows(100));
  EXPECT_EQ(failure(api.payments.allFeeItems()).message, u"boom"_s);
}
