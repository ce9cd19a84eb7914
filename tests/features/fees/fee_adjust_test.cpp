// Concessions, refunds, class fees and budgets: their rules as tables, and their screens on a
// scripted service (what is asked for, what a decision sends, which replies are kept).
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/date_control.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/class_fee_screen.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_refunds_screen.h"
#include "features/fees/finance_budget_screen.h"
#include "features/fees/student_concessions_screen.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// The amount left to refund is paid less already refunded, with numbers sent as text read as
// numbers: 5000 - "1200" = 3800. An amount that cannot be read, such as "lots", counts as 0 rather
// than failing.
TEST(FeeAdjustRules, RefundableAmountsMethodsAndMessages) {
  EXPECT_EQ(refundable(Json{{"amount_paid", 5000}, {"refunded", 5000}}), 0);
  EXPECT_EQ(refundable(Json{{"amount_paid", 5000}, {"refunded", "1200"}}), 3800);
  EXPECT_EQ(refundable(Json{{"amount_paid", "lots"}}), 0);
  // Only invoices with something left to give back are kept. Invoice a is fully refunded (5000 -
  // 5000 = 0) and c has no paid amount at all, so b with its 3800 is the one that remains.
  const auto open = refundableInvoices({Json{{"id", "a"}, {"amount_paid", 5000}, {"refunded", 5000}},
                                        Json{{"id", "b"}, {"amount_paid", 5000}, {"refunded", "1200"}}, Json{{"id", "c"}}});
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]["id"], "b");
  // A known method gets its label, an unknown one comes back exactly as sent, and a null method
  // gives empty text.
  EXPECT_EQ(refundMethodLabel(Json("cheque")), u"Cheque");
  EXPECT_EQ(refundMethodLabel(Json("neft")), u"neft");
  EXPECT_EQ(refundMethodLabel(Json()), u"");
  EXPECT_EQ(refundMethodOf(u"cash"_s).referenceLabel, u"Voucher no.");
  // The wording depends on the reply. Only a paid refund names the amount, the refund number is
  // left out when the reply has none, and a student name that is the text "null" counts as no name
  // and reads "the student".
  struct Case {
    Json reply;
    const char *toast;
  } cases[] = {
      {Json{{"status", "paid"}, {"refund_no", "RFD/7"}, {"amount", 1500}, {"student_name", "Asha Rao"}},
       "Refund RFD/7 paid: ₹1,500 to Asha Rao"},
      {Json{{"status", "paid"}, {"amount", 1500}, {"student_name", "Asha Rao"}}, "Refund paid: ₹1,500 to Asha Rao"},
      {Json{{"status", "paid"}, {"amount", "1500.5"}, {"student_name", "null"}}, "Refund paid: ₹1,500.5 to the student"},
      {Json{{"status", "approved"}, {"student_name", "Asha Rao"}}, "Refund for Asha Rao: approved"},
  };
  for (const Case &c : cases) EXPECT_EQ(refundDecisionToast(c.reply), QString::fromUtf8(c.toast)) << c.toast;
}

// Levels compare as numbers even when sent as text, so "2" ties with 2 and the name decides (A
// before B), while 10 comes after 2 instead of before it as text would. A level that is no number
// sorts ahead of the rest.
TEST(FeeAdjustRules, ClassesByLevelThenName) {
  const auto sorted = byLevel({Json{{"name", "B"}, {"level", 2}}, Json{{"name", "A"}, {"level", "2"}},
                               Json{{"name", "Ten"}, {"level", 10}}, Json{{"name", "Odd"}, {"level", "x"}}});
  QStringList names;
  for (const Json &c : sorted) names << plainOf(c, "name");
  EXPECT_EQ(names, (QStringList{u"Odd"_s, u"A"_s, u"B"_s, u"Ten"_s}));
}

// A class fee is stored as an ordinary fee item, so its parts are read back out of the text: fee
// type and class from the name around " — ", session and due month from the description. A numeric
// id becomes text and an amount sent as text becomes a number.
TEST(ClassFees, FeeItemsReadAsClassFees) {
  const auto f = ClassFee::fromItem(Json{{"id", 9}, {"name", "Tuition Fee — Class 5"}, {"description", "Session 2025-26 · Due Apr"},
                                         {"amount", "1500.50"}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->id, u"9");
  EXPECT_EQ(f->feeType, u"Tuition Fee");
  EXPECT_EQ(f->className, u"Class 5");
  EXPECT_EQ(f->session, u"2025-26");
  EXPECT_EQ(f->due, u"Apr");
  EXPECT_DOUBLE_EQ(f->amount, 1500.5);
  // The item carries no is_active here, and an absent flag means active; only an explicit false
  // switches the fee off, as in the second item below.
  EXPECT_TRUE(f->active);
  // A name without the " — " separator belongs to no class, so the item is not a class fee and
  // nothing is returned.
  EXPECT_FALSE(ClassFee::fromItem(Json{{"name", "Library Fee"}}));
  // The name is cut at its last " — ", so a fee type may contain the separator itself: "Bus —
  // Route 1 — Class 5" gives "Bus — Route 1". A description in another form leaves the session
  // empty, and an absent amount reads as 0.
  const auto two = ClassFee::fromItem(Json{{"name", "Bus — Route 1 — Class 5"}, {"description", "whatever"}, {"is_active", false}});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->feeType, u"Bus — Route 1");
  EXPECT_EQ(two->session, u"");
  EXPECT_FALSE(two->active);
  EXPECT_DOUBLE_EQ(two->amount, 0);
  // The school's own types come first in their order, then the standard names, with Tuition Fee
  // listed once although both supply it. A type without an enabled flag counts as enabled; Sports
  // Fee is switched off and left out.
  EXPECT_EQ(classFeeTypes({Json{{"data", {{"name", "Tuition Fee"}, {"enabled", true}}}}, Json{{"data", {{"name", "Hostel Fee"}}}},
                           Json{{"data", {{"name", "Sports Fee"}, {"enabled", false}}}}}),
            (QStringList{u"Tuition Fee"_s, u"Hostel Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s, u"Examination Fee"_s,
                         u"Library Fee"_s, u"Transport Fee"_s, u"Development Fee"_s}));
  EXPECT_EQ(classFeeUsageNote(Json{{"invoices", 1}}), u" 1 invoice were raised from it.");
  EXPECT_EQ(classFeeUsageNote(Json{{"invoices", 3}}), u" 3 invoices were raised from it.");
  // A count of zero and a reply without a count both give no note at all.
  EXPECT_EQ(classFeeUsageNote(Json{{"invoices", 0}}), u"");
  EXPECT_EQ(classFeeUsageNote(Json::object()), u"");
}

