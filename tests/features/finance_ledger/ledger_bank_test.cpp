// Bank reconciliation, the Tally exchange and the management dashboard on a scripted service:
// what each screen sends, what it draws from the replies, and the files it refuses or cleans.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"
#include "features/finance_ledger/bank_reconciliation_screen.h"
#include "features/finance_ledger/owner_dashboard_screen.h"
#include "features/finance_ledger/tally_screens.h"
#include "support/fake_plugins.h"
#include "features/common/length_limit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using test::FakeTransport;
using test::run;
using test::ScopedWindow;
using test::settle;

// A call to a plain function, not the literal prefix of the same spelling: the bracket after the
// name makes the difference. It turns narrow text with signs such as ₹ or — into a QString by
// reading it as UTF-8.
QString u8(const char *t) { return QString::fromUtf8(t); }

// A null "active" leaves the key out altogether, so a test can tell a missing flag from one that
// is false.
Json account(const char *id, const char *name, bool cashBank, Json active = Json()) {
  Json a{{"id", id}, {"code", "10"}, {"name", name}, {"is_cash_bank", cashBank}};
  if (!active.is_null()) a["active"] = active;
  return a;
}

TEST(BankReconciliationRules, AccountsAndTheDefaultChoice) {
  const std::vector<Json> all = {account("1", "Cash in hand", true), account("2", "Main bank account", true, true),
                                 account("3", "Old bank", true, false), account("4", "Fees", false)};
  const auto offered = bankAccounts(all);
  ASSERT_EQ(offered.size(), 2u); // disabled and non-bank accounts are not offered; a missing "active" is
  // The bank account wins although the cash account comes first in the list. With nothing but cash
  // accounts, as in the next check, the first one is taken, and an empty list gives no choice
  // instead of failing.
  EXPECT_EQ(defaultBankAccount(offered), u"2");
  EXPECT_EQ(defaultBankAccount({account("1", "Cash in hand", true), account("5", "Petty CASH", true)}), u"1");
  EXPECT_FALSE(defaultBankAccount({}));
}

TEST(BankReconciliationRules, PendingLinesBodiesAndThePicker) {
  const Json reply{{"as_of", "2025-04-10"},
                   {"lines",
                    {{{"id", "a"}, {"cleared_on", nullptr}},
                     {{"id", "b"}, {"cleared_on", "2025-04-12"}},
                     {{"id", "c"}, {"cleared_on", "2025-04-10"}},
                     {{"id", "d"}}}}};
  QStringList pending;
  // Measured against the statement date of 10 April: a line cleared on that very day is settled
  // and drops out, one cleared on the 12th is still open as of the 10th, and a missing date counts
  // the same as null.
  for (const Json &l : shownLines(reply, true)) pending << s(l, "id");
  EXPECT_EQ(pending, (QStringList{u"a"_s, u"b"_s, u"d"_s})); // cleared after the date still counts as pending
  EXPECT_EQ(shownLines(reply, false).size(), 4u);
  // Both keys are sent even without values, because null is what takes an earlier date and
  // reference back off the line.
  EXPECT_EQ(clearBody(std::nullopt, std::nullopt).dump(), R"({"cleared_on":null,"bank_ref":null})");
  EXPECT_EQ(clearBody(u"2025-04-11"_s, u"S-1"_s).dump(), R"({"cleared_on":"2025-04-11","bank_ref":"S-1"})");

  // The entry of 2 May is later than the statement of 30 April. The first day on offer is the
  // entry's own date, so the starting day is moved up to it; a picker that starts before its first
  // day would contradict itself.
  const auto late = tickPicker(Json{{"entry_date", "2025-05-02"}}, u"2025-04-30"_s);
  EXPECT_EQ(late.first, QDate(2025, 5, 2));
  EXPECT_EQ(late.initial, QDate(2025, 5, 2));
  EXPECT_EQ(late.last, QDate(2100, 1, 1));
  EXPECT_EQ(late.help, u"Cleared on");
  // A date that cannot be read sets no useful lower limit, so the range opens at the year 2000 and
  // the statement date is kept as the starting day.
  const auto odd = tickPicker(Json{{"entry_date", "soon"}}, u"2025-04-30"_s);
  EXPECT_EQ(odd.first, QDate(2000, 1, 1));
  EXPECT_EQ(odd.initial, QDate(2025, 4, 30));
}

