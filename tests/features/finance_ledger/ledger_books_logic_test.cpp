// The books' figures: the service's arithmetic over indexed lines, the models that read its
// replies, and the statements' verdicts and CSV files.
#include "features/finance_ledger/chart_of_accounts_screen.h"
#include "features/finance_ledger/ledger_books_model.h"
#include "features/finance_ledger/statements_screens.h"
#include "finance_ledger/ledger_books.h"

#include <gtest/gtest.h>

namespace kavrel::finance_ledger {
namespace {

using namespace kavrel::standin;

// ---- the arithmetic

struct Book {
  // Openings are signed paise, debit positive and credit negative. Cash at 100000 and capital at
  // -100000 cancel out, which is what lets the trial balance test expect an opening difference of
  // 0.
  std::vector<BookAccount> accounts{{BookType::asset, true, 100000},   // cash, ₹1,000 opening
                                    {BookType::income, false, 0},      // fees
                                    {BookType::expense, false, 0},     // wages
                                    {BookType::equity, false, -100000}}; // capital
  // Each entry is a day and a voucher index, held in day order. The day book answers with a range
  // of positions in this list, so the order matters to the positions expected below.
  std::vector<BookEntry> entries{{20250401, 0}, {20250410, 1}, {20250415, 0}, {20250501, 1}};
  // A line holds the entry's position, the account's position, the day, the debit and the credit.
  // The lines come in pairs whose debit equals the credit, so any difference a statement reports
  // can only come from the openings.
  std::vector<BookLine> lines{{0, 0, 20250401, 50000, 0}, {0, 1, 20250401, 0, 50000},  // fees in
                              {1, 2, 20250410, 20000, 0}, {1, 0, 20250410, 0, 20000},  // wages out
                              {2, 0, 20250415, 7500, 0},  {2, 1, 20250415, 0, 7500},
                              {3, 2, 20250501, 1000, 0},  {3, 0, 20250501, 0, 1000}};
};

// Cash opens at 100000 and takes in 50000 before the period, giving 150000. Inside it the balance
// runs 150000 - 20000 = 130000, then 130000 + 7500 = 137500. The payment of 1 May falls after To
// and must not appear.
TEST(LedgerArithmetic, AStatementOpensWithEverythingBeforeItsPeriodAndRunsItsBalance) {
  const Book b;
  const AccountStatement st = accountStatement(b.lines, b.accounts, 0, 20250405, 20250430);
  EXPECT_EQ(st.opening, 150000); // the account's own opening and the 1 April receipt
  ASSERT_EQ(st.rows.size(), 2u);
  EXPECT_EQ(st.rows[0].balance, 130000);
  EXPECT_EQ(st.rows[1].balance, 137500);
  // The totals cover the period's own lines only: the 50000 received on 1 April is part of the
  // opening and is not counted again as a debit.
  EXPECT_EQ(st.totalDebit, 7500);
  EXPECT_EQ(st.totalCredit, 20000);
  EXPECT_EQ(st.closing, 137500);
  // a From after To: nothing in the period, the closing is the opening
  const AccountStatement back = accountStatement(b.lines, b.accounts, 0, 20250420, 20250401);
  EXPECT_TRUE(back.rows.empty());
  EXPECT_EQ(back.closing, back.opening);
  // Account 9 is past the end of the four accounts. The result is an empty statement, even with a
  // day range wide enough to take in the whole book.
  EXPECT_TRUE(accountStatement(b.lines, b.accounts, 9, 0, 99999999).rows.empty());
}

// One set of lines feeds four calculations, and their figures must tie up. To 30 April, cash
// 137500 and wages 20000 stand as debits against fees 57500 and capital 100000 as credits, so both
// sides come to 157500.
TEST(LedgerArithmetic, TheStatementsAgreeOverTheSameLines) {
  const Book b;
  const TrialFigures t = trialBalance(b.lines, b.accounts, 20250430);
  EXPECT_TRUE(t.balanced);
  EXPECT_EQ(t.totalDebit, t.totalCredit);
  EXPECT_EQ(t.openingDifference, 0);
  const IncomeFigures ie = incomeExpenditure(b.lines, b.accounts, 20250401, 20250430);
  EXPECT_EQ(ie.totalIncome, 57500);
  EXPECT_EQ(ie.totalExpenditure, 20000);
  // Income 57500 less expenditure 20000 leaves 37500. The balance sheet must reach the same
  // surplus by itself, since capital 100000 plus 37500 is what matches the assets of 137500.
  EXPECT_EQ(ie.surplus, 37500);
  const SheetFigures bs = balanceSheet(b.lines, b.accounts, 20250430);
  EXPECT_EQ(bs.totalAssets, 137500);
  EXPECT_EQ(bs.surplus, 37500);
  EXPECT_EQ(bs.totalLiabilitiesEquity, 137500);
  EXPECT_TRUE(bs.balanced);
  const DayBookFigures d = dayBook(b.lines, b.entries, b.accounts, 20250410, 20250415);
  // The range is half open: entries 1 and 2 lie within 10 to 15 April, and endEntry is one past
  // the last of them.
  EXPECT_EQ(d.firstEntry, 1u);
  EXPECT_EQ(d.endEntry, 3u);
  // Sums are kept by voucher index, counting one side of an entry: entry 2 gives voucher 0 its
  // 7500 and entry 1 gives voucher 1 its 20000. The receipt of 1 April also has voucher 0 but lies
  // before the span.
  EXPECT_EQ(d.byVoucher[0], 7500);
  EXPECT_EQ(d.byVoucher[1], 20000);
  // A separate flag tells whether a voucher type occurred, so a type that is absent can be told
  // from one whose sum is zero.
  EXPECT_FALSE(d.voucherSeen[2]);
  // The cash position before the span is the account's opening plus the earlier lines, the same
  // 150000 that the account statement opens with for this book.
  EXPECT_EQ(d.totals.before[0], 150000);
  EXPECT_EQ(d.totals.closing(0), 137500);
}

// With capital at -90000 the openings add up to 10000 on the debit side. Cash 136500 and wages
// 21000 make 157500 in debits, fees 57500 and capital 90000 make 147500 in credits, and the
// carried 10000 closes the gap. So balanced can be true while openingDifference is not zero, and a
// caller must look at both.
TEST(LedgerArithmetic, UnequalOpeningsAreCarriedSoTheTotalsStillAgree) {
  Book b;
  b.accounts[3].opening = -90000; // capital short by ₹100
  const TrialFigures t = trialBalance(b.lines, b.accounts, 20251231);
  EXPECT_EQ(t.openingDifference, 10000);
  EXPECT_TRUE(t.balanced);
  // A day becomes a number in year, month, day order, so plain integer comparison sorts by date.
  // Text that is not ten characters with dashes gives 0 instead of a guess, as the next two checks
  // show.
  EXPECT_EQ(bookDay("2025-04-01", 10), 20250401);
  EXPECT_EQ(bookDay("2025-4-01", 9), 0);
  EXPECT_EQ(bookDay("2025/04/01", 10), 0);
}

// ---- the models

std::shared_ptr<const Json> keep(Json j) { return std::make_shared<const Json>(std::move(j)); }

// The reply mixes numbers, numeric strings, junk text and a row that is no object. The model has
// to turn them into paise without failing: "1500.00" becomes 150000, -250 becomes -25000, and "x"
// becomes 0.
TEST(LedgerModels, TheAccountLedgerReadsAmountsInPaiseAndExportsItsOpeningFirst) {
  AccountLedgerModel m;
  m.reset(keep(Json::parse(R"({"account":{"code":"1001","name":"Cash"},"opening":"1500.00","closing":-250,
    "total_debit":100.005,"total_credit":"x",
    "rows":[{"entry_date":"2025-04-02","entry_no":7,"voucher_type":"receipt","particulars":"Fees","narration":"",
             "debit":100,"credit":0,"balance":1600},
            3,
            {"entry_date":"2025-04-03","entry_no":"8","voucher_type":"adjustment","particulars":"Both",
             "narration":"n","debit":"10.5","credit":20,"balance":-250}]})")));
  // The bare 3 among the rows is skipped, so tile and export positions count the usable rows, not
  // the positions in the reply.
  ASSERT_EQ(m.rowCount(), 2);
  EXPECT_EQ(m.opening(), 150000);
  EXPECT_EQ(m.totalDebit(), 10001); // halves away from zero
  EXPECT_EQ(m.totalCredit(), 0);
  EXPECT_EQ(m.closing(), -25000);
  const BookTile both = m.tile(1);
  // A row with amounts on both sides shows both, debit first, instead of a net figure.
  EXPECT_EQ(both.right, (QStringList{u"Dr ₹10.50"_s, u"Cr ₹20.00"_s}));
  // A balance's sign turns into a suffix: -250 is shown as 250.00 Cr and 1600 as 1,600.00 Dr,
  // without a minus sign.
  EXPECT_EQ(both.rightBold, u"₹250.00 Cr");
  EXPECT_EQ(m.tile(0).rightBold, u"₹1,600.00 Dr");
  EXPECT_EQ(m.tile(0).when, u"02 Apr 2025   No. 7");
  const ExportRows rows = m.exportRows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (QStringList{{}, {}, {}, u"Opening balance"_s, {}, {}, {}, u"₹1,500.00 Dr"_s}));
  // Debit and credit go out as plain text with a zero side left blank, while the balance keeps its
  // display form. A known voucher type gets its label, Receipt, but one the model has no label
  // for, such as adjustment in the next row, passes through unchanged.
  EXPECT_EQ(rows[1], (QStringList{u"2025-04-02"_s, u"7"_s, u"Receipt"_s, u"Fees"_s, {}, u"100"_s, {}, u"₹1,600.00 Dr"_s}));
  EXPECT_EQ(rows[2], (QStringList{u"2025-04-03"_s, u"8"_s, u"adjustment"_s, u"Both"_s, u"n"_s, u"10.5"_s, u"20"_s,
                                  u"₹250.00 Cr"_s}));
  // A reply that is not an object must clear the earlier rows. The export then still holds its
  // opening row, which is why its size is 1 and not 0.
  m.reset(keep(Json::array()));
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.exportRows().size(), 1);
}

// A day book tile carries a whole entry with its lines, while the export is flat, with one row for
// each line and the entry's date, number and type repeated.
TEST(LedgerModels, TheDayBookIndentsCreditLinesAndNamesTheSource) {
  DayBookModel m;
  m.reset(keep(Json::parse(R"({"cash_bank":[{"name":"Cash","opening":1000,"money_in":0,"money_out":"250","closing":750}],
    "by_voucher_type":{"receipt":12000,"payment":"0"},
    "entries":[{"entry_date":"2025-04-01","entry_no":1,"voucher_type":"receipt","narration":"","source_label":"Fee receipt R-9",
                "lines":[{"account_name":"Cash","debit":12000,"credit":0},{"account_name":"Fees","debit":"0","credit":"12000.50"}]},
               {"entry_date":"2025-04-01","entry_no":2,"voucher_type":"journal","narration":"Adjust","lines":[]}]})")));
  ASSERT_EQ(m.rowCount(), 2);
  ASSERT_EQ(m.cashBank().size(), 1u);
  EXPECT_EQ(m.cashBank()[0].moneyIn, 0);
  EXPECT_EQ(m.cashBank()[0].moneyOut, 25000);
  // The payment type stays in the list although its sum is "0". Receipt comes before payment, as
  // in the reply, so the types are not sorted by name.
  ASSERT_EQ(m.byVoucherType().size(), 2u);
  EXPECT_EQ(m.byVoucherType()[0].first, u"receipt");
  const BookTile t = m.tile(0);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[0].indent, 0);
  EXPECT_EQ(t.lines[0].right, u"Dr ₹12,000.00");
  // The indent sets a credit line apart from the debit above it, as in a written journal. It
  // follows the side that carries the amount, and "0" as text counts as no debit.
  EXPECT_EQ(t.lines[1].indent, 18);
  EXPECT_EQ(t.lines[1].right, u"Cr ₹12,000.50");
  // With an empty narration the note is just the source label in brackets, still with its leading
  // space. The second entry has no source, so its note is the narration alone.
  EXPECT_EQ(t.note, u" (Fee receipt R-9)");
  EXPECT_TRUE(t.noteItalic);
  EXPECT_EQ(m.tile(1).note, u"Adjust");
  const ExportRows rows = m.exportRows();
  ASSERT_EQ(rows.size(), 2); // the entry without lines gives no row
  // The empty fourth cell is the narration. The source label appears on the tile but is not put in
  // its place in the export.
  EXPECT_EQ(rows[0], (QStringList{u"2025-04-01"_s, u"1"_s, u"Receipt"_s, {}, u"Cash"_s, u"12000"_s, {}}));
  EXPECT_EQ(rows[1], (QStringList{u"2025-04-01"_s, u"1"_s, u"Receipt"_s, {}, u"Fees"_s, {}, u"12000.50"_s}));
}

// ---- the statements

TEST(LedgerStatements, VerdictsShowTheServersFindingAndTheSizeOfTheDifference) {
  struct Case {
    const char *reply;
    QString text;
  };
  const Case cases[] = {
      {R"({"balanced":true,"total_debit":10,"total_credit":10,"opening_difference":-250})",
       u"The books balance. Opening balances differ by ₹250.00, carried in Opening Balance Difference."_s},
      {R"({"balanced":false,"total_debit":1000,"total_credit":1000.004})", u"The books are out by ₹0.00."_s},
      {R"({"balanced":"true","total_debit":"1500","total_credit":500})", u"The books are out by ₹1,000.00."_s},
  };
  // The server's balanced flag decides the wording, and the totals only supply the size of the
  // gap. In the second case 1000 against 1000.004 rounds to ₹0.00 yet still reads as out. In the
  // third, "true" is text and not a boolean, so it does not count as balanced.
  for (const Case &c : cases) EXPECT_EQ(trialVerdictText(Json::parse(c.reply)), c.text) << c.reply;
  EXPECT_EQ(sheetVerdictText(Json::parse(R"({"balanced":true})")), u"Both sides agree.");
  // A missing flag is treated as not balanced. The difference is shown without a sign: 100 - 350.5
  // becomes 250.50.
  EXPECT_EQ(sheetVerdictText(Json::parse(R"({"total_assets":100,"total_liabilities_equity":350.5})")),
            u"The sides differ by ₹250.50.");
}

// Amounts keep the form the reply gave them, so 1500.0 and "1500" stay different in the file.
// Zeros are blank in the account rows, whether sent as 0, "0" or "0.00", and an unknown account
// type gives an empty label.
TEST(LedgerStatements, TheCsvFilesCarryTheRepliesPlainAmounts) {
  const CsvPlan tb = trialBalanceCsv(Json::parse(R"({"as_of":"2026-03-31","total_debit":1500.0,"total_credit":"1500",
    "rows":[{"code":"1001","name":"Cash","acc_type":"asset","closing_debit":1500.0,"closing_credit":0},
            {"code":"9","name":"Odd","acc_type":"other","closing_debit":"0.00","closing_credit":"0"}]})"));
  EXPECT_EQ(tb.name, u"trial-balance-2026-03-31.csv");
  ASSERT_EQ(tb.rows.size(), 3);
  EXPECT_EQ(tb.rows[0], (QStringList{u"1001"_s, u"Cash"_s, u"Assets"_s, u"1500.0"_s, {}}));
  EXPECT_EQ(tb.rows[1], (QStringList{u"9"_s, u"Odd"_s, {}, {}, {}}));
  EXPECT_EQ(tb.rows[2], (QStringList{{}, u"Total"_s, {}, u"1500.0"_s, u"1500"_s}));

  const CsvPlan ie = incomeExpenditureCsv(Json::parse(R"({"income":[{"name":"Fees","group":"Fees","amount":500}],
    "expenditure":[],"surplus":0})"),
                                          u"2025-04-01"_s, u"2026-03-31"_s);
  EXPECT_EQ(ie.name, u"income-expenditure-2025-04-01-to-2026-03-31.csv");
  ASSERT_EQ(ie.rows.size(), 2);
  // A surplus of exactly 0 counts as a surplus, and its amount is written as 0, not left blank as
  // a zero is in the trial balance rows.
  EXPECT_EQ(ie.rows[1], (QStringList{{}, u"Surplus"_s, {}, u"0"_s}));
  const CsvPlan loss = incomeExpenditureCsv(Json::parse(R"({"surplus":-1250.5})"), u"a"_s, u"b"_s);
  // Here the label carries the sign, so -1250.5 is written as Deficit with 1250.5. The reply has
  // no income or expenditure lists at all, and the closing row is written all the same.
  EXPECT_EQ(loss.rows.back(), (QStringList{{}, u"Deficit"_s, {}, u"1250.5"_s}));

