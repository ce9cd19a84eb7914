/*
 * Checks the due payment reports in two layers. dueLines filters invoices and matches them to
 * students, and dueByStudent and dueDetail turn those lines into tables; the first tests call
 * these directly with invoices written in place. The DuePaymentReport tests run the whole path
 * instead, from canned replies by way of filter values to the finished table. Amounts arrive as
 * numbers or as texts and leave as texts, and a total row exists only when there are lines to add
 * up.
 */
#include "core/reports/fee_due_reports.h"

#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

// Holds the demo students, classes and sections with a single year and a single fee head, whose id
// 7 is the one the invoices below refer to.
ReportBase demoBase() {
  std::vector<StudentRecord> students;
  for (const Json &s : test::demoStudents())
    students.push_back(StudentRecord::fromJson(s));
  const Json classes = test::demoClasses(), sections = test::demoSections();
  return ReportBase::from(students, {classes.begin(), classes.end()}, {sections.begin(), sections.end()},
                          {Json::parse(R"({"id":"y1","name":"2024-25","start_date":"2024-04-01"})")},
                          {Json::parse(R"({"id":7,"name":"Tuition"})")});
}

// Asha owes 1500 over two invoices; Bala has paid his one in full.
const std::vector<Json> kThree = {
    Json::parse(
        R"({"student_id":"s1","title":"Tuition","amount":"1000","amount_paid":"0","due_date":"2024-04-10","status":"due","fee_item_id":7})"),
    Json::parse(
        R"({"student_id":"s1","title":"Bus","amount":800,"amount_paid":300,"due_date":"2024-04-20","status":"partial"})"),
    Json::parse(
        R"({"student_id":"s2","title":"Tuition","amount":1200,"amount_paid":1500,"due_date":"2024-04-10","status":"paid","fee_item_id":7})")};

// The defaults filter by nothing but the dates of one school year, so a test names just the filter
// it is about. An absent year turns off the check on the student's year, and previous then makes
// no difference to these tests.
std::vector<DueLine> linesOf(const std::vector<Json> &invoices, const QString &className = {},
                             std::optional<QString> feeItem = std::nullopt, QString from = u"2024-04-01"_s,
                             QString to = u"2025-03-31"_s, std::optional<Json> year = std::nullopt,
                             bool previous = true) {
  return dueLines(invoices, demoBase(), className, feeItem, from, to, year, previous);
}

} // namespace

TEST(DueByStudent, ThreeInvoicesInBothModes) {
  const auto lines = linesOf(kThree);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].due, 0); // overpaid

  // With true, students who owe nothing are left out, so Bala's paid invoice is missing from the
  // rows and from the total. Asha's row adds up her two invoices: 1000 + 800 billed, 0 + 300 paid,
  // 1500 outstanding.
  const ReportTable only = dueByStudent(lines, true);
  EXPECT_EQ(only.title, u"Due payments"_s);
  EXPECT_EQ(only.columns, (QStringList{u"Admission No"_s, u"Student"_s, u"Class"_s, u"Invoices"_s,
                                       u"Billed (₹)"_s, u"Paid (₹)"_s, u"Outstanding (₹)"_s}));
  EXPECT_EQ(only.rows, test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"2"_s, u"1800"_s, u"300"_s,
                                      u"1500"_s}}));
  EXPECT_EQ(only.totalRow,
            (QStringList{u"Total"_s, u"1 student"_s, u""_s, u"2"_s, u"1800"_s, u"300"_s, u"1500"_s}));

  const ReportTable both = dueByStudent(lines, false);
  EXPECT_EQ(both.rows,
            test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"2"_s, u"1800"_s, u"300"_s, u"1500"_s},
                          {u"A-2"_s, u"Bala"_s, u"Class 6 A"_s, u"1"_s, u"1200"_s, u"1500"_s, u"0"_s}}));
  // Outstanding is the sum of the dues and not billed less paid: 3000 - 1800 would be 1200. Bala's
  // extra 300 lowers nobody else's debt, because each line's due stops at 0.
  EXPECT_EQ(both.totalRow,
            (QStringList{u"Total"_s, u"2 students"_s, u""_s, u"3"_s, u"3000"_s, u"1800"_s, u"1500"_s}));

  EXPECT_FALSE(dueByStudent({}, true).totalRow);
}

TEST(DueByStudent, EqualTotalsByNameAndNameKeys) {
  // None of these invoices has a student_id, so lines are brought together by name: Arun's 300 and
  // 200 make one row of 500. The last has just a user id, and still gets a row of its own with "—"
  // as the name.
  const std::vector<Json> invoices = {
      Json::parse(R"({"student_name":"Zoya","title":"Fee","amount":500})"),
      Json::parse(R"({"student_name":"Arun","title":"Fee","amount":300})"),
      Json::parse(R"({"student_name":"Arun","title":"Bus","amount":200})"),
      Json::parse(R"({"recipient_user_id":"u9","title":"Fee","amount":"50.5"})")};
  const ReportTable t = dueByStudent(linesOf(invoices), true);
  ASSERT_EQ(t.rows.size(), 3);
  EXPECT_EQ(t.rows[0][1], u"Arun"_s); // 500 each, then by name
  EXPECT_EQ(t.rows[0][3], u"2"_s);
  EXPECT_EQ(t.rows[1][1], u"Zoya"_s);
  EXPECT_EQ(t.rows[2][1], u"—"_s);
  EXPECT_EQ(t.rows[2][6], u"50.5"_s);
}