TEST(TallyRules, DecodingTheFile) {
  // The lengths are written out because some of the texts contain zero bytes, at which a
  // QByteArray made from a bare literal would end. Besides the marks, the cases cover an odd byte
  // at the end of two-byte text, which is dropped, and bytes that are not valid UTF-8, which
  // become the replacement character without swallowing the sign after them.
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {QByteArray("\xFF\xFE\x3C\x00\x41\x00", 6), u"<A"_s},
      {QByteArray("\xFE\xFF\x00\x3C\x00\x41", 6), u"<A"_s},
      {QByteArray("\xFF\xFE\x3C\x00\x41", 5), u"<"_s},
      {QByteArray("\xEF\xBB\xBF\x3C\x41", 5), u"<A"_s},
      {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<", 7), u"\uFEFF<"_s}, // one mark removed, not two
      {QByteArray("a\xC3(b", 4), u"a\uFFFD(b"_s},
      {QByteArray("\xFF", 1), u"\uFFFD"_s},
  };
  // The bytes are shown in hex on failure, since several of them cannot be printed as text.
  for (const auto &c : cases) EXPECT_EQ(decodeXml(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(TallyRules, PreviewTextsAndTheImportButton) {
  // Types with a count of zero are left out, and the rest keep the order of the reply.
  EXPECT_EQ(byTypeLine(Json{{"receipt", 12}, {"payment", 0}, {"fee", 3}}), u"12 receipt, 3 fee");
  // The sign picks the side and the amount is shown without it: negative is a debit, positive a
  // credit, and zero is drawn as a dash with no side.
  EXPECT_EQ(openingText(-5000), u8("₹5,000.00 Dr"));
  EXPECT_EQ(openingText(5000), u8("₹5,000.00 Cr"));
  EXPECT_EQ(openingText(0), u8("—"));
  EXPECT_EQ(countText(1, u"voucher"_s), u"1 voucher");
  EXPECT_EQ(countText(0, u"account"_s), u"0 accounts");

  const Json preview{{"vouchers_to_import", 4}, {"needs_type", {"Donations", "Grants"}}, {"accounts_to_create", Json::array()}};
  EXPECT_EQ(untypedNames(preview, Json{{"Donations", "income"}}), QStringList{u"Grants"_s});
  // Three things can hold the import back: a name still without a type (here Grants), a true third
  // argument even when every name has its type, and a preview with neither vouchers nor accounts
  // to bring in.
  EXPECT_FALSE(importAllowed(preview, Json{{"Donations", "income"}}, false));
  EXPECT_TRUE(importAllowed(preview, Json{{"Donations", "income"}, {"Grants", "income"}}, false));
  EXPECT_FALSE(importAllowed(preview, Json{{"Donations", "income"}, {"Grants", "income"}}, true));
  EXPECT_FALSE(importAllowed(Json{{"vouchers_to_import", 0}, {"accounts_to_create", Json::array()}}, Json::object(), false));
  // The count arrives as the fraction 1.0 and still reads as "1 voucher", in the singular.
  EXPECT_EQ(importedText(Json{{"vouchers_to_import", 1.0}, {"accounts_to_create", {Json::object(), Json::object()}}}),
            u"Imported 1 voucher and 2 accounts.");
}

TEST(TallyRules, ExportQueriesSummariesAndFileNames) {
  // A company name of blanks counts as none and its parameter is left out. Below, a real one is
  // trimmed and encoded, with blanks as + and the ampersand as %26; unencoded, the & would end the
  // value and begin another parameter.
  EXPECT_EQ(tallyExportPath(u"2025-04-01"_s, u"2026-03-31"_s, u"  "_s, false), u"/api/erp/ledger/export/tally?from=2025-04-01&to=2026-03-31");
  EXPECT_EQ(tallyExportPath(u"2025-04-01"_s, u"2026-03-31"_s, u" Green & Co "_s, true),
            u"/api/erp/ledger/export/tally?from=2025-04-01&to=2026-03-31&company=Green+%26+Co&include_tally=true");
  EXPECT_EQ(exportSummary(Json{{"ledgers", 40}, {"vouchers", 1}, {"from", "2025-04-01"}, {"to", "2025-04-30"}, {"total", 1500}}),
            u8("40 accounts and 1 voucher from 01 Apr 2025 to 30 Apr 2025, worth ₹1,500.00 in debits."));
  // names from the server never leave the downloads folder nor hide their kind
  const std::pair<QString, QString> names[] = {{u"tally-masters.xml"_s, u"tally-masters.xml"_s},
                                               {u"../../.bashrc"_s, u"bashrc.xml"_s},
                                               {u"C:\\evil\\run.exe"_s, u"Cevilrun.exe.xml"_s},
                                               {u"\u202Elmx.exe"_s, u"lmx.exe.xml"_s},
                                               {u""_s, u"fallback.xml"_s},
                                               {u"///"_s, u"fallback.xml"_s},
                                               {u"VOUCHERS.XML"_s, u"VOUCHERS.XML"_s}};
  // Traced for "../../.bashrc": without the slashes it is ".....bashrc", without the leading dots
  // "bashrc", and as the ending is missing, ".xml" is added. A name with nothing left falls back
  // to the given one, and an ending in capitals is accepted as it is. The checks beside the exact
  // comparison state the rules that hold for any row added to the table.
  for (const auto &[given, saved] : names) {
    const QString got = tallyFileName(given, u"fallback.xml"_s);
    EXPECT_FALSE(got.contains(u'/') || got.contains(u'\\')) << given.toStdString();
    EXPECT_EQ(got, saved) << given.toStdString();
    EXPECT_TRUE(got.endsWith(u".xml"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(got.startsWith(u'.'));
  }
}

TEST(OwnerRules, BarsAndExplanations) {
  // The scale is never below 1 here even when nothing moved, so that dividing by it for the bar
  // heights stays possible.
  EXPECT_EQ(barScale({Json{{"money_in", 0}, {"money_out", 0}}}), 1);
  EXPECT_EQ(barHeight(0, 1), 0);
  // The highest single amount of any month sets the scale. The second month carries its figure as
  // text and has no "money_out", and neither upsets the result.
  EXPECT_EQ(barScale({Json{{"money_in", 500}, {"money_out", 2000}}, Json{{"money_in", "1000"}}}), 2000);
  // Heights run from 0 to 140: 1000 of 2000 gives 70, while 5000 of 2000 is held at 140 and a
  // negative amount at 0, so that no bar leaves its frame.
  EXPECT_EQ(barHeight(1000, 2000), 70);
  EXPECT_EQ(barHeight(5000, 2000), 140);
  EXPECT_EQ(barHeight(-5, 2000), 0);
  // The width is shared over the months and kept between 44 and 80: 300 over 12 would be 25 and
  // becomes 44, 1200 over 12 would be 100 and becomes 80, and 720 over 12 is used as it is.
  EXPECT_EQ(barColumnWidth(300, 12), 44);
  EXPECT_EQ(barColumnWidth(1200, 12), 80);
  EXPECT_EQ(barColumnWidth(720, 12), 60);

  const Json noRecords{{"from", "2025-04-01"}, {"cash_flow", {{"opening", 100}}}, {"collections", {{"collected", 50}, {"payments_counted", 0}}}};
  EXPECT_TRUE(cashFlowNote(noRecords).startsWith(u8("From the ledger: money into and out of cash and bank accounts (transfers between them are "
                                                    "left out), starting from ₹100.00 on 01 Apr 2025.")));
  // The sentence appears because 50 was collected while no payments were counted; with three
  // counted, as below, it goes.
  EXPECT_TRUE(cashFlowNote(noRecords).contains(u"have no payment records"_s));
  Json counted = noRecords;
  counted["collections"]["payments_counted"] = 3;
  EXPECT_FALSE(cashFlowNote(counted).contains(u"have no payment records"_s));
  // Without "active_students" the text speaks of 0 students, and without a cost per student the
  // "each" part is left out, so no share is claimed where none was given.
  EXPECT_EQ(classCostNote(Json{{"expenditure", 1000}}),
            u8("Costs are the period's expenditure in the ledger (₹1,000.00) shared equally over the 0 active students in a class. "
               "Margin is fees collected less that share. Open a class to see each student."));
  EXPECT_TRUE(classCostNote(Json{{"expenditure", 1000}, {"active_students", 4}, {"per_student_cost", 250}}).contains(u8(", ₹250.00 each.")));
  EXPECT_TRUE(admissionsNote(Json::object()).startsWith(u"No admissions marketing spending is recorded in this period."_s));
  EXPECT_TRUE(admissionsNote(Json{{"marketing_spend", 10}}).startsWith(u"Marketing spending is what was paid"_s));
}

// ---- the screens on a scripted service ----------------------------------------------------

struct LedgerBankScreens : test::WithFakePlugins {
  ScopedWindow sw;
  // The base class goes first here and last in TearDown, so its fakes are in place for as long as
  // the window is in use.
  void SetUp() override {
    WithFakePlugins::SetUp();
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    // The hook is shared by the whole program and may hold a test's own function, so it is emptied
    // before the next test can open a date picker.
    datePickHooksForTest() = {};
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WithFakePlugins::TearDown();
  }
  // Unlike the count of requests by bare path, this compares the path together with any query, and
  // returns the parsed bodies in the order sent.
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 30; ++i) settle(1);
    return s;
  }
  // What is on screen now: widgets of earlier drawings are gone first.
  template <typename W = QWidget> QList<W *> named(QWidget *in, const QString &name) {
    // A redraw hands its old widgets to deferred deletion, and until that is carried out
    // findChildren still returns them; a list drawn twice would then be counted twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return in->findChildren<W *>(name);
  }
  // Null stands for none as well as for more than one match, so a widget drawn twice by mistake
  // does not pass for a single one.
  template <typename W = QWidget> W *one(QWidget *in, const QString &name) {
    const auto all = named<W>(in, name);
    return all.size() == 1 ? all[0] : nullptr;
  }
};

// The balances fit together: 1000 in the books, less 200 not yet arrived, plus 50 not yet paid
// out, gives 850 at the bank. Line l1 is pending, and l2 was cleared on 5 April, before the
// statement date, so the two fall on different sides of the filter.
Json reconciliationReply() {
  return Json{{"as_of", "2025-04-10"},
              {"account", {{"name", "Main bank"}}},
              {"book_balance", 1000},
              {"uncleared_in", 200},
              {"uncleared_out", 50},
              {"bank_balance", 850},
              {"lines",
               {{{"id", "l1"}, {"entry_no", 7}, {"entry_date", "2025-04-02"}, {"narration", "Fees"}, {"voucher_type", "receipt"},
                 {"reference", ""}, {"debit", 200}, {"credit", 0}, {"cleared_on", nullptr}, {"bank_ref", ""}},
                {{"id", "l2"}, {"entry_no", 8}, {"entry_date", "2025-04-03"}, {"narration", ""}, {"voucher_type", "payment"},
                 {"reference", "chq 4"}, {"debit", 0}, {"credit", 50}, {"cleared_on", "2025-04-05"}, {"bank_ref", "S-9"}}}}};
}

TEST_F(LedgerBankScreens, ReconciliationShowsTicksAndUnticks) {
  sw.fake->reply("GET", u"/api/erp/ledger/accounts"_s, 200,
                 Json{{"items", {account("c", "Cash in hand", true), account("b", "Main bank", true), account("f", "Fees", false)}}});
  sw.fake->reply("GET", u"/api/erp/ledger/accounts/b/reconciliation?as_of=2025-04-10"_s, 200, reconciliationReply());
  sw.fake->reply("PATCH", u"/api/erp/ledger/lines/l2/clear"_s, 200, Json::object());
  // One line's change is accepted and the other's refused, so a single screen shows both outcomes.
  sw.fake->reply("PATCH", u"/api/erp/ledger/lines/l1/clear"_s, 422, Json{{"detail", "A line cannot clear before its entry's date"}});
  auto *screen = open<BankReconciliationScreen>();
  EXPECT_EQ(screen->accounts().size(), 2u);
  EXPECT_EQ(screen->chosenAccount(), u"b");
  // An account is already chosen at this point, so the missing request is due to the screen
  // waiting and not to a lack of something to ask for.
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/ledger/accounts/b/reconciliation?as_of=2025-04-10"_s), 0) << "nothing loads before Show";
  // The date is set before the statement is asked for, since it is part of the request's path and
  // the scripted reply exists for this day alone.
  screen->setStatementDate(u"2025-04-10"_s);
  screen->showStatement();
  for (int i = 0; i < 20; ++i) settle(1);
  ASSERT_TRUE(screen->reply());
  // all entries: the cleared one shows its note; pending only: it goes
  screen->setPendingOnly(false);
  settle(2);
  EXPECT_EQ(named(screen, u"reconLine"_s).size(), 2);
  auto notes = named<QLabel>(screen, u"clearedNote"_s);
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0]->text(), u"Cleared 05 Apr 2025 · ref S-9");
  // Line l2, cleared on 5 April, drops out and l1 is left, so the one checkbox belongs to entry 7.
  // Its accessible name carries the number, which tells the boxes apart for a screen reader.
  screen->setPendingOnly(true);
  settle(2);
  EXPECT_EQ(named(screen, u"reconLine"_s).size(), 1);
  auto boxes = named<QCheckBox>(screen, u"lineCleared"_s);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0]->accessibleName(), u"Cleared, entry 7");

  // unticking a cleared line sends both values null at once
  run(screen->tick(rows(reconciliationReply(), "lines")[1]));
  // No answer for the date picker has been set up yet: taking a tick back goes straight to the
  // service without asking for a day.
  ASSERT_EQ(bodies("PATCH", u"/api/erp/ledger/lines/l2/clear"_s).size(), 1u);
  EXPECT_EQ(bodies("PATCH", u"/api/erp/ledger/lines/l2/clear"_s)[0].dump(), R"({"cleared_on":null,"bank_ref":null})");
  EXPECT_FALSE(screen->isSaving(u"l2"_s));

  // ticking asks for the day; a refused change says why and the line is tappable again
  datePickHooksForTest().date = [](const DatePickArgs &a) -> std::optional<QDate> {
    // The picker starts at the statement date, because the entry of 2 April lies before it and
    // does not push the start forward.
    EXPECT_EQ(a.initial, QDate(2025, 4, 10));
    return QDate(2025, 4, 6);
  };
  run(screen->tick(rows(reconciliationReply(), "lines")[0]));
  ASSERT_EQ(bodies("PATCH", u"/api/erp/ledger/lines/l1/clear"_s).size(), 1u);
  EXPECT_EQ(bodies("PATCH", u"/api/erp/ledger/lines/l1/clear"_s)[0].dump(), R"({"cleared_on":"2025-04-06","bank_ref":null})");
  EXPECT_EQ(lastSnack(), u"A line cannot clear before its entry's date");
  // The mark that a line is being saved must be lifted after a refusal too; otherwise the line
  // would stay blocked with no request under way.
  EXPECT_FALSE(screen->isSaving(u"l1"_s));
  EXPECT_EQ(named(screen, u"lineSaving"_s).size(), 0);
}

