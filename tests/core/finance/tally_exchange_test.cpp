/*
 * Takes accounting data through the whole exchange: read turns Tally XML into a Book, plan
 * compares that Book with the existing accounts and earlier imports, and writeMasters and
 * writeVouchers produce XML that read accepts again. read keeps vouchers that cannot be posted,
 * and plan decides about them and explains each refusal. In Tally's signs a debit is negative,
 * while planned lines have separate debit and credit fields in paise. The sample export above the
 * tests is shared, so its vouchers and ledgers explain most of the expected counts.
 */
#include "core/finance/tally_exchange.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kavrel::tally;
using namespace Qt::StringLiterals;

namespace {

// A masters and day book export as Tally writes them, trimmed to what is read.
const QString kExport = uR"(<?xml version="1.0"?>
<ENVELOPE>
 <HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>
 <BODY><IMPORTDATA>
  <REQUESTDESC><REPORTNAME>All Masters</REPORTNAME>
   <STATICVARIABLES><SVCURRENTCOMPANY>Green Valley School</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>
  <REQUESTDATA>
   <TALLYMESSAGE><GROUP NAME="Tuition Income"><PARENT>Indirect Incomes</PARENT></GROUP></TALLYMESSAGE>
   <TALLYMESSAGE><GROUP NAME="Fee Heads"><PARENT>Tuition Income</PARENT></GROUP></TALLYMESSAGE>
   <TALLYMESSAGE><LEDGER NAME="Cash" ACTION="Create"><PARENT>Cash-in-Hand</PARENT>
     <OPENINGBALANCE>-5000.00</OPENINGBALANCE></LEDGER></TALLYMESSAGE>
   <TALLYMESSAGE><LEDGER NAME="" ACTION="Create">
     <LANGUAGENAME.LIST><NAME.LIST TYPE="String"><NAME>Term Fees &amp; Charges</NAME></NAME.LIST></LANGUAGENAME.LIST>
     <PARENT>Fee Heads</PARENT></LEDGER></TALLYMESSAGE>
   <TALLYMESSAGE><LEDGER NAME="Donations&#4;"><PARENT>Odd Group</PARENT><OPENINGBALANCE>1200</OPENINGBALANCE></LEDGER></TALLYMESSAGE>
   <TALLYMESSAGE><VOUCHER REMOTEID="g-1" VCHTYPE="Receipt" ACTION="Create">
     <DATE>20250402</DATE><VOUCHERTYPENAME>Receipt</VOUCHERTYPENAME><VOUCHERNUMBER>1</VOUCHERNUMBER>
     <NARRATION>Fees of April</NARRATION>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>cash</LEDGERNAME><AMOUNT>-1500.50</AMOUNT>
       <BANKALLOCATIONS.LIST><AMOUNT>-99999</AMOUNT></BANKALLOCATIONS.LIST></ALLLEDGERENTRIES.LIST>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Term Fees &amp; Charges</LEDGERNAME><AMOUNT>1500.50</AMOUNT></ALLLEDGERENTRIES.LIST>
   </VOUCHER></TALLYMESSAGE>
   <TALLYMESSAGE><VOUCHER VCHTYPE="Sales"><GUID>g-2</GUID><DATE>20250405</DATE><VOUCHERNUMBER>7</VOUCHERNUMBER>
     <LEDGERENTRIES.LIST><LEDGERNAME>Main Bank</LEDGERNAME><AMOUNT>-200</AMOUNT></LEDGERENTRIES.LIST>
     <LEDGERENTRIES.LIST><LEDGERNAME>Donations</LEDGERNAME><AMOUNT>200</AMOUNT></LEDGERENTRIES.LIST>
   </VOUCHER></TALLYMESSAGE>
   <TALLYMESSAGE><VOUCHER VCHTYPE="Payment"><GUID>g-3</GUID><DATE>20250406</DATE><VOUCHERNUMBER>2</VOUCHERNUMBER>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>50</AMOUNT></ALLLEDGERENTRIES.LIST>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Repairs</LEDGERNAME><AMOUNT>-40</AMOUNT></ALLLEDGERENTRIES.LIST>
   </VOUCHER></TALLYMESSAGE>
   <TALLYMESSAGE><VOUCHER VCHTYPE="Journal"><GUID>g-4</GUID><DATE>20250407</DATE><ISCANCELLED>Yes</ISCANCELLED>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>-1</AMOUNT></ALLLEDGERENTRIES.LIST>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Repairs</LEDGERNAME><AMOUNT>1</AMOUNT></ALLLEDGERENTRIES.LIST>
   </VOUCHER></TALLYMESSAGE>
   <TALLYMESSAGE><VOUCHER VCHTYPE="Contra"><GUID>g-0</GUID><DATE>20250301</DATE>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>-5</AMOUNT></ALLLEDGERENTRIES.LIST>
     <ALLLEDGERENTRIES.LIST><LEDGERNAME>Main Bank</LEDGERNAME><AMOUNT>5</AMOUNT></ALLLEDGERENTRIES.LIST>
   </VOUCHER></TALLYMESSAGE>
  </REQUESTDATA>
 </IMPORTDATA></BODY>
</ENVELOPE>)"_s;