TEST(DueLines, Filters) {
  // The year begins on 2024-04-01, which makes the invoice of 2024-03-15 one from before it.
  const Json year = Json::parse(R"({"id":"y1","name":"2024-25","start_date":"2024-04-01"})");
  const std::vector<Json> invoices = {
      Json::parse(R"({"student_id":"s1","title":"Old","amount":100,"due_date":"2024-03-15"})"),
      Json::parse(R"({"student_id":"s1","title":"Open","amount":100})"),
      Json::parse(R"({"student_id":"s1","title":"Gone","amount":100,"status":"cancelled"})"),
      Json::parse(R"({"student_id":"s1","title":"Timed","amount":100,"due_date":"2024-04-30T10:00:00"})"),
      Json::parse(R"({"student_id":"s2","title":"Other year","amount":100,"due_date":"2024-04-10"})"),
      Json::parse(
          R"({"student_id":"s3","title":"No year","amount":100,"due_date":"2024-04-10","fee_item_id":7})")};
  auto heads = [](const std::vector<DueLine> &lines) {
    QStringList out;
    for (const DueLine &l : lines)
      out << l.head;
    return out;
  };
  const QString from = u"2024-03-01"_s, to = u"2024-04-30"_s;
  // Cancelled invoices are dropped and undated ones are kept. The line due at 10:00 on 2024-04-30
  // falls outside a range that ends with that bare date.
  EXPECT_EQ(heads(linesOf(invoices, {}, {}, from, to)),
            (QStringList{u"Old"_s, u"Open"_s, u"Other year"_s, u"No year"_s}));
  // Choosing a year drops the line of s2, whose academic year is another, but keeps that of s3.
  // The line from before the year stays because previous is true; the next check passes false and
  // loses it.
  EXPECT_EQ(heads(linesOf(invoices, {}, {}, from, to, year, true)),
            (QStringList{u"Old"_s, u"Open"_s, u"No year"_s}));
  EXPECT_EQ(heads(linesOf(invoices, {}, {}, from, to, year, false)), (QStringList{u"Open"_s, u"No year"_s}));
  // The head is given as the text "7" and matches the number 7 in the invoice; lines without a
  // fee_item_id don't match.
  EXPECT_EQ(heads(linesOf(invoices, {}, u"7"_s, from, to)), QStringList{u"No year"_s});
  EXPECT_EQ(heads(linesOf(invoices, u"Class 6"_s, {}, from, to)), QStringList{u"Other year"_s});
  // An empty end date lets no dated invoice through, so just the undated one is left.
  EXPECT_EQ(heads(linesOf(invoices, {}, {}, from, u""_s)), QStringList{u"Open"_s});
}

TEST(DueDetail, HeadColumnsAndInvoiceLines) {
  const auto lines = linesOf(kThree);
  // With true there is one column for each head, sorted by name, holding what is still owed and
  // not what was billed: Bus shows 800 - 300 = 500. Bala's paid tuition adds nothing to the
  // Tuition column.
  const ReportTable wise = dueDetail(lines, true);
  EXPECT_EQ(wise.title, u"Due payment detail"_s);
  EXPECT_EQ(wise.columns, (QStringList{u"Admission No"_s, u"Student"_s, u"Class"_s, u"Bus (₹)"_s,
                                       u"Tuition (₹)"_s, u"Total Due (₹)"_s}));
  EXPECT_EQ(wise.rows,
            test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"500"_s, u"1000"_s, u"1500"_s}}));
  EXPECT_EQ(wise.totalRow, (QStringList{u"Total"_s, u"1 student"_s, u""_s, u"500"_s, u"1000"_s, u"1500"_s}));

  const ReportTable each = dueDetail(lines, false);
  EXPECT_EQ(each.columns.size(), 9);
  // One row for each invoice still owed, ordered by head within the student: Bus comes before
  // Tuition although it is due later and stands second in the input. The paid invoice has no row
  // here either.
  EXPECT_EQ(each.rows, test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"Bus"_s, u"2024-04-20"_s,
                                      u"800"_s, u"300"_s, u"500"_s, u"partial"_s},
                                     {u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"Tuition"_s, u"2024-04-10"_s,
                                      u"1000"_s, u"0"_s, u"1000"_s, u"due"_s}}));
  EXPECT_EQ(each.totalRow, (QStringList{u"Total"_s, u"1 student(s)"_s, u""_s, u"2 fee line(s)"_s, u""_s,
                                        u"1800"_s, u"300"_s, u"1500"_s, u""_s}));
  EXPECT_FALSE(dueDetail({}, false).totalRow);
}