TEST(Concessions, ValueTextsBodiesToastsAndTypeChoices) {
  EXPECT_EQ(concessionValueText(std::nullopt), u"");
  // A max_amount of 0 means there is no cap, so no "up to" is shown. The next case has a real cap,
  // with both numbers sent as text.
  EXPECT_EQ(concessionValueText(Json{{"value_type", "percent"}, {"value", 10}, {"max_amount", 0}}), u"10%");
  EXPECT_EQ(concessionValueText(Json{{"value_type", "percent"}, {"value", "12.5"}, {"max_amount", "5000"}}), u"12.5% (up to ₹5,000)");
  EXPECT_EQ(concessionValueText(Json{{"value_type", "amount"}, {"value", 1500}}), u"₹1,500");
  // A whole number held as a double prints without a decimal part, so 10.0 does not reach a text
  // as "10.0".
  EXPECT_EQ(jsNumber(Json(10.0)), u"10");
  // A blank reason and an empty year go out as null instead of being dropped. Comparing the dumped
  // text also fixes the order of the keys, which a comparison of two Json values need not do.
  EXPECT_EQ(awardBody(u"  "_s, u"c1"_s, {}).dump(), R"({"concession_id":"c1","academic_year_id":null,"reason":null})");
  EXPECT_EQ(awardBody(u" Twin "_s, u"c1"_s, u"y7"_s)["reason"], "Twin");
  EXPECT_EQ(awardToast(Json{{"status", "approved"}, {"concession_name", "Sibling"}}, u"Asha Rao"_s),
            u"Sibling awarded to Asha Rao and approved");
  EXPECT_EQ(awardToast(Json{{"status", "pending"}, {"concession_name", "Sibling"}}, u"Asha Rao"_s),
            u"Sibling awarded to Asha Rao — waiting for approval");
  // Between them these awards cover two awards of one type (c2), a numeric id, a blank id and an
  // id that no type has (c9).
  const std::vector<Json> awards{Json{{"concession_id", "c2"}, {"concession_name", "Staff ward"}},
                                 Json{{"concession_id", 1}}, Json{{"concession_id", "c2"}}, Json{{"concession_id", " "}},
                                 Json{{"concession_id", "c9"}}};
  const std::vector<Json> types{Json{{"id", 1}, {"name", "sibling"}}, Json{{"id", "c2"}, {"name", "Merit"}}};
  // Awards are counted by concession id as text, and blank ids are skipped. The name in the types
  // list wins over the one on the award, so c2 reads "Merit (2)" and not "Staff ward". The chosen
  // c5 stays in the list with a count of 0, since dropping it would leave the filter set to a
  // choice that is not offered.
  const auto choices = awardTypeChoices(awards, types, u"c5"_s);
  std::vector<std::pair<QString, QString>> want{
      {u"c9"_s, u"Concession (1)"_s}, {u"c2"_s, u"Merit (2)"_s}, {u"c5"_s, u"Concession (0)"_s}, {u"1"_s, u"sibling (1)"_s}};
  // The choices are ordered by label without regard to case, which puts c5 "Concession (0)" before
  // c9 "Concession (1)", then Merit, then the lower-case sibling.
  std::stable_sort(want.begin(), want.end(), [](const auto &a, const auto &b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(choices, want);
}

// Each refused row breaks one rule, so its message can come from that rule alone. Accepted amounts
// may carry the rupee sign, grouping commas, outer spaces and up to two decimals: 12.50 passes and
// 12.505 does not.
TEST(ClassFees, SheetChecksInOrderAndApplyCounts) {
  const QStringList taken{u"Tuition Fee"_s};
  struct Case {
    const char *type, *amount, *due;
    const char *problem; // nullptr: accepted
  } cases[] = {
      {"", "1500", "Apr", "Fee type is required"},
      {"Lab Fee", "₹1,500", "Apr", nullptr},
      {"Lab Fee", " 12.5 ", "Apr", nullptr},
      {"Lab Fee", "12.50", "One Time", nullptr},
      {"Lab Fee", "12.505", "Apr", "Amount must be a number greater than zero"},
      {"Lab Fee", "0", "Apr", "Amount must be a number greater than zero"},
      {"Lab Fee", "-5", "Apr", "Amount must be a number greater than zero"},
      {"Lab Fee", "abc", "Apr", "Amount must be a number greater than zero"},
      {"Lab Fee", "", "Apr", "Amount must be a number greater than zero"},
      {"Lab Fee", "12345678901234567890", "Apr", "Amount must be less than ₹1,00,00,00,00,00,000"},
      {"Lab Fee", "1500", "", "Due month is required"},
      {"Tuition Fee", "1500", "Apr", "Tuition Fee is already defined for Class 5 — edit that row instead"},
  };
  for (const Case &c : cases) {
    const auto got = classFeeProblem(QString::fromUtf8(c.type), QString::fromUtf8(c.amount), QString::fromUtf8(c.due),
                                     taken, u"Class 5"_s);
    // The message is compared as an optional, so a row that should fail but is accepted shows up
    // as a mismatch and not as an empty text.
    if (c.problem) EXPECT_EQ(got, std::optional<QString>(QString::fromUtf8(c.problem))) << c.amount;
    else EXPECT_FALSE(got) << c.amount << " " << got.value_or(QString()).toStdString();
  }
  // The arguments are the fee type, students raised, students already billed, the class and,
  // optionally, students not billed for leaving or not being on the roll. A count of 0 drops its
  // part of the brackets, and with both at 0 the brackets go too.
  EXPECT_EQ(classFeeApplied(u"Tuition Fee"_s, 3, 2, u"Class 5"_s), u"Tuition Fee raised for 3 students of Class 5 (2 already billed)");
  EXPECT_EQ(classFeeApplied(u"Lab Fee"_s, 1, 0, u"Class 7"_s), u"Lab Fee raised for 1 student of Class 7");
  EXPECT_EQ(classFeeApplied(u"Lab Fee"_s, 1, 2, u"Class 7"_s, 1),
            u"Lab Fee raised for 1 student of Class 7 (2 already billed; 1 not billed as left or not on the roll)");
}

// The open decision dialog: whether its confirm button is red, then confirm with a note or cancel.
struct Answer {
  // Stays false when no decision dialog appeared in time; red and message then keep their defaults
  // as well.
  bool seen = false;
  bool red = false;
  QString message;
};
// Call this after decide() has returned its task and before run() is given that task. The decision
// is waiting on its dialog at that point, and running it to the end first would leave nobody to
// answer.
Answer answerDecision(const QString &note, bool confirm) {
  Answer a;
  // The dialog is not up as soon as decide() returns, so up to 50 short rounds of events are given
  // for it to appear. The break below leaves only the inner loop; seen is what ends this one.
  for (int i = 0; i < 50 && !a.seen; ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == u"decisionDialog" && d->isVisible()) {
        a.seen = true;
        auto *ok = d->findChild<QPushButton *>(u"decisionConfirm"_s);
        // Colour and message are read before the click, because answering closes the dialog and
        // its widgets may go with it.
        a.red = ok->property("kind").toString() == u"danger";
        a.message = d->findChild<QLabel *>(u"decisionMessage"_s)->text();
        // The note is filled in on cancel too, so a cancelled decision that still sent something
        // would be caught with a note in hand.
        d->findChild<QLineEdit *>(u"decisionNote"_s)->setText(note);
        (confirm ? ok : d->findChild<QPushButton *>(u"decisionCancel"_s))->click();
        break;
      }
  }
  return a;
}

// Each test gets its own signed-in window over a scripted transport, sw.fake, which records every
// request and answers from the replies or handler a test sets. Replies are therefore scripted
// before the screen or action that asks for them.
struct FeeAdjustScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    // The last snack is kept outside the fixture, so without clearing it a test could pass on the
    // message of the one before.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // the dialogs asked and closed go before the window does
  void TearDown() override {
    settle();
    // Objects given to deleteLater() are freed only when their DeferredDelete event is delivered,
    // which processing events outside a running event loop does not do by itself. Sending that
    // kind by name frees them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Paths come back in the order sent and include the query, so a prefix may reach into the query.
  // Ending a prefix with "?" keeps out requests for a single item below the same path.
  QStringList paths(const QByteArray &method, const QString &prefix) const {
    QStringList out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out << FakeTransport::pathOf(r);
    return out;
  }
  // Gives the latest matching request, or null when there was none. The pointer leads into
  // sw.fake->requests, so read it before further requests are recorded or the list is cleared.
  const HttpRequest *last(const QByteArray &method, const QString &prefix) const {
    const HttpRequest *found = nullptr;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) found = &r;
    return found;
  }
  // The screen's own arguments come first and the window is added as its parent, so the window
  // owns the screen and a test need not delete it.
  template <typename S, typename... A> S *open(A &&...args) {
    auto *s = new S(std::forward<A>(args)..., &sw.window);
    s->resize(900, 700);
    s->show();
    // At least 40 rounds run even when the screen is not busy, because a load may not have begun
    // yet or one read may start the next. A screen still busy is given up on after 400 rounds, so
    // very long loads need a second wait.
    for (int i = 0; i < 400 && (i < 40 || s->busy()); ++i) settle(1);
    settle(40);
    return s;
  }
};

