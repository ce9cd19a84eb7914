// The fee administration screens on a scripted service: a fee run or late-fee run raises only
// what its trial showed, settings that could not be read cannot be saved over, a component
// list that is no list fails the load, the reason dialog waits for a long enough reason, and the
// day book paints each day's head, receipts and refunds as cards.
#include "core/values/clock.h"
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fee_run_tabs.h"
#include "features/fee_administration/fee_structure_screen.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kavrel::fees_extra {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// Fixture for the screen tests. A test scripts the fake service first, then opens a screen on the
// signed-in window, and reads what was sent from the request log of the fake. The last snack is
// cleared before each test, because it outlives a screen and a text left by one test could satisfy
// the next.
struct FeeAdminScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // Runs while the window and the fake are still alive, since members go only after TearDown. Work
  // still under way gets its turns first; then the objects handed to deleteLater are deleted by
  // name of the event, which plain event processing outside a running loop may leave waiting.
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Gives the bodies in the order they were sent, so index 2 is the third matching request. The
  // path is compared whole, query included.
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  // The window is the parent, so it owns the screen and no test deletes it. The forty turns are a
  // fixed allowance for the first load and not a check that it ended; tests that depend on the end
  // go on waiting on busy().
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40; ++i) settle(1);
    return s;
  }
};

TEST(FxShrinkable, ANarrowButtonKeepsItsCountAndAmountOnTwoLines) {
  QWidget holder;
  auto *column = new QVBoxLayout(&holder);
  const QString label = u"Raise 504 invoice(s) for ₹18,10,850"_s;
  auto *button = new QPushButton(label);
  button->setProperty("kind", u"outlined"_s);
  fxShrinkable(button);
  column->addWidget(button);
  holder.show();
  holder.resize(800, 200);
  QApplication::processEvents();
  EXPECT_EQ(button->text(), label);
  // Measured from the font in use, so the test does not hang on one machine's font. With a label
  // 300 pixels wide the holder becomes 260: too narrow for one line, wide enough for two.
  holder.resize(button->fontMetrics().horizontalAdvance(label) * 2 / 3 + 60, 200);
  QApplication::processEvents();
  EXPECT_EQ(button->text().count(u'\n'), 1) << button->text().toStdString();
  // Turning the break back into a blank must give the whole label: the break took the place of a
  // blank and no character was lost.
  EXPECT_EQ(QString(button->text()).replace(u'\n', u' '), label);
  EXPECT_EQ(button->toolTip(), label);
  holder.resize(60, 200); // not even one word a line: cut with "…"
  QApplication::processEvents();
  EXPECT_TRUE(button->text().endsWith(u"…"_s)) << button->text().toStdString();
  // Coming back from the cut text proves that the full label is kept apart from the text on the
  // button, which by now has lost characters.
  holder.resize(800, 200);
  QApplication::processEvents();
  EXPECT_EQ(button->text(), label);
}

