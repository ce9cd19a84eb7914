// The vouchers list and the voucher form on a scripted service: the form's checks run over
// what is sent (an amount needs an account, no amount finer than a paisa), the bodies carry the
// debit line first, the list offers the next 50 and reads again from the start, an unapplied
// filter changes nothing, and only hand-made entries can be reversed.
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/finance_ledger/vouchers_screen.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using namespace Qt::StringLiterals;
using test::FakeTransport;
using test::ScopedWindow;
using test::settle;

QString u8Vouchers(const char *t) { return QString::fromUtf8(t); }
// Rebuilt parts go with the next deferred delete.
void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Two active cash or bank accounts give a contra both of its ends, the income account serves
// receipts and the expense account serves payments. The ids are words, so the lines sent can be
// read at a glance.
std::vector<Json> chart() {
  return {{{"id", "cash"}, {"code", "1001"}, {"name", "Cash"}, {"acc_type", "asset"}, {"is_cash_bank", true}},
          {{"id", "bank"}, {"code", "1010"}, {"name", "SBI"}, {"acc_type", "asset"}, {"is_cash_bank", true}},
          {{"id", "off"}, {"code", "1020"}, {"name", "Closed bank"}, {"acc_type", "asset"}, {"is_cash_bank", true}, {"active", false}},
          {{"id", "fees"}, {"code", "4001"}, {"name", "Tuition Fees"}, {"acc_type", "income"}},
          {{"id", "power"}, {"code", "5101"}, {"name", "Electricity"}, {"acc_type", "expense"}}};
}

// Chooses an account as a user would. A line of -1 takes the first picker of that name; otherwise
// the line is the index among the pickers found. The flush comes first because pickers replaced by
// a rebuild would still be found until their deferred delete has run.
void pick(VoucherForm &f, const QString &picker, const QString &id, int line = -1) {
  flush();
  QList<KvPicker *> all = f.findChildren<KvPicker *>(picker);
  // value() gives null for an index past the end, so a missing picker fails the check below
  // instead of crashing.
  KvPicker *p = line < 0 ? all.value(0) : all.value(line);
  ASSERT_TRUE(p) << picker.toStdString();
  const int i = p->combo()->findData(id);
  ASSERT_GE(i, 0) << id.toStdString();
  p->combo()->setCurrentIndex(i);
  // Setting the index from code doesn't send activated, which Qt keeps for a choice made by the
  // user, so it is sent by hand.
  Q_EMIT p->combo()->activated(i);
}