// A class fee added switched off is one request carrying the flag, so a retry cannot leave an
// active twin behind.
TEST_F(FeeAdjustScreens, AClassFeeAddedSwitchedOffIsOneRequest) {
  sw.fake->reply("GET", u"/api/erp/records/fee-class-fee-type?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("POST", u"/api/payments/fee-items"_s, 201, Json{{"id", "f9"}, {"is_active", false}});
  // The nullopt stands for a new fee, with no row being edited, and the list holds the types Class
  // 5 already has.
  auto *sheet = new ClassFeeSheet(u"2026-27"_s, u"Class 5"_s, std::nullopt, {u"Tuition Fee"_s}, &sw.window);
  sheet->show();
  settle(5);
  EXPECT_EQ(sheet->findChild<QLabel *>(u"sheetTitle"_s)->text(), u"Add class fee · Class 5");
  auto *type = sheet->findChild<QComboBox *>(u"classFeeType"_s);
  type->setCurrentText(u"Tuition Fee"_s);
  sheet->findChild<QLineEdit *>(u"classFeeAmount"_s)->setText(u"₹1,200"_s);
  // Two rules are broken at this point, the empty due month and the type already taken. The month
  // is reported first; the taken type shows only once a month is set.
  run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), std::optional<QString>(u"Due month is required"_s)); // no month is picked for a new fee
  sheet->findChild<QComboBox *>(u"classFeeDue"_s)->setCurrentText(u"Jun"_s);
  run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), std::optional<QString>(u"Tuition Fee is already defined for Class 5 — edit that row instead"_s));
  // Neither refused attempt may have reached the server.
  EXPECT_TRUE(paths("POST", u"/api/payments/fee-items"_s).isEmpty());
  type->setCurrentText(u"Lab Fee"_s);
  sheet->findChild<QCheckBox *>(u"classFeeActive"_s)->setChecked(false);
  run(sheet->submitForm());
  // Exactly one POST and no PATCH: the flag travels with the new fee instead of following in a
  // second request.
  ASSERT_EQ(paths("POST", u"/api/payments/fee-items"_s).size(), 1);
  EXPECT_TRUE(paths("PATCH", u"/api/payments/fee-items"_s).isEmpty());
  const Json body = FakeTransport::bodyOf(*last("POST", u"/api/payments/fee-items"_s));
  // The name joins type and class with the same " — " that ClassFee::fromItem splits on, so the
  // saved item reads back as a class fee. The typed "₹1,200" is sent as the plain number 1200.
  EXPECT_EQ(body["name"], "Lab Fee — Class 5");
  EXPECT_EQ(body["amount"], 1200);
  EXPECT_EQ(body["is_active"], false);
}

