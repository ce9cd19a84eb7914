// The books against the stand-in: the year's entries listed, a balanced receipt typed and
// posted, a hand-made entry reversed, every matching entry exported (not only the ones shown),
// and the seeded books balancing.
#include "core/app_state.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "e2e/switchable_transport.h"
#include "features/common/app_scope.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/finance_ledger/ledger_common.h"
#include "features/finance_ledger/vouchers_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::finance_ledger;

namespace {

// A page stack of one page over the window.
struct OnePageStack : Navigator {
  // Must be set before the first push, which reads its size and makes it the page's parent.
  QWidget *window = nullptr;
  // Turns null by itself once the page is destroyed, so a later pop or popToRoot finds nothing to
  // delete.
  QPointer<QWidget> top;
  void push(QWidget *page) override {
    page->setParent(window);
    page->resize(window->size());
    page->show();
    top = page;
  }
  bool canPop(const QWidget *) const override { return true; }
  // Accepts the page itself or any widget inside it, so a form nested in the page can close the
  // whole page; a widget from elsewhere is ignored. Deletion waits for the event loop, so a page
  // may pop itself from within its own click handler.
  void pop(QWidget *w) override {
    if (top && (top == w || top->isAncestorOf(w))) top->deleteLater();
  }
  void popToRoot() override {
    if (top) top->deleteLater();
  }
};

class LedgerE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    stack.window = &window;
    scope->navigator = &stack;
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
    // The last snack outlives a test, so one left from earlier could otherwise satisfy a check
    // here.
    clearLastSnack();
  }
  // The window owns the screen through Qt parenting; callers must not delete it.
  VouchersScreen *openVouchers() {
    auto *v = new VouchersScreen(&window);
    v->resize(window.size());
    v->show();
    return v;
  }
  // True once a list is in and no load is running. It cannot tell an old list from a new one, so
  // waits after a change also compare the total.
  static bool settled(VouchersScreen *v) { return v->reply() && !v->ledgerBusy(); }
  test::FakePlugins fakes;
  // Declared before app, as dir is, so both outlive the AppState that was given a pointer to one
  // and the path of the other. The window comes after app and is destroyed before it.
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  OnePageStack stack;
  AppScope *scope = new AppScope;
};

// Picks an entry as a user would: setCurrentIndex alone does not emit activated, so the signal is
// sent by hand. A failed ASSERT leaves only this helper, and the calling test runs on.
void choose(QWidget *in, const QString &pickerName, int index) {
  auto *p = in->findChild<KvPicker *>(pickerName);
  ASSERT_TRUE(p) << pickerName.toStdString();
  ASSERT_GT(p->combo()->count(), index);
  p->combo()->setCurrentIndex(index);
  Q_EMIT p->combo()->activated(index);
}

// Gives null while no visible dialog has the name, so it can be polled inside waitUntil; hidden
// dialogs are passed over.
QDialog *shownDialog(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *x = qobject_cast<QDialog *>(w); x && x->objectName() == name && x->isVisible()) return x;
  return nullptr;
}

TEST_F(LedgerE2e, TheSeededBooksBalanceAndTheYearIsListed) {
  const std::vector<Json> accounts = test::run(loadAccounts(app->session().client));
  ASSERT_GT(accounts.size(), 30u);
  // Each balance is rounded to whole paise before adding, so 1250.50 counts as 125050 and
  // floating-point dust cannot build up. Balances are signed, so equal debits and credits sum to
  // exactly 0.
  qint64 paise = 0;
  int cashBank = 0;
  for (const Json &a : accounts) {
    paise += qint64(std::llround(n(a, "balance") * 100));
    if (a.value("is_cash_bank", false) == true) ++cashBank;
  }
  EXPECT_EQ(paise, 0) << "the trial balance of the seeded books";
  EXPECT_GE(cashBank, 3);

  auto *v = openVouchers();
  ASSERT_TRUE(waitUntil([&] { return settled(v); }));
  const qint64 total = qint64(n(*v->reply(), "total"));
  // More than one page is needed, or there would be no further entries for showMore to fetch.
  EXPECT_GT(total, 50);
  EXPECT_EQ(rows(*v->reply(), "items").size(), 50u);
  EXPECT_TRUE(shownTexts(v).contains(entryCount(total)));
  EXPECT_TRUE(shownTexts(v).contains(u"Show 50 more"_s));
  EXPECT_FALSE(v->exportAction()->isHidden());
  v->showMore();
  // Waits for more than 50 rows rather than 100, because the year may hold fewer than 100 entries
  // even though the limit is now 100.
  ASSERT_TRUE(waitUntil([&] { return settled(v) && rows(*v->reply(), "items").size() > 50; }));
  EXPECT_EQ(v->rowLimit(), 100);
}