TEST_F(LedgerBankScreens, TheClearSheetClosesWithWhatItShows) {
  ClearSheet sheet(rows(reconciliationReply(), "lines")[0]);
  // The sheet opens on a line without a date, and the button's words follow that state: with no
  // date, saving means not cleared. A reference has no meaning without a day, so its field is
  // locked until one is set.
  EXPECT_EQ(sheet.saveButton()->text(), u"Mark not cleared");
  EXPECT_FALSE(sheet.referenceField()->isEnabled());
  EXPECT_EQ(sheet.referenceField()->placeholderText(), u"Set the date first");
  QVariantMap r = sheet.result();
  // An invalid value stands for "no date", which differs from an empty text; the reference made of
  // blanks is reported in the same way further down.
  EXPECT_FALSE(r.value(u"on"_s).isValid());
  sheet.setOn(u"2025-04-08"_s);
  sheet.referenceField()->setText(u"   "_s);
  EXPECT_EQ(sheet.saveButton()->text(), u"Save");
  EXPECT_TRUE(sheet.referenceField()->isEnabled());
  r = sheet.result();
  EXPECT_EQ(r.value(u"on"_s).toString(), u"2025-04-08");
  EXPECT_FALSE(r.value(u"ref"_s).isValid()); // blanks only: no reference
  EXPECT_EQ(lengthLimit(sheet.referenceField()), 80);
}

