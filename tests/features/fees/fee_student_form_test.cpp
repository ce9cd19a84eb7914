// The bulk fee form on a scripted service: the checks in their order, the discount rule, what is
// sent per student, and where a failure stops the run.
#include "features/common/common_fixture.h"
#include "features/fees/fee_student_form_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// Plays the user at the confirmation question. It pumps the event loop for up to 50 rounds until a
// visible dialog named confirmDialog turns up, then clicks its OK button or rejects it. Call it
// after submit() has been started and before run() waits for the end, because the submit stays
// paused at the question. ADD_FAILURE does not stop the test, so the caller still goes on to
// run().
void answer(bool yes) {
  for (int i = 0; i < 50; ++i) {
    settle(2);
    // topLevelWidgets() also returns hidden windows, so the visibility check skips a question that
    // was closed but not yet deleted. The list is a snapshot; returning right after the click
    // avoids walking on over widgets the click may have destroyed.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QDialog *>(w);
          box && box->isVisible() && box->objectName() == u"confirmDialog") {
        if (yes)
          box->findChild<QPushButton *>(u"confirmOk"_s)->click();
        else box->reject();
        return;
      }
  }
  ADD_FAILURE() << "no question was asked";
}

// A signed-in window over a scripted service with one current year, one class, one section and
// three students. gtest builds a new fixture for each test, so a test only has to script the
// payment calls it expects.
struct BulkForm : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200,
                   Json{{"items", {{{"id", 7}, {"name", "2026-27"}, {"is_current", true}}}}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", {{{"id", "c5"}, {"name", "Class 5"}}}}});
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                   Json{{"items", {{{"id", "s5a"}, {"class_id", "c5"}, {"name", "A"}}}}});
    // Class 5 is reached through section s5a, so a class run covers Asha and Ravi, while Mira's
    // section matches none and leaves her out. Asha has a last name and a user id and Ravi has
    // neither, which lets the two differ in what is sent.
    sw.fake->reply("GET", u"/api/erp/students?limit=100&offset=0"_s, 200,
                   Json{{"items",
                         {{{"id", "st1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"admission_no", "A-1"},
                           {"section_id", "s5a"}, {"user_id", "u1"}},
                          {{"id", "st2"}, {"first_name", "Ravi"}, {"admission_no", "A-2"}, {"section_id", "s5a"}},
                          {{"id", "st3"}, {"first_name", "Mira"}, {"admission_no", "B-1"}, {"section_id", "none"}}}}});
    // Sports Fee has no enabled flag and can still be chosen; only Old is switched off explicitly.
    sw.fake->reply("GET", u"/api/erp/records/fee-class-fee-type?limit=100&offset=0"_s, 200,
                   Json{{"items", {{{"data", {{"name", "Sports Fee"}}}}, {{"data", {{"name", "Old"}, {"enabled", false}}}}}}});
  }
  // Waits until the form is idle and has its targets, or reports an error, for at most 100 rounds.
  // The ASSERT leaves only this helper, not the calling test. The error text is read only when the
  // assertion fails, so an empty optional is not dereferenced.
  void open(FeeStudentFormScreen &form) {
    form.show();
    for (int i = 0; i < 100 && (form.busy() || form.targets().empty()) && !form.error(); ++i) settle(2);
    ASSERT_FALSE(form.error()) << form.error()->toStdString();
  }
  // Matches by prefix, so "/api/payments/invoices" also finds ".../inv-1/pay" and
  // ".../i1/discount". The pointers lead into the fake's request log; use them before further
  // requests are logged.
  QList<const HttpRequest *> sent(const QByteArray &method, const QString &prefix) const {
    QList<const HttpRequest *> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out << &r;
    return out;
  }
  // Compares the whole path, unlike sent(), so that raising an invoice is not counted together
  // with paying it.
  int posted(const QString &path) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "POST" && FakeTransport::pathOf(r) == path) ++n;
    return n;
  }
  static void typeAmount(FeeStudentFormScreen &form, const QString &text) {
    form.findChild<QLineEdit *>(u"formAmount"_s)->setText(text);
  }
  // The form open on Class 5's Sports Fee of `amount`.
  void classFiveSportsFee(FeeStudentFormScreen &form, const QString &amount) {
    // setParent() hides a widget, so it has to come before the show() in open(). The form is a
    // local of the test and is destroyed before the fixture's window, which takes it out of its
    // parent before the window could delete it. The choices follow open(), when the form is no
    // longer loading.
    form.setParent(&sw.window);
    open(form);
    form.setSession(u"2026-27"_s);
    form.setMode(u"Class Wise Student"_s);
    form.setClass(u"Class 5"_s);
    form.setFeeType(u"Sports Fee"_s);
    typeAmount(form, amount);
  }
};