// Builds well-formed XML with the given number of elements inside the root, so a refusal can only
// come from the depth and not from a missing end tag.
QString nested(int depth) {
  QString xml = u"<ENVELOPE>"_s;
  for (int i = 0; i < depth; ++i) xml += u"<A>"_s;
  for (int i = 0; i < depth; ++i) xml += u"</A>"_s;
  return xml + u"</ENVELOPE>"_s;
}

} // namespace

TEST(TallyRead, KeepsGroupsLedgersAndVoucherLines) {
  const auto r = read(kExport);
  // Ends the test on an error and prints its sentence, since the lines after it index into the
  // book.
  ASSERT_FALSE(r.error) << r.error->toStdString();
  EXPECT_EQ(r.book.company, u"Green Valley School"_s);
  ASSERT_EQ(r.book.groups.size(), 2u);
  ASSERT_EQ(r.book.ledgers.size(), 3u);
  EXPECT_EQ(r.book.ledgers[0].name, u"Cash"_s);
  // The sign is kept as written: -5000.00 is a debit opening and becomes -500000 paise.
  EXPECT_EQ(r.book.ledgers[0].opening, -500000);
  EXPECT_EQ(r.book.ledgers[1].name, u"Term Fees & Charges"_s); // from its NAME.LIST
  EXPECT_EQ(r.book.ledgers[2].name, u"Donations"_s);           // "&#4;" dropped
  // The cancelled and the unbalanced voucher are counted as well. Dropping them here would leave
  // plan with nothing to report.
  ASSERT_EQ(r.book.vouchers.size(), 5u);
  const auto &v = r.book.vouchers[0];
  // The first voucher has its id only in REMOTEID, while the others have a GUID element. Both must
  // end up in guid, as repeated imports are found by it.
  EXPECT_EQ(v.guid, u"g-1"_s);
  EXPECT_EQ(v.type, u"Receipt"_s);
  EXPECT_EQ(v.date, u"20250402"_s);
  ASSERT_EQ(v.lines.size(), 2u); // the bank allocation inside a line is not a line
  // The amount stays text at this stage, so that plan can name a voucher whose amount cannot be
  // read.
  EXPECT_EQ(v.lines[0].amountText, u"-1500.50"_s);
  // This voucher has no VOUCHERTYPENAME, so its type comes from the VCHTYPE attribute.
  EXPECT_EQ(r.book.vouchers[1].type, u"Sales"_s);
  EXPECT_EQ(r.book.vouchers[1].lines.size(), 2u); // LEDGERENTRIES.LIST counts too
  EXPECT_TRUE(r.book.vouchers[3].cancelled);
}