// Fills a small valid document with trailing blanks up to exactly the size asked for, which must
// not be less than the document itself. The text is plain ASCII, so bytes and characters count the
// same, and that lets the test compare the accepted text's length with the byte limit.
QByteArray paddedXml(qsizetype size) {
  QByteArray xml = "<ENVELOPE><BODY></BODY></ENVELOPE>";
  xml += QByteArray(size - xml.size(), ' ');
  return xml;
}

TEST_F(LedgerBankScreens, TheImportRefusesFilesItCannotSendAndSendsTheSameTextTwice) {
  auto *screen = open<TallyImportScreen>();
  auto *preview = one<QPushButton>(screen, u"tallyPreview"_s);
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->isEnabled());

  // One byte over the limit is refused and nothing is kept, while a file of exactly the limit is
  // accepted further down and clears the error left by the earlier files.
  screen->takeFile(u"big.xml"_s, paddedXml(maxTallyBytes + 1));
  EXPECT_EQ(screen->error(), u"The file is over 30 MB. Export a shorter period from Tally.");
  EXPECT_TRUE(screen->xml().isEmpty());
  // picked: too large is refused unread, and an unreadable file says why
  fakes.filePicker->nextFiles.push_back(PickedFile{u"huge.xml"_s, paddedXml(maxTallyBytes + 1)});
  run(screen->pick());
  EXPECT_EQ(screen->error(), u"The file is over 30 MB. Export a shorter period from Tally.");
  EXPECT_TRUE(screen->xml().isEmpty());
  fakes.filePicker->nextFiles.push_back(PickedFile{u"locked.xml"_s, "<ENVELOPE/>"});
  // The failure is switched on for a single pick and off again straight after, so the later steps
  // are not affected.
  fakes.filePicker->failingRead = true;
  run(screen->pick());
  fakes.filePicker->failingRead = false;
  EXPECT_EQ(screen->error(), u"The file locked.xml could not be read (Permission denied)."_s);
  EXPECT_FALSE(one<QPushButton>(screen, u"tallyPreview"_s)->isEnabled());
  screen->takeFile(u"edge.xml"_s, paddedXml(maxTallyBytes));
  EXPECT_FALSE(screen->error());
  EXPECT_EQ(screen->xml().size(), maxTallyBytes);
  screen->takeFile(u"lol.xml"_s, "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><ENVELOPE>&a;</ENVELOPE>");
  ASSERT_TRUE(screen->error());
  EXPECT_TRUE(screen->error()->startsWith(u"The file declares a document type"_s));
  // The file taken just before was valid and its text was held. A refused file must also remove
  // that text, or the preview would send a file other than the one the user picked last.
  EXPECT_TRUE(screen->xml().isEmpty());
  EXPECT_FALSE(one<QPushButton>(screen, u"tallyPreview"_s)->isEnabled());

  const QString path = u"/api/erp/ledger/import/tally"_s;
  // The dry run's two new accounts both need a type, and this is what keeps the import button
  // disabled at first. The later reply is the same but for "committed".
  const Json dry{{"committed", false}, {"vouchers_to_import", 2}, {"total", 700}, {"from", "2025-04-01"}, {"to", "2025-04-09"},
                 {"already_imported", 1}, {"by_type", {{"receipt", 2}}},
                 {"accounts_to_create", {{{"name", "Donations"}, {"opening", 0}, {"guessed", false}}, {{"name", "Grants"}, {"opening", -50}, {"guessed", false}}}},
                 {"needs_type", {"Donations", "Grants"}}, {"problems", {"Payment No. 2: its debits and credits differ"}}, {"problem_count", 1}};
  Json done = dry;
  done["committed"] = true;
  sw.fake->reply("POST", path, 200, dry);
  screen->takeFile(u"day-book.xml"_s, QByteArray("\xEF\xBB\xBF<ENVELOPE><BODY/></ENVELOPE>"));
  // False asks for a preview and true for the import itself; both go to the same path and differ
  // in the "commit" value of the body.
  run(screen->run(false));
  ASSERT_TRUE(screen->preview());
  auto *go = one<QPushButton>(screen, u"tallyImport"_s);
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), u"Import 2 vouchers");
  EXPECT_FALSE(go->isEnabled());
  EXPECT_EQ(one<QLabel>(screen, u"tallyNeedsType"_s)->text(), u"Choose a type for 2 accounts");
  screen->chooseType(u"Donations"_s, u"income"_s);
  EXPECT_EQ(one<QLabel>(screen, u"tallyNeedsType"_s)->text(), u"Choose a type for 1 account");
  // The button is looked up afresh after each choice and the earlier pointer is not used again,
  // because choosing a type may draw the preview anew.
  EXPECT_FALSE(one<QPushButton>(screen, u"tallyImport"_s)->isEnabled());
  screen->chooseType(u"Grants"_s, u"liability"_s);
  EXPECT_FALSE(one<QLabel>(screen, u"tallyNeedsType"_s));
  EXPECT_TRUE(one<QPushButton>(screen, u"tallyImport"_s)->isEnabled());

  // Replaces the scripted reply for the same path, so the second request is answered as a finished
  // import.
  sw.fake->reply("POST", path, 201, done);
  run(screen->run(true));
  const auto sent = bodies("POST", path);
  ASSERT_EQ(sent.size(), 2u);
  // The byte order mark at the start of the file is gone from the text. The second request repeats
  // that text exactly, so what is imported is what was previewed, now with the chosen types added.
  EXPECT_EQ(sent[0]["xml"], "<ENVELOPE><BODY/></ENVELOPE>");
  EXPECT_EQ(sent[0]["commit"], false);
  EXPECT_EQ(sent[1]["xml"], sent[0]["xml"]);
  EXPECT_EQ(sent[1]["commit"], true);
  EXPECT_EQ(sent[1]["types"].dump(), R"({"Donations":"income","Grants":"liability"})");
  // The finished import takes the preview's place, so the same preview cannot be confirmed a
  // second time.
  EXPECT_FALSE(screen->preview());
  ASSERT_TRUE(screen->done());
  EXPECT_EQ(one<QLabel>(screen, u"tallyDoneText"_s)->text(), u"Imported 2 vouchers and 2 accounts.");

  // a failed request keeps the screen as it was and says why
  sw.fake->reply("POST", path, 422, Json{{"detail", "The file is not valid XML"}});
  run(screen->run(false));
  EXPECT_EQ(screen->error(), u"The file is not valid XML");
  // The earlier result is still there next to the new error: a refused request does not undo what
  // the screen already shows.
  EXPECT_TRUE(screen->done());
}