TEST_F(FeeAdjustScreens, ConcessionsFollowTheChosenYearAndStatus) {
  sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200,
                 Json{{"items", {{{"id", 5}, {"name", "2025-26"}}, {{"id", 7}, {"name", "2026-27"}}}}});
  sw.fake->reply("GET", u"/api/payments/fee-concessions"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/payments/student-concessions?academic_year_id=5"_s, 200, Json{{"items", Json::array()}});
  auto *s = open<StudentConcessionsScreen>();
  // none is current: the first year is chosen; types that fail count as none and say so
  EXPECT_EQ(s->yearId(), u"5");
  EXPECT_TRUE(s->typesFailed());
  // Comparing the whole list also shows that the awards were asked for once, and not first without
  // a year and then again with one.
  EXPECT_EQ(paths("GET", u"/api/payments/student-concessions"_s),
            QStringList{u"/api/payments/student-concessions?academic_year_id=5"_s});
  EXPECT_EQ(paths("GET", u"/api/erp/classes?"_s), QStringList{u"/api/erp/classes?limit=100&academic_year_id=5"_s});
  sw.fake->reply("GET", u"/api/payments/student-concessions?status=pending&academic_year_id=7"_s, 200,
                 Json{{"items", {{{"id", "a1"}, {"status", "pending"}, {"student_id", "st1"}, {"student_name", "Asha Rao"},
                                  {"concession_name", "Sibling Concession"}, {"approved_on", "2026-06-01"}}}}});
  // Year and status change back to back with no events between them. After the settle the awards
  // must be those for both choices together, whatever order the answers came in.
  s->chooseYear(u"7"_s);
  s->setStatusFilter(u"pending"_s);
  settle(40);
  ASSERT_EQ(s->awards().size(), 1u);
  {
    auto *list = s->findChild<CardListView *>();
    ASSERT_TRUE(list);
    const CardData award = list->model()->index(0, 0).data(cardDataRole).value<CardData>();
    EXPECT_TRUE(award.mutedLines.contains(u"2026-06-01"_s)); // the day as sent
  }
  EXPECT_TRUE(paths("GET", u"/api/payments/student-concessions"_s).contains(u"/api/payments/student-concessions?status=pending&academic_year_id=7"_s));

  // rejecting is red and sends the note; an empty note sends no reason
  sw.fake->reply("PATCH", u"/api/payments/student-concessions/a1"_s, 200,
                 Json{{"id", "a1"}, {"status", "rejected"}, {"concession_name", "Sibling Concession"}});
  // The task is kept while answerDecision() replies to its dialog, and only then run to its end.
  // The decisions below follow the same three steps.
  auto deciding = s->decide(s->awards()[0], u"rejected"_s);
  const Answer reject = answerDecision(u"  not eligible "_s, true);
  run(std::move(deciding));
  EXPECT_TRUE(reject.red);
  EXPECT_EQ(reject.message, u"Sibling Concession for Asha Rao. It will not reduce any bill.");
  // The note is trimmed before it is sent as the reason. Comparing the whole body also shows that
  // no other key goes along.
  EXPECT_EQ(FakeTransport::bodyOf(*last("PATCH", u"/api/payments/"_s)), (Json{{"status", "rejected"}, {"reason", "not eligible"}}));
  // The reply has no student_name, so the name in this message comes from the award that was
  // decided on.
  EXPECT_EQ(lastSnack(), u"Sibling Concession for Asha Rao: rejected");
  sw.fake->reply("PATCH", u"/api/payments/student-concessions/a1"_s, 200, Json{{"status", "approved"}});
  auto approving = s->decide(s->awards()[0], u"approved"_s);
  // A note of spaces only counts as empty. The body compared below then has no reason key at all,
  // unlike a new award, where a blank reason is sent as null.
  const Answer approve = answerDecision(u"   "_s, true);
  run(std::move(approving));
  EXPECT_FALSE(approve.red);
  EXPECT_EQ(FakeTransport::bodyOf(*last("PATCH", u"/api/payments/"_s)), (Json{{"status", "approved"}}));
  // a refused decision shows the server's sentence and enables the buttons again
  sw.fake->reply("PATCH", u"/api/payments/student-concessions/a1"_s, 409, Json{{"detail", "Already decided."}});
  auto refused = s->decide(s->awards()[0], u"withdrawn"_s);
  answerDecision({}, true);
  run(std::move(refused));
  EXPECT_EQ(lastSnack(), u"Already decided.");
  // If deciding() stayed true after a refusal, the buttons would stay off and the award could not
  // be decided again.
  EXPECT_FALSE(s->deciding());
  // cancelling sends nothing
  const int patches = int(paths("PATCH", u"/api/payments/"_s).size());
  auto cancelled = s->decide(s->awards()[0], u"withdrawn"_s);
  answerDecision({}, false);
  run(std::move(cancelled));
  EXPECT_EQ(paths("PATCH", u"/api/payments/"_s).size(), patches);
}

// Awards and classes are both read for a year. When the years cannot be loaded the year id stays
// empty, and neither list may be asked for without one.
TEST_F(FeeAdjustScreens, ConcessionsWithoutYearsAskForNoAwards) {
  sw.fake->reply("GET", u"/api/erp/academic-years"_s, 503, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/payments/fee-concessions"_s, 200, Json{{"items", Json::array()}});
  auto *s = open<StudentConcessionsScreen>();
  EXPECT_EQ(s->yearId(), u"");
  EXPECT_TRUE(paths("GET", u"/api/payments/student-concessions"_s).isEmpty());
  EXPECT_TRUE(paths("GET", u"/api/erp/classes?"_s).isEmpty());
}

TEST_F(FeeAdjustScreens, TheConcessionPickerSaysLoadingWhileTheTypesLoad) {
  sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200, Json{{"items", {{{"id", 7}, {"name", "2026-27"}, {"is_current", true}}}}});
  sw.fake->reply("GET", u"/api/payments/fee-concessions"_s, 200,
                 Json{{"items", {{{"id", 3}, {"name", "Sibling"}, {"type", "percent"}, {"value", 10}}}}});
  // The screen is built by hand because open() waits for the load to finish, and the picker has to
  // be looked at before any events have run.
  auto *s = new StudentConcessionsScreen(&sw.window);
  s->resize(900, 700);
  s->show();
  auto *type = s->findChild<QComboBox *>(u"awardType"_s);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->placeholderText(), u"Loading…"_s);
  // The same wait as in open(), started only after the loading text was checked.
  for (int i = 0; i < 400 && (i < 40 || s->busy()); ++i) settle(1);
  EXPECT_EQ(type->placeholderText(), u"Select…"_s);
  EXPECT_EQ(type->count(), 1);
}

