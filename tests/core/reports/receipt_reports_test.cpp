/*
 * Checks the receipt reports: printable receipts, reverted receipts and detailed transactions. One
 * set of three payments serves the whole-report tests, registered under the path each report is
 * expected to request together with a demo school that supplies names, admission numbers and
 * classes. The tests then compare title, note, rows and total row. The print record and the
 * fallback for a revert date are checked on the row functions directly, without requests.
 */
#include "core/reports/receipt_reports.h"

#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

// Each payment covers a different gap: the first has neither receipt number nor student name, the
// second has both and a numeric amount, and the third points to a student the demo school does not
// know. Together they make 1500 + 250.5 + 10 = 1760.5.
const char *kPayments = R"([
  {"id":"abcdef123456","student_id":"s1","invoice_title":"Tuition","amount":"1500","method":"cash",
   "created_at":"2024-03-05T10:20:30Z","updated_at":"2024-03-09T08:00:00Z"},
  {"id":"p2","receipt_no":"R-2","student_id":"s2","student_name":"Bala K","invoice_title":"Bus","amount":250.5,
   "method":"upi","reference":"UTR9","created_at":"2024-03-06"},
  {"id":"p3","student_id":"ghost","amount":10,"created_at":"2024-03-07"}])";

void demoSchool(test::ReportFixture &f) {
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
}

// Common start of the payment requests. Replies are looked up by the whole path, so the tests
// append the remaining query parts in the order the report sends them.
const QString kPaymentsPath = u"/api/payments/payments?limit=100&offset=0&start=2024-03-01&end=2024-03-31"_s;

} // namespace

TEST(ReceiptPdfRecord, OneRow) {
  // Cells are taken by position: receipt number, date, student, admission number, class, fee,
  // amount, method, reference.
  const Row full = {u"R-2"_s, u"2024-03-06"_s, u"Bala K"_s, u"A-2"_s, u"Class 6 A"_s,
                    u"Bus"_s, u"250.5"_s,      u"upi"_s,    u"UTR9"_s};
  EXPECT_EQ(
      receiptPdfRecord(full),
      (QStringList{u"Receipt No: R-2    Date: 2024-03-06"_s, u"Student: Bala K (A-2)    Class: Class 6 A"_s,
                   u"Fee: Bus"_s, u"Amount received: ₹250.5    Method: upi    Reference: UTR9"_s}));
  // With the admission number, class and reference empty, their labels and brackets must go too,
  // leaving no "()" or "Class:" behind.
  const Row bare = {u"R-1"_s, u"2024-03-05"_s, u"Student Name"_s, u""_s, u""_s,
                    u"Fee"_s, u"1500"_s,       u"cash"_s,         u""_s};
  const QStringList lines = receiptPdfRecord(bare);
  EXPECT_EQ(lines[1], u"Student: Student Name"_s);
  EXPECT_EQ(lines[3], u"Amount received: ₹1500    Method: cash"_s);
  EXPECT_EQ(receiptPdfRecord({}).size(), 4); // a short row never reads past its end
}

TEST(ReceiptPdfReport, RowsTotalTitleAndNote) {
  test::ReportFixture f;
  demoSchool(f);
  // Only successful payments are asked for; a request without this status part would find no reply
  // here.
  f.replies[kPaymentsPath + u"&status_filter=success"_s] = Json::parse(kPayments);
  const FilterValues values = {
      {u"session"_s, u"2023-24"_s}, {u"from"_s, u"2024-03-01"_s}, {u"to"_s, u"2024-03-31"_s}};
  const ReportTable t = test::run(receiptPdfReport(f.api, values));
  EXPECT_EQ(t.title, u"Payment Receipts"_s);
  EXPECT_EQ(t.note, u"Session 2023-24 · Payments received 01 Mar 2024 to 31 Mar 2024"_s);
  ASSERT_EQ(t.rows.size(), 3);
  // the date part of the stamp and the method as the payment sends them
  EXPECT_EQ(t.rows[0], (QStringList{u"RCP/ABCDEF12"_s, u"2024-03-05"_s, u"Asha Rao"_s, u"A-1"_s,
                                    u"Class 5 A"_s, u"Tuition"_s, u"1500"_s, u"cash"_s, u""_s}));
  // The student id "ghost" matches nobody and the payment carries no name, so a dash stands in and
  // the row is kept.
  EXPECT_EQ(t.rows[2][2], u"—"_s);
  EXPECT_EQ(t.totalRow,
            (QStringList{u"Total"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"1760.5"_s, u""_s, u""_s}));

  // With a class, payments of other classes and of unknown students drop out.
  FilterValues byClass = values;
  // Works on a copy, so only the class differs between the two runs. The class also changes the
  // report's title.
  byClass[u"className"_s] = u"Class 6"_s;
  const ReportTable c = test::run(receiptPdfReport(f.api, byClass));
  EXPECT_EQ(c.title, u"Student Payment Receipts"_s);
  ASSERT_EQ(c.rows.size(), 1);
  EXPECT_EQ(c.rows[0][0], u"R-2"_s);
}

