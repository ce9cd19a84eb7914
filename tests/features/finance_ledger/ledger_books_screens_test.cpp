// The books' screens on a scripted service: the day book's span and its dates, the ledger's
// account choice and what it asks for, a statement that keeps its shown date until "Show",
// and the chart of accounts' first failure, toggles and form.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/finance_ledger/chart_of_accounts_screen.h"
#include "features/finance_ledger/day_book_screen.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/finance_ledger/statements_screens.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using test::FakeTransport;
using test::ScopedWindow;
using test::settle;

// Holds a signed-in window over a fake transport and a table of scripted replies. Tests fill the
// table, open a screen, then check its labels and the requests the transport recorded.
struct BooksScreens : ::testing::Test {
  ScopedWindow sw;
  // The value is a status code and a body. The table is read when a request arrives, so a test can
  // change a reply halfway through. The HTTP method plays no part: a GET and a POST to the same
  // path get the same reply.
  std::map<QString, std::pair<int, Json>> replies; // by path
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // The earlier handler is copied into the capture before the new one replaces it, and it still
    // answers the paths that are not in the table. Calling sw.fake->handler from inside would call
    // this lambda again without end.
    sw.fake->handler = [base = sw.fake->handler, this](const HttpRequest &r) -> test::Scripted {
      const auto it = replies.find(pathOnly(r));
      if (it == replies.end()) return base(r);
      return {it->second.first, QByteArray::fromStdString(it->second.second.dump())};
    };
    sw.window.show();
  }
  void TearDown() override {
    settle();
    // Widgets released with deleteLater wait for an event loop that a test does not run, so their
    // deletion is forced here, while the window and the transport still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QString pathOnly(const HttpRequest &r) { return FakeTransport::pathOf(r).section(u'?', 0, 0); }
  // The queries sent to `path`, in order.
  QStringList asked(const QString &path) const {
    // Keeps just the part after the question mark, so an expected value reads as the bare query.
    // The list also shows how often a path was asked.
    QStringList out;
    for (const HttpRequest &r : sw.fake->requests)
      if (pathOnly(r) == path) out << FakeTransport::pathOf(r).section(u'?', 1);
    return out;
  }
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    // Filters by method as well as path, since the accounts path is used both for listing and for
    // creating.
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && pathOnly(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  template <typename S, typename... A> S *open(A &&...args) {
    // The window is the parent and therefore owns the screen, so tests must not delete the
    // returned pointer.
    auto *s = new S(std::forward<A>(args)..., &sw.window);
    s->resize(900, 700);
    s->show();
    // A screen may load in several steps, with one reply leading to the next request or layout.
    // Repeated short rounds let such a chain finish before the test looks.
    for (int i = 0; i < 30; ++i) settle(1);
    return s;
  }
  static QString texts(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->isVisibleTo(w)) out << l->text();
    return out.join(u'\n');
  }
};

