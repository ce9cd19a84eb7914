// The billing sheets and the counter on a scripted service: what is refused, what is sent and
// that a money write is never made twice.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_screen.h"
#include "support/clock_guard.h"
#include "features/common/snack.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/fee_receipt.h"
#include "features/fees/invoice_details_sheet.h"
#include "features/fees/invoice_card_delegate.h"
#include "features/fees/billing_screen.h"
#include "features/fees/collect_fee_screen.h"
#include "features/fees/fee_student_finder.h"
#include "features/common/kpi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// Each test derives from this and works in four steps: script answers with `sw.fake->reply`, act
// on a sheet or screen, let the event loop turn with `run` or `settle`, then read the widgets and
// the recorded requests. googletest builds a new fixture object for every test, so scripted
// answers and requests do not carry over.
struct FeeSheets : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    // The last snack is read through a free function, not through this window, so it is emptied
    // first; otherwise a test could pass on a message left by the one before.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // The path is matched by its beginning, so "/api/payments/invoices" also finds
  // ".../invoices/i1/pay"; callers that count must allow for that. The pointers lead into
  // `sw.fake->requests`: fetch the list again after further requests or a `clear()`, since either
  // may leave the old pointers dangling.
  QList<const HttpRequest *> sent(const QByteArray &method, const QString &prefix) const {
    QList<const HttpRequest *> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out << &r;
    return out;
  }
  // The last name is the same for every student made here, so the full names expected below are
  // "Asha Rao" and "Ravi Rao".
  static StudentRecord student(const char *id, const char *first, const char *adm) {
    StudentRecord s;
    s.id = QString::fromLatin1(id);
    s.firstName = QString::fromLatin1(first);
    s.lastName = u"Rao"_s;
    s.admissionNo = QString::fromLatin1(adm);
    s.sectionId = u"s1"_s;
    return s;
  }
  // Answers the open question box with its "yes" button.
  static void answerYes() {
    // The question comes up while a started `collect()` is waiting, so the box may not exist yet
    // at the first look. Up to 50 turns of the event loop are given to it. Callers must start the
    // collection, call this, and only then `run` the rest; running it first would wait on a box
    // nobody answers.
    for (int i = 0; i < 50; ++i) {
      settle(2);
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QDialog *>(w);
            box && box->isVisible() && box->objectName() == u"confirmDialog") {
          box->findChild<QPushButton *>(u"confirmOk"_s)->click();
          return;
        }
    }
    // This records the failure without ending the caller, which goes on to run the waiting task.
    ADD_FAILURE() << "no question was asked";
  }
};

// One sheet is used from start to end: first the refusals that must send nothing, then a payment
// whose answer fails, then the retry of that same payment.
TEST_F(FeeSheets, PaySheetChecksTheAmountAndSendsOncePerPayment) {
  Invoice inv;
  inv.id = u"inv-1"_s;
  inv.title = u"Tuition Fee — Term 2"_s;
  inv.amount = u"1500.5"_s;
  inv.amountPaid = u"0"_s;
  // The sheet gets the window as its parent, and Qt deletes children with their parent, so the
  // test does not delete it.
  auto *sheet = new PaySheet(inv, &sw.window);
  sheet->open();
  auto *amount = sheet->findChild<QLineEdit *>(u"payAmount"_s);
  auto *problem = sheet->findChild<QLabel *>(u"payProblem"_s);
  // The field starts with what is still owed, 1500.5 − 0, written with two decimals.
  EXPECT_EQ(amount->text(), u"1500.50");
  struct Case {
    const char *typed;
    const char *problem;
  } refused[] = {{"1500.75", "Amount cannot exceed ₹1,500.5"}, {"10.505", "Amount must be a number (digits only)"},
                 {"-5", "Amount cannot be negative"},          {"0.00", "Amount must be greater than zero"},
                 {"", "Amount is required"}};
  // Each case overwrites the message of the one before, so a `save()` that did not check would
  // show the previous sentence and fail. 1500.75 is only 0.25 over the 1500.5 owed, and 10.505 is
  // turned down for its third decimal.
  for (const Case &c : refused) {
    amount->setText(QString::fromUtf8(c.typed));
    run(sheet->save());
    EXPECT_EQ(problem->text(), QString::fromUtf8(c.problem)) << c.typed;
  }
  // The rupee sign, the space and the comma are allowed in typing; the body sent further down
  // holds the plain number 1000.
  amount->setText(u"₹ 1,000"_s);
  sheet->findChild<QComboBox *>(u"paymentMode"_s)->setCurrentIndex(2); // UPI
  run(sheet->save());
  EXPECT_EQ(problem->text(), u"Transaction ID (UTR) is required for UPI / Online");
  // Checked after all six refusals at once: not one of them may have reached the payments path.
  EXPECT_TRUE(sent("POST", u"/api/payments/"_s).isEmpty());

  // the first answer is lost; the retry carries the same key, so the server keeps one payment
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 503, Json{{"detail", "Try again."}});
  // The blanks around the reference are typed on purpose; the body must hold "UTR77" without them.
  sheet->findChild<QLineEdit *>(u"payReference"_s)->setText(u" UTR77 "_s);
  run(sheet->save());
  EXPECT_TRUE(problem->text().startsWith(u"Could not record payment: "_s)) << problem->text().toStdString();
  sw.fake->reply("POST", u"/api/payments/invoices/inv-1/pay"_s, 201, Json{{"id", "p1"}, {"receipt_no", "RCP/1"}});
  run(sheet->save());
  const auto posts = sent("POST", u"/api/payments/invoices/inv-1/pay"_s);
  // At least two, not exactly two, so the check still holds if the client itself repeats a request
  // after a 503. The first and the last request are the ones compared.
  ASSERT_GE(posts.size(), 2);
  EXPECT_EQ(FakeTransport::bodyOf(*posts.back()), (Json{{"amount", 1000}, {"method", "upi"}, {"reference", "UTR77"}}));
  // Without this check two missing headers would compare equal on the next line and the test would
  // pass with no key at all.
  EXPECT_FALSE(posts.front()->header("Idempotency-Key").isEmpty());
  EXPECT_EQ(posts.front()->header("Idempotency-Key"), posts.back()->header("Idempotency-Key"));
  // The sheet's value is what its opener receives; true tells it that something was recorded.
  EXPECT_EQ(sheet->value(), std::optional<QVariant>(QVariant(true)));
  EXPECT_EQ(lastSnack(), u"Payment recorded");
}