// run(true) is the trial and run(false) the real run. The path is trial, changed choice, refused
// real run, new trial, real run, so three requests go out in all.
TEST_F(FeeAdminScreens, TheRealFeeRunSendsExactlyWhatTheTrialShowed) {
  const QString path = u"/api/payments/fee-structures/generate"_s;
  // The capture copies the old handler before the new one is assigned, so base is the earlier
  // script and still answers every other path.
  sw.fake->handler = [base = sw.fake->handler, path](const HttpRequest &r) -> test::Scripted {
    if (FakeTransport::pathOf(r) != path) return base(r);
    const Json b = FakeTransport::bodyOf(r);
    // The flag is echoed from the request, so one handler serves both runs and the reply shows
    // which of them was asked for.
    const Json reply{{"dry_run", b["dry_run"]}, {"created", 2}, {"total_amount", 4000}, {"invoices", Json::array()}};
    return {200, QByteArray::fromStdString(reply.dump())};
  };
  auto *tab = open<GenerateTab>();
  tab->setInputs({{u"y1"_s, u"2026-27"_s, {}, true, u"2026-04-01"_s, u"2027-03-31"_s}}, {{u"k1"_s, u"Class 1"_s, {}, false, {}, {}}}, {}, true);
  // The year is filled in from the inputs before anything is chosen. Changing a copy of the choice
  // therefore keeps the year and sets only the class.
  EXPECT_EQ(tab->choice().year, u"y1");
  RunChoice c = tab->choice();
  c.klass = u"k1"_s;
  tab->setChoice(c);
  run(tab->run(true));
  ASSERT_TRUE(tab->lastReply());
  EXPECT_TRUE(isTrialReply(*tab->lastReply()));
  ASSERT_TRUE(tab->findChild<QPushButton *>(u"runReal"_s));
  // any change of the choices drops the trial and its Raise button
  c.klass.clear();
  tab->setChoice(c);
  EXPECT_FALSE(tab->lastReply());
  // The reply is gone at once, but the button is looked for only after the screen has had turns to
  // rebuild itself.
  settle(2);
  EXPECT_FALSE(tab->findChild<QPushButton *>(u"runReal"_s));
  // The one request counted here is the trial from before; the refused run must leave the count at
  // 1.
  run(tab->run(false));
  EXPECT_EQ(bodies("POST", path).size(), 1u) << "a real run with no trial sends nothing";
  // trial again, then the real run: the same parameters with dry_run false
  c.klass = u"k1"_s;
  c.due = u"2026-12-20"_s;
  tab->setChoice(c);
  run(tab->run(true));
  run(tab->run(false));
  const auto sent = bodies("POST", path);
  ASSERT_EQ(sent.size(), 3u);
  // Index 0 is the first trial, 1 the second and 2 the real run. The expected body is the second
  // trial with one flag turned, and comparing the dumps also catches a key that was added, dropped
  // or moved.
  Json expected = sent[1];
  expected["dry_run"] = false;
  EXPECT_EQ(sent[2].dump(), expected.dump());
  EXPECT_EQ(sent[2]["class_id"], "k1");
  EXPECT_FALSE(isTrialReply(*tab->lastReply()));
}

// A deposit that is no amount (past the bound of money, a word, below zero) says why under the
// field, and the page sends nothing.
TEST_F(FeeAdminScreens, AnImprestAmountThatIsNoAmountIsToldAndNotSent) {
  sw.fake->reply("GET", u"/api/payments/imprest/st1"_s, 200, Json{{"balance", 0}, {"entries", Json::array()}});
  // Built by hand because this page takes a student id before its parent, which open() does not
  // pass. The same forty turns let the statement load.
  auto *page = new ImprestStatementPage(u"st1"_s, &sw.window);
  page->resize(900, 700);
  page->show();
  for (int i = 0; i < 40; ++i) settle(1);
  auto *problem = page->findChild<QLabel *>(u"imprestAmountProblem"_s);
  ASSERT_TRUE(problem);
  // The first amount is 1 with twenty zeros, while the bound in its sentence is 1 with thirteen,
  // written in Indian grouping: the last three digits, then pairs.
  const std::pair<QString, QString> cases[] = {{u"100000000000000000000"_s, u"Amount must be less than ₹1,00,00,00,00,00,000"_s},
                                               {u"six"_s, u"Amount must be a number"_s},
                                               {u"-5"_s, u"Amount cannot be negative"_s}};
  for (const auto &[typed, sentence] : cases) {
    page->amountField()->setText(typed);
    EXPECT_TRUE(problem->isVisible()) << typed.toStdString();
    EXPECT_EQ(problem->text(), sentence);
    EXPECT_FALSE(page->canSave());
    // Calls add() directly, past any disabled button, so the page's own refusal is what is tested.
    // The log is never emptied, so a request from an earlier case would fail here too.
    run(page->add());
    EXPECT_TRUE(bodies("POST", u"/api/payments/imprest/st1"_s).empty());
  }
  // The field still holds "-5" and its message from the last case, so this also shows that a good
  // amount takes the message away.
  page->amountField()->setText(u"500"_s);
  EXPECT_FALSE(problem->isVisible());
  EXPECT_TRUE(page->canSave());
}

