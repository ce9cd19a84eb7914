/*
 * Checks the rules for finance accounts, heads, transfers, vouchers and late fees by passing small
 * JSON rows in and comparing the exact problem text that comes back, where nullopt means the
 * values are accepted. Balances are worked out from a FinanceBook built of accounts, income,
 * expenses and transfers, so the transfer tests set up a book first and then probe amounts around
 * its limit. The fixture tests script server rows before calling a check and then count the
 * requests it made. Tests whose result depends on today keep a FrozenClock alive for their whole
 * body.
 */
#include "core/finance/expense_voucher.h"
#include "core/finance/finance_book.h"
#include "core/finance/finance_records.h"
#include "finance_fixture.h"
#include "support/clock_guard.h"

using namespace kavrel;
using namespace kavrel::finance;
using namespace kavrel::finance::test;

TEST(FinanceAccounts, ValidateInOrder) {
  const std::vector<Json> rows{row(1, {{"name", "cash"}, {"type", "Cash"}}), row(2, {{"name", "Bank"}})};
  // An empty editing means the values are being added, otherwise it holds the row being edited. A
  // null problem means the values must be accepted.
  struct Case { Json values; std::optional<Json> editing; const char *problem; };
  // The stored name is "cash", so " Cash " shows that names are trimmed and compared without case,
  // and that the message quotes the stored spelling. Editing row 1 may keep that name because a
  // row does not clash with itself. A balance may be numeric text such as "10" or a negative
  // number, but not blank text.
  const Case cases[] = {
      {{{"name", " "}, {"type", "Cash"}, {"balance", 0}}, {}, "Account name is required"},
      {{{"name", "Till"}, {"balance", 0}}, {}, "Please select an account type"},
      {{{"name", "Till"}, {"type", "Cash"}, {"balance", ""}}, {}, "Opening balance must be a number"},
      {{{"name", "Till"}, {"type", "Cash"}, {"balance", "12a"}}, {}, "Opening balance must be a number"},
      {{{"name", " Cash "}, {"type", "Cash"}, {"balance", "10"}}, {}, "An account called \"cash\" already exists"},
      {{{"name", "Cash"}, {"type", "Cash"}, {"balance", 10}}, row(1, Json::object()), nullptr},
      {{{"name", "Till"}, {"type", "Cash"}, {"balance", -5.5}}, {}, nullptr},
  };
  for (const auto &c : cases) {
    const auto problem = financeAccountValidate(c.values, rows, c.editing);
    EXPECT_EQ(problem.value_or(u"none"_s), c.problem ? QString::fromUtf8(c.problem) : u"none"_s) << c.values.dump();
  }
}

TEST(FinanceAccounts, PrepareKeepsTheFirstStartDate) {
  FrozenClock clock(QDateTime(QDate(2025, 7, 4), QTime(9, 0)));
  const Json added = financeAccountPrepare({{"name", " Cash "}, {"type", "Cash"}}, std::nullopt);
  // Comparing the dump also fixes the key order: name, type, startDate is not alphabetical, so the
  // JSON has to keep insertion order. The name is stored trimmed.
  EXPECT_EQ(added.dump(), R"({"name":"Cash","type":"Cash","startDate":"2025-07-04"})");
  // A start date already on the stored row wins over today. The next check shows that an empty one
  // counts as absent and takes the frozen day.
  EXPECT_EQ(financeAccountPrepare({{"name", "Cash"}}, Json{{"startDate", "2024-04-01"}})["startDate"], "2024-04-01");
  EXPECT_EQ(financeAccountPrepare({{"name", "Cash"}}, Json{{"startDate", ""}})["startDate"], "2025-07-04");
}

// Heads are unique by name and type together, so "Fees" may exist once as Income and once as
// Expense. Both parts are compared without case: "fees" with "INCOME" clashes with the stored row,
// and the message takes the name from that row and the type in lower case.
TEST(FinanceHeads, ValidateAllowsTheOtherTypeOnly) {
  const std::vector<Json> rows{row(1, {{"name", "Fees"}, {"type", "Income"}})};
  EXPECT_EQ(financeHeadValidate({{"type", "Income"}}, rows, std::nullopt), u"Head name is required"_s);
  EXPECT_EQ(financeHeadValidate({{"name", "X"}, {"type", " "}}, rows, std::nullopt), u"Please select a head type"_s);
  EXPECT_EQ(financeHeadValidate({{"name", "Fees"}, {"type", "Expense"}}, rows, std::nullopt), std::nullopt);
  EXPECT_EQ(financeHeadValidate({{"name", "fees"}, {"type", "INCOME"}}, rows, std::nullopt),
            u"A income head called \"Fees\" already exists"_s);
  EXPECT_EQ(financeHeadValidate({{"name", "fees"}, {"type", "Income"}}, rows, row(1, Json::object())), std::nullopt);
}