TEST(VoucherForm, JournalChecksRunOverTheLinesSent) {
  VoucherForm f(u"journal"_s, chart());
  ASSERT_EQ(f.lineCount(), 2);
  // Two lines are the least a journal can have, so the remove buttons work only from the third
  // line on.
  for (QToolButton *b : f.findChildren<QToolButton *>(u"removeLine"_s)) EXPECT_FALSE(b->isEnabled());
  f.addLine();
  flush();
  ASSERT_EQ(f.lineCount(), 3);
  for (QToolButton *b : f.findChildren<QToolButton *>(u"removeLine"_s)) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(f.check().problem, u"A journal needs at least two lines with an account and an amount"_s);

  pick(f, u"lineAccount"_s, u"power"_s, 0);
  pick(f, u"lineAccount"_s, u"cash"_s, 1);
  f.lineDebit(0)->setText(u"100.01"_s);
  f.lineCredit(1)->setText(u"100"_s);
  // A difference of one paisa is enough to refuse: 100.01 against 100.00.
  EXPECT_EQ(f.check().problem, u8Vouchers("Debits (₹100.01) and credits (₹100.00) must be equal"));
  EXPECT_EQ(f.totalsText(), u8Vouchers("Dr ₹100.01 · Cr ₹100.00 · off by ₹0.01"));
  EXPECT_FALSE(f.balanced());

  // more than two decimals is refused, not rounded into balance
  f.lineDebit(0)->setText(u"100.004"_s);
  EXPECT_EQ(f.check().problem, u"Amounts can have at most two decimals"_s);
  // the totals leave it out and say why, as the user types
  EXPECT_EQ(f.totalsText(), u8Vouchers("Dr ₹0.00 · Cr ₹100.00 · off by ₹100.00"));
  EXPECT_EQ(f.uncountedText(), u"The debit of line 1 is not counted in the totals. Amounts can have at most two decimals"_s);
  f.lineDebit(0)->clear();
  // Real key events are needed here: setText doesn't send textEdited, the signal that tells typing
  // from a change made by code.
  QTest::keyClicks(f.lineDebit(0), u"100.004"_s);
  auto *uncounted = f.findChild<QLabel *>(u"journalUncounted"_s);
  ASSERT_TRUE(uncounted);
  // The form itself is never shown, so isVisible would be false whatever the label's state;
  // isVisibleTo asks only about the steps between the label and the form.
  EXPECT_TRUE(uncounted->isVisibleTo(&f));
  EXPECT_EQ(uncounted->text(), *f.uncountedText());
  f.lineDebit(0)->setText(u"100"_s);
  EXPECT_FALSE(f.check().problem);
  EXPECT_FALSE(f.uncountedText());

  // an amount on a line without an account would be dropped from what is sent
  f.lineDebit(2)->setText(u"40"_s);
  // The credit rises to 140 to match 100 + 40, so the sums agree and the missing account is the
  // only thing left to complain about.
  f.lineCredit(1)->setText(u"140"_s);
  EXPECT_TRUE(f.balanced());
  EXPECT_EQ(f.check().problem, u"Pick an account for every line with an amount"_s);
  f.lineDebit(2)->clear();
  f.lineCredit(1)->setText(u"100"_s);

  const Json body = f.check().body;
  EXPECT_EQ(body["voucher_type"], "journal");
  // The form still has three lines, but the empty third one isn't sent.
  ASSERT_EQ(body["lines"].size(), 2u);
  // A journal line carries both sides, with 0 for the unused one, unlike the lines of a
  // two-account voucher, which name one side only.
  EXPECT_EQ(body["lines"][0], (Json{{"account_id", "power"}, {"debit", 100}, {"credit", 0}}));
  EXPECT_EQ(body["lines"][1], (Json{{"account_id", "cash"}, {"debit", 0}, {"credit", 100}}));

  // typing one side of a line empties the other
  f.lineCredit(0)->setText(u"250"_s);
  f.lineDebit(0)->clear();
  QTest::keyClicks(f.lineDebit(0), u"250"_s);
  EXPECT_TRUE(f.lineCredit(0)->text().isEmpty());
  // Setting the text from code leaves the debit of 250 in place, which is how the test reaches a
  // line with both sides filled; typing would have emptied the other field.
  f.lineCredit(0)->setText(u"5"_s);
  EXPECT_EQ(f.check().problem, u"Each line is either a debit or a credit"_s);

  // removing a line keeps the others' choices and amounts
  f.lineCredit(0)->clear();
  f.removeLine(0);
  ASSERT_EQ(f.lineCount(), 2);
  EXPECT_EQ(f.lineCredit(0)->text(), u"100");
}

