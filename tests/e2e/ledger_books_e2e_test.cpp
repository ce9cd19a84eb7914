// The books against the stand-in's demo school: the chart of accounts lists its sections and
// opens the cash account's ledger, whose running balance ends at the closing balance; the day
// book of the year lists its entries with their voucher totals; the trial balance balances,
// the income and expenditure account shows its surplus or deficit and the balance sheet's
// sides agree; each statement exports its CSV. A salary paid in HR is one entry of the books,
// read on the day book, the owner dashboard, the income and expenditure and the trial balance,
// the books still balance after a month of the other offices' writes, and a finance record is
// one entry of the books while it stands.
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
  ApiClient &as(const char *role) { return asDemo(role); }
  Json read(const char *role, const QString &path) { return test::run(as(role).fresh().get(path)); }
  // The raw client as the owner of another school, signed into its first membership.
  ApiClient &asOwner(const QString &email) {
    if (!tokens.contains(email)) {
      client->setToken(qs(login(email, demoPassword())["access_token"]));
      const auto memberships = ApiClient::items(test::run(client->fresh().get(u"/api/tenancy/memberships/me"_s)));
      EXPECT_EQ(memberships.size(), 1u);
      if (memberships.empty()) return *client;
      tokens.insert(email, qs(test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                        Json{{"school_id", memberships[0]["school_id"]}, {"role", memberships[0]["role"]}},
                                                        client->token()))["access_token"]));
    }
    client->setToken(tokens.value(email));
    return *client;
  }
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

  // last month's slips wait in HR and the books hold none of them: paid today, each is booked today, once
  const QString last = Clock::today().addMonths(-1).toString(u"yyyy-MM"_s);
  const QString lastSaid = u"Salary for "_s + Clock::today().addMonths(-1).toString(u"MMMM yyyy"_s);
  const qint64 lastPaid = test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(last)}}))["updated"].get<qint64>();
  EXPECT_GT(lastPaid, 0);
  EXPECT_EQ(qint64(todays(lastSaid).size()), lastPaid);
  EXPECT_EQ(test::run(as("principal").post(u"/api/erp/hr/payroll/payslips/pay"_s, Json{{"month", ss(last)}}))["updated"], 0);
  EXPECT_EQ(qint64(todays(lastSaid).size()), lastPaid);
  EXPECT_TRUE(books().balanced);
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