  const CsvPlan bs = balanceSheetCsv(Json::parse(R"({"as_of":"2026-03-31","surplus":-1250,
    "liabilities":[{"group":"Payables","total":10,"accounts":[{"name":"Vendors","amount":10}]},{"group":"Empty","accounts":[]}],
    "equity":[{"group":"Capital","accounts":[{"name":"Fund","amount":"500"}]}],
    "assets":[{"group":"Cash","accounts":[{"name":"Cash","amount":-740}]}]})"));
  EXPECT_EQ(bs.name, u"balance-sheet-2026-03-31.csv");
  // Four rows come from three accounts and the surplus line. The group without accounts gives no
  // row, and the total sent for Payables is not written either.
  ASSERT_EQ(bs.rows.size(), 4);
  EXPECT_EQ(bs.rows[0], (QStringList{u"Liabilities"_s, u"Payables"_s, u"Vendors"_s, u"10"_s}));
  EXPECT_EQ(bs.rows[1], (QStringList{u"Capital"_s, u"Capital"_s, u"Fund"_s, u"500"_s}));
  // The result to date belongs to capital and follows its accounts. Unlike the income file, this
  // row keeps the minus sign next to the word Deficit, so that the column still adds up.
  EXPECT_EQ(bs.rows[2], (QStringList{u"Capital"_s, {}, u"Deficit to date"_s, u"-1250"_s}));
  EXPECT_EQ(bs.rows[3], (QStringList{u"Assets"_s, u"Cash"_s, u"Cash"_s, u"-740"_s}));
}