TEST(VoucherForm, TwoAccountVouchersPutTheDebitFirst) {
  // One voucher and what is expected of it. A null "other" leaves that picker untouched, and when
  // a problem is expected the lines are not compared.
  struct Case {
    const char *type;
    const char *money;
    const char *other;
    const char *amount;
    std::optional<QString> problem;
    Json lines;
  };
  // The money account is debited in a receipt but credited in a payment or a contra, and the debit
  // goes first either way. A payment of 100.50 from the bank for power therefore sends power with
  // debit 100.5, then bank with credit 100.5. Text that isn't a number, such as "1.2.3", is
  // treated like an empty amount, while 10.125 is a number with one decimal too many.
  const Case cases[] = {
      {"receipt", "cash", "fees", "100", {}, Json::array({{{"account_id", "cash"}, {"debit", 100}}, {{"account_id", "fees"}, {"credit", 100}}})},
      {"payment", "bank", "power", "100.50", {}, Json::array({{{"account_id", "power"}, {"debit", 100.5}}, {{"account_id", "bank"}, {"credit", 100.5}}})},
      {"contra", "cash", "bank", "500", {}, Json::array({{{"account_id", "bank"}, {"debit", 500}}, {{"account_id", "cash"}, {"credit", 500}}})},
      {"receipt", "cash", "fees", "0", u"Enter the amount"_s, {}},
      {"receipt", "cash", "fees", "", u"Enter the amount"_s, {}},
      {"receipt", "cash", "fees", "1.2.3", u"Enter the amount"_s, {}},
      {"receipt", "cash", "fees", "10.125", u"Amounts can have at most two decimals"_s, {}},
      {"receipt", "cash", nullptr, "10", u"Pick both accounts"_s, {}},
  };
  for (const Case &c : cases) {
    VoucherForm f(QString::fromLatin1(c.type), chart());
    pick(f, u"moneyPicker"_s, QString::fromLatin1(c.money));
    if (c.other) pick(f, u"otherPicker"_s, QString::fromLatin1(c.other));
    f.amountField()->setText(QString::fromLatin1(c.amount));
    f.referenceField()->setText(u"   "_s);
    f.narrationField()->setPlainText(u"  "_s);
    const auto out = f.check();
    EXPECT_EQ(out.problem, c.problem) << c.type << " " << c.amount;
    if (c.problem) continue;
    EXPECT_EQ(out.body["lines"], c.lines) << c.type;
    // A reference of blanks is sent as null, but the narration goes out exactly as typed.
    EXPECT_TRUE(out.body["reference"].is_null());
    EXPECT_EQ(out.body["narration"], "  ");
  }

  // no cash or bank account at all
  VoucherForm empty(u"receipt"_s, {});
  EXPECT_EQ(empty.findChild<KvPicker *>(u"moneyPicker"_s)->shownText(), u"No cash or bank account yet");
  EXPECT_EQ(empty.check().problem, u"Pick both accounts"_s);

  // switching the type keeps the cash account and the amount, not the other account
  VoucherForm f(u"receipt"_s, chart());
  pick(f, u"moneyPicker"_s, u"bank"_s);
  pick(f, u"otherPicker"_s, u"fees"_s);
  f.amountField()->setText(u"75"_s);
  f.setType(u"payment"_s);
  EXPECT_EQ(f.amountField()->text(), u"75");
  EXPECT_EQ(f.check().problem, u"Pick both accounts"_s);
  EXPECT_EQ(f.findChild<QPushButton *>(u"voucherSave"_s)->text(), u"Save payment");
  // a contra whose From becomes its To
  f.setType(u"contra"_s);
  // Cash is picked as To while From is still the bank, and only then is From moved to cash, so the
  // clash arises from changing the first picker after the second.
  pick(f, u"otherPicker"_s, u"cash"_s);
  pick(f, u"moneyPicker"_s, u"cash"_s);
  EXPECT_EQ(f.check().problem, u"Pick two different accounts"_s);
}

