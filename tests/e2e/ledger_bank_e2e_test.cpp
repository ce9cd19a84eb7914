// The books' bank side against the stand-in: a bank line ticked off and back; a small Tally
// file previewed and then imported exactly as previewed, and not a second time; the export
// read back by the same reader; the management dashboard with one class opened.
#include "core/app_state.h"
#include "core/finance/tally_exchange.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"
#include "features/finance_ledger/bank_reconciliation_screen.h"
#include "features/finance_ledger/finance_ledger_module.h"
#include "features/finance_ledger/owner_dashboard_screen.h"
#include "features/finance_ledger/tally_screens.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::finance_ledger;

namespace {

// Fixture for these tests: each runs signed in as the principal, on fake plugins, with its screen
// built from the same kind of href the app navigates by.
class LedgerBankE2e : public SignedInTest {
protected:
  // The qualified call goes straight to StandinTest, so the sign-in has to be asked for here. The
  // fakes go in before it, and so before a screen is built.
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
  }
  // The date hook is shared state that outlives a test. Clearing it here also covers a test that
  // stopped at a failed ASSERT, so its canned date can't answer a picker in the next one.
  void TearDown() override {
    datePickHooksForTest() = {};
    StandinTest::TearDown();
  }
  // Gives nullptr when the module builds no screen for the href. Callers pass the result through
  // qobject_cast, which also yields null for another type, so their one ASSERT covers both. The
  // window becomes the parent and owns the screen; setParent hides a widget, hence the show()
  // after it.
  QWidget *route(const char *href) {
    QWidget *s = buildModuleScreen(u"principal"_s, QString::fromLatin1(href));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(window.size());
    s->show();
    return s;
  }
  test::FakePlugins fakes;
};

// Returns a copy, so the line stays usable once the screen's reply is replaced; nullopt when no
// line has the id.
std::optional<Json> lineIn(const Json &reply, const QString &id) {
  for (const Json &l : rows(reply, "lines"))
    if (s(l, "id") == id) return l;
  return std::nullopt;
}

TEST_F(LedgerBankE2e, ABankLineIsTickedOffAndBack) {
  auto *screen = qobject_cast<BankReconciliationScreen *>(route("/finance/bank-reconciliation"));
  ASSERT_TRUE(screen);
  // The account is chosen some time after the screen opens, and the statement is asked for only
  // once there is one.
  ASSERT_TRUE(waitUntil([&] { return screen->chosenAccount().has_value(); }));
  screen->showStatement();
  ASSERT_TRUE(waitUntil([&] { return screen->reply() && !screen->ledgerBusy(); })) << (screen->loadErrorText() ? screen->loadErrorText()->toStdString() : "");
  const auto pending = shownLines(*screen->reply(), true);
  ASSERT_FALSE(pending.empty()) << "the demo bank has entries still to clear";
  // The line, its id and the balance are copied out now, because ticking brings in a new reply.
  const Json line = pending.front();
  const QString id = s(line, "id");
  const double bankBefore = n(*screen->reply(), "bank_balance");
  const QString entryDay = s(line, "entry_date");
  // Answers the date picker with the entry's own day, which makes the cleared_on expected below a
  // known value.
  datePickHooksForTest().date = [entryDay](const DatePickArgs &) { return parseIsoDate(entryDay); };
  test::run(screen->tick(line));
  // Waits for the save and for the statement's reload; after the save alone the reply could still
  // be the old one.
  ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(id) && !screen->ledgerBusy(); }));
  auto after = lineIn(*screen->reply(), id);
  ASSERT_TRUE(after);
  EXPECT_EQ(s(*after, "cleared_on"), entryDay);
  // what cleared moved from "not yet" into the bank's figure
  EXPECT_NE(n(*screen->reply(), "bank_balance"), bankBefore);

  // The reloaded line is passed, not the first copy: it carries cleared_on, so this tick takes the
  // clearing back.
  test::run(screen->tick(*after));
  ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(id) && !screen->ledgerBusy(); }));
  after = lineIn(*screen->reply(), id);
  ASSERT_TRUE(after);
  EXPECT_TRUE((*after)["cleared_on"].is_null());
  // Taking the tick back must restore the exact starting balance, which also leaves the demo bank
  // as it was found.
  EXPECT_DOUBLE_EQ(n(*screen->reply(), "bank_balance"), bankBefore);
}

// Two vouchers, one good and one bad. The receipt's amounts sum to zero (-2500 + 2500; Tally
// writes debits as negative), the payment's do not (10 - 9 = 1). Only the sponsorship ledger is
// declared, so Cash in Hand has to match an account the school already has.
const char kTallyFile[] = R"(<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>
<TALLYMESSAGE><LEDGER NAME="Annual Day Sponsorship"><PARENT>Indirect Incomes</PARENT></LEDGER></TALLYMESSAGE>
<TALLYMESSAGE><VOUCHER VCHTYPE="Receipt"><GUID>e2e-tally-1</GUID><DATE>20250410</DATE><VOUCHERNUMBER>T1</VOUCHERNUMBER>
<NARRATION>Sponsorship from Sharma Traders</NARRATION>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash in Hand</LEDGERNAME><AMOUNT>-2500.00</AMOUNT></ALLLEDGERENTRIES.LIST>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Annual Day Sponsorship</LEDGERNAME><AMOUNT>2500.00</AMOUNT></ALLLEDGERENTRIES.LIST>
</VOUCHER></TALLYMESSAGE>
<TALLYMESSAGE><VOUCHER VCHTYPE="Payment"><GUID>e2e-tally-2</GUID><DATE>20250411</DATE>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash in Hand</LEDGERNAME><AMOUNT>10</AMOUNT></ALLLEDGERENTRIES.LIST>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Annual Day Sponsorship</LEDGERNAME><AMOUNT>-9</AMOUNT></ALLLEDGERENTRIES.LIST>
</VOUCHER></TALLYMESSAGE>
</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>)";

