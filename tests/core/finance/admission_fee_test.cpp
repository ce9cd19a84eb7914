/*
 * Checks how the admission fee is picked from the settings and how raiseAdmissionFee reads the
 * seat payment, deducts it and posts the invoice. A Fixture joins a real client to a fake
 * transport: a test sets the replies first, calls raise, then looks at the recorded requests. The
 * frozen clock makes the due date predictable.
 */
#include "core/finance/admission_fee.h"

#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using test::FakeTransport;

namespace {

const QString kSeat = u"/api/erp/admission-payments?application_id=app-1&kind=seat"_s;
const QString kInvoices = u"/api/payments/invoices"_s;
const Json kSettings = {
    {"classFees", {{"Class 1", 15000}, {"Class 3", "abc"}, {"Class 4", " 12000 "}, {"Class 5", "0"}}},
    {"fee", 10000}};

struct Fixture {
  test::FrozenClock clock{QDateTime(QDate(2025, 6, 3), QTime(11, 0))};
  // Must stay above the client, since members are initialised in this order and the client is
  // built from this pointer.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};

  AdmissionFeeResult raise(std::optional<QString> cls, std::optional<QString> enquiry = std::nullopt,
                           std::optional<QString> recipient = std::nullopt) {
    return test::run(raiseAdmissionFee(client, cls, kSettings, u"st-9"_s, u"Asha Rao"_s, enquiry, recipient));
  }
  // Returns the first invoice posted, or null if there was none.
  Json invoiceBody() const {
    for (const auto &r : fake->requests)
      if (FakeTransport::pathOf(r) == kInvoices) return FakeTransport::bodyOf(r);
    return nullptr;
  }
};

} // namespace

TEST(AdmissionFeeOf, ClassEntryElseDefault) {
  struct Case {
    std::optional<QString> cls;
    double fee;
  };
  // An entry for the class decides even if it is zero or unreadable: "abc" gives 0, not the
  // general fee of 10000. The general fee serves classes without an entry and calls without a
  // class.
  const Case cases[] = {{u"Class 1"_s, 15000}, {u"Class 2"_s, 10000}, {u""_s, 10000},   {std::nullopt, 10000},
                        {u"Class 3"_s, 0},     {u"Class 4"_s, 12000}, {u"Class 5"_s, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(admissionFeeOf(kSettings, c.cls), c.fee) << c.cls.value_or(u"none"_s).toStdString();
  EXPECT_EQ(admissionFeeOf(nullptr, u"Class 1"_s), 0);
  EXPECT_EQ(classFeeEntry(kSettings, u"Class 4"_s), u"12000"_s);
}

TEST(RaiseAdmissionFee, LessTheSeatConfirmation) {
  Fixture f;
  // The total arrives as text and must still be deducted: 15000 - 5000 = 10000. The empty
  // recipient passed below leaves its key out of the invoice.
  f.fake->reply("GET", kSeat, 200, Json{{"total", "5000"}});
  f.fake->reply("POST", kInvoices, 200, Json{{"id", "inv"}});
  EXPECT_TRUE(f.raise(u"Class 1"_s, u"app-1"_s, u""_s).issued);
  EXPECT_EQ(
      f.invoiceBody().dump(),
      R"j({"title":"Admission Fee (less ₹5,000 seat confirmation paid)","amount":10000.0,"student_id":"st-9",)j"
      R"j("student_name":"Asha Rao","due_date":"2025-06-03"})j");
}

TEST(RaiseAdmissionFee, WithoutEnquiryNoSeatRead) {
  Fixture f;
  f.fake->reply("POST", kInvoices, 200, Json::object());
  EXPECT_TRUE(f.raise(u"Class 2"_s, std::nullopt, u"user-4"_s).issued);
  // The single request is the invoice, so no seat payment was looked up.
  ASSERT_EQ(f.fake->requests.size(), 1);
  const Json body = f.invoiceBody();
  EXPECT_EQ(body["title"], "Admission Fee");
  EXPECT_EQ(body["amount"], 10000.0);
  EXPECT_EQ(body["recipient_user_id"], "user-4");
}

TEST(RaiseAdmissionFee, NothingIssued) {
  Fixture covered;
  // The seat payment equals the fee, so nothing remains to be invoiced.
  covered.fake->reply("GET", kSeat, 200, Json{{"total", 15000}});
  EXPECT_FALSE(covered.raise(u"Class 1"_s, u"app-1"_s).issued);
  EXPECT_EQ(covered.fake->count("POST", kInvoices), 0);

  Fixture noFee;
  // A fee of zero ends the work before any request is sent.
  EXPECT_FALSE(noFee.raise(u"Class 3"_s, u"app-1"_s).issued);
  EXPECT_TRUE(noFee.fake->requests.isEmpty());

  Fixture refused;
  refused.fake->reply("POST", kInvoices, 422, Json{{"detail", "bad"}});
  const AdmissionFeeResult r = refused.raise(u"Class 1"_s);
  EXPECT_FALSE(r.issued);
  // a refused invoice must not read as "nothing due"
  ASSERT_TRUE(r.problem);
  EXPECT_TRUE(r.problem->startsWith(u"The admission fee invoice could not be raised: "_s));
  EXPECT_TRUE(r.problem->endsWith(u"bad"_s));
}

TEST(RaiseAdmissionFee, AFailedSeatReadIssuesNothingAndSaysWhy) {
  // Invoicing the full fee here would bill a paid seat confirmation a second time.
  Fixture f;
  f.fake->reply("GET", kSeat, 503, Json{{"detail", "down"}});
  const AdmissionFeeResult r = f.raise(u"Class 1"_s, u"app-1"_s);
  EXPECT_FALSE(r.issued);
  ASSERT_TRUE(r.problem);
  EXPECT_TRUE(r.problem->startsWith(u"The seat confirmation payment could not be read"_s));
  EXPECT_EQ(f.fake->count("POST", kInvoices), 0);
  // Asked directly, this answers 0 for the same failed read, so a 0 from it does not prove that
  // nothing was paid.
  EXPECT_EQ(test::run(seatConfirmationPaid(f.client, u"app-1"_s)), 0);
}