TEST(Vouchers, TextsOfTheList) {
  EXPECT_EQ(entryCount(1), u"1 entry");
  EXPECT_EQ(entryCount(0), u"0 entries");
  EXPECT_EQ(entryCount(12), u"12 entries");
  // The filter is filled by position: from, search text, source, to, voucher type. The summary has
  // its own order, with the search text trimmed, quoted and last.
  EXPECT_EQ(filterSummary({u"2026-04-01"_s, u"  rent "_s, u"manual"_s, u"2026-12-29"_s, u"payment"_s}),
            u8Vouchers("01 Apr 2026 to 29 Dec 2026 · Payment · By hand · \"rent\""));
  // The empty source and type leave no parameter behind, the search text is trimmed, and its
  // ampersand is escaped so that it can't start a new parameter.
  EXPECT_EQ(entriesPath({u"2026-04-01"_s, u" a&b "_s, {}, u"2026-12-29"_s, {}}, 50),
            u"/api/erp/ledger/entries?from=2026-04-01&to=2026-12-29&q=a%26b&limit=50");
  const Json automatic{{"automatic", true}, {"source_label", "Fee payment · R-1"}};
  const Json reversed{{"reversed", true}};
  const Json reversal{{"reverses_id", "e1"}};
  const Json hand{{"automatic", false}};
  EXPECT_EQ(entryOrigin(automatic), u8Vouchers("Automatic · Fee payment · R-1"));
  EXPECT_EQ(entryOrigin(reversal), u"Reversal");
  EXPECT_EQ(entryOrigin(hand), u"Entered by hand");
  // Each of three marks alone rules out a reversal: made automatically, already reversed, or being
  // a reversal itself. A missing mark counts as not set, which is why the other samples carry just
  // one key.
  EXPECT_FALSE(reversible(automatic));
  EXPECT_FALSE(reversible(reversed));
  EXPECT_FALSE(reversible(reversal));
  EXPECT_TRUE(reversible(hand));
  // The export has one row for each line of an entry, not for each entry, so this single entry
  // gives two rows that share its number and date.
  const auto csv = exportRows({Json{{"entry_no", 7}, {"entry_date", "2026-05-02"}, {"voucher_type", "adjust"}, {"narration", "x"},
                                    {"lines", Json::array({{{"account_code", "1001"}, {"account_name", "Cash"}, {"debit", "12.50"}, {"credit", 0}},
                                                           {{"account_code", "4001"}, {"account_name", "Fees"}, {"debit", 0}, {"credit", 12.5}}})}}});
  ASSERT_EQ(csv.size(), 2);
  // The last two columns are debit and credit, and a zero side is left blank. An amount that
  // arrives as text keeps its form, "12.50", while the number 12.5 is written without the extra
  // zero.
  EXPECT_EQ(csv[0], (QStringList{u"7"_s, u"2026-05-02"_s, u""_s, u"x"_s, u""_s, u"Voucher"_s, u"1001 Cash"_s, u"12.50"_s, u""_s}));
  EXPECT_EQ(csv[1].mid(7), (QStringList{u""_s, u"12.5"_s}));
}

// Gives each test a signed-in window on a fake transport. A test calls serve() before open(),
// because opening the screen already reads the list.
struct VouchersScreenTest : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    // The window is destroyed only after TearDown, so pending work and deferred deletes are
    // finished here while it still exists.
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // `total` entries in all; the reply holds as many as the limit asks for, up to `cap`.
  void serve(int total, int cap = 1000000) {
    // The handler in place is copied into the new one before being replaced, so requests outside
    // the ledger still get their usual answers.
    sw.fake->handler = [base = sw.fake->handler, total, cap](const HttpRequest &r) -> test::Scripted {
      const QString path = FakeTransport::pathOf(r);
      if (path.startsWith(u"/api/erp/ledger/accounts"))
        return {200, QByteArray::fromStdString(Json{{"items", Json::array()}}.dump())};
      if (!path.startsWith(u"/api/erp/ledger/entries")) return base(r);
      // With a total of 130 and a cap of 80, a request for 130 gets 80 entries while "total" still
      // says 130, which is how a short reply can be noticed.
      const int limit = std::min(cap, QUrlQuery(QUrl(path).query()).queryItemValue(u"limit"_s).toInt());
      Json items = Json::array();
      // Entry numbers fall as the index rises, so the highest comes first. Index 1 is marked
      // automatic and index 2 reversed, so of the first three only e0 can be reversed.
      for (int i = 0; i < std::min(limit, total); ++i)
        items.push_back(Json{{"id", "e" + std::to_string(i)}, {"entry_no", total - i}, {"entry_date", "2026-05-01"}, {"voucher_type", "payment"},
                             {"narration", ""}, {"amount", 10}, {"automatic", i == 1}, {"reversed", i == 2},
                             {"lines", Json::array({{{"account_code", "5101"}, {"debit", 10}}, {{"account_code", "1001"}, {"credit", 10}}})}});
      return {200, QByteArray::fromStdString(Json{{"items", items}, {"total", total}}.dump())};
    };
  }
  // The window is the screen's parent and deletes it, so tests don't. The first read has been
  // answered by the time this returns.
  VouchersScreen *open() {
    auto *v = new VouchersScreen(&sw.window);
    v->resize(900, 700);
    v->show();
    wait();
    return v;
  }
  // Settles many times because one answer can lead to further work, then flushes, so that later
  // searches find only the parts now on the screen.
  static void wait(int rounds = 40) {
    for (int i = 0; i < rounds; ++i) settle(1);
    flush();
  }
  // Requests are kept in the order they were sent, so the first path is the opening read and the
  // last is the latest.
  QStringList listPaths() const {
    QStringList out;
    for (const HttpRequest &r : sw.fake->requests)
      if (FakeTransport::pathOf(r).startsWith(u"/api/erp/ledger/entries")) out << FakeTransport::pathOf(r);
    return out;
  }
};

