// The books against the stand-in's demo school: the chart of accounts lists its sections and
// opens the cash account's ledger, whose running balance ends at the closing balance; the day
// book of the year lists its entries with their voucher totals; the trial balance balances,
// the income and expenditure account shows its surplus or deficit and the balance sheet's
// sides agree; each statement exports its CSV. A salary paid in HR is one entry of the books,
// read on the day book, the owner dashboard, the income and expenditure and the trial balance,
// and the books still balance after a month of the other offices' writes.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/finance_ledger/chart_of_accounts_screen.h"
#include "features/finance_ledger/day_book_screen.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/finance_ledger/statements_screens.h"
#include "core/values/clock.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::finance_ledger;

namespace {

struct Pushed : Navigator {
  QList<QWidget *> pages;
  void push(QWidget *page) override { pages.append(page); }
  bool canPop(const QWidget *) const override { return false; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

class LedgerBooksE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->navigator = &nav;
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  template <typename S, typename... A> S *open(A &&...args) {
    auto *s = new S(std::forward<A>(args)..., &window);
    s->resize(window.size());
    s->show();
    return s;
  }
  template <typename S> bool settled(S *s) {
    return waitUntil([&] { return !s->ledgerBusy() && (s->reply() || s->loadErrorText()); }) && !s->loadErrorText();
  }
  // The raw client as the demo account of `role`: the HR office pays as the principal, the
  // accountant reads the books.
  ApiClient &as(const char *role) {
    if (!tokens.contains(QLatin1String(role))) {
      enterDemoSchool(role);
      tokens.insert(QLatin1String(role), *client->token());
    }
    client->setToken(tokens.value(QLatin1String(role)));
    return *client;
  }
  Json read(const char *role, const QString &path) { return test::run(as(role).fresh().get(path)); }
  static qint64 paise(const Json &v) { return std::llround(v.is_number() ? v.get<double>() * 100 : qs(v).toDouble() * 100); }
  // Today's entries whose narration starts with `text`.
  std::vector<Json> todays(const QString &text) {
    std::vector<Json> out;
    const Json day = read("accountant", u"/api/erp/ledger/day-book?from="_s + todayIso() + u"&to="_s + todayIso());
    for (const Json &e : day["entries"])
      if (qs(e["narration"]).startsWith(text)) out.push_back(e);
    return out;
  }
  qint64 moneyOut(const Json &dayBook, const QString &account) {
    for (const Json &a : dayBook["cash_bank"])
      if (qs(a["name"]) == account) return paise(a["money_out"]);
    return -1;
  }
  struct Books {
    qint64 bankOut, ownerOut, ownerSpent, spent;
    bool balanced;
  };
  Books books() {
    const Json day = read("accountant", u"/api/erp/ledger/day-book?from="_s + todayIso() + u"&to="_s + todayIso());
    const Json owner = read("principal", u"/api/erp/ledger/owner"_s);
    const Json trial = read("accountant", u"/api/erp/ledger/trial-balance"_s);
    return {moneyOut(day, u"State Bank of India - Current A/c"_s), paise(owner["cash_flow"]["money_out"]), paise(owner["expenditure"]),
            paise(read("accountant", u"/api/erp/ledger/income-expenditure"_s)["total_expenditure"]),
            trial["balanced"] == true && trial["total_debit"] == trial["total_credit"]};
  }
  std::vector<Json> slips(const QString &month) {
    return ApiClient::items(read("principal", u"/api/erp/hr/payroll/payslips?limit=200&month="_s + month));
  }
  QHash<QString, QString> tokens;
  test::FakePlugins fakes;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  Pushed nav;
  AppScope *scope = new AppScope;
};

TEST_F(LedgerBooksE2e, TheChartOpensTheCashLedgerWhoseRunningBalanceEndsAtItsClosing) {
  auto *chart = open<ChartOfAccountsScreen>();
  ASSERT_TRUE(settled(chart)) << chart->loadErrorText().value_or(QString()).toStdString();
  const std::vector<Json> accounts = chart->accounts();
  ASSERT_FALSE(accounts.empty());
  const auto sections = accountSections(accounts, false);
  ASSERT_FALSE(sections.empty());
  EXPECT_TRUE(shownTexts(chart).contains(u"Assets"_s));
  const auto cash = std::find_if(accounts.begin(), accounts.end(), [](const Json &a) { return a.value("is_cash_bank", false); });
  ASSERT_NE(cash, accounts.end());
  chart->openLedger(*cash);
  ASSERT_EQ(nav.pages.size(), 1);
  auto *ledger = qobject_cast<AccountLedgerScreen *>(nav.pages[0]);
  ASSERT_TRUE(ledger);
  ledger->setParent(&window);
  ledger->show();
  ASSERT_TRUE(settled(ledger)) << ledger->loadErrorText().value_or(QString()).toStdString();
  AccountLedgerModel *m = ledger->model();
  ASSERT_GT(m->rowCount(), 0);
  std::int64_t running = m->opening();
  for (const LedgerFigures &f : m->figures()) {
    running += f.debit - f.credit;
    ASSERT_EQ(f.balance, running);
  }
  EXPECT_EQ(m->closing(), running);
  EXPECT_TRUE(ledger->exportAction()->isVisibleTo(ledger));
  EXPECT_TRUE(ledger->exportName().startsWith(u"ledger-"_s + m->code() + u"-"_s));
  EXPECT_EQ(m->exportRows().size(), m->rowCount() + 1);
}

TEST_F(LedgerBooksE2e, TheYearsDayBookListsItsEntriesWithTheirTotals) {
  auto *day = open<DayBookScreen>();
  ASSERT_TRUE(settled(day));
  const QString from = fyStartIso();
  day->pickFrom(from);
  day->pickTo(todayIso());
  day->showEdited();
  ASSERT_TRUE(waitUntil([&] { return !day->ledgerBusy() && day->model()->rowCount() > 0; }));
  EXPECT_FALSE(day->model()->byVoucherType().empty());
  EXPECT_FALSE(day->model()->cashBank().empty());
  EXPECT_EQ(day->exportName(), u"day-book-"_s + from + u"-to-"_s + todayIso() + u".csv"_s);
  EXPECT_TRUE(day->exportAction()->isVisibleTo(day));
  EXPECT_TRUE(shownTexts(day).join(u'\n').contains(u" entries"_s));
}

TEST_F(LedgerBooksE2e, TheStatementsBalanceOverTheDemoBooks) {
  auto *trial = open<TrialBalanceScreen>();
  ASSERT_TRUE(settled(trial));
  EXPECT_EQ(trial->reply()->value("balanced", false), true);
  EXPECT_TRUE(shownTexts(trial).join(u'\n').contains(u"The books balance."_s));
  auto *income = open<IncomeExpenditureScreen>();
  ASSERT_TRUE(settled(income));
  ASSERT_TRUE(income->exportPlan());
  EXPECT_GT(income->exportPlan()->rows.size(), 1);
  auto *sheet = open<BalanceSheetScreen>();
  ASSERT_TRUE(settled(sheet));
  EXPECT_TRUE(shownTexts(sheet).join(u'\n').contains(u"Both sides agree."_s));
  EXPECT_TRUE(sheet->exportPlan()->name.startsWith(u"balance-sheet-"_s));
}

// A salary of the month paid in HR: one journal dated today, its gross to the
// teaching salaries, its deductions to what the school owes and its net out of the bank; paid
// again, or its slip paid by id, nothing more reaches the books.
TEST_F(LedgerBooksE2e, ASalaryPaidIsOneEntryOnEveryFigureOfTheBooks) {
  const QString month = Clock::today().toString(u"yyyy-MM"_s);
  const std::vector<Json> all = slips(month);
  const auto arjun = std::find_if(all.begin(), all.end(), [](const Json &s) { return s["status"] == "pending" && paise(s["net"]) > 0; });
  ASSERT_NE(arjun, all.end());
  const QString staff = qs((*arjun)["staff_id"]);
  const qint64 gross = paise((*arjun)["basic"]) + paise((*arjun)["allowances"]), net = paise((*arjun)["net"]);
  const Books before = books();
  ASSERT_TRUE(before.balanced);
  const QString said = u"Salary for "_s + Clock::today().toString(u"MMMM yyyy"_s) + u" paid to "_s;
  ASSERT_TRUE(todays(said).empty());

  EXPECT_EQ(test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}, {"staff_id", ss(staff)}}))["updated"], 1);
  const std::vector<Json> posted = todays(said);
  ASSERT_EQ(posted.size(), 1u);
  const Json &e = posted[0];
  EXPECT_EQ(e["entry_date"], ss(todayIso()));
  EXPECT_EQ(e["voucher_type"], "journal");
  qint64 debit = 0, credit = 0, bank = 0;
  for (const Json &l : e["lines"]) {
    debit += paise(l["debit"]), credit += paise(l["credit"]);
    if (qs(l["account_name"]).startsWith(u"State Bank"_s)) bank += paise(l["credit"]);
  }
  EXPECT_EQ(debit, gross);
  EXPECT_EQ(credit, gross);
  EXPECT_EQ(bank, net);
  const Books after = books();
  EXPECT_EQ(after.bankOut, before.bankOut + net);
  EXPECT_EQ(after.ownerOut, before.ownerOut + net);
  EXPECT_EQ(after.ownerSpent, before.ownerSpent + gross);
  EXPECT_EQ(after.spent, before.spent + gross);
  EXPECT_TRUE(after.balanced);

  // a slip paid once posts once
  EXPECT_EQ(test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}, {"staff_id", ss(staff)}}))["updated"], 0);
  EXPECT_EQ(failureOf(as("principal").patch(u"/api/erp/hr/payroll/payslips/"_s + qs((*arjun)["id"]) + u"/pay"_s)).status, 409);
  EXPECT_EQ(todays(said).size(), 1u);
  EXPECT_EQ(books().bankOut, after.bankOut);

  // a slip deleted while pending posts nothing; the month's others post one each
  const auto other = std::find_if(all.begin(), all.end(), [&](const Json &s) { return s["status"] == "pending" && s["staff_id"] != ss(staff); });
  ASSERT_NE(other, all.end());
  test::run(as("principal").del(u"/api/erp/hr/payroll/payslips/"_s + qs((*other)["id"])));
  const qint64 paid = test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}}))["updated"].get<qint64>();
  ASSERT_GT(paid, 5);
  EXPECT_EQ(qint64(todays(said).size()), 1 + paid);
  EXPECT_TRUE(books().balanced);

  // last month's salaries are in the books as the demo booked them: paying its last slips books nothing twice
  const QString last = Clock::today().addMonths(-1).toString(u"yyyy-MM"_s);
  const QString lastSaid = u"Salary for "_s + Clock::today().addMonths(-1).toString(u"MMMM yyyy"_s);
  EXPECT_GT(test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(last)}}))["updated"].get<qint64>(), 0);
  EXPECT_TRUE(todays(lastSaid).empty());
}