// When the awards arrive, the page takes the list's height at once: the award card above it
// keeps every field whole and "Award" inside the window, on a desk and on a phone, from the
// first rounds of events on (the card was squeezed while the new height climbed the layouts).
TEST_F(FeeAdjustScreens, TheAwardCardStaysWholeAsTheAwardsArrive) {
  sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200, Json{{"items", {{{"id", 7}, {"name", "2026-27"}, {"is_current", true}}}}});
  sw.fake->reply("GET", u"/api/payments/fee-concessions"_s, 200,
                 Json{{"items", {{{"id", 3}, {"name", "Sibling"}, {"value_type", "percent"}, {"value", 10}}}}});
  const QString awardsPath = u"/api/payments/student-concessions?academic_year_id=7"_s;
  Json awards = Json::array();
  // Seventeen rows make a list far taller than the empty one, so the page's height has to jump
  // when they arrive.
  for (int i = 0; i < 17; ++i)
    awards.push_back({{"id", "a" + std::to_string(i)}, {"status", "approved"}, {"student_id", "st" + std::to_string(i)},
                      {"student_name", "Student " + std::to_string(i)}, {"concession_id", 3}, {"concession_name", "Sibling"},
                      {"reason", "Elder sister in Class 8"}});
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    const std::string at = std::to_string(size.width()) + " wide";
    sw.window.resize(size);
    // The screen first opens on an empty list and is laid out for it. The reply is then replaced,
    // so the rows arrive in a card that already stands.
    sw.fake->reply("GET", awardsPath, 200, Json{{"items", Json::array()}});
    auto *s = open<StudentConcessionsScreen>();
    s->resize(size);
    settle(4);
    sw.fake->reply("GET", awardsPath, 200, Json{{"items", awards}});
    // Clearing the filters is used here to make the screen read its awards again and meet the new
    // reply.
    s->clearFilters();
    // Events are processed one round at a time, without settle(), so the loop stops as soon as the
    // awards are in and the layout can be checked at its earliest.
    for (int i = 0; i < 200 && s->awards().size() != awards.size(); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(s->awards().size(), awards.size()) << at;
    // Just three more rounds: a longer wait would let a layout that is squeezed for a moment
    // recover before it is measured.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto *award = s->findChild<QPushButton *>(u"awardSubmit"_s);
    ASSERT_TRUE(award && award->isVisible()) << at;
    // The button's rectangle is moved into window coordinates first, since its own position is
    // relative to its parent.
    EXPECT_TRUE(sw.window.rect().contains(QRect(award->mapTo(&sw.window, QPoint(0, 0)), award->size()))) << at;
    // The visible region is clipped by every parent, so it equals the full rectangle only when
    // nothing cuts the button off. Lying inside the window is not enough to show that.
    EXPECT_EQ(award->visibleRegion().boundingRect(), award->rect()) << at << ": cut by a parent";
    // the form's parts stand one under another, each as tall as it needs
    QList<QWidget *> shown;
    for (QWidget *w : award->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (w->isVisible()) shown << w;
    // Children are found in the order they were added, not where they stand, so they are sorted
    // from top to bottom before neighbours are compared.
    std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (qsizetype i = 0; i < shown.size(); ++i) {
      EXPECT_GE(shown[i]->height(), shown[i]->minimumSizeHint().height()) << at << ": " << shown[i]->objectName().toStdString();
      // QRect::bottom() is y + height - 1, so parts that just touch pass: one at y 0 with height
      // 40 ends at 39 and the next may start at 40.
      if (i + 1 < shown.size()) EXPECT_LE(shown[i]->geometry().bottom(), shown[i + 1]->y()) << at << ": " << shown[i]->objectName().toStdString();
    }
    // The next size starts with a new screen. Left alive, this one would stay in the window as a
    // second child and keep answering to events.
    delete s;
  }
}

TEST_F(FeeAdjustScreens, AwardsFilterByPlacement) {
  sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200, Json{{"items", {{{"id", 7}, {"name", "2026-27"}, {"is_current", true}}}}});
  sw.fake->reply("GET", u"/api/payments/fee-concessions"_s, 200, Json{{"items", Json::array()}});
  // The handler in place is copied into base before the new one replaces it, so requests not
  // matched here still get their usual answers.
  sw.fake->handler = [base = sw.fake->handler](const HttpRequest &r) -> test::Scripted {
    const QString p = FakeTransport::pathOf(r);
    auto json = [](const Json &j) { return test::Scripted{200, QByteArray::fromStdString(j.dump())}; };
    if (p.startsWith(u"/api/erp/sections?"_s)) return json(Json{{"items", {{{"id", "s1"}, {"class_id", "c1"}, {"name", "A"}}}}});
    if (p.startsWith(u"/api/erp/students?"_s))
      return json(Json{{"items", {{{"id", "st1"}, {"first_name", "Asha"}, {"admission_no", "A1"}, {"section_id", "s1"}},
                                  {{"id", "st2"}, {"first_name", "Ravi"}, {"admission_no", "A2"}}}}});
    return base(r);
  };
  auto *s = open<StudentConcessionsScreen>();
  // value() also gives a blank entry for a student that is not there, so the size of 2 is what
  // proves st2 was recorded without a placement. A student has only a section; the class c1 is
  // reached through section s1.
  ASSERT_EQ(s->placement().size(), 2);
  EXPECT_EQ(s->placement().value(u"st1"_s).classId, u"c1");
  EXPECT_EQ(s->placement().value(u"st2"_s).classId, u"");
  EXPECT_EQ(s->placement().value(u"st2"_s).sectionId, u"");
}