TEST(FinanceTransfers, FormChecks) {
  struct Case { Json values; const char *problem; };
  // Each case breaks one rule. Text that is not a number gets the same message as a zero amount.
  const Case cases[] = {
      {{{"to", "Bank"}, {"amount", 5}}, "Please select a From Account"},
      {{{"from", "Cash"}, {"amount", 5}}, "Please select a To Account"},
      {{{"from", "Cash"}, {"to", "Cash"}, {"amount", 5}}, "From and To Account cannot be the same"},
      {{{"from", "Cash"}, {"to", "Bank"}, {"amount", "0"}}, "Amount must be greater than zero"},
      {{{"from", "Cash"}, {"to", "Bank"}, {"amount", "x"}}, "Amount must be greater than zero"},
  };
  for (const auto &c : cases) EXPECT_EQ(transferFormProblem(c.values), QString::fromUtf8(c.problem)) << c.values.dump();
  // Only identical spelling counts as the same account here, so "Cash" to "cash" passes.
  EXPECT_EQ(transferFormProblem({{"from", "Cash"}, {"to", "cash"}, {"amount", 1}}), std::nullopt);
}

TEST(FinanceTransfers, BalanceChecks) {
  // The arguments are accounts, income, expenses and transfers, in that order. A transfer takes
  // from one account and adds to the other, so Bank stands at 300 + 5000 = 5300 in both books,
  // while Cash is −4000 here and 7000 − 5000 = 2000 in the richer one.
  const FinanceBook book = FinanceBook::from({row(1, {{"name", "Cash"}, {"balance", 1000}}),
                                              row(2, {{"name", "Bank"}, {"balance", 300}})},
                                             {}, {}, {row(7, {{"from", "Cash"}, {"to", "Bank"}, {"amount", 5000}})});
  // Cash now holds 1000 − 5000 = −4000 after the stored transfer; give it 6000 more
  const FinanceBook richer = FinanceBook::from({row(1, {{"name", "Cash"}, {"balance", 7000}}),
                                                row(2, {{"name", "Bank"}, {"balance", 300}})},
                                               {}, {}, {row(7, {{"from", "Cash"}, {"to", "Bank"}, {"amount", 5000}})});
  // Date and remarks are filled in so that only the balance can cause a refusal. "Other" is in
  // neither book, which shows that the funds check looks at the paying account alone.
  auto values = [](const char *from, double amount) {
    return Json{{"from", from}, {"to", "Other"}, {"amount", amount}, {"createDate", "2025-06-01"}, {"remarks", "r"}};
  };
  // Passed as the row being edited, this transfer has its own amount given back to its paying
  // account: Cash may then send 2000 + 5000 = 7000. An edit that pays from Bank instead gets
  // nothing back, so the limit there stays 5300.
  const Json stored = row(7, {{"from", "Cash"}, {"to", "Bank"}, {"amount", 5000}});
  EXPECT_EQ(transferFundsProblem(values("Cash", 2000), std::nullopt, richer), std::nullopt);
  EXPECT_EQ(transferFundsProblem(values("Cash", 2001), std::nullopt, richer),
            u"Cash only has ₹2,000 available — the transfer would overdraw it"_s);
  // 2000.004 rounds to 2000.00 and fits, whereas 7000.01 below is one whole paisa over its limit
  // and is refused.
  EXPECT_EQ(transferFundsProblem(values("Cash", 2000.004), std::nullopt, richer), std::nullopt); // to the paisa
  EXPECT_EQ(transferFundsProblem(values("Cash", 7000), stored, richer), std::nullopt);
  EXPECT_EQ(transferFundsProblem(values("Cash", 7000.01), stored, richer),
            u"Cash only has ₹7,000 available — the transfer would overdraw it"_s);
  // the edit moved to another account: only that account's balance counts
  EXPECT_EQ(transferFundsProblem(values("Bank", 5301), stored, richer),
            u"Bank only has ₹5,300 available — the transfer would overdraw it"_s);
  // An overdrawn account refuses even 1, and the message puts the minus sign before the rupee
  // sign.
  EXPECT_EQ(transferFundsProblem(values("Cash", 1), std::nullopt, book),
            u"Cash only has -₹4,000 available — the transfer would overdraw it"_s);

  // An amount of 1 is well within Bank's 5300, so the missing date, and below it the blank
  // remarks, must be what is reported.
  Json noDate = values("Bank", 1);
  noDate.erase("createDate");
  EXPECT_EQ(transferFundsProblem(noDate, std::nullopt, richer), u"Please select a Date of Transaction"_s);
  Json noRemarks = values("Bank", 1);
  noRemarks["remarks"] = "  ";
  EXPECT_EQ(transferFundsProblem(noRemarks, std::nullopt, richer), u"Remarks are required"_s);
}