TEST_F(LedgerBankScreens, TheExportSavesUnderACleanedName) {
  // The screen's starting range depends on today: from 1 April to the fixed 15 June 2025. Without
  // a fixed clock the request would not match the path scripted below.
  Clock::setForTest(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
  auto *screen = open<TallyExportScreen>();
  const QString path = u"/api/erp/ledger/export/tally?from=2025-04-01&to=2025-06-15"_s;
  sw.fake->reply("GET", path, 200,
                 Json{{"ledgers", 3}, {"vouchers", 0}, {"from", "2025-04-01"}, {"to", "2025-06-15"}, {"total", 0},
                      {"masters_file", "../../masters"}, {"masters_xml", "<ENVELOPE/>"}, {"vouchers_file", "v.xml"}, {"vouchers_xml", ""}});
  run(screen->prepare());
  // The clock is put back before the first check that can end the test early, so a failure cannot
  // leave the fixed time to the tests that follow.
  Clock::reset();
  ASSERT_TRUE(screen->ready());
  EXPECT_FALSE(one<QPushButton>(screen, u"tallySaveVouchers"_s)->isEnabled()); // no vouchers: only the masters
  // The name from the service is cleaned on its way out: slashes and leading dots go, "masters"
  // remains, and the ending is added. The bytes are passed on unchanged.
  run(screen->save(u"../../masters"_s, u"<ENVELOPE/>"_s, u"tally-masters.xml"_s));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"masters.xml");
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"application/xml");
  EXPECT_EQ(fakes.share->shared[0].bytes, QByteArray("<ENVELOPE/>"));
}