// A failed list read is told in place of the rows with a Retry that reads past the cache; the
// form stays usable meanwhile.
TEST_F(FeeAdjustScreens, AFailedRefundListOffersRetry) {
  sw.fake->reply("GET", u"/api/payments/refunds?limit=100&offset=0"_s, 500, Json{{"detail", "Refunds are resting."}});
  auto *s = open<FeeRefundsScreen>();
  EXPECT_EQ(s->listError(), std::optional<QString>(u"Refunds are resting."_s));
  EXPECT_EQ(s->findChild<QLabel *>(u"refundsNote"_s)->text(), u"Refunds are resting.");
  auto *retry = s->findChild<QPushButton *>(u"refundsRetry"_s);
  ASSERT_TRUE(retry && retry->isVisible());
  // The good reply must be in place before Retry is clicked, or the second read would meet the
  // same failure.
  sw.fake->reply("GET", u"/api/payments/refunds?limit=100&offset=0"_s, 200,
                 Json{{"items", {{{"id", "r1"}, {"status", "paid"}, {"refund_no", "RF-9"}, {"paid_on", "2026-05-02"}, {"amount", 100}},
                                 {{"id", "r2"}, {"status", "approved"}, {"approved_on", "2026-05-03"}, {"amount", 50}}}}});
  retry->click();
  for (int i = 0; i < 400 && (i < 40 || s->busy()); ++i) settle(1);
  EXPECT_FALSE(s->listError().has_value());
  EXPECT_EQ(s->refunds().size(), 2u);
  // The first number is the rows shown after filtering and the second all refunds read.
  EXPECT_EQ(s->findChild<QLabel *>(u"refundsHeading"_s)->text(), u"Refunds · 2 of 2");
  // an approved refund wears the info tone
  const CardData approved = s->findChild<CardListView *>(u"refundList"_s)->model()->index(1, 0).data(cardDataRole).value<CardData>();
  EXPECT_EQ(approved.pill, u"Approved"_s);
  EXPECT_TRUE(approved.mutedLines.contains(u"2026-05-03"_s)); // the day as sent
  const CardData paid = s->findChild<CardListView *>(u"refundList"_s)->model()->index(0, 0).data(cardDataRole).value<CardData>();
  // A paid refund shows its number and paid day on one line. Without a number, as in the approved
  // refund above, the day stands alone.
  EXPECT_TRUE(paid.mutedLines.contains(u"RF-9 · 2026-05-02"_s));
  ASSERT_TRUE(approved.pillColors);
  EXPECT_EQ(approved.pillColors->text, adjustColors(AdjustTone::info).foreground);
  EXPECT_EQ(approved.pillColors->background, adjustColors(AdjustTone::info).background);
  // a date window that leaves the refund out says so
  s->setDates(QDate(2026, 6, 1), std::nullopt);
  // Both refunds fall in May (2 and 3 May), so a window that starts on 1 June with no end leaves
  // neither.
  EXPECT_EQ(s->findChild<QLabel *>(u"refundsNote"_s)->text(), u"No refunds paid or approved in those dates.");
  // Each date that is set counts as one filter, so an open end adds nothing to the number.
  EXPECT_EQ(s->findChild<QPushButton *>(u"clearFilters"_s)->text(), u"Clear filters (1)");
  // each date clears on its own; the other stays
  auto *fromClear = s->findChild<QToolButton *>(u"refundFromClear"_s);
  auto *toClear = s->findChild<QToolButton *>(u"refundToClear"_s);
  ASSERT_TRUE(fromClear && toClear);
  // isVisibleTo(s) asks whether the button would show if the screen did, so the answer does not
  // depend on the state of the window around it.
  EXPECT_TRUE(fromClear->isVisibleTo(s));
  EXPECT_FALSE(toClear->isVisibleTo(s));
  s->setDates(QDate(2026, 4, 1), QDate(2026, 6, 1));
  fromClear->click();
  EXPECT_EQ(s->findChild<QPushButton *>(u"clearFilters"_s)->text(), u"Clear filters (1)");
  // Clearing the from date leaves a to date of 1 June, and both May refunds lie before it.
  EXPECT_EQ(s->shownRefunds().size(), 2u);
  EXPECT_FALSE(fromClear->isVisibleTo(s));
  toClear->click();
  // With no filter left the button is hidden instead of reading "(0)".
  EXPECT_FALSE(s->findChild<QPushButton *>(u"clearFilters"_s)->isVisibleTo(s));
  // with no student, the request names what is missing and sends nothing
  run(s->request());
  EXPECT_EQ(lastSnack(), u"Pick the student");
  EXPECT_TRUE(paths("POST", u"/api/payments/refunds"_s).isEmpty());
}

// The two date filters are the fee screens' day fields: "Not set" while open, a picker from
// 1 January six years back to 1 January three years ahead, and a range that never runs backwards.
TEST_F(FeeAdjustScreens, RefundDateFiltersReadNotSetAndPickWithinTheirYears) {
  // With today fixed at 1 June 2026 the picker's limits can be written as plain dates: 2026 - 6
  // gives 1 January 2020 and 2026 + 3 gives 1 January 2029.
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  auto *s = open<FeeRefundsScreen>();
  DateControl *fromField = nullptr, *toField = nullptr;
  // The object name sits on the control's face, the part that is clicked, so each DateControl is
  // told apart through it.
  for (DateControl *d : s->findChildren<DateControl *>()) {
    if (d->face()->objectName() == u"refundFrom") fromField = d;
    if (d->face()->objectName() == u"refundTo") toField = d;
  }
  ASSERT_TRUE(fromField && toField);
  EXPECT_EQ(fromField->text(), u"Not set"_s);
  EXPECT_EQ(toField->text(), u"Not set"_s);
  EXPECT_EQ(fromField->label(), u"Paid / approved from"_s);
  EXPECT_FALSE(fromField->clearButton()->isVisibleTo(s)) << "an empty field shows its calendar, not Clear";

  // The hook stands in for the picker dialog. It records what it was asked and returns the current
  // answer, which the test changes between clicks; an empty answer means the picker was dismissed.
  std::vector<DatePickArgs> asked;
  std::optional<QDate> answer = QDate(2026, 5, 2);
  datePickHooksForTest().date = [&](const DatePickArgs &a) {
    asked.push_back(a);
    return answer;
  };
  fromField->face()->click();
  settle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, QDate(2020, 1, 1));
  EXPECT_EQ(asked[0].last, QDate(2029, 1, 1));
  EXPECT_EQ(asked[0].initial, QDate(2026, 6, 1)) << "an empty field opens on today";
  EXPECT_EQ(fromField->text(), u"2 May 2026"_s);
  EXPECT_TRUE(fromField->clearButton()->isVisibleTo(s));
  // a to day before the from day stops at it
  answer = QDate(2026, 4, 1);
  toField->face()->click();
  settle();
  // 1 April lies before the from day of 2 May, so the field takes 2 May instead of the day picked.
  EXPECT_EQ(toField->text(), u"2 May 2026"_s);
  EXPECT_EQ(asked.back().initial, QDate(2026, 6, 1));
  // and a from day past the to day stops there too; a set field opens on its day
  answer = QDate(2026, 7, 1);
  fromField->face()->click();
  settle();
  // The from field already held 2 May, so its picker opens there and not on today. The 1 July
  // picked is past the to day and is held at 2 May.
  EXPECT_EQ(asked.back().initial, QDate(2026, 5, 2));
  EXPECT_EQ(fromField->text(), u"2 May 2026"_s);
  // dismissing the picker changes nothing
  answer.reset();
  toField->face()->click();
  settle();
  EXPECT_EQ(toField->text(), u"2 May 2026"_s);
  // The hook is shared by the whole program and refers to this test's local variables, so it has
  // to be emptied before they go out of scope.
  datePickHooksForTest() = {};
}