// What the finance pages record reaches the books: an income, an expense and a transfer written
// as the accountant's screens send them are one automatic entry each, on their accounts and
// heads, read on the day book, the trial balance, the income and expenditure and the owner
// dashboard. A change of the money reverses the entry and posts the new one, a change of the
// remarks posts nothing, a delete reverses it (an admission receipt's too). The seed's records
// stay out of the books, a voucher typed by hand still posts once, and a record the books
// cannot hold is refused whole.
TEST_F(LedgerBooksE2e, AFinanceRecordIsOneEntryOfTheBooksUntilItIsChangedOrDeleted) {
  const QString today = todayIso();
  const auto dayBook = [&] { return read("accountant", u"/api/erp/ledger/day-book?from="_s + today + u"&to="_s + today); };
  const auto moneyIn = [&](const Json &day, const QString &account) {
    for (const Json &a : day["cash_bank"])
      if (qs(a["name"]) == account) return paise(a["money_in"]);
    return qint64(-1);
  };
  // today's automatic entries labelled `label`
  const auto posted = [&](const QString &label) {
    std::vector<Json> out;
    const Json day = dayBook();
    for (const Json &e : day["entries"])
      if (e["automatic"] == true && qs(e["source_label"]) == label) out.push_back(e);
    return out;
  };
  const auto line = [](const Json &e, const QString &account) {
    for (const Json &l : e["lines"])
      if (qs(l["account_name"]) == account) return paise(l["debit"]) - paise(l["credit"]);
    return qint64(0);
  };
  struct Figures {
    qint64 cashIn, cashOut, hdfcIn, hdfcOut, sbiOut, income, spent, ownerIn, ownerOut, ownerSpent;
    bool balanced;
  };
  const QString cash = u"Cash in Hand"_s, hdfc = u"HDFC Bank - Fee Collection A/c"_s, sbi = u"State Bank of India - Current A/c"_s;
  const auto figures = [&] {
    const Json day = dayBook(), owner = read("principal", u"/api/erp/ledger/owner"_s);
    const Json ie = read("accountant", u"/api/erp/ledger/income-expenditure"_s), trial = read("accountant", u"/api/erp/ledger/trial-balance"_s);
    return Figures{moneyIn(day, cash), moneyOut(day, cash), moneyIn(day, hdfc), moneyOut(day, hdfc), moneyOut(day, sbi),
                   paise(ie["total_income"]), paise(ie["total_expenditure"]), paise(owner["cash_flow"]["money_in"]),
                   paise(owner["cash_flow"]["money_out"]), paise(owner["expenditure"]),
                   trial["balanced"] == true && trial["total_debit"] == trial["total_credit"]};
  };
  const Figures before = figures();
  ASSERT_TRUE(before.balanced);

  // each record as its form sends it, and the entry it is: its label, type and the line on each account
  struct Case {
    const char *kind;
    Json data;
    QString label, type, debit, credit;
    qint64 paise;
  };
  const std::vector<Case> cases{
      {"fin-income", Json{{"head", "Tuition Fee"}, {"account", "Main Account"}, {"amount", 12500}, {"date", ss(today)}, {"from", "Tuition Fee"}, {"remarks", "Arrears"}},
       u"Finance income · Tuition Fee"_s, u"receipt"_s, hdfc, u"Tuition Fees"_s, 1250000},
      {"fin-income", Json{{"head", "Store Sales"}, {"account", "Cash Box"}, {"amount", 1250.5}, {"date", ss(today)}, {"from", "Store Sales"}, {"remarks", "Old benches"}},
       u"Finance income · Store Sales"_s, u"receipt"_s, cash, u"Miscellaneous Income"_s, 125050},
      {"fin-expense", Json{{"head", "Maintenance"}, {"amount", 900}, {"date", ss(today)}, {"account", "Cash Box"}, {"voucherNo", 1901}, {"for", "Maintenance"}},
       u"Finance expense · Maintenance"_s, u"payment"_s, u"Miscellaneous Expenses"_s, cash, 90000},
      {"fin-expense", Json{{"head", "Bank Charges"}, {"amount", 350}, {"date", ss(today)}, {"account", ss(sbi)}, {"voucherNo", 1902}, {"for", "Bank Charges"}},
       u"Finance expense · Bank Charges"_s, u"payment"_s, u"Bank Charges"_s, sbi, 35000},
      {"fin-transfer", Json{{"from", "Main Account"}, {"to", "Cash Box"}, {"amount", 4000}, {"createDate", "2026-04-02"}, {"valueDate", ss(today)}, {"remarks", "Petty cash"}},
       u"Finance transfer · Main Account to Cash Box"_s, u"contra"_s, cash, hdfc, 400000},
  };
  std::vector<QString> ids;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    ASSERT_TRUE(posted(c.label).empty());
    const Json row = test::run(as("accountant").post(u"/api/erp/records/"_s + QLatin1String(c.kind), Json{{"data", c.data}}));
    ids.push_back(qs(row["id"]));
    const std::vector<Json> entries = posted(c.label);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["entry_date"], ss(today));
    EXPECT_EQ(entries[0]["voucher_type"], ss(c.type));
    EXPECT_EQ(line(entries[0], c.debit), c.paise);
    EXPECT_EQ(line(entries[0], c.credit), -c.paise);
  }
  const Figures made = figures();
  EXPECT_TRUE(made.balanced);
  EXPECT_EQ(made.hdfcIn, before.hdfcIn + 1250000);
  EXPECT_EQ(made.hdfcOut, before.hdfcOut + 400000);
  EXPECT_EQ(made.cashIn, before.cashIn + 125050 + 400000);
  EXPECT_EQ(made.cashOut, before.cashOut + 90000);
  EXPECT_EQ(made.sbiOut, before.sbiOut + 35000);
  EXPECT_EQ(made.income, before.income + 1250000 + 125050);
  EXPECT_EQ(made.spent, before.spent + 90000 + 35000);
  // a transfer between the school's own accounts moves no money in or out
  EXPECT_EQ(made.ownerIn, before.ownerIn + 1250000 + 125050);
  EXPECT_EQ(made.ownerOut, before.ownerOut + 90000 + 35000);
  EXPECT_EQ(made.ownerSpent, before.ownerSpent + 90000 + 35000);

  // the store sale's amount changed: its entry reversed, the new one posted; the remarks of the
  // tuition changed: nothing; the maintenance deleted: reversed
  test::run(as("accountant").patch(u"/api/erp/records/fin-income/"_s + ids[1], Json{{"data", {{"amount", 1400}}}}));
  test::run(as("accountant").patch(u"/api/erp/records/fin-income/"_s + ids[0], Json{{"data", {{"remarks", "Arrears of March"}}}}));
  test::run(as("accountant").del(u"/api/erp/records/fin-expense/"_s + ids[2]));
  const std::vector<Json> sale = posted(u"Finance income · Store Sales"_s);
  ASSERT_EQ(sale.size(), 2u);
  EXPECT_EQ(sale[0]["reversed"], true);
  EXPECT_EQ(line(sale[1], cash), 140000);
  EXPECT_EQ(posted(u"Finance income changed · Store Sales"_s).size(), 1u);
  EXPECT_EQ(posted(u"Finance income · Tuition Fee"_s).size(), 1u);
  EXPECT_TRUE(posted(u"Finance income changed · Tuition Fee"_s).empty());
  ASSERT_EQ(posted(u"Finance expense deleted · Maintenance"_s).size(), 1u);
  EXPECT_EQ(line(posted(u"Finance expense deleted · Maintenance"_s)[0], cash), 90000);
  const Figures changed = figures();
  EXPECT_TRUE(changed.balanced);
  EXPECT_EQ(changed.income, made.income + 140000 - 125050);
  EXPECT_EQ(changed.spent, made.spent - 90000);
  EXPECT_EQ(changed.ownerSpent, made.ownerSpent - 90000);

  // a record the books cannot hold is refused and kept nowhere
  const qint64 incomes = read("accountant", u"/api/erp/records/fin-income?limit=1"_s)["meta"]["total"].get<qint64>();
  for (const Json &bad : {Json{{"head", "Store Sales"}, {"account", "Cash Box"}, {"amount", 0}, {"date", ss(today)}},
                          Json{{"head", "Store Sales"}, {"account", "Cash Box"}, {"amount", 500}}})
    EXPECT_EQ(failureOf(as("accountant").post(u"/api/erp/records/fin-income"_s, Json{{"data", bad}})).status, 422) << bad.dump();
  EXPECT_EQ(failureOf(as("accountant").patch(u"/api/erp/records/fin-income/"_s + ids[1], Json{{"data", {{"amount", "abc"}}}})).status, 422);
  EXPECT_EQ(read("accountant", u"/api/erp/records/fin-income?limit=1"_s)["meta"]["total"].get<qint64>(), incomes);
  EXPECT_EQ(posted(u"Finance income · Store Sales"_s).size(), 2u);

  // controls: the seed's finance records, changed or not, are in no entry; a voucher typed by hand posts once
  const Json year = read("accountant", u"/api/erp/ledger/entries?source=automatic&limit=100000&from="_s + fyStartIso() + u"&q=Income%20received"_s);
  // the tuition, the store sale, its reversal and its new entry: none of the six seeded incomes
  EXPECT_EQ(year["total"], 4);
  const std::vector<Json> seeded = ApiClient::items(read("accountant", u"/api/erp/records/fin-income?limit=1"_s));
  ASSERT_EQ(seeded.size(), 1u);
  test::run(as("accountant").patch(u"/api/erp/records/fin-income/"_s + qs(seeded[0]["id"]), Json{{"data", {{"amount", 999}, {"date", ss(today)}}}}));
  EXPECT_TRUE(posted(u"Finance income · Tuition Fee"_s).size() == 1u);
  std::map<QString, QString> byName;
  for (const Json &a : ApiClient::items(read("accountant", u"/api/erp/ledger/accounts"_s))) byName[qs(a["name"])] = qs(a["id"]);
  test::run(as("accountant").post(u"/api/erp/ledger/entries"_s,
                                  Json{{"voucher_type", "payment"}, {"entry_date", ss(today)}, {"narration", "Courier charges"},
                                       {"lines", {{{"account_id", ss(byName[u"Stationery and Printing"_s])}, {"debit", 120}},
                                                  {{"account_id", ss(byName[cash])}, {"credit", 120}}}}}));
  // an admission office's receipt deleted leaves the books too
  const std::vector<Json> enquiries = ApiClient::items(read("principal", u"/api/erp/admissions?limit=1"_s));
  ASSERT_FALSE(enquiries.empty());
  const Json seat = test::run(as("principal").post(
      u"/api/erp/records/admission-payment"_s,
      Json{{"data", {{"application_id", enquiries[0]["id"]}, {"kind", "form"}, {"amount", 500}, {"method", "cash"},
                     {"receipt_no", "AR-2027-0951"}, {"status", "paid"}, {"paid_on", ss(today)}}}}));
  ASSERT_EQ(posted(u"Admission payment · receipt AR-2027-0951"_s).size(), 1u);
  test::run(as("principal").del(u"/api/erp/records/admission-payment/"_s + qs(seat["id"])));
  ASSERT_EQ(posted(u"Admission payment deleted · receipt AR-2027-0951"_s).size(), 1u);
  EXPECT_EQ(posted(u"Admission payment · receipt AR-2027-0951"_s)[0]["reversed"], true);

  int typed = 0;
  const Json day = dayBook();
  for (const Json &e : day["entries"]) typed += e["narration"] == "Courier charges" && e["automatic"] == false;
  EXPECT_EQ(typed, 1);
  EXPECT_TRUE(figures().balanced);
}