// Without a button the result is a null string, which compares equal to an empty one.
QString moreText(VouchersScreen *v) {
  auto *b = v->findChild<QPushButton *>(u"showMore"_s);
  return b ? b->text() : QString();
}

TEST_F(VouchersScreenTest, MoreIsReadAgainFromTheStartFiftyAtATime) {
  // Of 130 entries the first read shows 50 and leaves 80, so 50 more are offered; after 100 there
  // are 30 left; a limit of 150 covers them all and the button goes.
  serve(130);
  auto *v = open();
  EXPECT_EQ(moreText(v), u"Show 50 more");
  EXPECT_EQ(v->findChild<QLabel *>(u"entryCount"_s)->text(), u"130 entries");
  v->showMore();
  wait();
  EXPECT_EQ(moreText(v), u"Show 30 more");
  v->showMore();
  wait();
  EXPECT_EQ(moreText(v), QString());
  const QStringList paths = listPaths();
  ASSERT_GE(paths.size(), 3);
  EXPECT_TRUE(paths[0].endsWith(u"&limit=50"));
  EXPECT_TRUE(paths[1].endsWith(u"&limit=100"));
  EXPECT_TRUE(paths[2].endsWith(u"&limit=150"));
  EXPECT_FALSE(paths[1].contains(u"offset"));
}

TEST_F(VouchersScreenTest, OnlyHandMadeEntriesOfferReverseAndAnUnappliedFilterChangesNothing) {
  serve(3);
  auto *v = open();
  // The reverse button is looked for in opened entries, so all three are opened first.
  for (const char *id : {"e0", "e1", "e2"}) v->toggle(QString::fromLatin1(id));
  flush();
  // e1 came from another module, e2 is already reversed
  EXPECT_EQ(v->findChildren<QPushButton *>(u"reverseEntry"_s).size(), 1);
  const QString summary = v->findChild<QLabel *>(u"filterSummary"_s)->text();
  const auto sent = listPaths().size();
  // This changes only the values being edited. The summary and the list follow the applied ones,
  // which change with apply() below.
  v->setEdited(u"2026-05-01"_s, u"2026-05-31"_s, u"receipt"_s, u"manual"_s);
  // Gives a read that shouldn't happen the time to show up before the requests are counted.
  wait(10);
  EXPECT_EQ(v->findChild<QLabel *>(u"filterSummary"_s)->text(), summary);
  EXPECT_EQ(listPaths().size(), sent);
  v->apply();
  wait();
  EXPECT_EQ(v->findChild<QLabel *>(u"filterSummary"_s)->text(), u8Vouchers("01 May 2026 to 31 May 2026 · Receipt · By hand"));
  EXPECT_TRUE(listPaths().back().contains(u"voucher_type=receipt&source=manual&limit=50"));
  // the open entries stay open through the reload
  EXPECT_EQ(v->findChildren<QPushButton *>(u"reverseEntry"_s).size(), 1);
}

