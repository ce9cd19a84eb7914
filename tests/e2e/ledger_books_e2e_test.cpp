// The books against the stand-in's demo school: the chart of accounts lists its sections and
// opens the cash account's ledger, whose running balance ends at the closing balance; the day
// book of the year lists its entries with their voucher totals; the trial balance balances,
// the income and expenditure account shows its surplus or deficit and the balance sheet's
// sides agree; each statement exports its CSV.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/finance_ledger/chart_of_accounts_screen.h"
#include "features/finance_ledger/day_book_screen.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/finance_ledger/statements_screens.h"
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

} // namespace