// A typed amount that is no number was billed as ₹0; now it is refused with the sentence.
TEST_F(FeeSheets, RaiseAndFeeItemSheetsRefuseAmountsThatAreNoNumber) {
  auto *raise = new RaiseSheet({}, {student("st1", "Asha", "A-1")}, &sw.window);
  raise->open();
  raise->findChild<QListWidget *>(u"raiseMatches"_s)->item(0)->setSelected(true);
  // `setSelected()` does not send `itemClicked`, so the signal is emitted by hand for the sheet to
  // take the row as clicked by a user.
  Q_EMIT raise->findChild<QListWidget *>(u"raiseMatches"_s)->itemClicked(raise->findChild<QListWidget *>(u"raiseMatches"_s)->item(0));
  raise->findChild<QLineEdit *>(u"raisePurpose"_s)->setText(u"Bus repair"_s);
  raise->findChild<QLineEdit *>(u"raiseAmount"_s)->setText(u"12a"_s);
  // A student and a purpose are enough to be ready even with "12a" typed: the amount is judged in
  // `raise()`, which is why the sentence can be shown at all.
  ASSERT_TRUE(raise->ready());
  run(raise->raise());
  EXPECT_EQ(raise->findChild<QLabel *>(u"raiseProblem"_s)->text(), u"Amount must be a number (digits only)");
  EXPECT_TRUE(sent("POST", u"/api/payments/invoices"_s).isEmpty());
  // an amount past the bound of money was billed as ₹0
  raise->findChild<QLineEdit *>(u"raiseAmount"_s)->setText(u"20000000000000"_s);
  // 20000000000000 is 2 × 10^13 and the bound named in the sentence is 10^13, so this is refused
  // as too large although it is a proper number.
  run(raise->raise());
  EXPECT_EQ(raise->findChild<QLabel *>(u"raiseProblem"_s)->text(), u"Amount must be less than ₹1,00,00,00,00,00,000"_s);
  EXPECT_TRUE(sent("POST", u"/api/payments/invoices"_s).isEmpty());
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "new"}});
  raise->findChild<QLineEdit *>(u"raiseAmount"_s)->setText(u" 750.50 "_s);
  run(raise->raise());
  // The count covers the whole test, so it also proves that the two refused attempts sent nothing.
  ASSERT_EQ(sent("POST", u"/api/payments/invoices"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices"_s)[0]),
            (Json{{"student_id", "st1"}, {"student_name", "Asha Rao"}, {"title", "Bus repair"}, {"amount", 750.5}}));

  auto *item = new FeeItemSheet({u"Class 5"_s}, &sw.window);
  item->open();
  item->findChild<QLineEdit *>(u"feeItemName"_s)->setText(u"Lab Fee"_s);
  item->findChild<QLineEdit *>(u"feeItemAmount"_s)->setText(u"fifteen"_s);
  run(item->save());
  EXPECT_EQ(item->findChild<QLabel *>(u"feeItemProblem"_s)->text(), u"Amount must be a number (digits only)");
  sw.fake->reply("POST", u"/api/payments/fee-items"_s, 201, Json{{"id", "fi"}});
  item->findChild<QLineEdit *>(u"feeItemAmount"_s)->setText(u"1,500"_s);
  // Entry 1 is the first class handed to the sheet. The class travels inside the description, "For
  // Class 5", and not in a field of its own.
  item->findChild<QComboBox *>(u"feeItemClass"_s)->setCurrentIndex(1);
  run(item->save());
  ASSERT_EQ(sent("POST", u"/api/payments/fee-items"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/fee-items"_s)[0]),
            (Json{{"name", "Lab Fee"}, {"amount", 1500}, {"description", "For Class 5"}}));
}

// A retry after a failed payment paid a second, new invoice; it now pays the one made.
TEST_F(FeeSheets, CollectSheetRetriesOnlyThePayment) {
  // Collecting takes two writes, first the invoice and then its payment. The test lets the first
  // succeed and the second fail, and then saves again.
  auto *sheet = new CollectFeeSheet({student("st1", "Asha", "A-1"), student("st2", "Ravi", "B-7")}, {}, &sw.window);
  sheet->open();
  auto *search = sheet->findChild<QLineEdit *>(u"collectSearch"_s);
  // Typed in lower case while the admission number is "B-7": the search ignores case and leaves
  // Ravi alone in the list.
  search->setText(u"b-7"_s);
  auto *list = sheet->findChild<QListWidget *>(u"collectMatches"_s);
  ASSERT_EQ(list->count(), 1);
  // A single match is not yet a choice; until the row is activated the sheet refuses to save.
  run(sheet->save());
  EXPECT_EQ(sheet->findChild<QLabel *>(u"collectProblem"_s)->text(), u"Please select a student.");
  Q_EMIT list->itemActivated(list->item(0));
  sheet->findChild<QLineEdit *>(u"collectAmount"_s)->setText(u"₹2,500"_s);
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "made-1"}});
  sw.fake->reply("POST", u"/api/payments/invoices/made-1/pay"_s, 500, Json{{"detail", "Gateway down."}});
  run(sheet->save());
  EXPECT_EQ(sheet->findChild<QLabel *>(u"collectProblem"_s)->text(), u"Could not save the fee: Gateway down.");
  // The id of the invoice already made is kept after the failed payment. The next `save()` goes by
  // it straight to the payment, and without it a second invoice would be raised.
  EXPECT_EQ(sheet->pendingInvoice(), std::optional<QString>(u"made-1"_s));
  sw.fake->reply("POST", u"/api/payments/invoices/made-1/pay"_s, 201, Json{{"id", "p1"}});
  run(sheet->save());
  // The first prefix counts creations and payments, the second, with its slash, payments only, so
  // the difference is the number of invoices made. With one creation and two payments it is 3 − 2
  // = 1, and further repeats of the payment would not change it.
  EXPECT_EQ(sent("POST", u"/api/payments/invoices"_s).size() - sent("POST", u"/api/payments/invoices/"_s).size(), 1);
  // Index 0 is the creation, as the payment's path needs the id it returns. No title was typed, so
  // "Tuition Fee" is the sheet's own.
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices"_s)[0]),
            (Json{{"student_id", "st2"}, {"student_name", "Ravi Rao"}, {"title", "Tuition Fee"}, {"amount", 2500}}));
  EXPECT_EQ(lastSnack(), u"Collected ₹2,500 from Ravi");
  EXPECT_EQ(sheet->value(), std::optional<QVariant>(QVariant(true)));
}