TEST_F(FeeAdminScreens, TheRealLateFeeRunIsForTheTrialsDate) {
  const QString path = u"/api/payments/late-fees/apply"_s;
  sw.fake->handler = [base = sw.fake->handler, path](const HttpRequest &r) -> test::Scripted {
    if (FakeTransport::pathOf(r) != path) return base(r);
    const Json b = FakeTransport::bodyOf(r);
    // Three charged and two skipped: the button below must name the 3 that will be charged, not
    // the 5 looked at.
    const Json reply{{"dry_run", b["dry_run"]}, {"charged", 3}, {"total", 600}, {"skipped", 2}, {"invoices", Json::array()}};
    return {200, QByteArray::fromStdString(reply.dump())};
  };
  auto *tab = open<LateFeesTab>();
  EXPECT_EQ(tab->asOf(), fxToday());
  // A fixed date takes the place of today's, so that the bodies sent can be compared as exact
  // text.
  tab->setAsOf(u"2026-12-01"_s);
  run(tab->run(true));
  auto *charge = tab->findChild<QPushButton *>(u"lateReal"_s);
  ASSERT_TRUE(charge);
  EXPECT_EQ(charge->text(), u"Charge 3 invoice(s), ₹600");
  // One day later is enough to drop the trial. The real run that follows sends nothing, and the
  // count stays at 1.
  tab->setAsOf(u"2026-12-02"_s);
  EXPECT_FALSE(tab->lastReply());
  run(tab->run(false));
  EXPECT_EQ(bodies("POST", path).size(), 1u);
  run(tab->run(true));
  run(tab->run(false));
  const auto sent = bodies("POST", path);
  ASSERT_EQ(sent.size(), 3u);
  // The whole text is compared: the date is that of the second trial, not the first, and nothing
  // but the two keys is sent.
  EXPECT_EQ(sent[2].dump(), R"({"as_of":"2026-12-02","dry_run":false})");
}

TEST_F(FeeAdminScreens, SettingsThatCouldNotBeReadCannotBeSavedOver) {
  sw.fake->reply("GET", u"/api/erp/settings/upi_settings"_s, 200, Json{{"value", {{"vpa", "school@okaxis"}}}});
  // A 500 means the stored value is unknown, so saving must stay shut. The 404 below means nothing
  // was stored, which is a known state and no error.
  sw.fake->reply("GET", u"/api/erp/settings/advance_discount"_s, 500, Json{{"detail", "Settings store is down."}});
  sw.fake->reply("GET", u"/api/erp/settings/gst_settings"_s, 404, Json{{"detail", "Not found"}});
  auto *s = open<FeeSettingsScreen>();
  for (int i = 0; i < 100 && s->busy(); ++i) settle(1);
  ASSERT_TRUE(s->error());
  EXPECT_FALSE(s->canSave());
  // The UPI settings themselves were read well, yet their save is refused too: one failed read
  // blocks the whole form.
  run(s->save(u"upi"_s));
  EXPECT_TRUE(bodies("PUT", u"/api/erp/settings/upi_settings"_s).empty());
  // once read (a missing document counts as its defaults) saving works
  sw.fake->reply("GET", u"/api/erp/settings/advance_discount"_s, 200, Json{{"value", {{"enabled", true}, {"percent", 5}}}});
  sw.fake->reply("PUT", u"/api/erp/settings/upi_settings"_s, 200, Json::object());
  run(s->reload());
  EXPECT_TRUE(s->canSave());
  EXPECT_EQ(s->form().vpa, u"school@okaxis");
  // The stored percent is the number 5; the form holds it as text.
  EXPECT_EQ(s->form().percent, u"5");
  run(s->save(u"upi"_s));
  const auto put = bodies("PUT", u"/api/erp/settings/upi_settings"_s);
  ASSERT_EQ(put.size(), 1u);
  // The payee name was not in the stored value and goes out as an empty text. The key order
  // counts, as Json keeps the order of insertion here.
  EXPECT_EQ(put[0].dump(), R"({"value":{"vpa":"school@okaxis","payee_name":""}})");
  EXPECT_EQ(lastSnack(), u"UPI saved");
}

TEST_F(FeeAdminScreens, AComponentListThatIsNoListFailsTheLoad) {
  // The answer is a 200 with valid JSON, but an object around the list. Read leniently it would
  // look like a school with no components. The two other replies are good lists, so only this one
  // can cause the error.
  sw.fake->reply("GET", u"/api/payments/fee-components?include_inactive=true"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", u"/api/payments/fee-structures"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/payments/fee-concessions?include_inactive=true"_s, 200, Json::array());
  auto *s = open<FeeStructureScreen>();
  for (int i = 0; i < 100 && s->busy(); ++i) settle(1);
  ASSERT_TRUE(s->error());
  EXPECT_EQ(*s->error(), u"Could not load the fee structure");
}