TEST_F(VouchersScreenTest, AnExportTheServerCutsShortSaysSoInTheFileAndOnScreen) {
  // Installed before the export runs, so the file lands in the fake's list instead of the system's
  // share sheet.
  auto fakes = test::installFakePlugins();
  serve(130, 80);
  auto *v = open();
  test::run(v->exportEntries());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const QStringList lines = QString::fromUtf8(fakes.share->shared.front().bytes).split(u'\n', Qt::SkipEmptyParts);
  // One heading row, two rows for each of the 80 entries and the closing note make 162 lines.
  EXPECT_EQ(lines.size(), 1 + 80 * 2 + 1);
  EXPECT_EQ(lines.back(), u"First 80 of 130 entries");
  EXPECT_EQ(lastSnack(), u"Exported the first 80 of 130 entries");
  // The export asks for the whole total of 130 at once, not just for the 50 entries on the screen.
  EXPECT_TRUE(listPaths().back().endsWith(u"&limit=130"));
}

TEST_F(VouchersScreenTest, NoEntriesNoExport) {
  serve(0);
  auto *v = open();
  EXPECT_TRUE(v->exportAction()->isHidden());
  EXPECT_EQ(v->findChild<QLabel *>(u"entryCount"_s)->text(), u"0 entries");
  bool noted = false;
  // The screen may hold several notes, so the sentence is looked for in each of them.
  for (Note *note : v->findChildren<Note *>()) noted |= note->text() == u"No entries in this period.";
  EXPECT_TRUE(noted);
}

} // namespace
} // namespace kavrel::finance_ledger

namespace kavrel::finance_ledger {
namespace {

// Dr 1e23 against Cr 5e23 once cast both to the same wrapped paise and passed as balanced.
TEST_F(VouchersScreenTest, AmountsPastTheBoundOfMoneyAreToldAndNothingIsSent) {
  auto *f = new VoucherForm(u"journal"_s, chart(), &sw.window);
  f->show();
  pick(*f, u"lineAccount"_s, u"power"_s, 0);
  pick(*f, u"lineAccount"_s, u"cash"_s, 1);
  // In paise these would be 1e25 and 5e25, far beyond the roughly 9.2e18 a 64-bit integer can
  // hold, so the bound has to be tested before any conversion.
  f->lineDebit(0)->setText(u"100000000000000000000000"_s);
  f->lineCredit(1)->setText(u"500000000000000000000000"_s);
  const QString sentence = u8Vouchers("Amounts must be less than ₹1,00,00,00,00,00,000");
  EXPECT_EQ(f->check().problem, sentence);
  EXPECT_FALSE(f->balanced());
  test::run(f->submit());
  // submit() stops at the same check and keeps its sentence as the form's error.
  EXPECT_EQ(f->error(), sentence);
  // the largest amount there is still balances and goes
  f->lineDebit(0)->setText(u"9999999999999.99"_s);
  f->lineCredit(1)->setText(u"9999999999999.99"_s);
  EXPECT_TRUE(f->balanced());
  EXPECT_FALSE(f->check().problem);

  VoucherForm receipt(u"receipt"_s, chart(), &sw.window);
  pick(receipt, u"moneyPicker"_s, u"cash"_s);
  pick(receipt, u"otherPicker"_s, u"fees"_s);
  // Exactly the bound, which is already too much: amounts must be less than it.
  receipt.amountField()->setText(u"10000000000000"_s);
  test::run(receipt.submit());
  EXPECT_EQ(receipt.error(), sentence);
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(FakeTransport::pathOf(r).startsWith(u"/api/erp/ledger/entries"));
  // The window is the form's parent; deleting the form here also takes it off the window's list of
  // children, so it isn't deleted twice.
  delete f;
}

} // namespace
} // namespace kavrel::finance_ledger