// Adds a student with three invoices, a late fee rule and a fixed day, so that overdue days and
// late fees come out the same whenever the tests run.
struct Counter : FeeSheets {
  void SetUp() override {
    FeeSheets::SetUp();
    // On 20 November 2026 the invoice due on 31 October is 20 days late and the one due on 30
    // November is not late yet. Moving this date changes the late fee and every total built on it.
    clock.emplace(QDateTime(QDate(2026, 11, 20), QTime(10, 0)));
    sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200,
                   Json{{"items",
                         {{{"id", "i1"}, {"title", "Tuition Fee — Term 2"}, {"amount", 1000}, {"amount_paid", 0},
                           {"status", "pending"}, {"due_date", "2026-10-31"}},
                          {{"id", "i2"}, {"title", "Exam Fee"}, {"amount", 800}, {"amount_paid", 0},
                           {"status", "pending"}, {"due_date", "2026-11-30"}},
                          {{"id", "i3"}, {"title", "Old Fee"}, {"amount", 300}, {"amount_paid", 0},
                           {"status", "cancelled"}}}}});
    // With "per_day" the fee is 50 for each day past the first 10, not 50 once.
    sw.fake->reply("GET", u"/api/erp/records/pay-late-fee-rule?limit=100&offset=0"_s, 200,
                   Json{{"items",
                         {{{"id", "r"},
                           {"data",
                            {{"name", "Late rule"}, {"amount", 50}, {"afterDays", 10}, {"mode", "per_day"},
                             {"enabled", true}}}}}}});
  }
  void TearDown() override { clock.reset(); }
  // Optional so that the clock is frozen from `SetUp()` on and let go in `TearDown()`, and not for
  // the whole life of the fixture.
  std::optional<test::FrozenClock> clock;
};

TEST_F(Counter, CollectsOverTheTickedLinesWithTheLateFeeFirst) {
  // On the stack although it has a parent: it is destroyed at the end of the test, before the
  // window, and a `QWidget` takes itself off its parent's list when it dies, so it is not deleted
  // twice.
  CollectFeeScreen screen(&sw.window);
  screen.resize(800, 600);
  screen.show();
  run(screen.loadInvoices()); // nothing without a student
  screen.pick(student("st1", "Asha", "A-1"));
  // `pick()` starts the read and returns at once. The loop gives it up to 100 turns and then
  // simply stops, so the assertion after it is what reports a read that never ended.
  for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
  ASSERT_FALSE(screen.loading());
  const auto lines = screen.lines();
  // The cancelled invoice is listed too; it just adds nothing to the total.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0].lateFee, 500); // 20 days overdue, 10 free: 10 × 50
  {
    // each line's due date as the invoice holds it; none reads "—"
    QStringList shown;
    for (QLabel *l : screen.findChildren<QLabel *>()) shown << l->text();
    EXPECT_TRUE(shown.filter(u"Due 2026-10-31  ·  Fee "_s).size() == 1) << shown.join(u" | "_s).toStdString();
    // Exactly one line may read so: i3 is the invoice that came without a due date.
    EXPECT_TRUE(shown.filter(u"Due —  ·  Fee "_s).size() == 1);
  }
  // 1000 + 500 late fee for i1, plus 800 for i2; the cancelled i3 would have made it 2600. Lines
  // that owe something start ticked.
  EXPECT_DOUBLE_EQ(screen.collectTotal(), 2300);
  auto *amount = screen.findChild<QLineEdit *>(u"counterAmount"_s);
  EXPECT_EQ(amount->text(), u"2300");
  // Unticking i2 takes its 800 off, 2300 − 800 = 1500, and the field follows the ticks. Ticking it
  // again brings back 2300, the limit that the next attempt goes over.
  screen.toggle(u"i2"_s);
  EXPECT_EQ(amount->text(), u"1500");
  screen.toggle(u"i2"_s);
  amount->setText(u"2400"_s);
  // Refused before any question is asked, so this call can be run to its end without
  // `answerYes()`.
  run(screen.collect());
  EXPECT_EQ(screen.message(), std::optional<QString>(u"Amount cannot exceed ₹2,300"_s));

  // A part payment fills the lines in order: i1 takes its whole 1500, late fee included, and the
  // remaining 300 goes to i2, which stays partly unpaid.
  amount->setText(u"1800"_s);
  sw.fake->reply("POST", u"/api/payments/invoices/i1/fine"_s, 200, Json::object());
  // This answer has no receipt number, so the receipt builds one from the first eight characters
  // of the id in capitals: "abcdef123456" gives "RCP/ABCDEF12". The answer for i2 brings its own
  // number, which is used as it is.
  sw.fake->reply("POST", u"/api/payments/invoices/i1/pay"_s, 201, Json{{"id", "abcdef123456"}});
  sw.fake->reply("POST", u"/api/payments/invoices/i2/pay"_s, 201, Json{{"id", "p2"}, {"receipt_no", "RCP/2026/000009"}});
  // The task is held in a variable because it stops at the question. `answerYes()` must come
  // between starting it and running it to the end.
  auto collecting = screen.collect();
  answerYes();
  run(std::move(collecting));
  ASSERT_TRUE(screen.lastReceipt().has_value()) << screen.message().value_or(QString()).toStdString();
  const FeeReceipt &r = *screen.lastReceipt();
  EXPECT_EQ(r.number, u"RCP/ABCDEF12, RCP/2026/000009");
  ASSERT_EQ(r.items.size(), 2u);
  // The line's amount includes the fine: 1500 is 1000 for the fee and 500 for being late, and the
  // fine is given again by itself.
  EXPECT_DOUBLE_EQ(r.items[0].amount, 1500);
  EXPECT_DOUBLE_EQ(r.items[0].fine, 500);
  EXPECT_DOUBLE_EQ(r.items[1].amount, 300);
  // The fine carries the name of the rule it came from as its reason.
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/i1/fine"_s)[0]),
            (Json{{"amount", 500}, {"reason", "Late rule"}}));
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/i2/pay"_s)[0]),
            (Json{{"amount", 300}, {"method", "cash"}}));
  EXPECT_EQ(lastSnack(), u"Collected ₹1,800 from Asha Rao");
  // the message stays, with the receipt's print action
  auto *bar = sw.window.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(bar);
  // A stopped timer means that nothing will close the bar by itself, so the print button stays
  // within reach.
  EXPECT_FALSE(bar->findChild<QTimer *>(u"snackTimer"_s)->isActive());
  EXPECT_EQ(bar->findChild<QPushButton *>(u"snackAction"_s)->text(), u"Print receipt"_s);
  // the fine went out before the payment of its line
  int fineAt = -1, payAt = -1;
  // If the payment were missing, `payAt` would stay at −1 and the comparison below would fail.
  // That the fine was sent at all is already proved by the check of its body above.
  for (int i = 0; i < sw.fake->requests.size(); ++i) {
    const QString p = FakeTransport::pathOf(sw.fake->requests[i]);
    if (p.endsWith(u"i1/fine"_s)) fineAt = i;
    if (p.endsWith(u"i1/pay"_s)) payAt = i;
  }
  EXPECT_LT(fineAt, payAt);
}