TEST_F(LedgerE2e, AReceiptIsPostedReversedAndEveryEntryExported) {
  auto *v = openVouchers();
  // The accounts are awaited as well, since the form's picker needs at least one entry to choose.
  ASSERT_TRUE(waitUntil([&] { return settled(v) && !v->accounts().empty(); }));
  const qint64 before = qint64(n(*v->reply(), "total"));

  // The task is already under way when compose returns: the form appears without test::run, which
  // is called only after the save to see the task through to its end.
  auto composing = v->compose(u"receipt"_s);
  VoucherForm *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<VoucherForm *>()) != nullptr; }));
  choose(form, u"otherPicker"_s, 0);
  // Three decimals must be refused. The error is read straight after the click with no wait, so
  // the check has to happen in the form itself, which stays open for the corrected amount.
  form->amountField()->setText(u"1250.505"_s);
  form->narrationField()->setPlainText(u"Sale of old newspapers"_s);
  form->findChild<QPushButton *>(u"voucherSave"_s)->click();
  EXPECT_EQ(form->error(), u"Amounts can have at most two decimals"_s); // nothing sent
  form->amountField()->setText(u"1250.50"_s);
  form->findChild<QPushButton *>(u"voucherSave"_s)->click();
  test::run(std::move(composing));
  EXPECT_TRUE(lastSnack().startsWith(u"Receipt voucher "_s) && lastSnack().endsWith(u" saved"_s)) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return settled(v) && qint64(n(*v->reply(), "total")) == before + 1; }));
  // The newest entry comes first. This is a copy, so it keeps the state before the reversal when
  // the list is read again.
  const Json posted = rows(*v->reply(), "items").front();
  EXPECT_EQ(s(posted, "narration"), u"Sale of old newspapers");
  // 1250.5 has an exact binary form, so comparing doubles for equality is sound here.
  EXPECT_EQ(n(posted, "amount"), 1250.5);
  const auto lines = rows(posted, "lines");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(n(lines[0], "debit"), 1250.5);
  EXPECT_EQ(n(lines[1], "credit"), 1250.5);

  // the new entry was made by hand, so it can be reversed
  ASSERT_TRUE(reversible(posted));
  // Opens the entry's row, where the reverse button is then looked up.
  v->toggle(s(posted, "id"));
  ASSERT_TRUE(v->findChild<QPushButton *>(u"reverseEntry"_s));
  // Stays pending until the confirm dialog is answered, so the click on confirmOk must come before
  // test::run.
  auto reversing = v->reverse(posted);
  QDialog *d = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (d = shownDialog(u"confirmDialog"_s)) != nullptr; }));
  d->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(reversing));
  EXPECT_TRUE(lastSnack().startsWith(u"Reversed with entry "_s)) << lastSnack().toStdString();
  // A reversal adds an entry instead of removing one: the receipt and its reversal make two more
  // than before.
  ASSERT_TRUE(waitUntil([&] { return settled(v) && qint64(n(*v->reply(), "total")) == before + 2; }));
  const auto items = rows(*v->reply(), "items");
  // Looked up by id because the reversing entry has taken the front place.
  const auto original = std::find_if(items.begin(), items.end(), [&](const Json &e) { return e["id"] == posted["id"]; });
  ASSERT_NE(original, items.end());
  EXPECT_EQ((*original)["reversed"], true);
  EXPECT_FALSE(reversible(*original));
  EXPECT_EQ(s(items.front(), "reverses_id"), s(posted, "id"));

  // the file holds every matching entry, not only the 50 shown
  auto exporting = v->exportEntries();
  test::run(std::move(exporting));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const auto &file = fakes.share->shared.front();
  EXPECT_EQ(file.fileName, u"vouchers-"_s + fyStartIso() + u"-to-"_s + todayIso() + u".csv"_s);
  const QStringList csv = QString::fromUtf8(file.bytes).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(csv.front(), u"No.,Date,Type,Narration,Reference,Source,Account,Debit,Credit");
  // The CSV has a row per account line, so one voucher spans several rows. Collecting the distinct
  // numbers of the first column, from row 1 to skip the header, counts the receipt's two lines
  // once.
  QSet<QString> numbers;
  for (qsizetype i = 1; i < csv.size(); ++i) numbers.insert(csv[i].section(u',', 0, 0));
  EXPECT_EQ(qint64(numbers.size()), before + 2);
  // The two adjacent commas are the empty Reference column between Narration and Source.
  EXPECT_TRUE(csv.join(u'\n').contains(u"Sale of old newspapers,,Voucher,"_s));
}