// The dates being picked and the span on screen are kept apart. Picking changes only the first,
// and the show button makes it the second.
TEST_F(BooksScreens, TheDayBookShowsOneDayUntilASpanIsShown) {
  replies[u"/api/erp/ledger/day-book"_s] = {200, Json::parse(R"({"cash_bank":[{"name":"Cash","opening":100,"money_in":0,"money_out":40,"closing":60}],
    "by_voucher_type":{},"entries":[]})")};
  auto *s = open<DayBookScreen>();
  const QString today = todayIso();
  // Opening the screen sends a single request with today as both ends.
  EXPECT_EQ(asked(u"/api/erp/ledger/day-book"_s), QStringList{u"from="_s + today + u"&to="_s + today});
  EXPECT_EQ(s->span(), fmtDay(today));
  const QString shown = texts(s);
  EXPECT_TRUE(shown.contains(u"Cash and bank · "_s + fmtDay(today))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"0 entries"_s));
  // A zero movement is shown as a dash, while the opening is always given as an amount here.
  EXPECT_TRUE(shown.contains(u"Opening ₹100.00 · in — · out ₹40.00"_s));
  EXPECT_TRUE(shown.contains(u"No entries on "_s + fmtDay(today) + u"."_s));
  // With no entries there is nothing to export, so the action is hidden. It appears further down,
  // once a reply brings an entry.
  EXPECT_FALSE(s->exportAction()->isVisibleTo(s));

  // a From after To moves To; a To before From becomes From; nothing loads until "Show"
  s->pickFrom(u"2099-01-05"_s);
  // To stood at today and is pulled forward to the new From, so the picked range never runs
  // backwards. The pick of 1 January below is raised to 5 January in the same way.
  EXPECT_EQ(s->to(), u"2099-01-05");
  s->pickTo(u"2099-01-01"_s);
  EXPECT_EQ(s->to(), u"2099-01-05");
  s->pickTo(u"2099-01-09"_s);
  settle(2);
  // Three picks have been made and the count of requests is still the one from opening. The span
  // still names today, matching the figures on screen.
  EXPECT_EQ(asked(u"/api/erp/ledger/day-book"_s).size(), 1);
  EXPECT_EQ(s->span(), fmtDay(today));
  // The new reply must be in the table before the click, because the request goes out as a result
  // of it.
  replies[u"/api/erp/ledger/day-book"_s] = {200, Json::parse(R"({"entries":[{"entry_date":"2099-01-05","entry_no":3,
    "voucher_type":"receipt","lines":[{"account_name":"Cash","debit":10,"credit":0}]}],"by_voucher_type":{"receipt":10}})")};
  s->findChild<QPushButton *>(u"showButton"_s)->click();
  for (int i = 0; i < 20; ++i) settle(1);
  EXPECT_EQ(asked(u"/api/erp/ledger/day-book"_s).last(), u"from=2099-01-05&to=2099-01-09"_s);
  EXPECT_EQ(s->span(), u"05 Jan 2099 to 09 Jan 2099");
  EXPECT_TRUE(texts(s).contains(u"1 entry"_s));
  EXPECT_TRUE(s->exportAction()->isVisibleTo(s));
  // The file name follows the span that was loaded and gives both ends when they differ.
  EXPECT_EQ(s->exportName(), u"day-book-2099-01-05-to-2099-01-09.csv");
  EXPECT_EQ(s->model()->rowCount(), 1);
}

// Without an account there is no path to ask, so the screen loads only the account list, shows a
// hint and keeps the show button disabled.
TEST_F(BooksScreens, TheLedgerAsksForNothingUntilAnAccountIsChosen) {
  replies[u"/api/erp/ledger/accounts"_s] = {200, Json::parse(R"({"items":[{"id":"7","code":"1001","name":"Cash","acc_type":"asset"}]})")};
  auto *s = open<AccountLedgerScreen>(std::optional<QString>());
  EXPECT_TRUE(texts(s).contains(u"Choose an account to see its entries and running balance."_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"showButton"_s)->isEnabled());
  EXPECT_EQ(s->accounts().size(), 1u);
  s->setAccount(u"7"_s);
  s->setFrom(u"2026-04-01"_s);
  s->setTo(u"2025-04-01"_s); // a From after To goes as picked
  replies[u"/api/erp/ledger/accounts/7/ledger"_s] = {200, Json::parse(R"({"account":{"code":"1001","name":"Cash"},"opening":1500,
    "rows":[],"total_debit":0,"total_credit":0,"closing":1500})")};
  s->showChosen();
  for (int i = 0; i < 20; ++i) settle(1);
  // Unlike the day book, this screen sends a reversed range as it stands. It is a valid request
  // whose answer has no rows, and the opening and closing are still shown.
  EXPECT_EQ(asked(u"/api/erp/ledger/accounts/7/ledger"_s), QStringList{u"from=2026-04-01&to=2025-04-01"_s});
  const QString shown = texts(s);
  EXPECT_TRUE(shown.contains(u"1001 · Cash"_s));
  EXPECT_TRUE(shown.contains(u"No entries in this period."_s));
  EXPECT_TRUE(shown.contains(u"₹1,500.00 Dr"_s));
  // The name uses the account's code from the reply, 1001, and not the id 7 that was used in the
  // request path.
  EXPECT_EQ(s->exportName(), u"ledger-1001-2026-04-01-to-2025-04-01.csv");
}

