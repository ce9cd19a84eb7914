// The fee counter's main road against the stand-in: the billing screen over the demo school,
// a bill raised for a student, found again at the counter, collected with its late fee and
// printed as a receipt; the server keeps each payment once.
#include "core/api/payments_api.h"
#include "core/app_state.h"
#include "core/finance/payment_texts.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "e2e/switchable_transport.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/fees/billing_screen.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/collect_fee_screen.h"
#include "features/fees/demand_receipt_screen.h"
#include "features/fees/fee_student_finder.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/fee_run_dialog.h"
#include "features/fees/fee_student_form_screen.h"
#include "features/fees/receipts_screen.h"
#include "features/fees/student_fees_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

void confirmOk() {
  QDialog *found = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == u"confirmDialog" && d->isVisible()) found = d;
    return found != nullptr;
  }));
  found->findChild<QPushButton *>(u"confirmOk"_s)->click();
}

class FeesE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  test::FakePlugins fakes;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;

  // Signs in again, reaching the stand-in through `transport`.
  void signInOver(std::shared_ptr<HttpTransport> transport, const QString &folder) {
    app = std::make_unique<AppState>(AppState::Options{std::move(transport), &storage, dir.path() + folder});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
  }
  // The bulk payment form over the smallest class of `least` students at least (a short run),
  // for an "Excursion Fee" of `amount`; the students it will bill.
  std::vector<StudentRecord> bulkPayment(fees::FeeStudentFormScreen *&form, size_t least, const QString &amount) {
    form = new fees::FeeStudentFormScreen(fees::FeeFormAction::payment, &window);
    form->resize(window.size());
    form->show();
    EXPECT_TRUE(waitUntil([&] { return (!form->busy() && !form->targets().empty()) || form->error(); }));
    EXPECT_FALSE(form->error()) << form->error().value_or(QString()).toStdString();
    form->setSession(form->findChild<QComboBox *>(u"formSession"_s)->itemText(0));
    form->setMode(u"Class Wise Student"_s);
    auto *classes = form->findChild<QComboBox *>(u"formClass"_s);
    QString smallest;
    size_t size = 0;
    for (int i = 0; i < classes->count(); ++i) {
      form->setClass(classes->itemText(i));
      const size_t n = form->classStudents().size();
      if (n >= least && (smallest.isEmpty() || n < size)) {
        smallest = classes->itemText(i);
        size = n;
      }
    }
    EXPECT_FALSE(smallest.isEmpty());
    form->setClass(smallest);
    form->setFeeType(u"Excursion Fee"_s);
    form->findChild<QLineEdit *>(u"formAmount"_s)->setText(amount);
    std::vector<StudentRecord> targets;
    for (const StudentRecord *t : form->targets()) targets.push_back(*t);
    return targets;
  }
  // Each student holds one "Excursion Fee" invoice, paid.
  void expectOnePaidExcursionFee(const std::vector<StudentRecord> &targets) {
    for (const StudentRecord &t : targets) {
      int raised = 0;
      for (const Invoice &inv : test::run(PaymentsApi(app->client().fresh()).invoicesForStudent(t.id)))
        if (inv.title == u"Excursion Fee") {
          ++raised;
          EXPECT_EQ(inv.status, u"paid") << t.name().toStdString();
        }
      EXPECT_EQ(raised, 1) << t.name().toStdString();
    }
  }
};

