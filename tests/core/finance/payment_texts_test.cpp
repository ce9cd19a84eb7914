/*
 * Checks the short texts shown around a payment: receipt numbers, mode labels, reference errors,
 * transaction notes and the heading of an invoice. The functions take loose JSON or typed text and
 * answer with a finished text, or with nullopt when there is nothing to show. Most cases therefore
 * probe missing, null or blank input and the fallback it leads to.
 */
#include "core/finance/due_lines.h"
#include "core/finance/payment_texts.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(ReceiptNo, StoredNumberElseMadeFromTheId) {
  EXPECT_EQ(receiptNoOf(Json{{"receipt_no", "R-17"}, {"id", "ab12"}}), u"R-17"_s);
  // An empty or null stored number counts as missing. The number is then built from the id in
  // upper case, and of the long id below only the leading 3f2a9c1e is used.
  EXPECT_EQ(receiptNoOf(Json{{"receipt_no", ""}, {"id", "ab12"}}), u"RCP/AB12"_s);
  EXPECT_EQ(receiptNoOf(Json{{"receipt_no", nullptr}, {"id", "3f2a9c1e-77aa-4b"}}), u"RCP/3F2A9C1E"_s);
  EXPECT_EQ(receiptNoOf(Json{{"id", 42}}), u"RCP/42"_s);
  EXPECT_EQ(receiptNoOf(Json::object()), u"RCP/"_s);
  // Input that is no object must not throw; the bare prefix comes back, as for an object without
  // an id.
  EXPECT_EQ(receiptNoOf(Json("not a map")), u"RCP/"_s);
}

TEST(PaymentModes, LabelsAndReferences) {
  // Stops the test on a wrong size, because the next line indexes into the list.
  ASSERT_EQ(paymentModes().size(), 5u);
  EXPECT_EQ(paymentModes()[1].value, u"cheque"_s);
  EXPECT_EQ(paymentModeLabel(u"upi"_s), u"UPI / Online"_s);
  EXPECT_EQ(paymentModeLabel(u"online"_s), u"Online"_s);
  // An unknown mode is shown by its own value instead of an empty label.
  EXPECT_EQ(paymentModeLabel(u"wallet"_s), u"wallet"_s);

  EXPECT_EQ(paymentReferenceError(u"cash"_s, u""_s), std::nullopt);
  // A reference of blanks counts as missing, and the message uses the mode's own name for it. Cash
  // and unknown modes ask for none.
  EXPECT_EQ(paymentReferenceError(u"upi"_s, u"   "_s),
            u"Transaction ID (UTR) is required for UPI / Online"_s);
  EXPECT_EQ(paymentReferenceError(u"cheque"_s, u""_s), u"Cheque No. / Bank is required for Cheque"_s);
  EXPECT_EQ(paymentReferenceError(u"card"_s, u"4321"_s), std::nullopt);
  EXPECT_EQ(paymentReferenceError(u"wallet"_s, u""_s), std::nullopt);
}

TEST(PaymentTexts, TransactionAndOnlineUnavailable) {
  EXPECT_EQ(transactionLabel(u"  "_s), std::nullopt);
  // The text is trimmed before its start is looked at, so the blank in front of sim_123 does not
  // hide the demo payment.
  EXPECT_EQ(transactionLabel(u" sim_123 "_s), u"Demo payment (no money moved)"_s);
  EXPECT_EQ(transactionLabel(u" pay_9 "_s), u"pay_9"_s);
  EXPECT_EQ(onlinePaymentUnavailableText(Json{{"message", "  Gateway paused  "}}), u"Gateway paused"_s);
  // No answer and a blank message lead to the default sentence; one check looks at its start and
  // the other at its end.
  EXPECT_TRUE(onlinePaymentUnavailableText(std::nullopt).startsWith(u"Online payment isn't set up"_s));
  EXPECT_TRUE(onlinePaymentUnavailableText(Json{{"message", " "}}).endsWith(u"once it is recorded."_s));
}

TEST(InvoiceHeading, LinesFromTheSchoolProfile) {
  InvoiceHeading h = invoiceHeading(Json{{"name", "Green Valley School"},
                                         {"legal_name", "GV Trust"},
                                         {"gstin", "29ABCDE1234F1Z5"},
                                         {"state", "Karnataka"},
                                         {"state_code", "29"},
                                         {"address", " 1 MG Road "}});
  EXPECT_EQ(h.title, u"Green Valley School"_s);
  EXPECT_EQ(h.address, u"1 MG Road"_s);
  EXPECT_EQ(h.taxLine, u"GSTIN 29ABCDE1234F1Z5 · Karnataka (29)"_s);
  EXPECT_EQ(h.registration, u"Registered as GV Trust"_s);

  // Without a name the legal name becomes the title. The state code is left out when the state
  // itself is missing, and an empty address gives nullopt.
  h = invoiceHeading(Json{{"legal_name", "GV Trust"}, {"gstin", "X"}, {"state_code", "29"}, {"address", ""}});
  EXPECT_EQ(h.title, u"GV Trust"_s);
  EXPECT_EQ(h.address, std::nullopt);
  EXPECT_EQ(h.taxLine, u"GSTIN X"_s);
  EXPECT_EQ(h.registration, u"Registered as GV Trust"_s);

  h = invoiceHeading(Json{{"name", "GV"}, {"legal_name", "GV"}, {"gstin", "X"}});
  // A legal name equal to the name would only repeat the title.
  EXPECT_EQ(h.registration, std::nullopt);
  // The registration line depends on the GSTIN too: without one it is left out, although the two
  // names differ.
  h = invoiceHeading(Json{{"name", "GV"}, {"legal_name", "Trust"}});
  EXPECT_EQ(h.taxLine, std::nullopt);
  EXPECT_EQ(h.registration, std::nullopt);
  EXPECT_EQ(invoiceHeading(nullptr).title, u""_s);
}

TEST(InvoiceHead, PartBeforeTheFirstDash) {
  // The cut is made at the first long dash and the blanks around the part go. A plain hyphen, as
  // in Bus-Fee, does not split.
  EXPECT_EQ(invoiceHead(u" Tuition Fee — April 2025 — x"_s), u"Tuition Fee"_s);
  EXPECT_EQ(invoiceHead(u" Bus-Fee "_s), u"Bus-Fee"_s);
}