// A month of the offices' writes: the salaries paid, a seat fee taken by the admission office, a
// store order delivered and a bill part-paid at the counter then cancelled. Every entry of the
// year balances, the trial balance's sides agree, and the counter's payment is in the books once.
TEST_F(LedgerBooksE2e, TheBooksBalanceAfterAMonthOfTheOfficesWrites) {
  const QString month = Clock::today().toString(u"yyyy-MM"_s);
  ASSERT_GT(test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(month)}}))["updated"].get<qint64>(), 5);

  const std::vector<Json> enquiries = ApiClient::items(read("principal", u"/api/erp/admissions?limit=5"_s));
  ASSERT_FALSE(enquiries.empty());
  test::run(as("principal").post(u"/api/erp/records/admission-payment"_s,
                                 Json{{"data", {{"application_id", enquiries[0]["id"]}, {"kind", "form"}, {"amount", 500}, {"method", "cash"},
                                                {"receipt_no", "AR-2027-0950"}, {"status", "paid"}, {"paid_on", ss(todayIso())}}}}));

  const std::vector<Json> orders = ApiClient::items(read("principal", u"/api/erp/records/orders?limit=100"_s));
  const auto pending = std::find_if(orders.begin(), orders.end(), [](const Json &o) { return o["data"]["status"] == "Pending"; });
  ASSERT_NE(pending, orders.end());
  test::run(as("principal").patch(u"/api/erp/records/orders/"_s + qs((*pending)["id"]), Json{{"data", {{"status", "Delivered"}}}}));

  const std::vector<Json> bills = ApiClient::items(read("accountant", u"/api/payments/invoices?limit=500"_s));
  const auto bill = std::find_if(bills.begin(), bills.end(), [](const Json &i) {
    return i["status"] != "cancelled" && paise(i["amount_paid"]) == 0 && paise(i["amount"]) >= 500000;
  });
  ASSERT_NE(bill, bills.end());
  const Json paid = test::run(as("accountant").post(u"/api/payments/invoices/"_s + qs((*bill)["id"]) + u"/pay"_s,
                                                    Json{{"amount", 4000}, {"method", "cash"}}));
  test::run(as("accountant").patch(u"/api/payments/invoices/"_s + qs((*bill)["id"]) + u"/cancel"_s));

  const Json year = read("accountant", u"/api/erp/ledger/day-book?from="_s + fyStartIso() + u"&to="_s + todayIso());
  qint64 debit = 0, credit = 0, receipts = 0;
  for (const Json &e : year["entries"]) {
    qint64 d = 0, c = 0;
    for (const Json &l : e["lines"]) d += paise(l["debit"]), c += paise(l["credit"]);
    EXPECT_EQ(d, c) << qs(e["narration"]).toStdString();
    debit += d, credit += c;
    receipts += e["reference"] == paid["receipt_no"];
  }
  EXPECT_EQ(debit, credit);
  EXPECT_EQ(receipts, 1);
  const Json trial = read("accountant", u"/api/erp/ledger/trial-balance"_s);
  EXPECT_EQ(trial["balanced"], true);
  EXPECT_EQ(paise(trial["total_debit"]), paise(trial["total_credit"]));
}

} // namespace