// Hostile and broken files end in a sentence, never in a crash, a hang or an expansion.
TEST(TallyRead, RefusesHostileFilesWithASentence) {
  // Each level repeats the one before ten times, so lol4 would grow to 1000 copies of "lol". The
  // document type is refused as such, before an entity is expanded.
  const QString laughs = uR"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">
<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
<!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">]>
<ENVELOPE><LEDGER NAME="&lol4;"/></ENVELOPE>)"_s;
  const QString external = uR"(<!DOCTYPE e [<!ENTITY x SYSTEM "file:///etc/passwd">]><ENVELOPE>&x;</ENVELOPE>)"_s;
  // Only the beginning of each sentence is compared, so details that follow it may differ. The
  // oversized text is one character over maxChars and all blanks; it would also fail as XML, so
  // the expected sentence shows that the size is checked first.
  const struct {
    const char *what;
    QString xml;
    const char16_t *starts;
  } cases[] = {
      {"billion laughs", laughs, u"The file declares a document type"},
      {"external entity", external, u"The file declares a document type"},
      {"plain doctype", u"<!DOCTYPE ENVELOPE><ENVELOPE/>"_s, u"The file declares a document type"},
      {"undeclared entity", u"<ENVELOPE>&x;</ENVELOPE>"_s, u"The file is not valid XML"},
      {"deep nesting", nested(200000), u"The file nests its elements too deeply"},
      {"cut short", kExport.left(kExport.size() / 2), u"The file is not valid XML"},
      {"not xml", u"Date,Amount\n2025-04-01,100"_s, u"The file is not valid XML"},
      {"other root", u"<workbook><LEDGER NAME=\"x\"/></workbook>"_s, u"This is not a Tally XML export"},
      {"empty", QString(), u"The file is not valid XML"},
      {"too large", QString(maxChars + 1, u' '), u"The file is over 30 MB"},
  };
  for (const auto &c : cases) {
    // The time limit turns an expansion or a very slow parse into a failed case.
    QElapsedTimer clock;
    clock.start();
    const auto r = read(c.xml);
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_TRUE(r.error->startsWith(QString::fromUtf16(c.starts))) << c.what << ": " << r.error->toStdString();
    // The export cut in half fails after ledgers have gone by. They must not be handed out with
    // the error, or a caller could import half a file.
    EXPECT_TRUE(r.book.ledgers.empty() && r.book.vouchers.empty()) << c.what;
    EXPECT_LT(clock.elapsed(), 5000) << c.what;
    // check must give the very sentence that read gives, so both have to apply the same rules in
    // the same order.
    EXPECT_EQ(check(c.xml), r.error) << c.what;
  }
}

TEST(TallyRead, ReadsTextThatWasBrokenInItsEncoding) {
  // bytes that were not UTF-8 reach the reader as replacement characters
  const QString xml = QString::fromUtf8("<ENVELOPE><LEDGER NAME=\"Caf\xE9\"><PARENT>Sundry Debtors</PARENT></LEDGER></ENVELOPE>");
  // The lone byte E9 becomes U+FFFD, which XML allows, so the file is read and only that letter is
  // lost.
  const auto r = read(xml);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.book.ledgers.size(), 1u);
  EXPECT_EQ(r.book.ledgers[0].name, u"Caf\uFFFD"_s);
  // With the root this is maxDepth - 1 levels, just inside the limit, so ordinary depth is not
  // refused.
  EXPECT_FALSE(check(nested(maxDepth - 2)));
}

TEST(TallyValues, AmountsAndDates) {
  // An empty amount is 0, but one that cannot be read is nullopt, so the two can be told apart. A
  // foreign currency text counts with the part after "=", here -800.00. The last amount is refused
  // although its paise would still fit 64 bits, so the bound lies below that of the type.
  const struct {
    const char16_t *text;
    std::optional<qint64> paise;
  } amounts[] = {
      {u"-5000.00", -500000}, {u"1200", 120000}, {u" 0.5 ", 50},   {u"", 0},
      {u"1.005", std::nullopt}, {u"abc", std::nullopt}, {u"1-2", std::nullopt},
      {u"-$ 10.00 @ ₹ 80.00/$ = -₹ 800.00", -80000}, {u"9999999999999999", std::nullopt},
  };
  for (const auto &a : amounts) EXPECT_EQ(paiseOf(QString::fromUtf16(a.text)), a.paise) << QString::fromUtf16(a.text).toStdString();
  EXPECT_EQ(isoDate(u"20250401"_s), u"2025-04-01"_s);
  // Eight digits are not enough; the day must exist, and February has no 31st.
  EXPECT_FALSE(isoDate(u"20250231"_s));
  EXPECT_FALSE(isoDate(u"2025-04-01"_s));
}

TEST(TallyValues, GuessesTypesThroughTheGroupChain) {
  // Each pair is a group and its parent. Fee Heads leads to Tuition Income and on to "indirect
  // incomes", which is recognised in spite of its small letters.
  const std::vector<Group> groups = {{u"Fee Heads"_s, u"Tuition Income"_s},
                                     {u"Tuition Income"_s, u"indirect incomes"_s},
                                     {u"Loop A"_s, u"Loop B"_s},
                                     {u"Loop B"_s, u"Loop A"_s}};
  EXPECT_EQ(guessType(u"Fee Heads"_s, groups)->type, u"income"_s);
  const auto bank = guessType(u"Bank Accounts"_s, groups);
  // Bank Accounts is not in the list, so the name itself must be known without a chain.
  EXPECT_TRUE(bank && bank->type == u"asset"_s && bank->cashBank);
  EXPECT_FALSE(guessType(u"Loop A"_s, groups)); // a loop ends, unguessed
  EXPECT_FALSE(guessType(QString(), groups));
}