// The full 2300 is collected here, so both lines are to be paid. The second payment is refused
// after the first has gone through.
TEST_F(Counter, AFailureMidwayTellsHowMuchWasRecorded) {
  CollectFeeScreen screen(&sw.window);
  screen.show();
  screen.pick(student("st1", "Asha", "A-1"));
  for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
  sw.fake->reply("POST", u"/api/payments/invoices/i1/fine"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/payments/invoices/i1/pay"_s, 201, Json{{"id", "p1"}});
  sw.fake->reply("POST", u"/api/payments/invoices/i2/pay"_s, 422, Json{{"detail", "Too much."}});
  auto collecting = screen.collect();
  answerYes();
  run(std::move(collecting));
  // No receipt is made although i1 was paid; the message alone tells what was kept.
  EXPECT_FALSE(screen.lastReceipt().has_value());
  // The count is of lines paid, out of the two ticked. The fine was a successful request as well
  // but is not counted.
  EXPECT_EQ(screen.message(), std::optional<QString>(u"Recorded 1 of 2; the rest failed: Too much."_s));
}

} // namespace
} // namespace kavrel::fees

#include "features/fees/monthly_fee_screen.h"

namespace kavrel::fees {
namespace {

// Invoices are grouped by the month they fall due, and a ticked month is paid invoice by invoice
// for all that is left on each.
TEST_F(FeeSheets, MonthlyFeesPayTickedMonthsInFullAndTellWhatWasRecorded) {
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200,
                 Json{{"items",
                       {{{"id", "t"}, {"title", "Tuition Fee — Class 5"}, {"amount", 1500}, {"amount_paid", 0},
                         {"status", "pending"}, {"due_date", "2025-04-10"}},
                        {{"id", "b"}, {"title", "Transport Fee — Route 2"}, {"amount", 800}, {"amount_paid", 300},
                         {"status", "partial"}, {"due_date", "2025-04-10"}},
                        {{"id", "d"}, {"title", "Old"}, {"amount", 100}, {"status", "pending"}, {"due_date", "2024-12-05"}},
                        {{"id", "x"}, {"title", "No date"}, {"amount", 100}, {"status", "pending"}}}}});
  MonthlyFeeScreen screen(&sw.window);
  screen.show();
  screen.pick(student("st1", "Asha", "A-1"));
  for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
  const auto months = screen.months();
  // Four invoices make two months: the two due in April 2025 share one, the one from December 2024
  // has its own, and the one without a due date belongs to none. The oldest month comes first.
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].key, u"2024-12");
  EXPECT_EQ(months[1].label, u"Apr 2025");
  // 1500 for tuition and 800 − 300 = 500 still open on transport.
  EXPECT_DOUBLE_EQ(months[1].due(), 2000);
  // Months start unticked, unlike the lines of the other counter, so collecting right away is
  // refused with a hint and no question.
  run(screen.collect());
  EXPECT_EQ(screen.message(), std::optional<QString>(u"Tick at least one month to collect"_s));
  screen.toggle(u"2025-04"_s);
  sw.fake->reply("POST", u"/api/payments/invoices/t/pay"_s, 201, Json{{"id", "p1"}});
  // The second payment of the same month fails, which leaves April half collected.
  sw.fake->reply("POST", u"/api/payments/invoices/b/pay"_s, 500, Json{{"detail", "Down."}});
  auto collecting = screen.collect();
  answerYes();
  run(std::move(collecting));
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/t/pay"_s)[0]), (Json{{"amount", 1500}, {"method", "cash"}}));
  // Only the open 500 is asked for, not the invoice's full 800.
  EXPECT_EQ(FakeTransport::bodyOf(*sent("POST", u"/api/payments/invoices/b/pay"_s)[0]), (Json{{"amount", 500}, {"method", "cash"}}));
  // The sum in brackets is what went through before the failure, the 1500 of the first invoice, so
  // the office knows the month was not left untouched.
  EXPECT_EQ(screen.message(), std::optional<QString>(u"Could not collect the fees: Down. (₹1,500 was recorded before it failed)"_s));
}