TEST_F(FeesE2e, FindRaiseCollectAndPrintTheReceipt) {
  // the billing screen over the seeded year
  auto *billing = new fees::BillingScreen(&window);
  billing->resize(window.size());
  billing->show();
  ASSERT_TRUE(waitUntil([&] { return billing->model().rowCount() > 0 || billing->error(); }));
  ASSERT_FALSE(billing->error()) << billing->error()->toStdString();
  const int seeded = billing->model().rowCount();
  EXPECT_GT(seeded, 2000);
  // a student whose name no other student shares, so the raise sheet's name search finds only
  // them, and who holds no approved concession, so the bill asks its whole amount
  const auto &all = billing->lookups().students();
  const auto unique = std::find_if(all.begin(), all.end(), [&](const StudentRecord &s) {
    if (std::count_if(all.begin(), all.end(), [&](const StudentRecord &o) { return o.name().toLower().contains(s.name().toLower()); }) != 1)
      return false;
    const Json awards = test::run(app->client().get(u"/api/payments/students/"_s + s.id + u"/concessions"_s));
    return std::none_of(awards.begin(), awards.end(), [](const Json &a) { return a["status"] == "approved"; });
  });
  ASSERT_NE(unique, all.end());
  const StudentRecord student = *unique;
  billing->setFilter({.search = student.admissionNo});
  EXPECT_GE(billing->visible().rowCount(), 4);

  // a one-off bill for that student
  auto *raise = new fees::RaiseSheet({}, billing->lookups().students(), billing);
  raise->open();
  raise->findChild<QLineEdit *>(u"raiseSearch"_s)->setText(student.name());
  auto *matches = raise->findChild<QListWidget *>(u"raiseMatches"_s);
  ASSERT_GE(matches->count(), 1);
  Q_EMIT matches->itemClicked(matches->item(0));
  raise->findChild<QLineEdit *>(u"raisePurpose"_s)->setText(u"Science Fair"_s);
  raise->findChild<QLineEdit *>(u"raiseAmount"_s)->setText(u"750.50"_s);
  raise->findChild<QPushButton *>(u"raiseBill"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return raise->value().has_value(); }));

  // found again at the counter by the server's search
  auto *counter = new fees::CollectFeeScreen(&window);
  counter->resize(window.size());
  counter->show();
  fees::FeeStudentFinder *finder = counter->finder();
  ASSERT_TRUE(waitUntil([&] { return !finder->loading(); }));
  finder->setCodeMode(true);
  finder->findChild<QLineEdit *>(u"finderCode"_s)->setText(student.admissionNo);
  test::run(finder->search());
  auto *found = finder->findChild<QListWidget *>(u"finderList"_s);
  ASSERT_EQ(found->count(), 1);
  Q_EMIT found->itemClicked(found->item(0));
  ASSERT_TRUE(counter->student().has_value());
  ASSERT_TRUE(waitUntil([&] { return !counter->loading() && !counter->lines().empty(); }));
  const auto lines = counter->lines();
  const auto fair = std::find_if(lines.begin(), lines.end(), [](const DueLine &l) { return l.title == u"Science Fair"; });
  ASSERT_NE(fair, lines.end());
  EXPECT_DOUBLE_EQ(fair->balance(), 750.5);

  // collect everything open; lines past the late-fee rule carry their fine
  const double total = counter->collectTotal();
  ASSERT_GT(total, 750);
  auto collecting = counter->collect();
  ASSERT_TRUE(answerYes());
  test::run(std::move(collecting));
  ASSERT_TRUE(counter->lastReceipt().has_value()) << counter->message().value_or(QString()).toStdString();
  EXPECT_DOUBLE_EQ(counter->lastReceipt()->total(), total);
  // numbered by the school's receipt rule: "RCP", the year, six digits
  EXPECT_TRUE(counter->lastReceipt()->number.startsWith(u"RCP/"_s + QString::number(QDate::currentDate().year()) + u"/"_s))
      << counter->lastReceipt()->number.toStdString();
  ASSERT_TRUE(waitUntil([&] { return !counter->loading(); }));
  EXPECT_DOUBLE_EQ(counter->collectTotal(), 0);

  PaymentsApi payments(app->client().fresh());
  for (const Invoice &inv : test::run(payments.invoicesForStudent(student.id)))
    if (inv.status != u"cancelled") {
      EXPECT_EQ(inv.status, u"paid") << inv.title.toStdString();
    }

  // the receipt goes to the printer as a PDF named after its numbers
  test::run(fees::printFeeReceipt(counter, *counter->lastReceipt()));
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_TRUE(fakes.printing->printed[0].first.startsWith("%PDF"));
  EXPECT_TRUE(fakes.printing->printed[0].second.startsWith(u"fee-receipt-RCP-"_s + QString::number(QDate::currentDate().year()) + u"-"_s))
      << fakes.printing->printed[0].second.toStdString();
}