// ---- the chart of accounts

TEST(ChartOfAccounts, SectionsGroupAccountsInTheServersOrder) {
  const std::vector<Json> accounts{
      Json::parse(R"({"id":1,"code":"1001","name":"Cash","acc_type":"asset","group_name":"Cash","balance":1000})"),
      Json::parse(R"({"id":2,"code":"5001","name":"Wages","acc_type":"expense","balance":"300"})"),
      Json::parse(R"({"id":3,"code":"1200","name":"Bank","acc_type":"asset","group_name":"","balance":-250})"),
      Json::parse(R"({"id":4,"code":"1002","name":"Petty","acc_type":"asset","group_name":"Cash","active":false,"balance":5})"),
      Json::parse(R"({"id":5,"code":"1003","name":"Float","acc_type":"asset","group_name":"Cash","balance":0})")};
  const auto shown = accountSections(accounts, false);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].label, u"Assets");
  // The total covers the accounts shown: 1000 - 250 + 0 = 750. The disabled Petty would add 5 if
  // it were counted.
  EXPECT_DOUBLE_EQ(shown[0].total, 750);
  ASSERT_EQ(shown[0].groups.size(), 2u);
  EXPECT_EQ(shown[0].groups[0].name, u"Cash");
  // Float joins the Cash group although Bank, from another group, stands between them in the list.
  // Accounts of a group need not arrive side by side.
  EXPECT_EQ(shown[0].groups[0].accounts.size(), 2u); // Cash and Float; Petty is disabled
  EXPECT_EQ(shown[0].groups[1].name, u"Other");
  EXPECT_EQ(shown[1].label, u"Expenses");
  // With the second argument true Petty comes back, which makes three accounts in the Cash group.
  EXPECT_EQ(accountSections(accounts, true)[0].groups[0].accounts.size(), 3u);
  EXPECT_EQ(disabledSwitchText(3), u"Show 3 disabled accounts");
  EXPECT_EQ(disabledSwitchText(1), u"Show 1 disabled account");
  EXPECT_EQ(groupNames(accounts), (QStringList{u"Cash"_s}));
  // A type whose accounts are all disabled gets no section, so the caller must be ready for an
  // empty list.
  std::vector<Json> off{Json::parse(R"({"acc_type":"asset","active":false})")};
  EXPECT_TRUE(accountSections(off, false).empty());
}

