// The family and transport side of fee collection against the stand-in: the principal keeps
// transport fees with their linked fee item in step; a parent opens an invoice and its receipt,
// pays, and a payment whose answer never reached the client (the client died) counts once.
#include "core/api/payments_api.h"
#include "core/app_state.h"
#include "core/records/options.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/fees/billing_rules.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/parent_invoice_screen.h"
#include "features/fees/student_fees_screen.h"
#include "features/fees/transport_fee_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <qcoro6/qcoro/qcorofuture.h>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QDialog *visibleDialogFamilyFees(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

// Delivers every request; the answer of a payment's verification is held back for good, as
// when the client dies between sending it and reading the reply.
class DiesBeforeTheAnswer : public HttpTransport {
public:
  explicit DiesBeforeTheAnswer(std::shared_ptr<HttpTransport> live) : live_(std::move(live)) {}
  bool verifyReachedServer = false;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool verify = r.url.path().endsWith(u"/verify"_s);
    HttpReply reply = co_await live_->send(std::move(r));
    if (!verify) co_return reply;
    verifyReachedServer = reply.status >= 200 && reply.status < 300;
    // never finished: the waiting client is gone before any answer
    static std::vector<std::unique_ptr<QPromise<int>>> never;
    never.push_back(std::make_unique<QPromise<int>>());
    never.back()->start();
    QFuture<int> hang = never.back()->future();
    co_await qCoro(hang).waitForFinished();
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live_->open(std::move(r)); }

private:
  std::shared_ptr<HttpTransport> live_;
};

class FamilyFeesE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    Options::instance().clear();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  void start(const char *role, std::shared_ptr<HttpTransport> transport = {}) {
    if (!transport) transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
    app = std::make_unique<AppState>(AppState::Options{transport, &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail(role), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
  }
  template <typename S, typename... A> S *open(A &&...args) {
    auto *s = new S(std::forward<A>(args)..., &window);
    s->resize(window.size());
    s->show();
    return s;
  }
  test::FakePlugins fakes;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

// The principal adds a transport fee, edits the one linked to a fee item and deletes it: the
// fee item follows the edit and goes with the row.
TEST_F(FamilyFeesE2e, TransportFeesAreKeptWithTheirFeeItem) {
  start("principal");
  auto *screen = open<fees::TransportFeeScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->rows().empty() || screen->error(); }));
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  EXPECT_EQ(screen->session(), u"2026-27");
  EXPECT_EQ(screen->shown().size(), 5u); // this session's four and the one without a session
  EXPECT_TRUE(screen->feeTypes().contains(u"AC Bus Fee"_s));
  EXPECT_FALSE(screen->feeTypes().contains(u"Shuttle Fee"_s));

  // a new row for a stop of the first route
  auto adding = screen->edit(std::nullopt);
  ASSERT_TRUE(waitUntil([] { return visibleDialogFamilyFees(u"transportFeeSheet"_s) != nullptr; }));
  auto *sheet = qobject_cast<fees::TransportFeeSheet *>(visibleDialogFamilyFees(u"transportFeeSheet"_s));
  auto *type = sheet->findChild<QComboBox *>(u"transportFeeType"_s);
  type->setCurrentText(u"Bus Fee"_s);
  auto *route = sheet->findChild<QComboBox *>(u"transportFeeRoute"_s);
  route->setCurrentIndex(0);
  Q_EMIT route->activated(0);
  auto *stop = sheet->findChild<QComboBox *>(u"transportFeeStopPick"_s);
  ASSERT_EQ(sheet->stopChoices(),
            (QStringList{u"Ashoka Pillar"_s, u"Sony World Signal"_s, u"Lalbagh West Gate"_s, u"School Gate"_s}));
  stop->setCurrentIndex(1);
  Q_EMIT stop->activated(1);
  sheet->findChild<QLineEdit *>(u"transportFeeAmount"_s)->setText(u"1,200"_s);
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problem(), std::optional<QString>(u"Enter a valid amount"_s)); // typed text is taken as it is
  sheet->findChild<QLineEdit *>(u"transportFeeAmount"_s)->setText(u"12000"_s);
  sheet->findChild<QLineEdit *>(u"transportFeeDistance"_s)->setText(u"5.5"_s);
  test::run(sheet->submitForm());
  test::run(std::move(adding));
  EXPECT_EQ(lastSnack(), u"Transport fee added");
  ASSERT_TRUE(waitUntil([&] { return screen->shown().size() == 6u; }));

  // the linked row: its fee item takes the new amount and name
  screen->setSearch(u"forum"_s);
  ASSERT_EQ(screen->shown().size(), 1u);
  const Json linked = screen->shown().front();
  const QString itemId = qs(linked["data"]["feeItemId"].get<std::string>());
  auto editing = screen->edit(linked);
  ASSERT_TRUE(waitUntil([] { return visibleDialogFamilyFees(u"transportFeeSheet"_s) != nullptr; }));
  sheet = qobject_cast<fees::TransportFeeSheet *>(visibleDialogFamilyFees(u"transportFeeSheet"_s));
  sheet->findChild<QLineEdit *>(u"transportFeeAmount"_s)->setText(u"15000"_s);
  test::run(sheet->submitForm());
  test::run(std::move(editing));
  EXPECT_EQ(lastSnack(), u"Transport fee updated");
  auto items = test::run(PaymentsApi(app->client().fresh()).allFeeItems());
  auto item = std::find_if(items.begin(), items.end(), [&](const Json &i) { return textOf(i["id"]) == itemId; });
  ASSERT_NE(item, items.end());
  EXPECT_EQ((*item)["name"], "AC Bus Fee — Route 2 · Koramangala / Forum Mall");
  EXPECT_EQ(readNumber((*item)["amount"]), std::optional<double>(15000));

  // deleting the row removes its fee item too
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->shown().size() == 1u; }));
  auto removing = screen->remove(screen->shown().front());
  ASSERT_TRUE(waitUntil([] { return visibleDialogFamilyFees(u"confirmDialog"_s) != nullptr; }));
  visibleDialogFamilyFees(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(removing));
  EXPECT_EQ(lastSnack(), u"Transport fee deleted");
  items = test::run(PaymentsApi(app->client().fresh()).allFeeItems());
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [&](const Json &i) { return textOf(i["id"]) == itemId; }));
}