TEST_F(FeesE2e, APaymentSentTwiceWithOneKeyIsStoredOnce) {
  PaymentsApi payments(app->client());
  const auto all = test::run(payments.invoices(0));
  const auto open = std::find_if(all.begin(), all.end(), [](const Invoice &i) { return i.status == u"pending" || i.status == u"overdue"; });
  ASSERT_NE(open, all.end());
  const Json first = test::run(payments.payInvoice(open->id, 100, u"cash"_s, {}, u"key-1"_s));
  const Json again = test::run(payments.payInvoice(open->id, 100, u"cash"_s, {}, u"key-1"_s));
  EXPECT_EQ(first["id"], again["id"]);
  EXPECT_EQ(test::run(payments.invoicePayments(open->id)).size(), 1u);
  // more than is owed is refused and records nothing
  const ApiError e = failureOf(payments.payInvoice(open->id, 10'000'000, u"cash"_s, {}));
  EXPECT_EQ(e.status, 422);
  const Json summary = test::run(PaymentsApi(app->client().fresh()).collectionSummary());
  EXPECT_TRUE(summary.contains("outstanding"));
}

// A bill names its student as the roll does, whatever name the office's request sends: raised on
// its own or from a fee item; an id the roll does not hold is not billed.
TEST_F(FeesE2e, ABillNamesItsStudentFromTheRoll) {
  ApiClient &api = app->client();
  const Json pupil = ApiClient::items(test::run(api.fresh().get(u"/api/erp/students?limit=1"_s))).at(0);
  const QString id = qs(pupil["id"]);
  const QString name =
      QString(qs(pupil["first_name"]) + u' ' + (pupil["last_name"].is_string() ? qs(pupil["last_name"]) : QString())).trimmed();
  const Json raised = test::run(api.post(u"/api/payments/invoices"_s, Json{{"student_id", ss(id)}, {"title", "Lab deposit"},
                                                                            {"amount", 300}, {"student_name", "x"}}));
  EXPECT_EQ(qs(raised["student_name"]), name);
  const Json item = test::run(api.post(u"/api/payments/fee-items"_s, Json{{"name", "Sports kit"}, {"amount", 400}}));
  const Json made = test::run(PaymentsApi(api).assignFeeItem(
      qs(item["id"]), {Json{{"student_id", ss(id)}, {"student_name", "x"}}, Json{{"student_id", "no-such-pupil"}, {"student_name", "y"}}}));
  EXPECT_EQ(made["created"], 1);
  // an id the roll does not hold was never billed: it is not counted as already billed
  EXPECT_EQ(made["skipped"], 0);
  EXPECT_EQ(made["not_billed"], 1);
  int named = 0;
  for (const Invoice &inv : test::run(PaymentsApi(api.fresh()).invoicesForStudent(id)))
    if (inv.title == u"Lab deposit"_s || inv.title == u"Sports kit"_s) {
      EXPECT_EQ(inv.studentName.value_or(QString()), name) << inv.title.toStdString();
      ++named;
    }
  EXPECT_EQ(named, 2);
}

// The period's fee run bills the configured heads once: a second run for the month skips everyone.
TEST_F(FeesE2e, APeriodRunBillsEachStudentOnce) {
  auto *billing = new fees::BillingScreen(&window);
  billing->resize(window.size());
  billing->show();
  ASSERT_TRUE(waitUntil([&] { return billing->model().rowCount() > 0 || billing->error(); }));
  const int before = billing->model().rowCount();
  auto runOnce = [&] {
    clearLastSnack();
    auto running = billing->generatePeriod();
    ASSERT_TRUE(waitUntil([] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<fees::GeneratePeriodDialog *>(w) && w->isVisible()) return true;
      return false;
    }));
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<fees::GeneratePeriodDialog *>(w); d && d->isVisible()) d->accept();
    ASSERT_TRUE(answerYes());
    test::run(std::move(running));
  };
  runOnce();
  // a monthly head for all 504 students, and in a quarter's first month the quarterly one too
  ASSERT_TRUE(lastSnack().startsWith(u"Raised "_s)) << lastSnack().toStdString();
  const int raised = lastSnack().section(u' ', 1, 1).toInt();
  EXPECT_EQ(raised % 504, 0);
  // the list reads itself again after the run
  EXPECT_TRUE(waitUntil([&] { return !billing->busy() && billing->model().rowCount() == before + raised; }))
      << billing->model().rowCount() << " rows, " << before << " before";
  runOnce();
  EXPECT_EQ(lastSnack(), u"Nothing new to raise — all "_s + QString::number(raised) + u" were already billed."_s);
}