// Empty on purpose: it only gives the tests below a suite name of their own on top of
// FinanceFixture.
struct TransferValidate : FinanceFixture {};

TEST_F(TransferValidate, SameAccountIsRefusedBeforeAnyRead) {
  const auto problem = run(financeTransferValidate(client, {{"from", "Cash"}, {"to", "Cash"}, {"amount", 1}}, {}));
  EXPECT_EQ(problem, u"From and To Account cannot be the same"_s);
  // No request at all means that the form checks run before the book is fetched.
  EXPECT_TRUE(fake->requests.isEmpty());
}

TEST_F(TransferValidate, ReadsTheBookPastTheCache) {
  // With no income, expenses or transfers, the opening balance of 500 is all that Cash can send.
  // Exactly 500 is accepted and 501 is not.
  rowsOf(u"fin-account"_s, Json::array({row(1, {{"name", "Cash"}, {"balance", 500}})}));
  rowsOf(u"fin-income"_s, Json::array());
  rowsOf(u"fin-expense"_s, Json::array());
  rowsOf(u"fin-transfer"_s, Json::array());
  const Json values{{"from", "Cash"}, {"to", "Bank"}, {"amount", 500}, {"createDate", "2025-06-01"}, {"remarks", "r"}};
  EXPECT_EQ(run(financeTransferValidate(client, values, {})), std::nullopt);
  Json more = values;
  more["amount"] = 501;
  EXPECT_EQ(run(financeTransferValidate(client, more, {})),
            u"Cash only has ₹500 available — the transfer would overdraw it"_s);
  // Two validations make two reads of the accounts; an answer taken from the cache would leave the
  // count at 1.
  EXPECT_EQ(gets(u"fin-account"_s), 2);
}

TEST(FinanceVouchers, AmountMustBePositive) {
  EXPECT_EQ(financeVoucherValidate({{"amount", 0}}), u"Amount must be greater than zero"_s);
  // A missing amount is treated like zero.
  EXPECT_EQ(financeVoucherValidate(Json::object()), u"Amount must be greater than zero"_s);
  EXPECT_EQ(financeVoucherValidate({{"amount", "0.01"}}), std::nullopt);
}