// Both counters read the picked student's invoices under the heading: a failed read says so in
// the screen's own words with a retry, the retry reads again, and no invoices are said as such.
TEST_F(FeeSheets, CountersSayAFailedReadAndReadAgainOnRetry) {
  const QString path = u"/api/payments/invoices?limit=100&student_id=st1"_s;
  // Generic, so that both screens go through the very same steps. A failed ASSERT inside it
  // returns from the lambda only, and the other screen is still checked.
  const auto check = [&](auto &screen, const QString &failure, const QString &empty) {
    sw.fake->reply("GET", path, 503, Json{{"detail", "down"}});
    screen.resize(800, 600);
    screen.show();
    screen.pick(student("st1", "Asha", "A-1"));
    for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
    // The type of `screen` depends on the lambda's parameter, so the compiler needs the word
    // `template` to read `findChild<` as a template call.
    auto *panel = screen.template findChild<LoadingScreen *>();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->state(), LoadingScreen::State::error);
    EXPECT_EQ(*panel->error(), failure);
    auto *retry = panel->template findChild<QPushButton *>(u"retry"_s);
    // `isVisibleTo()` asks whether the button would show with the screen itself shown, which does
    // not depend on the state of the windows around it.
    ASSERT_TRUE(retry && retry->isVisibleTo(&screen));
    EXPECT_EQ(retry->text(), u"Retry");
    // Pictures are written only when the environment variable is set; an ordinary run leaves no
    // files behind.
    if (!qEnvironmentVariableIsEmpty("KAVREL_SHOT")) screen.grab().save(u"/tmp/"_s + screen.objectName() + u"-failed.png"_s);
    // The new answer has to be in place before the click, as the click starts the read.
    sw.fake->reply("GET", path, 200, Json{{"items", Json::array()}});
    retry->click();
    for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
    EXPECT_EQ(panel->state(), LoadingScreen::State::empty);
    auto *said = panel->template findChild<QLabel *>(u"loadEmptyText"_s);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(), empty);
    EXPECT_TRUE(said->isVisibleTo(&screen));
    if (!qEnvironmentVariableIsEmpty("KAVREL_SHOT")) screen.grab().save(u"/tmp/"_s + screen.objectName() + u"-empty.png"_s);
  };
  {
    MonthlyFeeScreen monthly(&sw.window);
    check(monthly, u"Could not load this student's months."_s, u"No dated fee invoices for this student."_s);
  }
  {
    CollectFeeScreen counter(&sw.window);
    check(counter, u"Could not load invoices for this student."_s, u"No invoices raised for this student yet."_s);
  }
}

// A reply for a student no longer picked is dropped: the screen shows the one picked last.
TEST_F(FeeSheets, MonthlyFeesKeepOnlyThePickedStudentsMonths) {
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st1"_s, 200,
                 Json{{"items", {{{"id", "a"}, {"title", "Tuition Fee"}, {"amount", 100}, {"status", "pending"}, {"due_date", "2025-04-10"}}}}});
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st2"_s, 200,
                 Json{{"items", {{{"id", "b"}, {"title", "Tuition Fee"}, {"amount", 200}, {"status", "pending"}, {"due_date", "2025-05-10"}}}}});
  MonthlyFeeScreen screen(&sw.window);
  screen.show();
  // No turn of the event loop lies between the two picks, so the first student's read is still
  // open when the second is picked. Waiting here would take away the very case the test is about.
  screen.pick(student("st1", "Asha", "A-1"));
  screen.pick(student("st2", "Ravi", "A-2"));
  for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
  const auto months = screen.months();
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].key, u"2025-05");
  screen.pick(student("st1", "Asha", "A-1"));
  // Picking nobody while a read is under way must also drop its answer, or the months of a student
  // no longer on the screen would appear.
  screen.pick(std::nullopt);
  for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
  EXPECT_TRUE(screen.months().empty()) << "a read for a student put down is not shown";
}

} // namespace
} // namespace kavrel::fees

#include "features/common/kv_controls.h"
#include "features/common/kpi.h"
#include "features/fees/billing_screen.h"

#include <QListView>

