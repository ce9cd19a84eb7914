/*
 * Checks the profit and loss, daily register, account statement, payslip and demand receipt
 * reports down to the text of their cells. Tests of whole reports put JSON replies into a fixture
 * under the exact request path, run the report against the fixture's api and compare the rows. The
 * row builders are also called directly on entries or payslips made in the test, with no requests
 * involved. Replies have to be in place before the report runs, and a path that differs in one
 * query part is a different key.
 */
#include "core/reports/finance_payroll_reports.h"

#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

// The ledger readers expect the fields one level down, under "data", beside the id. The nested
// braces become a JSON object because each inner pair starts with a string.
Json record(const std::string &id, Json data) { return {{"id", id}, {"data", std::move(data)}}; }

// A first page of 100 incomes with more to come, as a paged reply.
Json pagedIncome(int first, int count, bool hasNext) {
  // Starting from an explicit array keeps "items" a list even when count is 0; a default Json
  // would be null.
  Json items = Json::array();
  // Ids continue from first, so pages made with (0, 100) and (100, 50) hold in0 to in99 and in100
  // to in149 without overlap.
  for (int i = 0; i < count; ++i)
    items.push_back(record("in" + std::to_string(first + i),
                           {{"date", "2024-04-02"}, {"account", "Cash"}, {"head", "Fees"}, {"amount", 10}}));
  return {{"items", items},
          {"meta", {{"total", 150}, {"offset", first}, {"limit", 100}, {"has_next", hasNext}}}};
}

// Sets only the first page of each kind. A test whose first page announces more must add the
// offset=100 reply itself, as the paging test does for incomes.
void ledgerOf(test::ReportFixture &f, Json income, Json expense, Json transfers = Json::array()) {
  f.replies[u"/api/erp/records/fin-income?limit=100"_s] = std::move(income);
  f.replies[u"/api/erp/records/fin-expense?limit=100"_s] = std::move(expense);
  f.replies[u"/api/erp/records/fin-transfer?limit=100"_s] = std::move(transfers);
}

} // namespace