TEST(FinanceVouchers, ExpenseVoucherContent) {
  const ExpenseVoucher v = expenseVoucher({{"voucherNo", 1001}, {"date", "2025-06-03"}, {"entryDate", "2025-06-04"},
                                           {"head", "Repairs"}, {"for", "A. Kumar"}, {"account", "Cash"},
                                           {"amount", 12345.5}});
  EXPECT_EQ(v.documentName, u"expense-voucher-1001"_s);
  EXPECT_EQ(v.title, u"Finance Expense Voucher"_s);
  EXPECT_EQ(v.subtitle, u"Voucher No. 1001"_s);
  // The order of the facts is part of the check, because the vectors are compared element by
  // element. Missing remarks show as "-".
  const std::vector<std::pair<QString, QString>> facts{
      {u"Entry Date"_s, u"2025-06-04"_s}, {u"Date of Expense"_s, u"2025-06-03"_s}, {u"Expense Head"_s, u"Repairs"_s},
      {u"Paid To"_s, u"A. Kumar"_s},      {u"From Account"_s, u"Cash"_s},         {u"Remarks"_s, u"-"_s}};
  EXPECT_EQ(v.facts, facts);
  ASSERT_EQ(v.lines.size(), 3u);
  // Amounts are shown in whole rupees, so 12345.5 becomes 12,346. Both labels are padded to 18
  // characters, which starts the two amounts at the same position.
  EXPECT_EQ(v.lines[0].text, u"Total Amount      ₹12,346"_s);
  EXPECT_EQ(v.lines[1].text, u"Total Paid        ₹12,346"_s);
  EXPECT_TRUE(v.lines[0].bold && v.lines[1].bold && !v.lines[2].bold);
  EXPECT_EQ(v.lines[0].size, 13);
  EXPECT_EQ(v.lines[2].text, u"This is a computer-generated voucher."_s);
  EXPECT_EQ(v.lines[2].size, 9);

  // Without an entry date the first fact falls back to the date of the expense. A missing voucher
  // number becomes a dash in the subtitle but leaves the document name ending in its hyphen.
  const ExpenseVoucher bare = expenseVoucher({{"date", "2025-06-03"}, {"remarks", "paid"}});
  EXPECT_EQ(bare.documentName, u"expense-voucher-"_s);
  EXPECT_EQ(bare.subtitle, u"Voucher No. —"_s);
  EXPECT_EQ(bare.facts[0].second, u"2025-06-03"_s);
  EXPECT_EQ(bare.facts[5].second, u"paid"_s);
  // The slash is dropped from the document name, so a voucher number cannot add a folder level to
  // it.
  EXPECT_EQ(expenseVoucher({{"voucherNo", "../12"}}).documentName, u"expense-voucher-..12"_s);
}

TEST(FinanceHeadList, ActualsOfThisYearAndTiles) {
  // On this day the year counted runs from 1 April 2025 to 31 March 2026. The entry of 100 on its
  // first day and the 40 on its last day count, while the entry of 31 March 2025 does not.
  FrozenClock clock(QDateTime(QDate(2025, 9, 1), QTime(10, 0)));
  const FinanceBook book = FinanceBook::from(
      {}, {row(1, {{"date", "2025-04-01"}, {"head", "Fees"}, {"amount", 100}}),
           row(2, {{"date", "2025-03-31"}, {"head", "Fees"}, {"amount", 1}})},
      {row(3, {{"date", "2026-03-31"}, {"head", "Fees"}, {"amount", 40}})}, {});
  // The result is keyed by head row id. The expense head sums only expenses (40); the head with a
  // blank type sums income (100), and its name is trimmed before matching.
  const Json values = headActualValues({row(10, {{"type", "expense"}, {"name", "Fees"}}),
                                        row(11, {{"type", ""}, {"name", " Fees "}})},
                                       book);
  EXPECT_EQ(values.dump(), R"({"10":{"actual":40},"11":{"actual":100}})");

  // Only a literal false makes a head inactive, so "no" still counts as active. The blank type
  // falls in with the expense heads. Inactive heads still add their actuals: 100.4 + 0.2 = 100.6
  // shows as ₹101, and 100 + 40 as ₹140.
  const std::vector<Json> merged{{{"type", "Income"}, {"actual", 100.4}},
                                 {{"type", " income "}, {"actual", "0.2"}, {"enabled", false}},
                                 {{"type", ""}, {"actual", 100}},
                                 {{"type", "Expense"}, {"actual", 40}, {"enabled", "no"}}};
  const auto &tiles = kFinanceHeadKpis();
  QStringList labels, texts;
  for (const auto &t : tiles) {
    labels << t.label;
    texts << t.value(merged);
  }
  EXPECT_EQ(labels, (QStringList{u"Income Heads"_s, u"Expense Heads"_s, u"Total Active Heads"_s,
                                 u"This Year (Income)"_s, u"This Year (Expense)"_s}));
  EXPECT_EQ(texts, (QStringList{u"2 · active 1"_s, u"2 · active 2"_s, u"3"_s, u"₹101"_s, u"₹140"_s}));
}