namespace kavrel::fees {
namespace {

// Scripts every read of the billing screen with fixed answers, so that a test chooses only the
// invoices.
struct Billing : FeeSheets {
  void script(const Json &invoices) {
    sw.fake->reply("GET", u"/api/payments/invoices?limit=100&offset=0"_s, 200, Json{{"items", invoices}});
    sw.fake->reply("GET", u"/api/payments/fee-items?limit=100"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/erp/students?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
    // One active head is set up while the list of fee items above is empty; together they bring
    // out the hint that the first test looks for.
    sw.fake->reply("GET", u"/api/erp/settings/fee_setup_config"_s, 200,
                   Json{{"value", {{"heads", {{{"name", "Library Fee"}, {"amount", 300}, {"active", true}}}}}}});
    // The summary fails on purpose, which makes the screen work out its figures from the invoices.
    sw.fake->reply("GET", u"/api/payments/summary"_s, 500, Json{{"detail", "no summary"}});
  }
  BillingScreen *open() {
    auto *screen = new BillingScreen(&sw.window);
    screen->resize(1280, 800);
    screen->show();
    // Two waits in one: up to 200 turns while the screen is busy, and up to 40 turns while it is
    // idle with neither rows nor an error. The second covers the moment before rows appear, and
    // its lower limit lets a truly empty list go on.
    for (int i = 0; i < 200 && (screen->busy() || (!screen->error() && screen->model().rowCount() == 0 && i < 40)); ++i)
      settle(2);
    return screen;
  }
  QString noteOf(QWidget *screen, const char *name) {
    auto *note = screen->findChild<Note *>(QString::fromLatin1(name));
    // A missing note gives an empty text, so the comparison in the test fails plainly instead of
    // crashing on a null pointer.
    return note ? note->text() : QString();
  }
};

TEST_F(Billing, EmptyFilledAndFailedStates) {
  script(Json::array());
  BillingScreen *empty = open();
  EXPECT_FALSE(empty->error());
  EXPECT_EQ(noteOf(empty, "billingEmpty"), u"No invoices raised yet.");
  // configured heads but no fee items: the hint to run the period
  bool hint = false;
  for (Note *n : empty->findChildren<Note *>()) hint = hint || n->text().startsWith(u"1 fee head are set up in Fee Structure"_s);
  EXPECT_TRUE(hint);
  // The old screen is gone before the answers are scripted anew, so it cannot read the next
  // state's invoices.
  delete empty;

  sw.fake->requests.clear();
  script(Json::array({Json{{"id", "3f2c9a7e-1"}, {"title", "Tuition Fee — Term 2"}, {"amount", 1000}, {"amount_paid", 400},
                           {"status", "partial"}, {"due_date", "2020-01-01"}, {"student_name", "Asha"}},
                      Json{{"id", "cc"}, {"title", "Old"}, {"amount", 500}, {"status", "cancelled"}}}));
  BillingScreen *filled = open();
  ASSERT_EQ(filled->model().rowCount(), 2);
  EXPECT_EQ(filled->visible().rowCount(), 2);
  // without the server's summary the figures come from the invoices; the cancelled one owes nothing
  auto *figures = filled->findChild<QWidget *>(u"billingFigures"_s);
  ASSERT_TRUE(figures);
  QStringList values;
  // The part-paid invoice gives 400 received and 1000 − 400 = 600 open. Counting the cancelled 500
  // would show ₹1,100 instead of ₹600.
  for (KpiTile *t : figures->findChildren<KpiTile *>()) values << t->valueLabel()->text();
  EXPECT_TRUE(values.contains(u"₹400"_s));
  EXPECT_TRUE(values.contains(u"₹600"_s));
  // The filter narrows `visible()` and leaves `model()` whole, which is how the screen can tell
  // "none match" from "none raised".
  filled->setFilter({.status = u"paid"_s});
  EXPECT_EQ(filled->visible().rowCount(), 0);
  EXPECT_EQ(noteOf(filled, "billingEmpty"), u"No invoices match these filters.");
  filled->setFilter({.status = u"overdue"_s});
  // Overdue is not a status the server sent: the invoice is "partial", but its due date in 2020
  // has passed and money is still open on it.
  EXPECT_EQ(filled->visible().rowCount(), 1);
  delete filled;

  // Only the invoices fail; the other reads keep the answers scripted before. The error is the
  // screen's own sentence and not the server's "down".
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&offset=0"_s, 503, Json{{"detail", "down"}});
  BillingScreen *failed = open();
  ASSERT_TRUE(failed->error().has_value());
  EXPECT_EQ(*failed->error(), u"Could not load billing.");
}

// "Raise a bill" floats in a band of its own below the page: no card, badge, figure or button of
// the page passes under it, at the top of the list or scrolled to its end, on a laptop or a phone.
TEST_F(Billing, RaiseABillNeverCoversThePage) {
  Json rows = Json::array();
  for (int i = 0; i < 8; ++i)
    rows.push_back(Json{{"id", "i" + std::to_string(i)}, {"title", "Tuition Fee — Term 2"}, {"amount", 30000}, {"amount_paid", 0},
                        {"status", "pending"}, {"due_date", "2030-01-01"}, {"student_name", "Asha"}});
  script(rows);
  BillingScreen *screen = open();
  ASSERT_EQ(screen->visible().rowCount(), 8);
  auto *raise = screen->findChild<QPushButton *>(u"raiseBillButton"_s);
  auto *view = screen->findChild<QAbstractItemView *>(u"invoiceList"_s);
  ASSERT_TRUE(raise && view);
  QScrollArea *page = nullptr;
  // The page is found by what it holds, as the scroll area whose content contains the invoice
  // list; other scroll areas in the screen are passed over.
  for (QScrollArea *a : screen->findChildren<QScrollArea *>())
    if (a->widget() && a->widget()->isAncestorOf(view)) page = a;
  ASSERT_TRUE(page);
  for (const QSize size : {QSize(1280, 800), QSize(390, 800)}) {
    SCOPED_TRACE(size.width());
    screen->resize(size);
    settle(4);
    ASSERT_TRUE(raise->isVisibleTo(screen));
    // The visible part of the page, brought into the screen's coordinates. It can be compared with
    // the button's `geometry()` because that is given in the coordinates of the button's parent,
    // so the button has to stay a direct child of the screen.
    const QRect shown(page->viewport()->mapTo(screen, QPoint()), page->viewport()->size());
    EXPECT_FALSE(shown.intersects(raise->geometry()));
    EXPECT_TRUE(screen->rect().contains(raise->geometry()));
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    settle(2);
    // Row 7 is the last of the eight. `visualRect()` answers in the coordinates of the list's
    // viewport, so the corner is mapped to the screen before it is compared.
    const QRect last = view->visualRect(view->model()->index(7, 0));
    const QRect lastOnScreen(view->viewport()->mapTo(screen, last.topLeft()), last.size());
    EXPECT_LT(lastOnScreen.bottom(), raise->geometry().top());
    // Back to the top, so that the next width starts from the same position as the first.
    page->verticalScrollBar()->setValue(0);
  }
}

// A click sends a reminder only when it went down and came up on "Send reminder": pressed on the
// card and let go where the button came to be, it does nothing at all.
TEST_F(Billing, AReminderIsSentOnlyByAClickThatStartedOnItsButton) {
  script(Json::array({Json{{"id", "i1"}, {"title", "Tuition Fee"}, {"amount", 1000}, {"amount_paid", 0},
                           {"status", "pending"}, {"due_date", "2030-01-01"}, {"student_name", "Asha"}}}));
  sw.fake->reply("POST", u"/api/payments/reminders"_s, 200, Json{{"reminders_sent", 1}});
  BillingScreen *screen = open();
  ASSERT_EQ(screen->visible().rowCount(), 1);
  auto *view = screen->findChild<QAbstractItemView *>(u"invoiceList"_s);
  ASSERT_TRUE(view);
  const QRect card = view->visualRect(view->model()->index(0, 0));
  // The card's buttons are painted by the delegate and are no widgets of their own. The test asks
  // the delegate where the button lies and sends the mouse events to the list's viewport.
  const QPoint remind = InvoiceCardDelegate::buttonRect(card, CardAction::remind).center();
  const QPoint body(card.center().x(), card.top() + 20);

  // Press and release are sent apart, since `mouseClick()` would put both at one point.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, body);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, remind);
  settle(4);
  EXPECT_TRUE(sent("POST", u"/api/payments/reminders"_s).isEmpty());
  EXPECT_EQ(screen->findChild<InvoiceDetailsSheet *>(), nullptr); // nor did the card open

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, remind);
  settle(4);
  EXPECT_EQ(sent("POST", u"/api/payments/reminders"_s).size(), 1);
}

// The details sheet comes up where the pointer is: its "Send reminder" takes no press until the
// pointer has moved, so the rest of the click (or a double-click) that opened it sends nothing.
TEST_F(FeeSheets, TheSheetsReminderIgnoresAPointerThatHasNotMoved) {
  Invoice inv;
  inv.id = u"i1"_s;
  inv.amount = u"1000"_s;
  inv.status = u"pending"_s;
  inv.studentName = u"Asha"_s;
  int reminders = 0;
  // The callback counts through a reference to the local variable, so the sheet must not outlive
  // this function; it is deleted at the end for that reason.
  auto *sheet = new InvoiceDetailsSheet(inv, {}, {.remind = [&] { ++reminders; }}, &sw.window);
  sheet->open();
  settle(10);
  auto *remind = sheet->findChild<QPushButton *>(u"detailsRemind"_s);
  ASSERT_TRUE(remind && remind->isVisible());
  const QPoint at = remind->rect().center();
  // the pointer rests where the button is about to appear
  remind->hide();
  // The button is hidden during this move, so the sheet receives it and the button sees no
  // movement of the pointer.
  QTest::mouseMove(sheet, remind->mapTo(sheet, at));
  remind->show();
  QTest::mouseClick(remind, Qt::LeftButton, {}, at);
  // A double-click brings two presses and two releases, and none of them may count while the
  // pointer has not moved.
  QTest::mouseDClick(remind, Qt::LeftButton, {}, at);
  settle(2);
  EXPECT_EQ(reminders, 0);
  // moved onto it, a click sends; a double-click then sends once
  QTest::mouseMove(remind, at + QPoint(3, 1));
  // The move before this one, three pixels across and one down, is enough for the button to accept
  // presses.
  QTest::mouseClick(remind, Qt::LeftButton, {}, at + QPoint(3, 1));
  settle(2);
  EXPECT_EQ(reminders, 1);
  // `click()` involves no mouse event, so the rule about the pointer does not touch it.
  remind->click(); // and the keyboard's or a program's press always acts
  EXPECT_EQ(reminders, 2);
  sheet->reject();
  delete sheet;
}

} // namespace
} // namespace kavrel::fees