TEST(ChartOfAccounts, TheFormReadsOpeningsAsTheServerWroteThemAndSendsOneSide) {
  struct Case {
    const char *account;
    QString opening, side;
  };
  const Case cases[] = {{R"({"opening_debit":1500.0})", u"1500.0"_s, u"debit"_s},
                        {R"({"opening_debit":"1500.00"})", u"1500.0"_s, u"debit"_s},
                        {R"({"opening_credit":1500})", u"1500"_s, u"credit"_s},
                        {R"({"opening_debit":0,"opening_credit":0})", QString(), u"debit"_s}};
  // The opening text goes through a number, so "1500.00" comes back as 1500.0 while the integer
  // 1500 stays 1500. When both sides are zero the field is empty and the side falls back to debit.
  for (const Case &c : cases) {
    const AccountFormValues v = formValuesOf(Json::parse(c.account));
    EXPECT_EQ(v.opening, c.opening) << c.account;
    EXPECT_EQ(v.side, c.side) << c.account;
  }
  const AccountFormValues fresh = formValuesOf(Json::object());
  EXPECT_EQ(fresh.type, u"expense");
  EXPECT_FALSE(fresh.asOn);

  AccountFormValues v;
  v.code = u" 1001 "_s;
  v.name = u"Cash"_s;
  v.type = u"expense"_s;
  v.cash = true;
  v.opening = u"12.5.1"_s;
  v.side = u"credit"_s;
  // The body is built without complaint even from bad input: the code is trimmed, the cash flag is
  // dropped because an expense cannot be a cash or bank account, and the unreadable 12.5.1 becomes
  // 0 on both sides. Callers therefore have to run openingProblem first, or a typing mistake would
  // be sent as a zero opening.
  const Json body = accountBody(v, false);
  EXPECT_EQ(body.dump(),
            R"({"code":"1001","name":"Cash","acc_type":"expense","group_name":"","is_cash_bank":false,"opening_debit":0,"opening_credit":0,"opening_date":null})");
  v.type = u"asset"_s;
  v.opening = u"250.75"_s;
  v.asOn = u"2025-04-01"_s;
  const Json asset = accountBody(v, false);
  EXPECT_EQ(asset["is_cash_bank"], true);
  // The amount goes to the side chosen and the other side is sent as 0, so an account never
  // carries an opening on both.
  EXPECT_EQ(asset["opening_credit"], 250.75);
  EXPECT_EQ(asset["opening_debit"], 0);
  EXPECT_EQ(asset["opening_date"], "2025-04-01");
  // With the second argument true the opening amount is left out of the body altogether, which is
  // not the same as sending 0.
  EXPECT_FALSE(accountBody(v, true).contains("opening_debit"));
  // the form refuses what would be booked wrongly: no amount, or finer than a paisa
  for (const char *bad : {"12.5.1", ".", "1.005", "1e3"}) EXPECT_TRUE(openingProblem(QString::fromLatin1(bad))) << bad;
  // Blank counts as no opening and is accepted, as are surrounding spaces and a missing digit on
  // one side of the point. A lone point has no digits at all and is refused above.
  for (const char *good : {"", " 1500 ", "1500.5", "0.75", ".5", "12."}) EXPECT_FALSE(openingProblem(QString::fromLatin1(good))) << good;
}

} // namespace
} // namespace kavrel::finance_ledger