// A receipt reverted from the receipts list no longer counts on its invoice.
TEST_F(FeesE2e, ARevertedReceiptMakesItsInvoiceDueAgain) {
  auto *receipts = new fees::ReceiptsScreen(&window);
  receipts->resize(window.size());
  receipts->show();
  ASSERT_TRUE(waitUntil([&] { return !receipts->rows().empty() || receipts->error(); }));
  ASSERT_FALSE(receipts->error());
  const Json first = receipts->rows().front();
  const QString invoiceId = qs(first["invoice_id"].get<std::string>());
  const QString number = receiptNoOf(first);
  {
    // the second line keeps the mode and the day as the payment record writes them
    auto *view = receipts->findChild<QListView *>();
    ASSERT_TRUE(view && view->model()->rowCount() > 0);
    const QString spoken = view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
    const QString method = qs(first.value("method", std::string()));
    const QString day = qs(first.value("created_at", std::string())).section(u'T', 0, 0);
    EXPECT_TRUE(spoken.contains(u" · "_s + method + u" · "_s + day)) << spoken.toStdString();
  }
  // the search finds it by its receipt number
  receipts->findChild<QLineEdit *>(u"receiptSearch"_s)->setText(number.toLower());
  ASSERT_FALSE(receipts->shown().empty());
  EXPECT_EQ(receipts->shown().front(), 0);
  auto reverting = receipts->revert(0);
  confirmOk();
  test::run(std::move(reverting));
  EXPECT_EQ(lastSnack(), u"Receipt "_s + number + u" reverted"_s);
  EXPECT_TRUE(waitUntil([&] { return !receipts->busy() && receipts->rows().front()["status"] == "reverted"; }))
      << receipts->rows().front().dump();
  const auto payments = test::run(PaymentsApi(app->client().fresh()).invoicePayments(invoiceId));
  ASSERT_FALSE(payments.empty());
  const auto all = test::run(PaymentsApi(app->client().fresh()).allInvoices());
  const auto inv = std::find_if(all.begin(), all.end(), [&](const Invoice &i) { return i.id == invoiceId; });
  ASSERT_NE(inv, all.end());
  EXPECT_NE(inv->status, u"paid");
}