TEST(BulkDiscount, TakesThePaisaOfAPercentageOrTheAmountUpToTheBalance) {
  EXPECT_DOUBLE_EQ(discountFor(1000.25, 15, true), 150.04); // 15003.75 rounds to 15004
  EXPECT_DOUBLE_EQ(discountFor(0.03, 15, true), 0);         // 0.45 rounds to nothing
  // A fixed discount is capped at the balance: 500 off 300 gives 300, while 500 off 1000 stays
  // 500.
  EXPECT_DOUBLE_EQ(discountFor(300, 500, false), 300);
  EXPECT_DOUBLE_EQ(discountFor(1000, 500, false), 500);
  // The flag matters only for whole numbers, which then show one decimal: 1500 becomes 1500.0, but
  // 99.5 is already as it should be.
  EXPECT_EQ(confirmAmount(1500, false), u"1500");
  EXPECT_EQ(confirmAmount(1500, true), u"1500.0");
  EXPECT_EQ(confirmAmount(99.5, true), u"99.5");
}

TEST_F(BulkForm, ChecksInOrderAndLosesNothingTyped) {
  FeeStudentFormScreen form(FeeFormAction::payment);
  form.setParent(&sw.window);
  open(form);
  EXPECT_EQ(form.targets().size(), 3u); // every student of the school
  form.setMode(u"Class Wise Particular Student"_s);
  // The bad amount is in place from the start but is complained of only at the fifth step, which
  // shows that session, class, student and fee type are checked before it.
  typeAmount(form, u"abc"_s);
  struct Step {
    std::function<void()> fill;
    const char *problem;
  };
  // The steps build on each other: each one fills in what the previous message asked for, so they
  // can't be reordered or run alone. The last one mends the amount and switches to cheque
  // together, so the cheque details are shown to be checked after the amount.
  const std::vector<Step> steps{
      {[] {}, "Please select a session"},
      {[&] { form.setSession(u"2026-27"_s); }, "Please select a class"},
      {[&] { form.setClass(u"Class 5"_s); }, "Please select a student"},
      {[&] { form.setStudent(u"st1"_s); }, "Please select a fee type"},
      {[&] { form.setFeeType(u"Sports Fee"_s); }, "Amount must be a number greater than zero"},
      {[&] { typeAmount(form, u"₹1,500"_s); form.setPaymentMode(u"cheque"_s); }, "Cheque No. / Bank is required for Cheque"},
  };
  for (const Step &s : steps) {
    s.fill();
    EXPECT_FALSE(form.validate().has_value());
    EXPECT_EQ(form.errorText(), std::optional<QString>(QString::fromUtf8(s.problem)));
  }
  // The field keeps the rupee sign and the comma as typed; only the value validate() returns is
  // the bare 1500.
  EXPECT_EQ(form.findChild<QLineEdit *>(u"formAmount"_s)->text(), u"₹1,500");
  // Cash asks for no cheque number or bank, so the same entries now pass.
  form.setPaymentMode(u"cash"_s);
  EXPECT_EQ(form.validate(), std::optional<double>(1500));
  EXPECT_FALSE(form.errorText().has_value());
  EXPECT_TRUE(sent("POST", u"/api/payments"_s).isEmpty());
}