TEST_F(LedgerBankE2e, ATallyFileIsImportedAsItsDryRunShowed) {
  auto *screen = qobject_cast<TallyImportScreen *>(route("/finance/tally-import"));
  ASSERT_TRUE(screen);
  screen->takeFile(u"day-book.xml"_s, QByteArray(kTallyFile));
  ASSERT_FALSE(screen->error());
  // run(false) is the dry run and fills preview(); run(true) commits and fills done().
  test::run(screen->run(false));
  ASSERT_TRUE(screen->preview()) << (screen->error() ? screen->error()->toStdString() : "");
  const Json dry = *screen->preview();
  EXPECT_EQ(n(dry, "vouchers_to_import"), 1);
  // One side of the good voucher only: neither 5000 for both its lines nor anything from the
  // payment.
  EXPECT_EQ(n(dry, "total"), 2500);
  EXPECT_EQ(n(dry, "problem_count"), 1); // the payment does not balance
  ASSERT_EQ(rows(dry, "accounts_to_create").size(), 1u);
  // The type follows from the ledger's parent group, Indirect Incomes.
  EXPECT_EQ(s(rows(dry, "accounts_to_create")[0], "acc_type"), u"income");
  // One voucher with a problem does not block the import while another can be posted.
  EXPECT_TRUE(importAllowed(dry, screen->types(), false));

  test::run(screen->run(true));
  ASSERT_TRUE(screen->done()) << (screen->error() ? screen->error()->toStdString() : "");
  Json committed = *screen->done();
  // The committed flag is expected to differ between the two replies, so it is dropped from both
  // before they are compared whole.
  committed.erase("committed");
  Json previewed = dry;
  previewed.erase("committed");
  EXPECT_EQ(committed.dump(), previewed.dump()) << "the import posts what the dry run showed";

  // the same file again: the voucher is known and the account exists
  test::run(screen->run(false));
  ASSERT_TRUE(screen->preview());
  EXPECT_EQ(n(*screen->preview(), "vouchers_to_import"), 0);
  EXPECT_EQ(n(*screen->preview(), "already_imported"), 1);
  EXPECT_TRUE(rows(*screen->preview(), "accounts_to_create").empty());

  // a file with declarations is refused before it is sent
  screen->takeFile(u"lol.xml"_s, QByteArray("<!DOCTYPE x [<!ENTITY a \"a\">]><ENVELOPE>&a;</ENVELOPE>"));
  // No run() comes before this check: takeFile itself sets the error.
  EXPECT_TRUE(screen->error() && screen->error()->startsWith(u"The file declares"_s));
}

TEST_F(LedgerBankE2e, TheExportReadsBackAsTallyXml) {
  auto *screen = qobject_cast<TallyExportScreen *>(route("/finance/tally-export"));
  ASSERT_TRUE(screen);
  screen->companyField()->setText(u"Green Valley School"_s);
  test::run(screen->prepare());
  ASSERT_TRUE(screen->ready()) << (screen->error() ? screen->error()->toStdString() : "");
  const Json r = *screen->ready();
  // Keeps the count comparisons below from passing on an empty export.
  EXPECT_GT(n(r, "ledgers"), 10);
  const auto masters = tally::read(s(r, "masters_xml"));
  ASSERT_FALSE(masters.error) << masters.error->toStdString();
  EXPECT_EQ(masters.book.company, u"Green Valley School");
  EXPECT_EQ(qint64(masters.book.ledgers.size()), qint64(n(r, "ledgers")));
  const auto vouchers = tally::read(s(r, "vouchers_xml"));
  ASSERT_FALSE(vouchers.error);
  EXPECT_EQ(qint64(vouchers.book.vouchers.size()), qint64(n(r, "vouchers")));
  // every voucher written balances and names known accounts
  std::vector<tally::Account> known;
  // The accounts come from the exported masters alone, with the name filling both fields. A
  // voucher naming a ledger the masters lack would then show up in p.create, and an unbalanced one
  // in problemCount.
  for (const auto &l : masters.book.ledgers) known.push_back({l.name, l.name});
  const auto p = tally::plan(vouchers.book, known, {}, {});
  EXPECT_EQ(p.problemCount, 0);
  EXPECT_TRUE(p.create.empty());
}

TEST_F(LedgerBankE2e, TheDashboardOpensAClass) {
  auto *screen = qobject_cast<OwnerDashboardScreen *>(route("/finance/owner-dashboard"));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->reply() && !screen->ledgerBusy(); })) << (screen->loadErrorText() ? screen->loadErrorText()->toStdString() : "");
  const auto classes = rows(*screen->reply(), "classes");
  ASSERT_FALSE(classes.empty());
  EXPECT_GT(n(*screen->reply(), "active_students"), 100);
  EXPECT_FALSE(rows((*screen->reply())["cash_flow"], "months").empty());
  screen->toggleClass(s(classes.front(), "class_id"));
  // Declared outside the wait because each poll looks the panel up again: it may not exist at
  // first, and then loads a reply of its own.
  ClassStudents *panel = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    panel = screen->findChild<ClassStudents *>();
    return panel && panel->reply() && !panel->ledgerBusy();
  }));
  EXPECT_FALSE(panel->loadErrorText());
  // The opened list must hold as many students as the class's row on the dashboard claims.
  EXPECT_EQ(qint64(rows(*panel->reply(), "students").size()), qint64(n(classes.front(), "students")));
}

} // namespace