// A student reads the own invoices and the payments made on them.
TEST_F(FeesE2e, AStudentSeesTheOwnFeesAndPayments) {
  app = std::make_unique<AppState>(AppState::Options{
      std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
  test::run(app->session().loginWithEmail(demoEmail("student"), demoPassword(), false));
  ASSERT_EQ(app->session().stage(), SessionStage::ready);
  scope->session = &app->session();
  auto *fees = new fees::StudentFeesScreen(&window);
  fees->resize(window.size());
  fees->show();
  ASSERT_TRUE(waitUntil([&] { return (!fees->invoices().empty() && !fees->paymentsLoading()) || fees->error(); }));
  ASSERT_FALSE(fees->error()) << fees->error()->toStdString();
  EXPECT_GE(fees->invoices().size(), 4u);
  ASSERT_FALSE(fees->payments().empty());
  EXPECT_TRUE(fees->payments().front().contains("_invoice"));
}

// A parent pays one of the family's open invoices online; without a gateway key the school
// settles it as a simulated payment, and the invoice reads paid.
TEST_F(FeesE2e, AParentPaysAnInvoiceOnline) {
  app = std::make_unique<AppState>(AppState::Options{
      std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
  test::run(app->session().loginWithEmail(demoEmail("parent"), demoPassword(), false));
  ASSERT_EQ(app->session().stage(), SessionStage::ready);
  scope->session = &app->session();
  auto *fees = new fees::ParentFeesScreen(&window);
  fees->resize(window.size());
  fees->show();
  ASSERT_TRUE(waitUntil([&] { return !fees->invoices().empty() || fees->error(); }));
  ASSERT_FALSE(fees->error()) << fees->error()->toStdString();
  EXPECT_TRUE(fees->canPay());
  const auto open = std::find_if(fees->invoices().begin(), fees->invoices().end(),
                                 [](const Invoice &i) { return i.isPayable() && i.outstanding() > 0; });
  ASSERT_NE(open, fees->invoices().end());
  const Invoice invoice = *open;
  fees::PayFeesScreen pay(invoice, &window);
  pay.show();
  test::run(pay.pay());
  ASSERT_TRUE(pay.result().has_value()) << pay.failed();
  EXPECT_TRUE(pay.simulated());
  EXPECT_EQ((*pay.result())["status"], "success");
  const auto mine = test::run(PaymentsApi(app->client().fresh()).myInvoices());
  const auto after = std::find_if(mine.begin(), mine.end(), [&](const Invoice &i) { return i.id == invoice.id; });
  ASSERT_NE(after, mine.end());
  EXPECT_EQ(after->status, u"paid");
}

} // namespace

// Demand notices for a class of the demo school: built over the year's months and printed four to a page.
TEST_F(FeesE2e, DemandNoticesForAClassArePrinted) {
  auto *screen = new fees::DemandReceiptScreen(&window);
  screen->resize(window.size());
  screen->show();
  auto *sessions = screen->findChild<QComboBox *>(u"demandSession"_s);
  auto *classes = screen->findChild<QComboBox *>(u"demandClass"_s);
  ASSERT_TRUE(waitUntil([&] { return (sessions->count() > 0 && classes->count() > 0) || screen->error(); }));
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  screen->setSession(sessions->itemText(0));
  for (int i = 0; i < classes->count() && screen->inClass().empty(); ++i) screen->setClass(classes->itemText(i));
  ASSERT_FALSE(screen->inClass().empty());
  screen->setDue(QDate(2027, 3, 31));
  screen->setMonths(u"April"_s, u"March"_s);
  screen->setPerPage(u"4"_s);
  clearLastSnack();
  test::run(screen->submit());
  ASSERT_TRUE(screen->demands().has_value()) << lastSnack().toStdString();
  ASSERT_FALSE(screen->demands()->empty());
  for (const fees::Demand &d : *screen->demands()) EXPECT_GT(d.total(), 0);
  test::run(screen->print());
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_TRUE(fakes.printing->printed[0].first.startsWith("%PDF"));
  EXPECT_EQ(fakes.printing->printed[0].second, u"demand-receipts");
}

// The bulk discount for one student of a class: ten per cent off each open invoice, counted to the paisa.
// Fails the second payment it sees, as a till that closes part-way through a run.
class FailSecondPayment : public HttpTransport {
public:
  explicit FailSecondPayment(std::shared_ptr<HttpTransport> live) : live_(std::move(live)) {}
  int payments = 0;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    if (r.method == "POST" && r.url.path().endsWith(u"/pay"_s) && ++payments == 2)
      co_return HttpReply{500, QByteArrayLiteral(R"({"detail":"Till closed."})")};
    co_return co_await live_->send(std::move(r));
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live_->open(std::move(r)); }

private:
  std::shared_ptr<HttpTransport> live_;
};

// A bulk payment stopped part-way names the invoice it left unpaid; the retry pays it and the
// students left, and nobody ends up billed twice.
TEST_F(FeesE2e, AStoppedBulkPaymentIsFinishedByItsRetry) {
  signInOver(std::make_shared<FailSecondPayment>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port())),
             u"/retry"_s);
  fees::FeeStudentFormScreen *form = nullptr;
  const std::vector<StudentRecord> targets = bulkPayment(form, 3, u"250"_s);
  const size_t size = targets.size();
  auto first = form->submit();
  ASSERT_TRUE(answerYes());
  test::run(std::move(first));
  ASSERT_TRUE(form->errorText().has_value());
  EXPECT_TRUE(form->errorText()->startsWith(u"Stopped after 1: Till closed. The invoice "_s)) << form->errorText()->toStdString();
  EXPECT_TRUE(form->errorText()->contains(u" for "_s + targets[1].name() + u" was raised but is not paid"_s))
      << form->errorText()->toStdString();
  auto retry = form->submit();
  ASSERT_TRUE(answerYes());
  test::run(std::move(retry));
  ASSERT_TRUE(form->resultText().has_value()) << form->errorText().value_or(QString()).toStdString();
  EXPECT_EQ(*form->resultText(), QString::number(size) + u" students · ₹"_s + QString::number(250 * size) + u" collected."_s);
  expectOnePaidExcursionFee(targets);
}