// The account list and the ledger load independently. The id alone is enough for the ledger
// request, and the code and name come from its own reply, so a failed list must not hold it back.
TEST_F(BooksScreens, AnAccountGivenAtOnceLoadsEvenWhenTheListLacksIt) {
  replies[u"/api/erp/ledger/accounts"_s] = {500, Json{{"detail", "down"}}};
  replies[u"/api/erp/ledger/accounts/42/ledger"_s] = {200, Json::parse(R"({"account":{"code":"9","name":"Odd"},"rows":[
    {"entry_date":"2026-05-01","entry_no":1,"voucher_type":"journal","particulars":"Both","debit":5,"credit":5,"balance":0}]})")};
  auto *s = open<AccountLedgerScreen>(std::optional<QString>(u"42"_s));
  ASSERT_TRUE(s->shown());
  EXPECT_EQ(s->shown()->account, u"42");
  EXPECT_EQ(asked(u"/api/erp/ledger/accounts/42/ledger"_s).size(), 1);
  EXPECT_EQ(s->model()->rowCount(), 1);
  EXPECT_EQ(s->model()->tile(0).right, (QStringList{u"Dr ₹5.00"_s, u"Cr ₹5.00"_s}));
  // A zero balance has no side, so it carries neither Dr nor Cr.
  EXPECT_EQ(s->model()->tile(0).rightBold, u"₹0.00");
  EXPECT_TRUE(s->exportAction()->isVisibleTo(s));
}

// The reply's date differs from the date asked for on purpose, which shows where each piece of
// text comes from: the heading and the file name use the reply's as_of, the request uses the
// screen's shown date.
TEST_F(BooksScreens, AStatementKeepsItsShownDateUntilShow) {
  replies[u"/api/erp/ledger/trial-balance"_s] = {200, Json::parse(R"({"as_of":"2026-03-31","balanced":false,"total_debit":10,
    "total_credit":4,"rows":[]})")};
  auto *s = open<TrialBalanceScreen>();
  const QString today = todayIso();
  EXPECT_EQ(asked(u"/api/erp/ledger/trial-balance"_s), QStringList{u"as_of="_s + today});
  const QString shown = texts(s);
  EXPECT_TRUE(shown.contains(u"The books are out by ₹6.00."_s)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"No balances yet."_s));
  EXPECT_TRUE(shown.contains(u"As on 31 Mar 2026"_s));
  s->setTo(u"2025-01-01"_s);
  // Reloading repeats the request for the shown date, even though another date has been entered.
  // Otherwise a refresh would switch the statement to a date nobody had confirmed.
  s->reload(true);
  for (int i = 0; i < 20; ++i) settle(1);
  EXPECT_EQ(asked(u"/api/erp/ledger/trial-balance"_s).last(), u"as_of="_s + today);
  // This call turns the edited date into the shown one, and the next request carries it.
  s->showEdited();
  for (int i = 0; i < 20; ++i) settle(1);
  EXPECT_EQ(asked(u"/api/erp/ledger/trial-balance"_s).last(), u"as_of=2025-01-01"_s);
  // The scripted reply still says 31 March 2026, so the file is named after that and not after the
  // 1 January 2025 just asked for.
  EXPECT_EQ(s->exportPlan()->name, u"trial-balance-2026-03-31.csv");
}

TEST_F(BooksScreens, TheIncomeStatementIsNamedAfterThePeriodOnScreen) {
  replies[u"/api/erp/ledger/income-expenditure"_s] = {200, Json::parse(R"({"income":[],"expenditure":[],"surplus":0})")};
  auto *s = open<IncomeExpenditureScreen>();
  // The period is copied before the edit below, so the comparison is with the dates the loaded
  // figures belong to.
  const auto [from, to] = s->shown();
  s->setFrom(u"2020-04-01"_s);
  // The reply holds no dates, so the name has to come from the screen. It must use the shown
  // period, or a file could be labelled with dates its figures do not cover.
  EXPECT_EQ(s->exportPlan()->name, u"income-expenditure-"_s + from + u"-to-"_s + to + u".csv"_s);
  const QString shown = texts(s);
  EXPECT_TRUE(shown.contains(u"None in this period"_s));
  EXPECT_TRUE(shown.contains(u"Total expenditure"_s));
  EXPECT_TRUE(shown.contains(u"Surplus (income over expenditure)"_s));
}