// A parent pays; the client dies before the verification's answer; after a restart the
// invoice reads paid with one payment and one receipt, and it cannot be paid again.
TEST_F(FamilyFeesE2e, APaymentWhoseAnswerWasLostCountsOnce) {
  auto dying = std::make_shared<DiesBeforeTheAnswer>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  start("parent", dying);
  auto *fees = open<fees::ParentFeesScreen>();
  ASSERT_TRUE(waitUntil([&] { return !fees->invoices().empty() || fees->error(); }));
  ASSERT_FALSE(fees->error()) << fees->error()->toStdString();
  ASSERT_TRUE(fees->canPay());
  const std::vector<Invoice> payable = fees->openInvoices();
  ASSERT_FALSE(payable.empty());
  const Invoice invoice = payable.front();
  const auto paidBefore = test::run(PaymentsApi(app->client().fresh()).invoicePayments(invoice.id)).size();

  auto *pay = new fees::PayFeesScreen(invoice, &window);
  pay->show();
  auto paying = pay->pay();
  ASSERT_TRUE(waitUntil([&] { return dying->verifyReachedServer; }));
  EXPECT_TRUE(pay->busy());
  // the client dies here: its screens and its state go, the answer never comes
  delete pay;
  delete fees;
  scope->session = nullptr;
  app.reset();

  start("parent");
  auto *again = open<fees::ParentFeesScreen>();
  ASSERT_TRUE(waitUntil([&] { return !again->invoices().empty() || again->error(); }));
  const auto now = std::find_if(again->invoices().begin(), again->invoices().end(), [&](const Invoice &i) { return i.id == invoice.id; });
  ASSERT_NE(now, again->invoices().end());
  EXPECT_EQ(now->status, u"paid");
  const auto payments = test::run(PaymentsApi(app->client().fresh()).invoicePayments(invoice.id));
  ASSERT_EQ(payments.size(), paidBefore + 1);

  // the invoice view lists it under "Received" and opens its one receipt
  const Json doc = test::run(PaymentsApi(app->client().fresh()).invoiceDocument(invoice.id));
  EXPECT_EQ(doc["payments"].size(), paidBefore + 1);
  EXPECT_EQ(readNumber(doc["balance"]), std::optional<double>(0));
  const QString paymentId = qs(payments.back()["id"].get<std::string>());
  auto *receipt = open<fees::ParentReceiptScreen>(paymentId);
  ASSERT_TRUE(waitUntil([&] { return receipt->document().has_value() || receipt->error(); }));
  ASSERT_FALSE(receipt->error()) << receipt->error()->toStdString();
  EXPECT_EQ((*receipt->document())["receipt_no"], payments.back()["receipt_no"]);
  EXPECT_EQ(readNumber((*receipt->document())["balance_after"]), std::optional<double>(0));

  // paying it again is refused by the server: still one payment
  fees::PayFeesScreen retry(invoice, &window);
  retry.show();
  test::run(retry.pay());
  EXPECT_TRUE(retry.failed());
  EXPECT_EQ(test::run(PaymentsApi(app->client().fresh()).invoicePayments(invoice.id)).size(), paidBefore + 1);
}