TEST_F(FeeAdminScreens, TheReasonDialogWaitsForALongEnoughReason) {
  FxReasonArgs args;
  args.minLength = 3;
  // The question is started but not waited for: run() at this point would wait for an answer that
  // nobody has given yet.
  auto asking = fxAskReason(&sw.window, u"Cancel entry"_s, u"Deposit of ₹500"_s, u"Why"_s, u"Cancel this entry?"_s, args);
  QDialog *d = nullptr;
  // The dialog appears some turns later, so it is polled for at most fifty. It is picked by name
  // and visibility, because the top-level widgets also include the main window.
  for (int i = 0; i < 50 && !d; ++i) {
    settle(1);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *x = qobject_cast<QDialog *>(w); x && x->objectName() == u"fxReasonDialog" && x->isVisible()) d = x;
  }
  ASSERT_TRUE(d);
  auto *reason = d->findChild<QLineEdit *>(u"fxReason"_s);
  auto *ok = d->findChild<QPushButton *>(u"fxReasonOk"_s);
  // Five characters typed but two after trimming, below the minimum of 3. The next text has three
  // left and passes, and the answer comes back trimmed.
  reason->setText(u"ab   "_s);
  EXPECT_FALSE(ok->isEnabled());
  reason->setText(u"abc  "_s);
  EXPECT_TRUE(ok->isEnabled());
  ok->click();
  const auto answer = run(std::move(asking));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reason, u"abc");
  // The arguments set only a minimum length and asked for no amount, so the amount is empty.
  EXPECT_EQ(answer->amount, u"");
}

} // namespace
} // namespace kavrel::fees_extra