// Another school keeps books of its own: with a chart that holds no account, each finance record
// saves and posts nothing, the chart stays empty, and nothing reaches the demo school's books. A
// transfer to its own account is refused everywhere, the demo school's records post as before.
TEST_F(LedgerBooksE2e, AFinanceRecordSavesInEverySchoolAndNeverInAnothersBooks) {
  const QString today = todayIso();
  const auto demoDay = [&] { return read("accountant", u"/api/erp/ledger/day-book?from="_s + today + u"&to="_s + today)["entries"].size(); };
  const size_t demoBefore = demoDay();
  const auto forms = [&](const QString &account) {
    return std::vector<std::pair<const char *, Json>>{
        {"fin-income", Json{{"head", "Donation"}, {"account", ss(account)}, {"amount", 5000}, {"date", ss(today)}, {"from", "Alumni"}, {"remarks", "Gift"}}},
        {"fin-expense", Json{{"head", "Maintenance"}, {"account", ss(account)}, {"amount", 700}, {"date", ss(today)}, {"voucherNo", 11}, {"for", "Taps"}}},
        {"fin-transfer", Json{{"from", ss(account)}, {"to", "Cash Box"}, {"amount", 300}, {"createDate", ss(today)}, {"valueDate", ss(today)}, {"remarks", "Float"}}},
    };
  };
  for (const QString &owner : {u"owner@greenvalley.example"_s, u"principal@stxaviers.example"_s}) {
    SCOPED_TRACE(owner.toStdString());
    ApiClient &c = asOwner(owner);
    EXPECT_TRUE(ApiClient::items(test::run(c.fresh().get(u"/api/erp/ledger/accounts"_s))).empty());
    test::run(c.post(u"/api/erp/records/fin-account"_s, Json{{"data", {{"name", "Main Account"}, {"type", "Bank"}, {"balance", 0}, {"enabled", true}}}}));
    for (const auto &[kind, data] : forms(u"Main Account"_s)) {
      SCOPED_TRACE(kind);
      const Json row = test::run(c.post(u"/api/erp/records/"_s + QLatin1String(kind), Json{{"data", data}}));
      EXPECT_EQ(row["data"]["amount"], data["amount"]);
      // a change and a delete of the record go through too
      test::run(c.patch(u"/api/erp/records/"_s + QLatin1String(kind) + u"/"_s + qs(row["id"]), Json{{"data", {{"amount", 800}}}}));
      EXPECT_EQ(test::run(c.fresh().get(u"/api/erp/records/"_s + QLatin1String(kind) + u"/"_s + qs(row["id"])))["data"]["amount"], 800);
    }
    const Json incomes = test::run(c.fresh().get(u"/api/erp/records/fin-income?limit=5"_s));
    EXPECT_EQ(incomes["meta"]["total"], 1);
    test::run(c.del(u"/api/erp/records/fin-income/"_s + qs(ApiClient::items(incomes)[0]["id"])));
    // a transfer to the account it leaves, in any case
    const ApiError same = failureOf(c.post(u"/api/erp/records/fin-transfer"_s,
                                           Json{{"data", {{"from", "Main Account"}, {"to", "main account "}, {"amount", 50}, {"createDate", ss(today)}}}}));
    EXPECT_EQ(same.status, 422);
    EXPECT_EQ(same.message, u"From and To Account cannot be the same"_s);
    EXPECT_EQ(test::run(c.fresh().get(u"/api/erp/records/fin-transfer?limit=5"_s))["meta"]["total"], 1);
    // its books stay as empty as its chart
    EXPECT_TRUE(ApiClient::items(test::run(c.fresh().get(u"/api/erp/ledger/accounts"_s))).empty());
    EXPECT_TRUE(test::run(c.fresh().get(u"/api/erp/ledger/day-book?from="_s + today + u"&to="_s + today))["entries"].empty());
    EXPECT_EQ(test::run(c.fresh().get(u"/api/erp/ledger/entries?limit=5"_s))["total"], 0);
    const Json trial = test::run(c.fresh().get(u"/api/erp/ledger/trial-balance"_s));
    EXPECT_EQ(paise(trial["total_debit"]), 0);
    EXPECT_EQ(paise(test::run(c.fresh().get(u"/api/erp/ledger/income-expenditure"_s))["total_income"]), 0);
    test::run(c.fresh().get(u"/api/erp/ledger/balance-sheet"_s));
    EXPECT_EQ(paise(test::run(c.fresh().get(u"/api/erp/ledger/owner"_s))["cash_flow"]["money_in"]), 0);
  }
  // the demo school's books hold none of it
  EXPECT_EQ(demoDay(), demoBefore);
  // and there a transfer to its own account is refused as well, while one between two accounts posts
  const ApiError same = failureOf(as("accountant").post(
      u"/api/erp/records/fin-transfer"_s, Json{{"data", {{"from", "Cash Box"}, {"to", "Cash Box"}, {"amount", 50}, {"createDate", ss(today)}}}}));
  EXPECT_EQ(same.status, 422);
  EXPECT_EQ(same.message, u"From and To Account cannot be the same"_s);
  EXPECT_EQ(demoDay(), demoBefore);
  test::run(as("accountant").post(u"/api/erp/records/fin-transfer"_s,
                                  Json{{"data", {{"from", "Main Account"}, {"to", "Cash Box"}, {"amount", 50}, {"createDate", ss(today)}}}}));
  EXPECT_EQ(demoDay(), demoBefore + 1);
  EXPECT_TRUE(read("accountant", u"/api/erp/ledger/trial-balance"_s)["balanced"] == true);
}