// The family's invoice view of the demo school opens with its lines and totals.
TEST_F(FamilyFeesE2e, TheFamilyOpensAnInvoiceOfTheirChild) {
  start("parent");
  auto *fees = open<fees::ParentFeesScreen>();
  ASSERT_TRUE(waitUntil([&] { return !fees->invoices().empty() || fees->error(); }));
  const Invoice first = fees->invoices().front();
  auto *view = open<fees::ParentInvoiceScreen>(first.id, std::function<void()>(), QString());
  ASSERT_TRUE(waitUntil([&] { return view->document().has_value() || view->error(); }));
  ASSERT_FALSE(view->error()) << view->error()->toStdString();
  const Json &doc = *view->document();
  EXPECT_FALSE(doc["lines"].empty());
  EXPECT_EQ(readNumber(doc["amount"]), readNumber(Json(ss(first.amount))));
  EXPECT_TRUE(view->findChild<QWidget *>(u"invoiceLine0"_s));
}

// An unpaid term fee past its due date reads overdue to the student, to the parent and on the
// office's list: the three read one status, not "Pending" in one place and "Overdue" in another.
TEST_F(FamilyFeesE2e, AnUnpaidBillPastItsDueDateReadsOverdueToEveryone) {
  start("student");
  auto *mine = open<fees::StudentFeesScreen>();
  ASSERT_TRUE(waitUntil([&] { return !mine->invoices().empty() || mine->error(); }));
  const QString today = Clock::today().toString(Qt::ISODate);
  const auto late = std::find_if(mine->invoices().begin(), mine->invoices().end(), [&](const Invoice &i) {
    return readNumber(i.amountPaid).value_or(0) == 0 && i.dueDate && *i.dueDate < today && i.status != u"cancelled";
  });
  ASSERT_NE(late, mine->invoices().end());
  const Invoice bill = *late;
  EXPECT_EQ(bill.status, u"overdue");
  EXPECT_TRUE(waitUntil([&] { return shownTexts(mine).contains(u"Overdue"_s); }));
  EXPECT_FALSE(shownTexts(mine).contains(u"Pending"_s));

  start("parent");
  const auto family = test::run(PaymentsApi(app->client()).myInvoices());
  const auto seen = std::find_if(family.begin(), family.end(), [&](const Invoice &i) { return i.id == bill.id; });
  ASSERT_NE(seen, family.end());
  EXPECT_EQ(seen->status, u"overdue");
  // the parent's home reads the child's fees from the same invoices
  const QString child = bill.studentId.value_or(QString());
  const Json home = test::run(app->session().api.erp.childFees(child));
  double owed = 0;
  for (const Invoice &i : family)
    if (i.studentId == child && i.status != u"cancelled") owed += readNumber(i.amount).value_or(0) - readNumber(i.amountPaid).value_or(0);
  EXPECT_EQ(readNumber(qs(home["outstanding"].get<std::string>())), owed);
  bool listedAtHome = false;
  for (const Json &i : home["invoices"])
    if (i["id"] == ss(bill.id)) listedAtHome = i["status"] == "overdue";
  EXPECT_TRUE(listedAtHome);

  start("principal");
  const auto office = test::run(PaymentsApi(app->client()).invoicesForStudent(bill.studentId.value_or(QString())));
  const auto listed = std::find_if(office.begin(), office.end(), [&](const Invoice &i) { return i.id == bill.id; });
  ASSERT_NE(listed, office.end());
  EXPECT_EQ(listed->status, u"overdue");
  EXPECT_EQ(fees::billingStatus(*listed, Clock::now()), u"overdue");
}

} // namespace