TEST(DuePaymentReport, ReadsTheSchoolAndNarrowsByFilters) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  // Replies are looked up by the full path with its query, so these keys also fix the page size
  // the report asks for.
  f.replies[u"/api/erp/academic-years"_s] =
      Json::parse(R"([{"id":"y1","name":"2024-25","start_date":"2024-04-01"}])");
  f.replies[u"/api/payments/fee-items?limit=100"_s] = Json::parse(R"([{"id":7,"name":"Tuition"}])");
  f.replies[u"/api/payments/invoices?limit=100&offset=0"_s] = Json(kThree);
  // The filters carry shown names, so the report has to find the ids behind "2024-25" and
  // "Tuition". Asha's bus invoice has no fee_item_id and drops out, leaving 1000 of her 1500.
  const FilterValues values = {{u"session"_s, u"2024-25"_s},
                               {u"from"_s, u"2024-04-01"_s},
                               {u"to"_s, u"2024-04-30"_s},
                               {u"feeType"_s, u"Tuition"_s},
                               {u"payMode"_s, u"Both Due And Paid Payment"_s}};
  const ReportTable t = test::run(duePaymentReport(f.api, values));
  // Bala's academic year differs from the one chosen, so only Asha's tuition counts.
  EXPECT_EQ(t.rows,
            test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"1"_s, u"1000"_s, u"0"_s, u"1000"_s}}));

  // No session and no head are chosen this time, and "false" asks for a row for each invoice.
  // Asha's two open invoices make the two rows.
  const ReportTable detail = test::run(duePaymentDetailReport(
      f.api, {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-30"_s}, {u"dueWise"_s, u"false"_s}}));
  EXPECT_EQ(detail.rows.size(), 2);
  EXPECT_EQ(detail.columns[3], u"Fee Head"_s);
}

TEST(DueByStudent, DuesAddUpInPaiseSoEqualDuesSortByName) {
  // In doubles 100.4 + 200.3 comes to more than 300.7; in paise the two dues are equal.
  const std::vector<Json> invoices = {
      Json::parse(R"({"student_name":"Zoya","title":"Fee","amount":100.4})"),
      Json::parse(R"({"student_name":"Zoya","title":"Bus","amount":200.3})"),
      Json::parse(R"({"student_name":"Arun","title":"Fee","amount":300.7})")};
  // Zoya's 10040 + 20030 paise equal Arun's 30070, so the name decides and Arun comes first. Were
  // the sums kept in doubles, Zoya would owe slightly more and lead the table.
  const ReportTable t = dueByStudent(linesOf(invoices), true);
  ASSERT_EQ(t.rows.size(), 2);
  EXPECT_EQ(t.rows[0][1], u"Arun"_s); // equal dues, then by name
  EXPECT_EQ(t.rows[1][6], u"300.7"_s);
  EXPECT_EQ(t.totalRow->at(6), u"601.4"_s);
  // The same sum is taken along a row here, across the two head columns, and must come out just as
  // exactly.
  const ReportTable spread = dueDetail(linesOf({invoices[0], invoices[1]}), true);
  EXPECT_EQ(spread.rows[0].last(), u"300.7"_s);
}

TEST(DuePaymentReport, FeeHeadFilterKnowsHeadsPastTheFirstPage) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  f.replies[u"/api/erp/academic-years"_s] = Json::array();
  Json first = Json::array();
  // A full page of 100 heads is what makes the reader ask for the next page, at offset 100.
  // Tuition is placed there alone, so stopping after the first page would miss it.
  for (int i = 0; i < 100; ++i) first.push_back(Json{{"id", 1000 + i}, {"name", "Head " + std::to_string(i)}});
  f.replies[u"/api/payments/fee-items?limit=100"_s] = first;
  f.replies[u"/api/payments/fee-items?limit=100&offset=100"_s] = Json::parse(R"([{"id":7,"name":"Tuition"}])");
  f.replies[u"/api/payments/invoices?limit=100&offset=0"_s] = Json(kThree);
  const ReportTable t = test::run(duePaymentReport(
      f.api, {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-30"_s}, {u"feeType"_s, u"Tuition"_s}}));
  // The bus invoice also falls within these dates, so its absence shows that the head was found on
  // the second page and applied. Without a payMode, Bala's settled tuition is left out too.
  EXPECT_EQ(t.rows, test::rowsOf({{u"A-1"_s, u"Asha Rao"_s, u"Class 5 A"_s, u"1"_s, u"1000"_s, u"0"_s, u"1000"_s}}));
  // The list of names offered for the filter must read past the first page as well, or Tuition
  // could not be chosen.
  EXPECT_TRUE(test::run(feeItemNames(f.api, {})).contains(u"Tuition"_s));
}