// Past the bound of money an amount once went out as ₹0 or was rounded into a wrapped integer.
TEST_F(BulkForm, AnAmountPastTheBoundOfMoneyIsToldAndNothingIsRaised) {
  FeeStudentFormScreen form(FeeFormAction::extraFee);
  classFiveSportsFee(form, {});
  // The first value is 10^13, exactly the bound in the message, so the bound itself is refused
  // too. The second checks exponent notation, and the last has more digits than a 64-bit integer
  // can hold.
  for (const QString &typed : {u"10000000000000"_s, u"1e20"_s, u"99999999999999999999999"_s}) {
    typeAmount(form, typed);
    // No answer() is needed, since the refusal comes before the question is asked.
    run(form.submit());
    EXPECT_EQ(form.errorText(), std::optional<QString>(u"Amount must be less than ₹1,00,00,00,00,00,000"_s)) << typed.toStdString();
  }
  EXPECT_TRUE(sent("POST", u"/api/payments"_s).isEmpty());
}

// The payment of the second student fails: the first stays done, the second's invoice stays unpaid.
TEST_F(BulkForm, APaymentRunStopsAtTheFirstFailure) {
  FeeStudentFormScreen form(FeeFormAction::payment);
  classFiveSportsFee(form, u"99.50"_s);
  // This one reply serves both students, so Asha's and Ravi's invoices both carry the id inv-1.
  // The two pay replies that follow are used in turn: Asha's succeeds and Ravi's gets the 500.
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "inv-1"}});
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 201, Json{{"id", "p1"}});
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 500, Json{{"detail", "Till closed."}});
  // The submit has to be started, answered and only then run to its end. Running it first would
  // wait on a question that nobody answers.
  auto submitting = form.submit();
  answer(true);
  run(std::move(submitting));
  // the invoice left unpaid is named
  EXPECT_EQ(form.errorText(), std::optional<QString>(u"Stopped after 1: Till closed. The invoice inv-1 for Ravi was raised "
                                                     u"but is not paid; Submit again pays it and the students left."_s));
  // The prefix also takes in the two pay calls, so the count comes from posted(). The first entry
  // is still Asha's invoice, because her bill is raised before it is paid.
  const auto issued = sent("POST", u"/api/payments/invoices"_s);
  ASSERT_EQ(posted(u"/api/payments/invoices"_s), 2);
  EXPECT_EQ(FakeTransport::bodyOf(*issued[0]), (Json{{"student_id", "st1"}, {"student_name", "Asha Rao"}, {"title", "Sports Fee"},
                                                     {"amount", 99.5}, {"recipient_user_id", "u1"}}));
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/inv-1/pay"_s)[0]),
            (Json{{"amount", 99.5}, {"method", "cash"}}));
  EXPECT_EQ(form.findChild<QLineEdit *>(u"formAmount"_s)->text(), u"99.50"); // kept for a retry

  // the retry raises nothing new: it pays the invoice left unpaid and counts the whole run
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 201, Json{{"id", "p2"}});
  auto retry = form.submit();
  answer(true);
  run(std::move(retry));
  // Still two invoices, with three payment calls: Asha's, Ravi's refused one and Ravi's retry.
  // Asha is not charged again, yet the result counts her: 2 × 99.50 = 199.
  EXPECT_EQ(posted(u"/api/payments/invoices"_s), 2);
  EXPECT_EQ(posted(u"/api/payments/invoices/inv-1/pay"_s), 3);
  EXPECT_FALSE(form.errorText().has_value());
  EXPECT_EQ(form.resultText(), std::optional<QString>(u"2 students · ₹199 collected."_s));

  // a finished run leaves nothing behind: the next submit bills every student again
  typeAmount(form, u"99.50"_s);
  auto again = form.submit();
  answer(true);
  run(std::move(again));
  // Two from the first run and two new ones. If the finished run had left its progress behind,
  // this would stay at 2.
  EXPECT_EQ(posted(u"/api/payments/invoices"_s), 4);
}