TEST_F(FeeAdjustScreens, RefundsPageThroughTheListAndDecide) {
  Json page = Json::array();
  // The same hundred refunds are served for every offset, so ids repeat from page to page. The
  // count of 5,100 below therefore also shows that rows are not merged by id.
  for (int i = 0; i < 100; ++i) page.push_back(Json{{"id", "r" + std::to_string(i)}, {"status", "requested"}, {"amount", 100}});
  // past the fiftieth page too: 5,100 refunds in 51 pages
  sw.fake->handler = [base = sw.fake->handler, page](const HttpRequest &r) -> test::Scripted {
    const QString path = FakeTransport::pathOf(r);
    if (path.startsWith(u"/api/payments/refunds?"_s)) {
      // The offset is read back from the query so that each reply reports the page it was asked
      // for, with the same total of 5100.
      const int offset = QUrlQuery(QUrl(path).query()).queryItemValue(u"offset"_s).toInt();
      return {200, QByteArray::fromStdString(Json{{"items", page}, {"meta", {{"total", 5100}, {"offset", offset}, {"limit", 100}}}}.dump())};
    }
    return base(r);
  };
  auto *s = open<FeeRefundsScreen>();
  // open() gives up after 400 rounds even while the screen is busy, and 51 pages may need more, so
  // the wait is repeated.
  for (int i = 0; i < 400 && (i < 40 || s->busy()); ++i) settle(1);
  const QStringList reads = paths("GET", u"/api/payments/refunds?"_s);
  // Pages of 100 start at 0, 100 and so on up to 5000, which makes 51. Reading stops there because
  // 5000 + 100 reaches the total.
  ASSERT_EQ(reads.size(), 51);
  EXPECT_EQ(reads.last(), u"/api/payments/refunds?limit=100&offset=5000");
  EXPECT_EQ(s->refunds().size(), 5100u);
  // The earlier reads carry no status, so they are cleared away before the reads after the filter
  // are checked. Every page must then repeat the status, not just the first.
  sw.fake->requests.clear();
  s->setStatusFilter(u"paid"_s);
  for (int i = 0; i < 400 && (i < 40 || s->busy()); ++i) settle(1);
  for (const QString &p : paths("GET", u"/api/payments/refunds?"_s)) EXPECT_TRUE(p.endsWith(u"&status=paid"_s)) << p.toStdString();

  sw.fake->reply("PATCH", u"/api/payments/refunds/r1"_s, 200, Json{{"status", "approved"}, {"student_name", "Asha Rao"}});
  // The refund is written by hand to reach the fallbacks: a name of "null" becomes "this student"
  // and an absent invoice shows as a dash. The message afterwards does name the student, taken
  // from the server's reply.
  auto deciding = s->decide(Json{{"id", "r1"}, {"amount", 1500}, {"student_name", "null"}}, u"approved"_s);
  const Answer approve = answerDecision({}, true);
  run(std::move(deciding));
  EXPECT_FALSE(approve.red);
  EXPECT_EQ(approve.message, u"₹1,500 to this student on invoice —. Nothing is paid yet; mark it paid when the money leaves.");
  EXPECT_EQ(FakeTransport::bodyOf(*last("PATCH", u"/api/payments/refunds/r1"_s)), (Json{{"status", "approved"}}));
  EXPECT_EQ(lastSnack(), u"Refund for Asha Rao: approved");
  // a requested refund wears the warning tone
  const CardData requested = s->findChild<CardListView *>(u"refundList"_s)->model()->index(0, 0).data(cardDataRole).value<CardData>();
  ASSERT_TRUE(requested.pillColors);
  EXPECT_EQ(requested.pillColors->text, adjustColors(AdjustTone::warn).foreground);

  // This dialog is cancelled, since only the colour of its button is of interest.
  auto rejecting = s->decide(Json{{"id", "r1"}, {"amount", 1500}}, u"rejected"_s);
  const Answer reject = answerDecision({}, false);
  run(std::move(rejecting));
  EXPECT_TRUE(reject.red);
}

TEST_F(FeeAdjustScreens, BudgetsSortFillAndSave) {
  // The order of the tests matters: fin-head must be matched before the wider fin- prefix, which
  // would otherwise answer it with an empty list. A write to the budgets echoes its body back as
  // the saved value.
  sw.fake->handler = [base = sw.fake->handler](const HttpRequest &r) -> test::Scripted {
    const QString p = FakeTransport::pathOf(r);
    auto json = [](const Json &j) { return test::Scripted{200, QByteArray::fromStdString(j.dump())}; };
    if (p.startsWith(u"/api/erp/records/fin-head"_s))
      return json(Json{{"items",
                        {{{"id", "1"}, {"data", {{"type", "Income"}, {"name", "Tuition Fee"}}}},
                         {{"id", "2"}, {"data", {{"type", " EXPENSE "}, {"name", "electricity"}}}},
                         {{"id", "3"}, {"data", {{"type", "expense"}, {"name", "Salaries"}}}}}}});
    if (p.startsWith(u"/api/erp/records/fin-"_s)) return json(Json{{"items", Json::array()}});
    if (p.startsWith(u"/api/erp/settings/finance_budgets"_s) && r.method == "GET")
      return json(Json{{"value",
                        {{"sessions",
                          {{"2026-27", {{"heads", {{"Expense::Salaries", 25000.0}, {"Expense::electricity", 0}, {"Income::Tuition Fee", 1250.5}}}}}}}}}});
    if (p.startsWith(u"/api/erp/settings/finance_budgets"_s)) return json(FakeTransport::bodyOf(r));
    return base(r);
  };
  auto *s = open<FinanceBudgetScreen>();
  s->chooseSession(u"2026-27"_s);
  ASSERT_FALSE(s->error()) << s->error()->toStdString();
  QStringList names;
  for (const Json &h : s->heads()) names << plainOf(h, "name");
  // Expense heads come before income, although the server sent income first. Within a type the
  // names sort with capitals ahead of small letters, so Salaries precedes electricity. The type "
  // EXPENSE " is trimmed and read without regard to case.
  EXPECT_EQ(names, (QStringList{u"Salaries"_s, u"electricity"_s, u"Tuition Fee"_s}));
  // Fields are keyed by type and name. A whole amount shows without decimals, and a stored 0 shows
  // as an empty field, the same as no budget.
  EXPECT_EQ(s->field(u"Expense::Salaries"_s)->text(), u"25000");
  EXPECT_EQ(s->field(u"Expense::electricity"_s)->text(), u"");
  EXPECT_EQ(s->field(u"Income::Tuition Fee"_s)->text(), u"1250.5");
  // the field takes digits and points only; two points are no number, so no budget, and not saved
  auto *electricity = s->findChild<QLineEdit *>(u"budget:Expense::electricity"_s);
  // The keys are typed one by one because setText() would bypass the field's check on what may be
  // entered. The x is dropped and both points stay.
  QTest::keyClicks(electricity, u"1x.2.5"_s);
  EXPECT_EQ(electricity->text(), u"1.2.5");
  EXPECT_EQ(s->findChild<QLabel *>(u"verdict:Expense::electricity"_s)->text(), u"No budget set");
  EXPECT_TRUE(s->findChild<QPushButton *>(u"saveBudgets"_s)->isEnabled()); // typing made it dirty
  // a budget past the bound of money is told and nothing is saved
  auto *salaries = s->findChild<QLineEdit *>(u"budget:Expense::Salaries"_s);
  // 1 followed by 20 zeros is far past the bound of 1 followed by 13 zeros. setText() puts it in
  // directly, so it is the check on saving that has to stop it.
  salaries->setText(u"100000000000000000000"_s);
  run(s->save());
  EXPECT_EQ(s->findChild<QLabel *>(u"budgetProblem"_s)->text(), u"A budget must be less than ₹1,00,00,00,00,00,000"_s);
  EXPECT_FALSE(last("PUT", u"/api/erp/settings/finance_budgets"_s));
  salaries->setText(u"25000"_s);
  run(s->save());
  const HttpRequest *first = last("PUT", u"/api/erp/settings/finance_budgets"_s);
  ASSERT_TRUE(first);
  // Electricity is left out of the saved heads altogether: its text "1.2.5" is no number, and its
  // earlier 0 is not written back either.
  EXPECT_EQ(FakeTransport::bodyOf(*first)["value"]["sessions"]["2026-27"]["heads"],
            (Json{{"Expense::Salaries", 25000}, {"Income::Tuition Fee", 1250.5}}));
  EXPECT_EQ(lastSnack(), u"Budgets for 2026-27 saved ✓");
  EXPECT_FALSE(s->findChild<QPushButton *>(u"saveBudgets"_s)->isEnabled());
  // Typing adds to what is in the field, so the old "1.2.5" has to go first.
  electricity->clear();
  QTest::keyClicks(electricity, u"1200"_s);
  run(s->save());
  const HttpRequest *put = last("PUT", u"/api/erp/settings/finance_budgets"_s);
  ASSERT_TRUE(put);
  const Json heads = FakeTransport::bodyOf(*put)["value"]["sessions"]["2026-27"]["heads"];
  EXPECT_EQ(heads, (Json{{"Expense::Salaries", 25000}, {"Expense::electricity", 1200}, {"Income::Tuition Fee", 1250.5}}));
  EXPECT_FALSE(s->unsaved());
  // the summary follows what is saved and typed
  QString expense;
  // The label is found by its accessible name, since its visible text is the very amount being
  // checked.
  for (QLabel *l : s->findChildren<QLabel *>())
    if (l->accessibleName() == u"Total Budget (Expense)") expense = l->text();
  // 25,000 for salaries and 1,200 for electricity make 26,200; the income budget of 1,250.5 is not
  // part of it.
  EXPECT_EQ(expense, u"₹26,200");
}

} // namespace
} // namespace kavrel::fees