// The invoice of the first student is raised, its reply lost; then its payment's reply is lost:
// each Submit again goes on from there, and every student ends with one paid invoice.
TEST_F(FeesE2e, ABulkPaymentRetriedAfterLostRepliesRaisesAndPaysEachInvoiceOnce) {
  auto losing = std::make_shared<LosesReplies>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  signInOver(losing, u"/lossy"_s);
  const auto lose = [&](const QString &pathEnd, int count) {
    losing->pathEnd = pathEnd;
    losing->toLose = count;
    losing->lost = 0;
  };
  fees::FeeStudentFormScreen *form = nullptr;
  const std::vector<StudentRecord> targets = bulkPayment(form, 2, u"180"_s);
  const size_t size = targets.size();
  const auto submitOnce = [&] {
    auto run = form->submit();
    ASSERT_TRUE(answerYes());
    test::run(std::move(run));
  };
  lose(u"/api/payments/invoices"_s, 1);
  submitOnce();
  ASSERT_EQ(losing->lost, 1);
  ASSERT_TRUE(form->errorText().has_value());
  lose(u"/pay"_s, 1);
  submitOnce();
  ASSERT_EQ(losing->lost, 1);
  ASSERT_TRUE(form->errorText().has_value());
  lose({}, 0);
  submitOnce();
  ASSERT_TRUE(form->resultText().has_value()) << form->errorText().value_or(QString()).toStdString();
  EXPECT_EQ(*form->resultText(), QString::number(size) + u" students · ₹"_s + QString::number(180 * size) + u" collected."_s);
  expectOnePaidExcursionFee(targets);
  for (const StudentRecord &t : targets)
    for (const Invoice &inv : test::run(PaymentsApi(app->client().fresh()).invoicesForStudent(t.id)))
      if (inv.title == u"Excursion Fee")
        EXPECT_EQ(test::run(PaymentsApi(app->client().fresh()).invoicePayments(inv.id)).size(), 1u) << t.name().toStdString();
}

// Create Fee Payment for a pupil who holds the sibling concession: the bill is raised at its
// net, that net is paid, and the result names what the concession took off.
TEST_F(FeesE2e, ACreateFeePaymentForAPupilWithAConcessionPaysTheBillsNet) {
  PaymentsApi fees(app->client().fresh());
  std::optional<QString> holder;
  for (const Json &a : ApiClient::items(test::run(app->client().fresh().get(u"/api/payments/student-concessions?status=approved&limit=100"_s))))
    if (a["concession_name"] == "Sibling Concession") holder = qs(a["student_id"]);
  ASSERT_TRUE(holder.has_value());
  auto *form = new fees::FeeStudentFormScreen(fees::FeeFormAction::payment, &window);
  form->resize(window.size());
  form->show();
  ASSERT_TRUE(waitUntil([&] { return (!form->busy() && !form->targets().empty()) || form->error(); }));
  form->setSession(form->findChild<QComboBox *>(u"formSession"_s)->itemText(0));
  form->setMode(u"Class Wise Particular Student"_s);
  auto *classes = form->findChild<QComboBox *>(u"formClass"_s);
  bool found = false;
  for (int i = 0; i < classes->count() && !found; ++i) {
    form->setClass(classes->itemText(i));
    for (const StudentRecord *st : form->classStudents()) found = found || st->id == *holder;
  }
  ASSERT_TRUE(found);
  form->setStudent(*holder);
  form->setFeeType(u"Excursion Fee"_s);
  form->findChild<QLineEdit *>(u"formAmount"_s)->setText(u"1000"_s);
  auto submitting = form->submit();
  ASSERT_TRUE(answerYes());
  test::run(std::move(submitting));
  ASSERT_TRUE(form->resultText().has_value()) << form->errorText().value_or(QString()).toStdString();
  EXPECT_EQ(*form->resultText(), u"1 student · ₹900 collected. Concessions took ₹100 off the bills, so each was paid its net."_s);
  int paid = 0;
  for (const Invoice &inv : test::run(fees.invoicesForStudent(*holder)))
    if (inv.title == u"Excursion Fee") {
      ++paid;
      EXPECT_EQ(inv.status, u"paid"_s);
      EXPECT_EQ(readNumber(inv.amountPaid), 900.0);
      EXPECT_EQ(readNumber(inv.discount), 100.0);
    }
  EXPECT_EQ(paid, 1);
}