TEST(ReceiptRevertReport, ChosenStudentIsAskedForAndClassRuleStillApplies) {
  test::ReportFixture f;
  demoSchool(f);
  // The label "Asha Rao (A-1)" has to be turned into the id s1 before the request is sent, because
  // the id is part of the path.
  const QString asked = kPaymentsPath + u"&status_filter=reverted&student_id=s1"_s;
  f.replies[asked] = Json::array({Json::parse(kPayments)[0]});
  FilterValues values = {{u"session"_s, u"2023-24"_s},
                         {u"from"_s, u"2024-03-01"_s},
                         {u"to"_s, u"2024-03-31"_s},
                         {u"student"_s, u"Asha Rao (A-1)"_s}};
  const ReportTable t = test::run(receiptRevertReport(f.api, values));
  EXPECT_TRUE(f.paths().contains(asked));
  EXPECT_EQ(t.title, u"Reverted receipts — Asha Rao"_s);
  // The payment has no receipt number, so one is built from the first eight characters of its id
  // in capitals: abcdef123456 gives RCP/ABCDEF12. The last two cells are the dates of created_at
  // and updated_at.
  EXPECT_EQ(t.rows, test::rowsOf({{u"RCP/ABCDEF12"_s, u"Asha Rao"_s, u"A-1"_s, u"Class 5 A"_s, u"Tuition"_s,
                                   u"1500"_s, u"cash"_s, u"2024-03-05"_s, u"2024-03-09"_s}}));
  EXPECT_EQ(t.totalRow->at(1), u"1 receipt"_s);
  EXPECT_EQ(t.note, u"Session 2023-24 · 01 Mar 2024 to 31 Mar 2024"_s);

  // The scripted payment belongs to a student of Class 5, so naming the student does not get it
  // past the class filter.
  values[u"className"_s] = u"Class 6"_s;
  EXPECT_TRUE(test::run(receiptRevertReport(f.api, values)).rows.isEmpty());
}

TEST(ReceiptRevertRows, PaymentDateStandsInForAMissingRevertDate) {
  // An empty base has no students, which shows that the rows can be built without a match.
  const ReportBase base = ReportBase::from({}, {}, {});
  const Rows rows =
      receiptRevertRows({Json::parse(R"({"id":"p9","created_at":"2024-03-07T09:00:00"})")}, base, {});
  EXPECT_EQ(rows[0][8], u"2024-03-07"_s);
  // A missing amount reads as 0 here, not as an empty cell.
  EXPECT_EQ(rows[0][5], u"0"_s);
}

TEST(ReceiptDetailReport, TransactionsWithLocalTimesAndNoMadeUpNumbers) {
  test::ReportFixture f;
  demoSchool(f);
  // This endpoint names its bounds date_from and date_to, where the payments endpoint uses start
  // and end.
  f.replies[u"/api/payments/transactions?limit=100&offset=0&date_from=2024-03-01&date_to=2024-03-31"_s] =
      Json::parse(kPayments);
  const FilterValues values = {
      {u"session"_s, u"2023-24"_s}, {u"from"_s, u"2024-03-01"_s}, {u"to"_s, u"2024-03-31"_s}};
  const ReportTable t = test::run(receiptDetailReport(f.api, values));
  EXPECT_EQ(t.title, u"Payment receipts · 2023-24"_s);
  EXPECT_EQ(t.note, u"01 Mar 2024 → 31 Mar 2024 · 3 receipts"_s);
  EXPECT_EQ(t.columns[3], u"Adm No"_s);
  // No number is built from the id here, unlike in the other two reports, so the cell stays empty.
  EXPECT_EQ(t.rows[0][0], u""_s);
  // The stamp is in UTC and shown in local time. Going through dateTime for the expected text
  // keeps the check independent of the machine's time zone.
  EXPECT_EQ(t.rows[0][1], dateTime(u"2024-03-05T10:20:30Z"_s));
  EXPECT_EQ(t.rows[0][2], u"—"_s); // the transaction's own name only
  // A stamp with only a date reads as midnight, the method code becomes its label, and the class
  // stands without its section.
  EXPECT_EQ(t.rows[1], (QStringList{u"R-2"_s, u"06 Mar 2024, 12:00 am"_s, u"Bala K"_s, u"A-2"_s, u"Class 6"_s,
                                    u"Bus"_s, u"UPI / Online"_s, u"UTR9"_s, u"250.5"_s}));
  // The {} cells are null strings, which Qt treats as equal to empty ones.
  EXPECT_EQ(t.totalRow, (QStringList{u"Total collected"_s, {}, {}, {}, {}, {}, {}, {}, u"1760.5"_s}));
}