#include "core/records/doc_list_table.h"
#include "features/fees/fee_structure_tools.h"
#include "features/records/doc_list_screen.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace kavrel::fees {
namespace {

// The fee structure console offers its five tools; an import keeps a quoted "2,500" whole and
// refuses a line whose amount is no number instead of saving it as ₹0.
TEST_F(FeeAdjustScreens, FeeStructureToolsImportThroughTheConsole) {
  // The tools are registered before the console opens, so that they are there when its menu is
  // read below.
  registerFeeStructureTools();
  // This stands for the server's saved setup. The handler holds it by reference and overwrites it
  // on a PUT, so later reads, and the checks at the end, see what the import saved.
  Json stored{{"heads", {{{"id", 3}, {"name", "Tuition Fee"}, {"amount", 2500}, {"freq", "Monthly"}}}}};
  sw.fake->handler = [base = sw.fake->handler, &stored](const HttpRequest &r) -> test::Scripted {
    if (FakeTransport::pathOf(r).startsWith(u"/api/erp/settings/fee_setup_config"_s)) {
      if (r.method == "PUT") stored = FakeTransport::bodyOf(r)["value"];
      return {200, QByteArray::fromStdString(Json{{"value", stored}}.dump())};
    }
    return base(r);
  };
  auto *s = open<records::DocListScreen>(docListConsoles().at(u"/setup/fees"_s));
  auto *menu = s->findChild<QMenu *>(u"moreMenu"_s);
  ASSERT_TRUE(menu);
  QStringList labels;
  for (QAction *a : menu->actions()) labels << a->text();
  EXPECT_EQ(labels, (QStringList{u"Set late fee"_s, u"Configure discount"_s, u"Preview fee summary"_s, u"Import fee heads"_s,
                                 u"Export fee structure CSV"_s}));
  s->findChild<QAction *>(u"tool:feeImport"_s)->trigger();
  QDialog *paste = nullptr;
  // Like the decision dialog, the paste dialog appears some rounds after its action is triggered,
  // so it is looked for repeatedly among the top-level windows.
  for (int i = 0; i < 50 && !paste; ++i) {
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == u"importFeeHeads" && w->isVisible()) paste = qobject_cast<QDialog *>(w);
  }
  ASSERT_TRUE(paste);
  auto *box = paste->findChild<QPlainTextEdit *>();
  ASSERT_TRUE(box);
  // The columns are name, category, amount and frequency. The quotes keep the comma in "2,500"
  // from splitting the amount in two, and "lots" makes the second line the one to refuse.
  box->setPlainText(u"Lab Fee, Academic, \"2,500\", Quarterly\nBus Fee, Facility, lots, Monthly"_s);
  paste->accept();
  // The wait has two stages. Right after accept() saving has not begun, so saving() alone would
  // look finished; the first loop waits until it starts or a message is already out, the second
  // until it ends.
  for (int i = 0; i < 200 && !s->saving() && lastSnack().isEmpty(); ++i) settle(1);
  for (int i = 0; i < 200 && s->saving(); ++i) settle(1);
  ASSERT_EQ(stored["heads"].size(), 2u);
  EXPECT_EQ(stored["heads"][1]["name"], "Lab Fee");
  EXPECT_EQ(stored["heads"][1]["amount"], 2500);
  // The new head takes the next id after the highest in use, 3 + 1 = 4. The head that was there
  // stays first, and the refused line uses up no id.
  EXPECT_EQ(stored["heads"][1]["id"], 4);
  // The message counts what was imported and left out, and names the refused line by its number
  // and head so it can be found in the pasted text. Only its beginning is compared.
  EXPECT_TRUE(lastSnack().startsWith(u"Imported 1 fee head; 1 line left out. Line 2 (Bus Fee): Amount must be a number"_s))
      << lastSnack().toStdString();
}

} // namespace
} // namespace kavrel::fees