TEST(TallyPlan, TheDryRunIsWhatTheImportPosts) {
  const auto book = read(kExport).book;
  // "MAIN  bank" has other letter case and a double blank, yet it must match the Main Bank of the
  // vouchers. Otherwise the plan would create that account a second time.
  const std::vector<Account> existing = {{u"7"_s, u"MAIN  bank"_s}, {u"8"_s, u"Repairs"_s}};
  const QSet<QString> imported = {u"g-0"_s};
  auto p = plan(book, existing, imported, {});

  // new accounts: from the masters, then those only the vouchers name
  QStringList names;
  for (const auto &a : p.create) names << a.name;
  // The vouchers' "cash" finds the Cash of the masters and adds no further account. Main Bank and
  // Repairs exist already.
  EXPECT_EQ(names, (QStringList{u"Cash"_s, u"Term Fees & Charges"_s, u"Donations"_s}));
  EXPECT_TRUE(p.create[0].guessed && p.create[0].cashBank && p.create[0].type == u"asset"_s);
  EXPECT_EQ(p.create[1].type, u"income"_s);
  // The parent "Odd Group" leads to no known group, so the type stays open. One such account is
  // enough to keep the whole plan from being ready.
  EXPECT_EQ(p.needsType, QStringList{u"Donations"_s});
  EXPECT_FALSE(p.ready());

  // vouchers: the receipt and the sales voucher post; the payment does not balance, the
  // journal is cancelled, the contra was imported before
  ASSERT_EQ(p.post.size(), 2u);
  // The line keeps the voucher's own spelling, so whoever posts it has to match names as loosely
  // as plan does.
  EXPECT_EQ(p.post[0].lines[0].account, u"cash"_s);
  // The amount -1500.50 is negative, so it goes to the debit side as 150050 without its sign.
  EXPECT_EQ(p.post[0].lines[0].debit, 150050);
  // Sales is none of the four types listed in byType, so the voucher is posted and counted as a
  // journal.
  EXPECT_EQ(p.post[1].type, u"journal"_s);
  // The total adds one side of each posted voucher. The dates below also span posted vouchers
  // only: the contra of 1 March and the payment of 6 April do not widen them.
  EXPECT_EQ(p.total, 150050 + 20000);
  EXPECT_EQ(p.from, u"2025-04-02"_s);
  EXPECT_EQ(p.to, u"2025-04-05"_s);
  EXPECT_EQ(p.alreadyImported, 1);
  EXPECT_EQ(p.problemCount, 2);
  // The payment has 50 as credit and -40 as debit. The message names type, number and date so that
  // the user can find the voucher in Tally.
  EXPECT_EQ(p.problems[0], u"Payment No. 2 of 06 Apr 2025: its debits (40.00) and credits (50.00) differ"_s)
      << p.problems[0].toStdString();
  EXPECT_TRUE(p.problems[1].contains(u"cancelled"_s));
  // Types without a voucher stay in the list with 0, in a fixed order.
  EXPECT_EQ(p.byType, (std::vector<std::pair<QString, int>>{
                          {u"receipt"_s, 1}, {u"payment"_s, 0}, {u"contra"_s, 0}, {u"journal"_s, 1}}));

  // a chosen type (of any spelling of the name) makes it ready; an unknown type does not
  EXPECT_FALSE(plan(book, existing, imported, {{u"donations"_s, u"gift"_s}}).ready());
  // The choice is looked up by the loose form of the name, so "DONATIONS" reaches the account
  // Donations.
  const auto typed = plan(book, existing, imported, {{u"DONATIONS"_s, u"income"_s}});
  EXPECT_TRUE(typed.ready());
  EXPECT_EQ(typed.create[2].type, u"income"_s);
  EXPECT_EQ(typed.needsType, QStringList{u"Donations"_s}); // still listed: the user chose it
}