TEST(LateFeeRules, ValidateAndCharge) {
  const Json base{{"applicable", {"Tuition Fee"}}, {"amount", "50"}, {"afterDays", 3}};
  // Passing a null value removes the key, so with("amount", Json()) tests a missing field rather
  // than a null one.
  auto with = [&](const char *key, Json v) {
    Json j = base;
    if (v.is_null()) j.erase(key);
    else j[key] = std::move(v);
    return j;
  };
  EXPECT_EQ(lateFeeRuleValidate(base), std::nullopt);
  EXPECT_EQ(lateFeeRuleValidate(with("applicable", Json::array())), u"Select at least one applicable fee type"_s);
  EXPECT_EQ(lateFeeRuleValidate(with("applicable", Json())), u"Select at least one applicable fee type"_s);
  EXPECT_EQ(lateFeeRuleValidate(with("amount", "0")), u"Late fee amount must be greater than zero"_s);
  EXPECT_EQ(lateFeeRuleValidate(with("amount", Json())), u"Late fee amount is required"_s);
  // Being a JSON number is not enough: 12.345 is refused by the number check.
  EXPECT_EQ(lateFeeRuleValidate(with("amount", 12.345)), u"Late fee amount must be a number (digits only)"_s);
  EXPECT_EQ(lateFeeRuleValidate(with("afterDays", 2.5)), u"Days after due must be a whole number (0 or more)"_s);
  EXPECT_EQ(lateFeeRuleValidate(with("afterDays", "-1")), u"Days after due must be a whole number (0 or more)"_s);
  // Blank days are accepted, unlike a blank amount or an empty list of fee types.
  EXPECT_EQ(lateFeeRuleValidate(with("afterDays", "")), std::nullopt);

  // Only the per_day mode adds "/ day"; a row without a mode reads like a flat fee. Unlike the
  // voucher totals, the charge keeps its decimals.
  EXPECT_EQ(lateFeeRuleEnrich({row(1, {{"amount", 50}, {"mode", "per_day"}}), row(2, {{"amount", "500"}, {"mode", "flat"}}),
                               row(3, {{"amount", 1234.5}})})
                .dump(),
            R"({"1":{"charge":"₹50 / day"},"2":{"charge":"₹500"},"3":{"charge":"₹1,234.5"}})");
}

struct FeeTypeGuard : FinanceFixture {};

TEST_F(FeeTypeGuard, CountsClassFeesOfTheType) {
  // A full first page sends the guard on to the next: the class fees of a type may sit on any page.
  Json first = Json::array();
  // One hundred items fill the page. The first is then replaced, which leaves 99 for Bus Fee and
  // one for Tuition Fee.
  for (int i = 0; i < 100; ++i) first.push_back({{"name", "Bus Fee — Route " + std::to_string(i)}});
  first[0] = {{"name", "Tuition Fee — Class 1"}};
  fake->reply("GET", u"/api/payments/fee-items?limit=100"_s, 200, Json{{"items", first}});
  fake->reply("GET", u"/api/payments/fee-items?limit=100&offset=100"_s, 200,
              Json{{"items", Json::array({{{"name", "tuition fee  — Class 2"}}, {{"name", "Tuition Fee — A — Class 3"}},
                                          {{"name", "Tuition Fee"}}, {{"name", "Hostel Fee — Block B"}}})}});
  // Four names across the two pages begin with the fee type, ignoring case, but only two count, so
  // the match is more than a prefix test.
  EXPECT_EQ(run(classFeeTypeDeleteGuard(client, {{"name", "Tuition Fee"}})),
            u"Tuition Fee is attached to 2 class fees in Manage Class Fee. Delete or re-point those class fees "
            u"first; until then the fee type can only be disabled."_s);
  // Case and outer blanks are ignored when matching, yet the message repeats the name as it was
  // given. left(38) cuts off the advice that follows the count.
  EXPECT_EQ(run(classFeeTypeDeleteGuard(client, {{"name", " BUS FEE "}})).value_or(QString()).left(38),
            u" BUS FEE  is attached to 99 class fees"_s);
  EXPECT_EQ(run(classFeeTypeDeleteGuard(client, {{"name", "Hostel Fee"}})).value_or(QString()).left(37),
            u"Hostel Fee is attached to 1 class fee"_s); // only on the second page
  // With no class fee of this type the guard reports nothing.
  EXPECT_EQ(run(classFeeTypeDeleteGuard(client, {{"name", "Library Fee"}})), std::nullopt);
}