namespace kavrel::fees {
namespace {

// Every fact of an invoice shows its value beside its label, and every button of the sheet is
// whole inside it, at the widths an office uses.
TEST_F(FeeSheets, InvoiceDetailsShowEveryValueAndEveryButtonWhole) {
  Invoice inv;
  inv.id = u"inv-000123"_s;
  inv.title = u"Tuition Fee — Term 2"_s;
  inv.amount = u"36000"_s;
  inv.amountPaid = u"12000"_s;
  inv.status = u"pending"_s;
  inv.studentName = u"Aarav Sharma"_s;
  inv.dueDate = u"2026-10-31"_s;
  const std::vector<Fact> facts{{u"Receipt For"_s, u"Aarav Sharma"_s}, {u"Admission No"_s, u"ADM1042"_s},
                                {u"Class"_s, u"Class 5 A"_s},          {u"Fee Type"_s, u"Tuition Fee"_s},
                                {u"Amount"_s, u"₹36,000"_s},           {u"Due Date"_s, u"31 Oct 2026"_s}};
  for (const int width : {1280, 1440, 390}) {
    sw.window.resize(width, 800);
    auto *sheet = new InvoiceDetailsSheet(inv, facts, {}, &sw.window);
    sheet->open();
    settle(10);
    if (!qEnvironmentVariableIsEmpty("KAVREL_SHOT")) sheet->grab().save(u"/tmp/details-%1.png"_s.arg(width));
    // Values are found by their text. The first fact is left out: its text is also the invoice's
    // student name, so a match could be either label.
    for (size_t i = 1; i < facts.size(); ++i) {
      QLabel *value = nullptr;
      for (QLabel *l : sheet->findChildren<QLabel *>())
        if (l->text() == facts[i].second && l->isVisible()) value = l;
      ASSERT_TRUE(value) << facts[i].second.toStdString();
      const QFontMetrics fm(value->font());
      // A short value must have room for its whole text, while a long one is content with 120
      // pixels. A text 60 pixels wide needs 60, one of 300 needs 120.
      EXPECT_GE(value->width(), std::min(fm.horizontalAdvance(value->text()), 120)) << width << " " << facts[i].first.toStdString();
    }
    for (QPushButton *b : sheet->findChildren<QPushButton *>()) {
      // Hidden buttons have no place in the layout, so their position and width would say nothing.
      if (!b->isVisible()) continue;
      const int left = b->mapTo(sheet, QPoint(0, 0)).x();
      EXPECT_TRUE(left >= 0 && left + b->width() <= sheet->width()) << width << " " << b->text().toStdString();
      // Lying inside the sheet is not enough: a button narrower than its size hint fits but has
      // its text cut.
      EXPECT_GE(b->width(), b->sizeHint().width()) << width << " " << b->text().toStdString() << " is cut";
    }
    sheet->reject();
    delete sheet;
  }
}

// A receipt is of money received: the sheet offers it for an invoice with a payment only.
TEST_F(FeeSheets, InvoiceDetailsOfferAReceiptOnlyOnceSomethingWasPaid) {
  Invoice inv;
  inv.id = u"inv-000124"_s;
  inv.title = u"Tuition Fee — Term 2"_s;
  inv.amount = u"36000"_s;
  inv.status = u"pending"_s;
  // The status stays "pending" in both rounds, so the amount paid alone decides whether the
  // receipt is offered.
  for (const auto &[paid, offered] : {std::pair{"0", false}, {"12000", true}}) {
    inv.amountPaid = QString::fromLatin1(paid);
    auto *sheet = new InvoiceDetailsSheet(inv, {{u"Receipt For"_s, u"Asha"_s}}, {}, &sw.window);
    // The button must not exist at all when nothing was paid; a hidden one would still be found
    // here and fail the test.
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"downloadReceipt"_s) != nullptr, offered) << paid;
    delete sheet;
  }
}