TEST_F(LedgerE2e, TheServerRefusesWhatDoesNotBalance) {
  const auto accounts = test::run(loadAccounts(app->session().client));
  const QString a = s(accounts.front(), "id"), b = s(accounts.back(), "id");
  // Three refusals: sides that differ by one paisa (100.01 against 100), sides that agree but
  // carry a third decimal (100.004), and a balanced pair naming an unknown account.
  const Json bodies[] = {
      Json{{"voucher_type", "journal"}, {"entry_date", ss(todayIso())}, {"narration", ""}, {"reference", nullptr},
           {"lines", Json::array({Json{{"account_id", ss(a)}, {"debit", 100.01}, {"credit", 0}}, Json{{"account_id", ss(b)}, {"debit", 0}, {"credit", 100}}})}},
      Json{{"voucher_type", "journal"}, {"entry_date", ss(todayIso())}, {"narration", ""}, {"reference", nullptr},
           {"lines", Json::array({Json{{"account_id", ss(a)}, {"debit", 100.004}, {"credit", 0}}, Json{{"account_id", ss(b)}, {"credit", 100.004}}})}},
      Json{{"voucher_type", "journal"}, {"entry_date", ss(todayIso())}, {"narration", ""}, {"reference", nullptr},
           {"lines", Json::array({Json{{"account_id", "nope"}, {"debit", 5}}, Json{{"account_id", ss(b)}, {"credit", 5}}})}}};
  for (const Json &body : bodies) {
    // Stays empty if the post is accepted, which then fails the comparison with 422.
    std::optional<int> status;
    try {
      test::run(app->session().client.post(u"/api/erp/ledger/entries"_s, body));
    } catch (const ApiError &e) {
      status = e.status;
    }
    EXPECT_EQ(status, 422) << body.dump();
  }
}

// A voucher saved again after its reply was lost is posted once.
TEST_F(LedgerE2e, AVoucherSavedAgainAfterALostReplyIsPostedOnce) {
  auto losing = std::make_shared<LosesReplies>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  // The new AppState is built while the old one still exists, so it gets a folder of its own. The
  // scope must then be pointed at the new session before a screen opens.
  app = std::make_unique<AppState>(AppState::Options{losing, &storage, dir.path() + u"/lossy"_s});
  test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
  ASSERT_EQ(app->session().stage(), SessionStage::ready);
  scope->session = &app->session();
  auto *v = openVouchers();
  ASSERT_TRUE(waitUntil([&] { return v->reply() && !v->ledgerBusy() && !v->accounts().empty(); }));
  const qint64 before = qint64(n(*v->reply(), "total"));
  auto composing = v->compose(u"receipt"_s);
  VoucherForm *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<VoucherForm *>()) != nullptr; }));
  choose(form, u"otherPicker"_s, 0);
  form->amountField()->setText(u"740.00"_s);
  form->narrationField()->setPlainText(u"Hall hire for the district quiz"_s);
  // Armed only now, so that sign-in and the first list load keep their replies and the loss falls
  // on the save.
  losing->pathEnd = u"/api/erp/ledger/entries"_s;
  losing->toLose = 1;
  auto *save = form->findChild<QPushButton *>(u"voucherSave"_s);
  save->click();
  ASSERT_TRUE(waitUntil([&] { return form->error().has_value(); }));
  EXPECT_EQ(losing->lost, 1);
  // A click on a disabled button does nothing, so the second save has to wait until the button is
  // enabled again.
  ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
  save->click();
  test::run(std::move(composing));
  // Accepts more than one new entry, so a double posting ends the wait and fails the exact check
  // below with its count instead of timing out.
  ASSERT_TRUE(waitUntil([&] { return v->reply() && !v->ledgerBusy() && qint64(n(*v->reply(), "total")) >= before + 1; }));
  EXPECT_EQ(qint64(n(*v->reply(), "total")), before + 1);
  int named = 0;
  for (const Json &e : rows(*v->reply(), "items")) named += s(e, "narration") == u"Hall hire for the district quiz";
  EXPECT_EQ(named, 1);
}

} // namespace