TEST(TallyPlan, LeavesOutVouchersItCannotPost) {
  Book book;
  // Fills only what differs between the cases. The lines arrive by value and are moved into the
  // voucher.
  const auto voucher = [](QString guid, QString date, std::vector<Line> lines) {
    Voucher v;
    v.guid = guid;
    v.type = u"Journal"_s;
    v.date = date;
    v.lines = std::move(lines);
    return v;
  };
  // The first voucher is good, and each later one has a single defect: a repeated guid, an
  // unreadable date, a third decimal, an empty ledger name, and lines that are all zero. The zero
  // lines do not count, so the last one has fewer than the two it needs.
  book.vouchers = {voucher(u"a"_s, u"20250401"_s, {{u"X"_s, u"-10"_s}, {u"Y"_s, u"10"_s}}),
                   voucher(u"a"_s, u"20250401"_s, {{u"X"_s, u"-10"_s}, {u"Y"_s, u"10"_s}}),
                   voucher(u"b"_s, u"garbage"_s, {{u"X"_s, u"-10"_s}, {u"Y"_s, u"10"_s}}),
                   voucher(u"c"_s, u"20250401"_s, {{u"X"_s, u"-10.005"_s}, {u"Y"_s, u"10"_s}}),
                   voucher(u"d"_s, u"20250401"_s, {{u""_s, u"-10"_s}, {u"Y"_s, u"10"_s}}),
                   voucher(u"e"_s, u"20250401"_s, {{u"X"_s, u"0"_s}, {u"Y"_s, u"0"_s}})};
  const auto p = plan(book, {}, {}, {});
  EXPECT_EQ(p.post.size(), 1u);
  EXPECT_EQ(p.problemCount, 5);
  const QStringList want = {u"twice"_s, u"date"_s, u"two decimals"_s, u"no ledger"_s, u"at least two"_s};
  // The problems come in the order of the vouchers, so each word is looked for at its own index.
  for (int i = 0; i < want.size(); ++i) EXPECT_TRUE(p.problems[i].contains(want[i])) << p.problems[i].toStdString();
}

TEST(TallyWrite, WhatIsWrittenReadsBackAsTheSameBooks) {
  // The last two numbers are the debit and the credit opening in paise. The names hold characters
  // that XML must escape and a control character it cannot contain; the blank after \x01 also ends
  // that escape.
  const std::vector<OutAccount> accounts = {{u"Cash in hand"_s, u"asset"_s, true, 250000, 0},
                                            {u"State Bank <Main> & Co"_s, u"asset"_s, true, 0, 0},
                                            {u"Fees\x01 received"_s, u"income"_s, false, 0, 99},
                                            {u"Loan"_s, u"liability"_s, false, 0, 0}};
  const std::vector<OutVoucher> vouchers = {
      {u"kv-1"_s, u"receipt"_s, u"2025-04-01"_s, u"R-1"_s, u"Fees \"April\" <term 1>"_s, u"chq 12"_s,
       {{u"Cash in hand"_s, 100000, 0}, {u"Fees received"_s, 0, 100000}}}};
  // Accounts and vouchers are written as two separate files, and each has to be readable without
  // the other.
  const auto masters = read(writeMasters(u"Green Valley"_s, accounts));
  const auto books = read(writeVouchers(u"Green Valley"_s, vouchers));
  ASSERT_FALSE(masters.error);
  ASSERT_FALSE(books.error);
  EXPECT_EQ(masters.book.company, u"Green Valley"_s);

  auto p = plan(masters.book, {}, {}, {});
  ASSERT_EQ(p.create.size(), 4u);
  // The debit opening of 250000 comes back negative and the credit of 99 positive, which is the
  // sign rule of the file.
  EXPECT_EQ(p.create[0].opening, -250000);
  EXPECT_EQ(p.create[1].name, u"State Bank <Main> & Co"_s);
  EXPECT_EQ(p.create[2].name, u"Fees received"_s); // the control character is not written
  EXPECT_EQ(p.create[2].opening, 99);
  // No types are passed to plan, so they come from the groups in the file. The writer must
  // therefore put each account under a group that guessType can trace to the same type.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.create[i].type, accounts[i].type) << i;
  EXPECT_TRUE(p.create[0].cashBank && p.create[1].cashBank);

  // The voucher file is planned against accounts that exist already, so nothing is left to create,
  // as the last check confirms.
  p = plan(books.book, {{u"1"_s, u"Cash in hand"_s}, {u"2"_s, u"Fees received"_s}}, {}, {});
  ASSERT_EQ(p.post.size(), 1u);
  const auto &v = p.post[0];
  // The key survives the round trip. A later plan compares it with the imported set and so
  // recognises the same voucher.
  EXPECT_EQ(v.key, u"kv-1"_s);
  EXPECT_EQ(v.type, u"receipt"_s);
  // The date is ISO on both ends, though the file holds it as eight digits.
  EXPECT_EQ(v.date, u"2025-04-01"_s);
  EXPECT_EQ(v.narration, u"Fees \"April\" <term 1>"_s);
  EXPECT_EQ(v.reference, u"chq 12"_s);
  EXPECT_EQ(v.lines[0].debit, 100000);
  EXPECT_EQ(v.lines[1].credit, 100000);
  EXPECT_TRUE(p.create.empty());
}