// The invoice's receipt is the counter's printed receipt, made of the payments it received.
TEST(InvoiceReceipt, OneLinePerPaymentReceivedWithTheLatestMode) {
  EXPECT_FALSE(invoiceReceipt(u"Tuition"_s, {}, u"Asha"_s, u"A1"_s, u"Class 5 A"_s));
  // a reverted payment received nothing
  EXPECT_FALSE(invoiceReceipt(u"Tuition"_s, {Json{{"amount", "500"}, {"status", "reverted"}, {"receipt_no", "R1"}}}, u"Asha"_s, u"A1"_s, {}));
  // The payments are given out of order and with amounts both as text and as numbers, and the
  // newest of all is a reverted one. The receipt has to sort them, read both forms and pass over
  // the last.
  const std::vector<Json> payments{
      Json{{"amount", "2500"}, {"method", "upi"}, {"reference", "UTR-2"}, {"receipt_no", "RCP/2026/000042"}, {"status", "success"},
           {"created_at", "2026-11-02T09:30:00.000Z"}},
      Json{{"amount", 1500}, {"method", "cash"}, {"receipt_no", "RCP/2026/000017"}, {"status", "success"},
           {"created_at", "2026-10-01T10:00:00.000Z"}},
      Json{{"amount", "900"}, {"method", "cash"}, {"receipt_no", "RCP/2026/000050"}, {"status", "reverted"},
           {"created_at", "2026-11-05T10:00:00.000Z"}}};
  const std::optional<FeeReceipt> r = invoiceReceipt(u"Tuition Fee — Term 2"_s, payments, u"Asha Rao"_s, u"A1"_s, u"Class 5 A"_s);
  ASSERT_TRUE(r);
  // The numbers follow the dates of payment, October before November, and the reverted payment's
  // number is absent.
  EXPECT_EQ(r->number, u"RCP/2026/000017, RCP/2026/000042");
  // The mode, reference and date come from the latest payment that counts, the one of 2 November.
  // The reverted cash payment of 5 November is later but must not decide them.
  EXPECT_EQ(r->mode, u"upi");
  EXPECT_EQ(r->reference, u"UTR-2");
  ASSERT_EQ(r->items.size(), 2u);
  // 2500 + 1500; with the reverted 900 it would be 4900.
  EXPECT_DOUBLE_EQ(r->total(), 4000);
  EXPECT_EQ(r->items[0].title, u"Tuition Fee — Term 2");
  // Compared in UTC, as the payment times are given, so the day does not depend on the time zone
  // of the machine.
  EXPECT_EQ(r->at.toUTC().date(), QDate(2026, 11, 2));
  EXPECT_EQ(r->studentName, u"Asha Rao");
}

} // namespace
} // namespace kavrel::fees

namespace kavrel::fees {
namespace {

// Typing an amount at the foot of the page leaves the page where it is: the amount and Collect stay
// in view, on a laptop as on a phone.
TEST_F(Counter, TypingTheAmountKeepsThePageStill) {
  // The theme is set on the whole application and not taken back here. It affects the sizes of
  // widgets, and so whether the page is long enough to scroll.
  installKvTheme(*qApp);
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    CollectFeeScreen screen(&sw.window);
    screen.resize(width, 800);
    screen.show();
    screen.pick(student("st1", "Asha", "A-1"));
    for (int i = 0; i < 100 && screen.loading(); ++i) settle(2);
    settle(4);
    auto *page = screen.findChild<QScrollArea *>();
    auto *amount = screen.findChild<QLineEdit *>(u"counterAmount"_s);
    auto *collect = screen.findChild<QPushButton *>(u"counterCollect"_s);
    ASSERT_TRUE(page && amount && collect);
    // as a user scrolls down to Collect: the button at the window's lower edge
    QScrollBar *bar = page->verticalScrollBar();
    // Puts the lower edge of Collect 16 pixels above the bottom of the viewport. With that edge at
    // 1200 on the page and a viewport 800 high the bar goes to 1200 + 16 − 800 = 416; the clamp
    // keeps the result within the bar's range.
    bar->setValue(std::clamp(collect->mapTo(page->widget(), QPoint(0, collect->height())).y() + 16 - page->viewport()->height(),
                             bar->minimum(), bar->maximum()));
    settle(4);
    const int at = bar->value();
    // A page that does not scroll could not jump either, and the checks below would prove nothing.
    ASSERT_GT(at, 0) << "the page is taller than the window";
    const auto inView = [&](QWidget *w) {
      const QRect r(w->mapTo(page->viewport(), QPoint(0, 0)), w->size());
      return page->viewport()->rect().contains(r);
    };
    ASSERT_TRUE(inView(amount) && inView(collect));
    // the figures and the lines above the field stay where they are, the very same widgets
    const QPointer<QWidget> figures = screen.findChild<KpiRow *>(), line = screen.findChild<QWidget *>(u"line-i1"_s);
    ASSERT_TRUE(figures && line);
    amount->setFocus();
    // With the prefilled amount selected, the first key replaces it instead of adding to it.
    amount->selectAll();
    for (const QChar c : u"1750.5"_s) {
      QTest::keyClick(amount, c.toLatin1());
      QTest::qWait(20); // the event loop's own turn, deferred deletes included
      // Checked after each key, so a failure names the text at which the page moved.
      EXPECT_EQ(bar->value(), at) << "after " << amount->text().toStdString();
    }
    // The text stays as typed; it is not rewritten as "1750.50" under the user's hand.
    EXPECT_EQ(amount->text(), u"1750.5");
    EXPECT_TRUE(inView(amount) && inView(collect));
    EXPECT_TRUE(figures && line && figures->isVisible() && line->isVisible()) << "the page was built again under the hand";
  }
}

} // namespace
} // namespace kavrel::fees