TEST(Ledger, ReadsEveryPageOfEachKind) {
  test::ReportFixture f;
  // The expense reply is a plain empty array with no paging record, so both reply shapes are read
  // in one run.
  ledgerOf(f, pagedIncome(0, 100, true), Json::array());
  // Reached only if the reader follows has_next: 100 incomes of 10 make 1000, and these 50 bring
  // the total to 1500. Stopping after the first page would show ₹1000.
  f.replies[u"/api/erp/records/fin-income?limit=100&offset=100"_s] = pagedIncome(100, 50, false);
  const Rows rows =
      test::run(profitLossReport(f.api, {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2025-03-31"_s}}));
  // A kind without entries still gets its total line, here ₹0, as long as the window holds entries
  // of the other kind.
  EXPECT_EQ(rows, test::rowsOf({{u"Income"_s, u"Fees"_s, u"₹1500"_s},
                                {u"Income"_s, u"Total income"_s, u"₹1500"_s},
                                {u"Expense"_s, u"Total expense"_s, u"₹0"_s},
                                {u"Net"_s, u"Surplus"_s, u"₹1500"_s}}));
}

TEST(ProfitLossRows, HeadsByTotalAndDeficit) {
  const std::vector<finance::LedgerEntry> entries = finance::ledgerEntries(
      {record("i1", {{"date", "2024-04-02"}, {"account", "Cash"}, {"head", "Fees"}, {"amount", 500}}),
       record("i2", {{"date", "2024-04-03"}, {"account", "Cash"}, {"head", "Donation"}, {"amount", 700}})},
      {record("e1", {{"date", "2024-04-04"}, {"account", "Cash"}, {"head", "Salary"}, {"amount", 2700}})},
      {});
  // The entries arrive with Fees (500) before Donation (700), so the expected order cannot come
  // from the input order.
  const Rows rows = profitLossRows(entries, u"2024-04-01"_s, u"2024-04-30"_s);
  EXPECT_EQ(rows[0][1], u"Donation"_s);
  EXPECT_EQ(rows[1][1], u"Fees"_s);
  // 500 + 700 - 2700 = -1500. A negative net changes the label from Surplus to Deficit, and the
  // minus sign stands after the rupee sign.
  EXPECT_EQ(rows.back(), (QStringList{u"Net"_s, u"Deficit"_s, u"₹-1500"_s}));
  // A window without any entries gives no rows at all, not a set of zero totals.
  EXPECT_TRUE(profitLossRows(entries, u"2025-01-01"_s, u"2025-01-31"_s).isEmpty());
}

TEST(DailyRegisterRows, KindsAndNoTransfers) {
  // The transfer is dated 3 April, inside the window and between the two other entries, so its
  // absence from the rows is due to its kind and not its date.
  const std::vector<finance::LedgerEntry> entries = finance::ledgerEntries(
      {record("i1", {{"date", "2024-04-02"}, {"account", "Cash"}, {"head", "Fees"}, {"amount", 500.5}})},
      {record("e1", {{"date", "2024-04-04"}, {"account", "Bank"}, {"head", "Salary"}, {"amount", 200}})},
      {record("t1",
              {{"date", "2024-04-03"}, {"from_account", "Cash"}, {"to_account", "Bank"}, {"amount", 50}})});
  const FilterValues window = {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-30"_s}};
  const Rows both = dailyRegisterRows(entries, window);
  // 500.5 is shown as ₹501, since money cells are rounded to whole rupees. With no other text in
  // the entry, the head fills both the second and the third cell.
  EXPECT_EQ(both,
            test::rowsOf({{u"02 Apr 2024"_s, u"Fees"_s, u"Fees"_s, u"Income"_s, u"Cash"_s, u"₹501"_s},
                          {u"04 Apr 2024"_s, u"Salary"_s, u"Salary"_s, u"Expense"_s, u"Bank"_s, u"₹200"_s}}));
  FilterValues v = window;
  // This choice means no restriction, the same as leaving the filter out.
  v[u"kind"_s] = u"Income & Expense"_s;
  EXPECT_EQ(dailyRegisterRows(entries, v).size(), 2);
  v[u"kind"_s] = u"Expense"_s;
  EXPECT_EQ(dailyRegisterRows(entries, v).size(), 1);
  // Clears the kind again so that the next check depends on the account alone. The transfer also
  // touches Cash but still adds no row, which leaves the one income.
  v[u"kind"_s] = QString();
  v[u"account"_s] = u"Cash"_s;
  EXPECT_EQ(dailyRegisterRows(entries, v).size(), 1);
}

TEST(StatementReport, OpeningFromEveryAccountPageAndEarlierEntries) {
  test::ReportFixture f;
  // i1 lies before the window and so counts towards the opening balance; i2 and e1 lie inside it
  // and become rows of their own.
  ledgerOf(
      f,
      Json::array(
          {record("i1", {{"date", "2024-03-30"}, {"account", "Cash"}, {"head", "Fees"}, {"amount", 100}}),
           record("i2", {{"date", "2024-04-05"}, {"account", "Cash"}, {"head", "Fees"}, {"amount", 40}})}),
      Json::array(
          {record("e1", {{"date", "2024-04-06"}, {"account", "Cash"}, {"head", "Tea"}, {"amount", 15}})}));
  Json accounts = Json::array();
  // Exactly 100 records fill the page, and the reply has no paging record, so only the full page
  // tells the reader to ask for offset=100. These balances of 1 belong to another account and must
  // not reach the result; counted in, they would raise the opening by 100.
  for (int i = 0; i < 100; ++i)
    accounts.push_back(record("a" + std::to_string(i), {{"name", "Other"}, {"balance", 1}}));
  f.replies[u"/api/erp/records/fin-account?limit=100"_s] = accounts;
  // The wanted account is only on the second page, and its balance is text with blanks around it
  // that still has to be read as 1000.
  f.replies[u"/api/erp/records/fin-account?limit=100&offset=100"_s] =
      Json::array({record("cash", {{"name", "Cash"}, {"balance", " 1000 "}})});
  const Rows rows = test::run(statementReport(
      f.api, {{u"account"_s, u"Cash"_s}, {u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-30"_s}}));
  ASSERT_EQ(rows.size(), 4);
  // 1000 from the account record plus the 100 received on 30 March, before the window starts.
  EXPECT_EQ(rows[0], (QStringList{u""_s, u"Opening balance"_s, u""_s, u""_s, u"₹1100"_s}));
  // Money in stands in the fourth cell and money out in the third; the unused one of the two stays
  // empty rather than ₹0.
  EXPECT_EQ(rows[1][3], u"₹40"_s);
  EXPECT_EQ(rows[1][2], u""_s);
  EXPECT_EQ(rows[2][2], u"₹15"_s);
  // 1100 + 40 - 15 = 1125, so the closing line carries on from the opening one.
  EXPECT_EQ(rows[3], (QStringList{u""_s, u"Closing balance"_s, u""_s, u""_s, u"₹1125"_s}));
  EXPECT_TRUE(test::run(statementReport(f.api, {})).isEmpty());
  EXPECT_EQ(openingBalanceOf({}, u"Cash"_s), 0);
  // two balances of one account add up in paise
  EXPECT_EQ(openingBalanceOf({record("c1", {{"name", "Cash"}, {"balance", "0.1"}}), record("c2", {{"name", "Cash"}, {"balance", 0.2}})},
                             u"Cash"_s),
            0.3);
}

TEST(PayslipRows, EmployeeAndPending) {
  // The slips differ on purpose: a text where a number belongs, missing months and statuses, and a
  // staff id with no name.
  const std::vector<Json> slips = {
      Json::parse(
          R"({"staff_id":"t1","basic":25000.5,"allowances":"x","deductions":0,"net":25000,"status":"paid"})"),
      Json::parse(R"({"staff_id":"t2","month":"2024-04","basic":100,"status":"draft"})"),
      Json::parse(R"({"staff_id":"t3","basic":100})"), Json::parse(R"({"staff_id":"zz","basic":1})")};
  // Two staff members share the name Mala, so a filter by name has to return the slips of both.
  const QHash<QString, QString> names = {{u"t1"_s, u"Ravi"_s}, {u"t2"_s, u"Mala"_s}, {u"t3"_s, u"Mala"_s}};
  const Rows all = payslipRows(slips, names, {}, u"2024-04"_s, false);
  // The slip has no month of its own, so the month passed in fills the cell. The allowance "x" is
  // not a number and gives an empty cell, while a real 0 gives ₹0.
  EXPECT_EQ(all[0],
            (QStringList{u"Ravi"_s, u"2024-04"_s, u"₹25001"_s, u""_s, u"₹0"_s, u"₹25000"_s, u"paid"_s}));
  // An id missing from the names is shown as it is, so the slip is not lost.
  EXPECT_EQ(all[3][0], u"zz"_s);
  EXPECT_EQ(payslipRows(slips, names, u"Mala"_s, u"2024-04"_s, false).size(), 2);
  // The last argument keeps only slips still to be paid: the paid one drops out, while the draft
  // and the two without a status stay.
  EXPECT_EQ(payslipRows(slips, names, {}, u"2024-04"_s, true).size(), 3);
  // a leaver's payslip the server holds from payroll reads settled, and no salary waits on it
  const std::vector<Json> held = {Json::parse(R"({"staff_id":"t2","status":"pending","held":"This payslip was settled in the full and final settlement."})")};
  EXPECT_EQ(payslipRows(held, names, {}, u"2024-04"_s, false).at(0).back(), u"settled"_s);
  EXPECT_TRUE(payslipRows(held, names, {}, u"2024-04"_s, true).isEmpty());
}

TEST(PayslipReport, NothingWithoutAMonth) {
  test::ReportFixture f;
  EXPECT_TRUE(test::run(payslipReport(f.api, {})).isEmpty());
  // Without a month the report ends before it sends any request, so an empty result alone would
  // not be enough to check.
  EXPECT_TRUE(f.paths().isEmpty());
}

TEST(DemandReceiptReport, DueDateAndTheSessionAndClassItOffers) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  f.replies[u"/api/erp/academic-years"_s] = Json::parse(R"([{"id":"y1","name":"2024-25"}])");
  // Invoice 3 is left out for its status, and invoice 4 because 100 - 100 leaves nothing to pay
  // although its status is still due. Invoices 1, 2 and 5 remain.
  f.replies[u"/api/payments/invoices?limit=100&offset=0"_s] = Json::parse(R"([
      {"id":"1","student_id":"s1","student_name":"Asha Rao","title":"Tuition","amount":"1000","amount_paid":"400","due_date":"2024-04-10","status":"partial"},
      {"id":"2","student_id":"s2","student_name":"Bala","title":"Tuition","amount":"900","due_date":"2024-04-11","status":"due"},
      {"id":"3","student_id":"s1","title":"Paid","amount":"100","status":"paid"},
      {"id":"4","student_id":"s3","student_name":"Chitra","title":"Bus","amount":"100","amount_paid":"100","status":"due"},
      {"id":"5","student_id":"s3","student_name":"Chitra","title":"Books","amount":"50","due_date":"soon","status":"due"}])");
  const Rows all = test::run(demandReceiptReport(f.api, {}));
  ASSERT_EQ(all.size(), 3);
  // The fifth cell is worked out as 1000 - 400 = 600, from amounts that arrive as text.
  EXPECT_EQ(all[0], (QStringList{u"Asha Rao"_s, u"Tuition"_s, u"₹1000"_s, u"₹400"_s, u"₹600"_s,
                                 u"10 Apr 2024"_s, u"partial"_s}));
  EXPECT_FALSE(f.paths().contains(u"/api/erp/classes?limit=100"_s)); // no base data without those filters
  EXPECT_EQ(test::run(demandReceiptReport(f.api, {{u"due"_s, u"2024-04-10"_s}})).size(),
            2); // the unparsable date stays
  EXPECT_EQ(test::run(demandReceiptReport(f.api, {{u"className"_s, u"Class 6"_s}}))[0][0], u"Bala"_s);
  const Rows year = test::run(demandReceiptReport(f.api, {{u"session"_s, u"2024-25"_s}}));
  ASSERT_EQ(year.size(), 2); // Bala is in another year; Chitra has none
  EXPECT_EQ(year[1][0], u"Chitra"_s);
}