// The class figures agree with each other: 120 spent over 3 students is 40 each, so Class 1 with
// two bears 80 and has a margin of 50 - 80 = -30, and Class 2 with one bears 40 and has 100 - 40 =
// 60. One margin is negative and one positive, so both signs get drawn.
Json ownerReply() {
  return Json{{"from", "2025-04-01"},
              {"to", "2025-06-30"},
              {"cash_flow",
               {{"closing", -10},
                {"accounts", 2},
                {"money_in", 500},
                {"money_out", 300},
                {"opening", 0},
                {"months", {{{"month", "2025-04"}, {"money_in", 500}, {"money_out", 300}, {"net", 200}, {"closing", 200}}}}}},
              {"collections", {{"collection_rate", 80}, {"collected", 800}, {"billed", 1000}, {"overdue", 0}, {"payments_counted", 2}}},
              {"classes",
               {{{"class_id", "k1"}, {"class_name", "Class 1"}, {"students", 2}, {"billed", 100}, {"collected", 50}, {"cost_share", 80}, {"margin", -30}},
                {{"class_id", "k2"}, {"class_name", "Class 2"}, {"students", 1}, {"billed", 100}, {"collected", 100}, {"cost_share", 40}, {"margin", 60}}}},
              {"expenditure", 120},
              {"active_students", 3},
              {"admissions", {{"enquiries", 4}}}};
}