// A printed invoice names the academic year it bills: its due date's, else its issue date's.
TEST_F(FeesE2e, AnInvoiceDocumentNamesItsOwnBilledPeriod) {
  const std::vector<Json> pupils = ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/students?limit=1"_s)));
  ASSERT_FALSE(pupils.empty());
  const QString current = [&] {
    for (const Json &y : ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/academic-years"_s))))
      if (y["is_current"] == true) return qs(y["name"]);
    return QString();
  }();
  ASSERT_FALSE(current.isEmpty());
  const std::pair<Json, QString> cases[] = {
      {Json{{"title", "Term 1 tuition 2027-28"}, {"amount", 400}, {"due_date", "2027-06-15"}}, u"2027-28"_s},
      {Json{{"title", "Term 3 tuition"}, {"amount", 400}, {"due_date", ss(QDate::currentDate().toString(Qt::ISODate))}}, current},
      {Json{{"title", "Sports kit"}, {"amount", 400}}, current},
      {Json{{"title", "Arrears of 2024-25"}, {"amount", 400}, {"due_date", "2025-03-10"}}, u"2024-25"_s},
  };
  for (const auto &[bill, label] : cases) {
    SCOPED_TRACE(bill.dump());
    Json body = bill;
    body["student_id"] = pupils[0]["id"];
    const Json made = test::run(app->client().post(u"/api/payments/invoices"_s, body));
    const Json document = test::run(app->client().fresh().get(u"/api/payments/invoices/"_s + qs(made["id"]) + u"/document"_s));
    EXPECT_EQ(document["period_label"], ss(label));
  }
}

TEST_F(FeesE2e, ABulkDiscountTakesAPercentageOffOneStudentsDues) {
  auto *form = new fees::FeeStudentFormScreen(fees::FeeFormAction::discount, &window);
  form->resize(window.size());
  form->show();
  ASSERT_TRUE(waitUntil([&] { return (!form->busy() && !form->targets().empty()) || form->error(); }));
  ASSERT_FALSE(form->error()) << form->error()->toStdString();
  form->setSession(form->findChild<QComboBox *>(u"formSession"_s)->itemText(0));
  form->setMode(u"Class Wise Particular Student"_s);
  auto owed = [&](const QString &id) {
    double sum = 0, off = 0;
    for (const Invoice &inv : test::run(PaymentsApi(app->client().fresh()).invoicesForStudent(id)))
      if (inv.isPayable() && inv.outstanding() > 0) {
        sum += inv.outstanding();
        off += fees::discountFor(inv.outstanding(), 10, true);
      }
    return std::make_pair(sum, off);
  };
  auto *classes = form->findChild<QComboBox *>(u"formClass"_s);
  std::optional<QString> chosen;
  for (int i = 0; i < classes->count() && !chosen; ++i) {
    form->setClass(classes->itemText(i));
    for (const StudentRecord *s : form->classStudents())
      if (owed(s->id).first > 0) {
        chosen = s->id;
        break;
      }
  }
  ASSERT_TRUE(chosen.has_value());
  form->setStudent(*chosen);
  const auto [before, off] = owed(*chosen);
  form->findChild<QLineEdit *>(u"formAmount"_s)->setText(u"10"_s);
  auto submitting = form->submit();
  ASSERT_TRUE(answerYes());
  test::run(std::move(submitting));
  ASSERT_TRUE(form->resultText().has_value()) << form->errorText().value_or(QString()).toStdString();
  EXPECT_TRUE(form->resultText()->startsWith(u"1 student discounted"_s)) << form->resultText()->toStdString();
  EXPECT_NEAR(owed(*chosen).first, before - off, 0.005);
}