namespace kavrel::fees_extra {
namespace {

TEST_F(FeeAdminScreens, TheGstReportDrawsItsLinesAndGroupsAtEveryWidth) {
  // The HSN code is null on purpose, so the drawing has to cope with a line that lacks it.
  const Json line{{"invoice_no", "INV/1"}, {"date", "2026-10-31"}, {"student", "Asha"}, {"item", "Transport Fee"}, {"hsn_sac", nullptr},
                  {"rate", 18}, {"taxable_value", 100}, {"cgst", 9}, {"sgst", 9}, {"total", 118}};
  const Json group{{"key", "18"}, {"lines", 1}, {"taxable_value", 100}, {"cgst", 9}, {"sgst", 9}, {"total", 118}};
  const Json report{{"from", "2026-04-01"}, {"to", "2026-12-29"}, {"lines", {line, line}}, {"total", group}, {"missing_hsn", 2},
                    {"by_rate", {group}}, {"by_hsn", {group}}};
  sw.fake->handler = [base = sw.fake->handler, report](const HttpRequest &r) -> test::Scripted {
    // Matched by its beginning, because the query follows in the same path text.
    if (FakeTransport::pathOf(r).startsWith(u"/api/payments/gst-report"_s)) return {200, QByteArray::fromStdString(report.dump())};
    if (FakeTransport::pathOf(r) == u"/api/erp/settings/gst_settings") return {404, QByteArray("{\"detail\":\"Not found\"}")};
    return base(r);
  };
  auto *s = open<GstReportScreen>();
  for (int i = 0; i < 100 && s->busy(); ++i) settle(1);
  ASSERT_TRUE(s->reply()) << (s->error() ? s->error()->toStdString() : "");
  // One desktop and one phone width. grab() makes the screen paint itself, so the drawing code for
  // both layouts runs; the looks are not compared.
  for (int width : {1280, 390}) {
    s->resize(width, 800);
    settle(5);
    EXPECT_FALSE(s->grab().isNull());
  }
  EXPECT_TRUE(s->findChild<QPushButton *>(u"gstOpenSettings"_s));
}

TEST_F(FeeAdminScreens, TheDayBookPaintsEachDayWithItsReceiptsAndRefunds) {
  // The first day has two receipts and a refund, the second has none. As cards that is head, two
  // receipts, refund, head: the five rows counted below. Empty texts are placed where a fallback
  // must show.
  const Json book = Json::parse(R"({"from":"2026-10-30","to":"2026-10-31","collected":1500,"refunded":200,"net":1300,
    "cash_in_hand":500,"receipt_count":2,"by_method":{"cash":500,"upi":1000},
    "days":[{"date":"2026-10-30","collected":1500,"refunded":200,"cash_in_hand":500,"by_method":{"cash":500,"upi":1000},
             "receipts":[{"receipt_no":"R/1","student":"Asha","for":"Tuition","source":"fee","method":"upi","reference":"UTR9","amount":1000},
                         {"receipt_no":"","student":"","for":"Admission","source":"admission","method":"cash","amount":500}],
             "refunds":[{"refund_no":"","student":"Ravi","reason":"","method":"cash","amount":200}]},
            {"date":"2026-10-31","collected":0,"refunded":0,"cash_in_hand":0,"receipts":[],"refunds":[]}]})");
  // Shared with the handler, so that putting a new value into it later changes the next answer
  // without a new handler.
  auto reply = std::make_shared<Json>(book);
  sw.fake->handler = [base = sw.fake->handler, reply](const HttpRequest &r) -> test::Scripted {
    if (FakeTransport::pathOf(r).startsWith(u"/api/payments/day-book"_s)) return {200, QByteArray::fromStdString(reply->dump())};
    return base(r);
  };
  auto *s = open<FeeDayBookScreen>();
  for (int i = 0; i < 100 && s->busy(); ++i) settle(1);
  ASSERT_TRUE(s->reply()) << (s->error() ? s->error()->toStdString() : "");
  auto *list = s->findChild<CardListView *>(u"dayBookList"_s);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisibleTo(s));
  // Reads a card through the model, just as the painting delegate would get it, so no pixels are
  // needed to check the texts.
  const auto cardAt = [&](int row) { return list->model()->index(row, 0).data(cardDataRole).value<CardData>(); };
  ASSERT_EQ(list->model()->rowCount(), 5);
  const CardData head = cardAt(0), paid = cardAt(1), unnamed = cardAt(2), refund = cardAt(3);
  EXPECT_TRUE(head.title.endsWith(u" · ₹1,500 collected, ₹200 refunded"_s)) << head.title.toStdString();
  QStringList chips;
  for (const CardChip &c : head.chips) chips << c.text;
  // The methods come first, then the cash to hand over as its own chip, even though both cash
  // figures are 500 here.
  EXPECT_EQ(chips, (QStringList{u"Cash ₹500"_s, u"UPI ₹1,000"_s, u"Cash to hand over ₹500"_s}));
  EXPECT_EQ(paid.title, u"Asha");
  EXPECT_EQ(paid.pill, u"₹1,000");
  EXPECT_EQ(paid.lines, QStringList{u"Tuition · Fee"_s});
  EXPECT_EQ(paid.mutedLines, QStringList{u"R/1 · UPI UTR9"_s});
  EXPECT_EQ(unnamed.title, u"—");
  // With no receipt number a dash stands in, and with no reference the method stands alone.
  EXPECT_EQ(unnamed.mutedLines, QStringList{u"— · CASH"_s});
  // The sign is the true minus character, not the hyphen of the keyboard.
  EXPECT_EQ(refund.pill, u"−₹200");
  // "Refund" stands in twice: here for the empty reason, and in the muted line for the empty
  // refund number.
  EXPECT_EQ(refund.lines, QStringList{u"Refund"_s});
  EXPECT_EQ(refund.mutedLines, QStringList{u"Refund · CASH"_s});
  EXPECT_TRUE(refund.lineColor);
  // what a screen reader hears of a card is its texts
  EXPECT_EQ(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), paid.spoken());
  // A day without movement keeps its head card, but the part about refunds is left out when they
  // are zero.
  EXPECT_TRUE(cardAt(4).title.endsWith(u" · ₹0 collected"_s)) << cardAt(4).title.toStdString();
  EXPECT_FALSE(s->grab().isNull());

  // a range with nothing in it says so, and no cards of the last range stay
  *reply = Json::parse(R"({"collected":0,"refunded":0,"net":0,"cash_in_hand":0,"receipt_count":0,"days":[]})");
  run(s->reload());
  EXPECT_EQ(list->model()->rowCount(), 0);
  // Asked relative to the screen, so the answer is about the list being hidden and not about the
  // window.
  EXPECT_FALSE(list->isVisibleTo(s));
  bool told = false;
  for (auto *n : s->findChildren<Note *>()) told = told || n->text() == u"Nothing collected or refunded on these days.";
  EXPECT_TRUE(told);
}

} // namespace
} // namespace kavrel::fees_extra