// A paid bill's income lands on the account of what it bills: a hostel fee on "Hostel Fees", a
// cheque bounce charge and a library fine on "Miscellaneous Income", a tuition bill as before.
TEST_F(LedgerBooksE2e, APaidBillIsIncomeOfTheHeadItBills) {
  const std::vector<Json> pupils = ApiClient::items(read("principal", u"/api/erp/students?limit=1"_s));
  ASSERT_FALSE(pupils.empty());
  bool hostelAccount = false;
  for (const Json &a : ApiClient::items(read("accountant", u"/api/erp/ledger/accounts"_s)))
    hostelAccount = hostelAccount || (a["name"] == "Hostel Fees" && a["acc_type"] == "income");
  EXPECT_TRUE(hostelAccount);
  const std::pair<const char *, QString> cases[] = {
      {"Hostel fee — 2027-01", u"Hostel Fees"_s},
      {"Cheque bounce charge — 004512", u"Miscellaneous Income"_s},
      {"Library fine — The Hobbit", u"Miscellaneous Income"_s},
      {"Fine Arts Fee — Term 2", u"Tuition Fees"_s},
      {"Term 2 tuition", u"Tuition Fees"_s},
  };
  int n = 0;
  for (const auto &[title, account] : cases) {
    SCOPED_TRACE(title);
    const Json bill = test::run(as("principal").post(u"/api/payments/invoices"_s,
                                                      Json{{"student_id", pupils[0]["id"]}, {"title", title}, {"amount", 300 + n}}));
    const Json paid = test::run(as("principal").post(u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/pay"_s,
                                                      Json{{"amount", bill["amount"]}, {"method", "cash"}}));
    const std::vector<Json> entries = todays(u""_s);
    const Json *posted = nullptr;
    for (const Json &e : entries)
      if (e["source_label"].is_string() && qs(e["source_label"]) == u"Fee payment · receipt "_s + qs(paid["receipt_no"])) posted = &e;
    ASSERT_NE(posted, nullptr);
    QString credited;
    for (const Json &l : (*posted)["lines"])
      if (paise(l["credit"]) > 0) credited = qs(l["account_name"]);
    EXPECT_EQ(credited, account);
    ++n;
  }
}

} // namespace