// With no earlier chart to fall back on, a failed first load puts the server's own message on the
// screen with a button to try again.
TEST_F(BooksScreens, TheChartShowsItsFirstFailureThenTogglesAndSavesAccounts) {
  replies[u"/api/erp/ledger/accounts"_s] = {500, Json{{"detail", "Books are closed"}}};
  auto *s = open<ChartOfAccountsScreen>();
  EXPECT_TRUE(texts(s).contains(u"Books are closed"_s));
  ASSERT_TRUE(s->findChild<QPushButton *>(u"tryAgain"_s));
  replies[u"/api/erp/ledger/accounts"_s] = {200, Json::parse(R"({"items":[
    {"id":"1","code":"1001","name":"Cash","acc_type":"asset","system":true,"balance":10},
    {"id":"2","code":"5001","name":"Wages","acc_type":"expense","balance":5,"active":false}]})")};
  s->findChild<QPushButton *>(u"tryAgain"_s)->click();
  for (int i = 0; i < 20; ++i) settle(1);
  const QString shown = texts(s);
  EXPECT_TRUE(shown.contains(u"Assets"_s));
  EXPECT_FALSE(shown.contains(u"Expenses"_s)); // the disabled account is hidden
  EXPECT_TRUE(shown.split(u'\n').contains(u"today"_s)); // under the balance, in lower case
  EXPECT_FALSE(shown.split(u'\n').contains(u"Today"_s));
  // The switch for disabled accounts is there because Wages is disabled, although its section is
  // hidden for now.
  EXPECT_TRUE(s->findChild<QWidget *>(u"showDisabled"_s));
  // the system account's menu offers no Disable
  const auto menus = s->findChildren<QToolButton *>(u"accountActions"_s);
  // Only Cash is listed, so there is one menu. A second would mean the disabled account had
  // slipped into the view.
  ASSERT_EQ(menus.size(), 1);
  QStringList items;
  for (QAction *a : menus[0]->menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{u"Open ledger"_s, u"Edit"_s}));

  replies[u"/api/erp/ledger/accounts/2"_s] = {200, Json::object()};
  // The new state is the opposite of the one in the account passed in: active false is sent as
  // active true. The body holds that single field, so the account's other values are not touched
  // by the request.
  test::run(s->toggle(Json::parse(R"({"id":"2","active":false})")));
  const auto sent = bodies("PATCH", u"/api/erp/ledger/accounts/2"_s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].dump(), R"({"active":true})");

  // the form: an empty name is refused in place, nothing is sent
  auto *form = new AccountForm(std::nullopt, {}, &sw.window);
  form->codeField()->setText(u"5106"_s);
  // The form is given no account, so it is creating one. Saving checks the input first and returns
  // before any request when something is missing.
  test::run(form->save());
  EXPECT_EQ(form->errorLine()->text(), u"Code and name are required");
  EXPECT_TRUE(bodies("POST", u"/api/erp/ledger/accounts"_s).empty());
  EXPECT_EQ(form->codeField()->text(), u"5106");
  // an opening that is no amount is refused in place rather than booked as 0
  form->nameField()->setText(u"Sports"_s);
  form->openingField()->setText(u"12.5.1"_s);
  test::run(form->save());
  EXPECT_EQ(form->errorLine()->text(), u"Enter the opening balance as an amount, such as 1500.00");
  EXPECT_TRUE(bodies("POST", u"/api/erp/ledger/accounts"_s).empty());
  form->openingField()->setText(u"12.50"_s);
  // a refused save keeps everything typed and says why
  replies[u"/api/erp/ledger/accounts"_s] = {422, Json{{"detail", "Enter the account code"}}};
  form->nameField()->setText(u"Sports"_s);
  // This is the first save to get past the form's own checks, as 12.50 is a proper amount. The
  // refusal now comes from the server with status 422.
  test::run(form->save());
  EXPECT_EQ(form->errorLine()->text(), u"Enter the account code");
  EXPECT_EQ(form->nameField()->text(), u"Sports");
  // The button has to be usable again after a refusal, or the user could not correct the entry and
  // retry.
  EXPECT_TRUE(form->saveButton()->isEnabled());
  // Three saves led to one POST, which confirms that the two refused in place sent nothing.
  ASSERT_EQ(bodies("POST", u"/api/erp/ledger/accounts"_s).size(), 1u);
  EXPECT_EQ(bodies("POST", u"/api/erp/ledger/accounts"_s)[0]["acc_type"], "expense");
  // The side was never chosen, so the amount goes to debit, just as the untouched type is sent as
  // expense. The text 12.50 travels as the number 12.5.
  EXPECT_EQ(bodies("POST", u"/api/erp/ledger/accounts"_s)[0]["opening_debit"], 12.5);
}

} // namespace
} // namespace kavrel::finance_ledger