// A student's concession comes off the bill as it is raised: the payment is the bill's net, the
// result says so, and a Submit again after a refused payment sends that net again.
TEST_F(BulkForm, APaymentPaysWhatTheBillAsksAfterAConcession) {
  FeeStudentFormScreen form(FeeFormAction::payment);
  classFiveSportsFee(form, u"1000"_s);
  // Asha holds a 10% concession; Ravi none
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201,
                 Json{{"id", "inv-1"}, {"amount", "900.00"}, {"amount_paid", "0.00"}, {"discount", "100.00"}, {"status", "pending"}});
  // The refusal hits the first student, so the run stops before Ravi's invoice is raised; his bill
  // comes only with the retry.
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 422, Json{{"detail", "Till closed."}});
  auto submitting = form.submit();
  answer(true);
  run(std::move(submitting));
  ASSERT_TRUE(form.errorText().has_value());
  EXPECT_TRUE(form.errorText()->endsWith(u"Submit again pays it and the students left."_s)) << form.errorText()->toStdString();
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 201, Json{{"id", "p1"}});
  // Amounts are numbers here, while inv-1 gave strings such as "900.00"; the run has to read both
  // forms.
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201,
                 Json{{"id", "inv-2"}, {"amount", 1000}, {"amount_paid", 0}, {"discount", 0}, {"status", "pending"}});
  sw.fake->reply("POST", u"/api/payments/invoices/inv-2/pay"_s, 201, Json{{"id", "p2"}});
  auto retry = form.submit();
  answer(true);
  run(std::move(retry));
  const auto paid = sent("POST", u"/api/payments/invoices/inv-1/pay"_s);
  // The refused attempt and the retry must both send 900, the net from the invoice reply, and not
  // the 1000 still standing in the form.
  ASSERT_EQ(paid.size(), 2);
  for (const HttpRequest *r : paid) EXPECT_EQ(FakeTransport::bodyOf(*r), (Json{{"amount", 900}, {"method", "cash"}}));
  ASSERT_EQ(sent("POST", u"/api/payments/invoices/inv-2/pay"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/inv-2/pay"_s)[0]), (Json{{"amount", 1000}, {"method", "cash"}}));
  // inv-1 is raised once and paid on the retry, and inv-2 is the only other bill. The total is
  // then 900 + 1000 = 1900, with 100 taken off by the concession.
  EXPECT_EQ(posted(u"/api/payments/invoices"_s), 2);
  EXPECT_EQ(form.resultText(),
            std::optional<QString>(u"2 students · ₹1900 collected. Concessions took ₹100 off the bills, so each was paid its net."_s));
}

// A discount run stopped part-way: a retry with the same choices leaves out the students and the
// invoices already discounted; other choices start afresh.
TEST_F(BulkForm, ADiscountRetryNeverDiscountsTwice) {
  FeeStudentFormScreen form(FeeFormAction::discount);
  form.setParent(&sw.window);
  open(form);
  form.setSession(u"2026-27"_s);
  form.setMode(u"Class Wise Student"_s);
  form.setClass(u"Class 5"_s);
  // The form starts in percent mode, so 10 means 10%. No fee type is chosen, and the run takes
  // invoices of any title.
  typeAmount(form, u"10"_s);
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200,
                 Json{{"items", {{{"id", "i1"}, {"title", "A"}, {"amount", 1000}, {"status", "pending"}}}}});
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st2"_s, 200,
                 Json{{"items", {{{"id", "i2"}, {"title", "B"}, {"amount", 500}, {"status", "pending"}},
                                 {{"id", "i3"}, {"title", "C"}, {"amount", 200}, {"status", "pending"}}}}});
  // The replies leave Ravi half done: i1 and i2 succeed, while i3 fails once and succeeds the next
  // time. A retry that remembered only finished students would discount i2 twice.
  sw.fake->reply("POST", u"/api/payments/invoices/i1/discount"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/payments/invoices/i2/discount"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/payments/invoices/i3/discount"_s, 500, Json{{"detail", "Busy."}});
  sw.fake->reply("POST", u"/api/payments/invoices/i3/discount"_s, 200, Json::object());
  auto first = form.submit();
  answer(true);
  run(std::move(first));
  // The count is of finished students. Ravi is not in it, although his i2 is already discounted.
  EXPECT_EQ(form.errorText(), std::optional<QString>(u"Stopped after 1: Busy."_s));
  // Nothing on the form changes between the two submits; that is the condition for taking up the
  // earlier run.
  auto retry = form.submit();
  answer(true);
  run(std::move(retry));
  EXPECT_EQ(sent("POST", u"/api/payments/invoices/i1/discount"_s).size(), 1);
  EXPECT_EQ(sent("POST", u"/api/payments/invoices/i2/discount"_s).size(), 1);
  EXPECT_EQ(sent("POST", u"/api/payments/invoices/i3/discount"_s).size(), 2);
  // The total covers both runs: 100 + 50 + 20 = 170.
  EXPECT_EQ(form.resultText(), std::optional<QString>(u"2 students discounted (₹170 in total)."_s));
}