TEST_F(LedgerBankScreens, TheDashboardOpensOneClassAtATimeAndKeepsItsRangeUntilShow) {
  Clock::setForTest(QDateTime(QDate(2025, 6, 30), QTime(10, 0)));
  sw.fake->reply("GET", u"/api/erp/ledger/owner?from=2025-04-01&to=2025-06-30"_s, 200, ownerReply());
  sw.fake->reply("GET", u"/api/erp/ledger/owner?from=2025-05-01&to=2025-06-30"_s, 200, ownerReply());
  // Class details are scripted for the first range alone, and the classes are opened while that
  // range is on show.
  for (const char *k : {"k1", "k2"})
    sw.fake->reply("GET", u"/api/erp/ledger/owner/class/"_s + QString::fromLatin1(k) + u"?from=2025-04-01&to=2025-06-30"_s, 200,
                   Json{{"cost_per_student", 40}, {"students", {{{"name", "Asha"}, {"admission_no", "A1"}, {"billed", 50}, {"paid", 50}, {"outstanding", 0}, {"margin", 10}}}}});
  auto *screen = open<OwnerDashboardScreen>();
  // The range is worked out while the screen opens, so the real time can return as soon as that is
  // done.
  Clock::reset();
  ASSERT_TRUE(screen->reply());
  EXPECT_EQ(screen->shownRange()->first, u"2025-04-01");
  auto margins = named<QLabel>(screen, u"ownerClassMargin"_s);
  ASSERT_EQ(margins.size(), 2);
  EXPECT_EQ(margins[0]->text(), u8("-₹30.00"));
  int marginWords = 0;
  // A comparison adds 1 when it is true, so the sum is the number of labels with exactly this
  // word.
  for (QLabel *l : screen->findChildren<QLabel *>()) marginWords += l->text() == u"margin"_s;
  EXPECT_EQ(marginWords, 2); // the small word under each class's margin

  screen->toggleClass(u"k1"_s);
  for (int i = 0; i < 10; ++i) settle(1);
  EXPECT_EQ(screen->openClass(), u"k1");
  EXPECT_EQ(named(screen, u"ownerClassStudents"_s).size(), 1);
  // Opening the second class closes the first, and a further toggle on the open one leaves none
  // open.
  screen->toggleClass(u"k2"_s);
  for (int i = 0; i < 10; ++i) settle(1);
  EXPECT_EQ(screen->openClass(), u"k2");
  screen->toggleClass(u"k2"_s);
  EXPECT_FALSE(screen->openClass());
  // Opened once more, so that the next steps can show what an open class does when the range
  // changes.
  screen->toggleClass(u"k2"_s);

  // a new "From" changes nothing until Show, which closes the class
  screen->setFrom(u"2025-05-01"_s);
  // The range on show is kept apart from the dates in the fields. Until Show, the figures and the
  // open class still belong to the old range, and mixing in the new date would label them wrongly.
  EXPECT_EQ(screen->shownRange()->first, u"2025-04-01");
  EXPECT_EQ(screen->openClass(), u"k2");
  screen->showRange();
  for (int i = 0; i < 10; ++i) settle(1);
  // The open class belongs to the old range, so it is closed instead of being left under the new
  // totals. The counts below confirm a single request for the new range.
  EXPECT_FALSE(screen->openClass());
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/ledger/owner?from=2025-05-01&to=2025-06-30"_s), 1);
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/ledger/owner/class/k1?from=2025-04-01&to=2025-06-30"_s), 1);
}

} // namespace
} // namespace kavrel::finance_ledger