TEST_F(BulkForm, ADiscountRunCountsWhoHadNothingOutstanding) {
  FeeStudentFormScreen form(FeeFormAction::discount);
  form.setParent(&sw.window);
  open(form);
  form.setSession(u"2026-27"_s);
  form.setMode(u"Class Wise Student"_s);
  form.setClass(u"Class 5"_s);
  // From here the typed 500 is rupees and not a percentage.
  form.setPercent(false);
  typeAmount(form, u"500"_s);
  // The paid i0 is passed over. The fixed 500 goes to i1, the first invoice still owing, and is
  // capped at its 300; the other 200 is not carried on to i2, which gets no discount call at all.
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200,
                 Json{{"items", {{{"id", "i0"}, {"title", "Paid"}, {"amount", 50}, {"amount_paid", 50}, {"status", "paid"}},
                                 {{"id", "i1"}, {"title", "A"}, {"amount", 300}, {"status", "pending"}},
                                 {{"id", "i2"}, {"title", "B"}, {"amount", 1000}, {"status", "pending"}}}}});
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st2"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("POST", u"/api/payments/invoices/i1/discount"_s, 200, Json{{"id", "i1"}});
  // a dismissed question sends nothing
  auto first = form.submit();
  answer(false);
  run(std::move(first));
  // Invoices are read only after the question is confirmed, so dismissing it leaves even the GET
  // unsent.
  EXPECT_TRUE(sent("GET", u"/api/payments/invoices"_s).isEmpty());
  auto submitting = form.submit();
  answer(true);
  run(std::move(submitting));
  ASSERT_EQ(sent("POST", u"/api/payments/invoices/"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/i1/discount"_s)[0]),
            (Json{{"amount", 300}, {"reason", "Bulk discount"}}));
  // Ravi's empty invoice list is what puts him among those with nothing outstanding; it is not an
  // error.
  EXPECT_EQ(form.resultText(), std::optional<QString>(u"1 student discounted (₹300 in total), 1 had nothing outstanding."_s));
}

// Ten discounts of 15 paise make ₹1.50, which rounds to ₹2; summed as doubles they came to
// 1.4999999999999998 and the line said ₹1.
TEST_F(BulkForm, ADiscountTotalIsSummedInPaise) {
  FeeStudentFormScreen form(FeeFormAction::discount);
  form.setParent(&sw.window);
  open(form);
  form.setSession(u"2026-27"_s);
  form.setMode(u"Class Wise Student"_s);
  form.setClass(u"Class 5"_s);
  typeAmount(form, u"15"_s);
  Json invoices = Json::array();
  // Each invoice of ₹1 is discounted by itself, 15% of 100 paise being exactly 15, so any loss
  // could come only from adding them up. Every id needs its own scripted discount reply.
  for (int i = 0; i < 10; ++i) {
    const std::string id = "i" + std::to_string(i);
    invoices.push_back({{"id", id}, {"title", "Late"}, {"amount", 1}, {"status", "pending"}});
    sw.fake->reply("POST", u"/api/payments/invoices/"_s + QString::fromStdString(id) + u"/discount"_s, 200, Json::object());
  }
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200, Json{{"items", invoices}});
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st2"_s, 200, Json{{"items", Json::array()}});
  auto submitting = form.submit();
  answer(true);
  run(std::move(submitting));
  EXPECT_EQ(sent("POST", u"/api/payments/invoices/"_s).size(), 10);
  EXPECT_EQ(form.resultText(), std::optional<QString>(u"1 student discounted (₹2 in total), 1 had nothing outstanding."_s));
}

} // namespace
} // namespace kavrel::fees
