/*
 * Declares the report screens as data: address, texts, filters, columns and the builder that
 * produces the result. build fills one list, through a local helper for reports with fixed columns
 * and another for reports whose builder returns a whole table. reportSpecs keeps that list for the
 * life of the program, and reportSpecFor hands out pointers into it. The file name functions
 * combine a spec's slug with the dates chosen in its filters.
 */
#include "core/reports/report_specs.h"

#include "core/files/file_save.h"
#include "core/reports/exam_report_builders.h"
#include "core/reports/fee_due_reports.h"
#include "core/reports/finance_payroll_reports.h"
#include "core/reports/receipt_reports.h"
#include "core/reports/report_cells.h"
#include "core/reports/student_reports.h"
#include "core/reports/transport_hostel_reports.h"

namespace kavrel::reports {

namespace {

// Sets the members most filters need; dependsOn, loader, options and initial stay at their
// defaults until the caller fills them in.
ReportFilter filter(QString key, QString label, QString source, bool required = false, QString hint = {}) {
  ReportFilter f;
  f.key = std::move(key);
  f.label = std::move(label);
  f.source = std::move(source);
  f.required = required;
  f.hint = std::move(hint);
  return f;
}

const QString kSearchHint = u"Registration No / Student Code / Name / Phone / Father Name / SmartCard"_s;

// Shared by the hostel and transport searches. Neither filter is required, so both reports can run
// as soon as they open.
QList<ReportFilter> classAndSearch() {
  return {filter(u"className"_s, u"Select Class"_s, u"classes"_s),
          filter(u"q"_s, u"Search"_s, u"text"_s, false, kSearchHint)};
}

// The three receipt reports share these filters, so a change here reaches the Excel, PDF and
// revert screens together.
QList<ReportFilter> receiptFilters() {
  ReportFilter student = filter(u"student"_s, u"Student"_s, u"text"_s);
  // studentsOfClass takes a class name, so the student filter names the class filter's key here;
  // the two keys must stay equal. With an empty class the loader lists every student, so one can
  // be picked without choosing a class first.
  student.dependsOn = u"className"_s;
  student.loader = studentsOfClass;
  return {filter(u"session"_s, u"Select Session"_s, u"sessions"_s, true),
          filter(u"className"_s, u"Class"_s, u"classes"_s), student,
          filter(u"from"_s, u"Payment Start Date"_s, u"date"_s, true),
          filter(u"to"_s, u"Payment End Date"_s, u"date"_s, true)};
}

QList<ReportFilter> dueFilters() {
  ReportFilter feeType =
      filter(u"feeType"_s, u"Fee Payment Type Filter"_s, u"text"_s, false, u"All fee heads"_s);
  // No dependsOn is set, since feeItemNames ignores its parent value and lists all named fee
  // items.
  feeType.loader = feeItemNames;
  return {filter(u"session"_s, u"Select Session"_s, u"sessions"_s, true),
          filter(u"from"_s, u"Fee Start Date"_s, u"date"_s, true),
          filter(u"to"_s, u"Fee End Date"_s, u"date"_s, true),
          filter(u"className"_s, u"Class"_s, u"classes"_s), feeType};
}

ReportFilter check(QString key, QString label) {
  ReportFilter f = filter(std::move(key), std::move(label), u"check"_s);
  // Filter values are texts, so a ticked box is the word "true"; filters made here start ticked.
  f.initial = u"true"_s;
  return f;
}

QList<ReportFilter> examFilters() {
  ReportFilter exam = filter(u"exam"_s, u"Exam"_s, u"text"_s, true);
  // Must match the key of the section filter below, whose value decides which exams can be
  // offered.
  exam.dependsOn = u"section"_s;
  exam.loader = examsOf;
  return {filter(u"section"_s, u"Class & section"_s, u"classSections"_s, true), exam};
}

QList<ReportFilter> payrollFilters() {
  return {filter(u"month"_s, u"Salary Month"_s, u"month"_s, true),
          filter(u"employee"_s, u"Select Employee"_s, u"staff"_s)};
}

// The six leading columns of the hostel and transport searches. Each report puts its own two
// columns between these and kPersonColumns, which makes 13 in all; the order has to agree with the
// cells its row builder writes.
const QStringList kStudentColumns = {u"Name"_s,  u"Reg No"_s,     u"Roll No"_s,
                                     u"Class"_s, u"Birth Date"_s, u"Email"_s};
const QStringList kPersonColumns = {u"Gender"_s, u"Father Name"_s, u"Mother Name"_s, u"Phone"_s,
                                    u"Aadhar Number"_s};
// Used by both payslip reports, so a column added here must be filled by payslipReport and
// pendingSalaryReport alike.
const QStringList kPayslipColumns = {u"Employee"_s,   u"Month"_s,   u"Basic"_s, u"Allowances"_s,
                                     u"Deductions"_s, u"Net Pay"_s, u"Status"_s};

// Plain pointers to UTF-16 literals, in the order the entries below list them: address, title,
// description, file slug, empty text. All five are of the same type, so the compiler does not
// notice two that are swapped.
struct Entry {
  const char16_t *href, *title, *blurb, *slug, *empty;
};

// Copies the literals into owned strings; fromUtf16 without a length reads up to the terminating
// zero, so none of the pointers may be null.
ReportSpec spec(const Entry &e) {
  ReportSpec s;
  s.href = QString::fromUtf16(e.href);
  s.title = QString::fromUtf16(e.title);
  s.blurb = QString::fromUtf16(e.blurb);
  s.fileSlug = QString::fromUtf16(e.slug);
  s.emptyText = QString::fromUtf16(e.empty);
  return s;
}

// Each href should occur once, because reportSpecFor returns the first match and a second entry
// would never be found. Reports set to run on open have no required filter, and those with a
// required filter wait for the user; keep the two in step when adding one.
std::vector<ReportSpec> build() {
  std::vector<ReportSpec> all;
  // For reports with a fixed column list. It takes no sheet name and returns nothing, so anything
  // further is set through all.back() straight after the call.
  auto rows = [&](Entry e, QList<ReportFilter> filters, QStringList columns, RowBuilder builder,
                  bool onOpen) {
    ReportSpec s = spec(e);
    s.filters = std::move(filters);
    s.columns = std::move(columns);
    s.rowBuilder = std::move(builder);
    s.runOnOpen = onOpen;
    all.push_back(std::move(s));
  };
  // For reports whose builder also decides the columns. The returned reference points to the last
  // element of the vector and is valid only until the next push_back may move the elements, so it
  // is used within the same statement.
  auto table = [&](Entry e, QList<ReportFilter> filters, TableBuilder builder,
                   QString sheet) -> ReportSpec & {
    ReportSpec s = spec(e);
    s.filters = std::move(filters);
    s.tableBuilder = std::move(builder);
    s.sheetName = std::move(sheet);
    all.push_back(std::move(s));
    return all.back();
  };

  rows({u"/students/hostel-report", u"Hostel Student Search", u"Every resident, with their block and room.",
        u"hostel-student-search", u"No data available in table"},
       classAndSearch(),
       kStudentColumns + QStringList{u"Hostel Name"_s, u"Hostel Room No"_s} + kPersonColumns, hostelReport,
       true);
  // The account is required because a running balance belongs to one account; both dates may stay
  // empty.
  rows({u"/finance/statement", u"Account Statement",
        u"Every movement on one account, with the running balance.", u"account-statement",
        u"No movement on that account in the period."},
       {filter(u"account"_s, u"Account"_s, u"record:fin-account:name"_s, true),
        filter(u"from"_s, u"From"_s, u"date"_s), filter(u"to"_s, u"To"_s, u"date"_s)},
       {u"Date"_s, u"Particulars"_s, u"Debit"_s, u"Credit"_s, u"Balance"_s}, statementReport, false);
  // A fixed filter carries its choices in options instead of a loader. It is added last below, and
  // starts without a preset choice.
  ReportFilter kind = filter(u"kind"_s, u"Type"_s, u"fixed"_s);
  kind.options = {u"Income & Expense"_s, u"Income"_s, u"Expense"_s};
  rows({u"/finance/daily-register", u"Finance Daily Register", u"Income and expense, day by day.",
        u"daily-register", u"Nothing recorded in that period."},
       {filter(u"from"_s, u"From"_s, u"date"_s, true), filter(u"to"_s, u"To"_s, u"date"_s, true),
        filter(u"account"_s, u"Account"_s, u"record:fin-account:name"_s), kind},
       {u"Date"_s, u"Head"_s, u"Particulars"_s, u"Type"_s, u"Account"_s, u"Amount"_s}, dailyRegisterReport,
       false);
  // Both dates are required, so this runs on request, like the daily register.
  rows({u"/finance/profit-loss", u"Finance Profit & Loss",
        u"Income against expense, head by head. Transfers are not counted.", u"profit-loss",
        u"Nothing recorded in that period."},
       {filter(u"from"_s, u"From"_s, u"date"_s, true), filter(u"to"_s, u"To"_s, u"date"_s, true)},
       {u"Type"_s, u"Head"_s, u"Amount"_s}, profitLossReport, false);
  // Route and stoppage only narrow the list; left empty, the report can still run on opening.
  rows({u"/transport/student-report", u"Transport Student Report", u"Students on each route, by stoppage.",
        u"transport-students", u"No student is assigned to that route or stoppage."},
       {filter(u"route"_s, u"Route Name"_s, u"transportRoutes"_s),
        filter(u"stop"_s, u"Stoppage"_s, u"transportStops"_s)},
       {u"Sl No"_s, u"Student Name"_s, u"Class"_s, u"Route"_s, u"Stoppage"_s, u"Vehicle"_s, u"Driver"_s},
       transportStudentReport, true);
  rows({u"/students/transport-report", u"Transport Student Search",
        u"Every student on a bus, with their route.", u"transport-student-search",
        u"No data available in table"},
       classAndSearch(),
       kStudentColumns + QStringList{u"Transport Route Name"_s, u"Transport Bus No"_s} + kPersonColumns,
       transportReport, true);
  rows({u"/admissions/enquiry-report", u"Enquiry Report", u"Where this year's enquiries came from.",
        u"admission-enquiry-report", u"No data available in table"},
       {filter(u"session"_s, u"Session"_s, u"sessions"_s)}, {u"Source / Stage"_s, u"Count"_s, u"Share %"_s},
       enquiryReport, true);
  rows({u"/reports/new-admission", u"New Admission Report", u"Students admitted between two dates.",
        u"new-admissions", u"No data available in table"},
       {filter(u"session"_s, u"Select Session"_s, u"sessions"_s, true),
        filter(u"from"_s, u"Admission Start Date"_s, u"date"_s, true),
        filter(u"to"_s, u"Admission End Date"_s, u"date"_s, true),
        filter(u"className"_s, u"Class"_s, u"classes"_s)},
       {u"Admission No"_s, u"Name"_s, u"Class / Section"_s, u"Roll No"_s, u"Gender"_s, u"Date of Birth"_s,
        u"Admission Date"_s, u"Status"_s},
       newAdmissionReport, false);
  // Has to follow the New Admission entry directly, since back() means whichever report was added
  // last.
  all.back().sheetName = u"New Admissions"_s;
  // The check is attached through the returned reference. It refuses a window whose end lies
  // before its start: from 2026-04-30 to 2026-04-01 gives the message, while the same day twice
  // passes.
  table({u"/reports/receipt-details", u"Download Payment Receipt Excel",
         u"Every receipt collected between two dates — for the school, a class or one student.",
         u"receipt-details", u"No payments were collected in this window."},
        receiptFilters(), receiptDetailReport, u"Receipts"_s)
      .check = endNotBeforeStart;
  // printRecord gives the printed form of a row, which for this report is four lines from
  // receiptPdfRecord rather than the table's cells.
  table({u"/reports/receipt-pdf", u"Download Payment Receipt PDF",
         u"The receipts to print, between two dates — for the school, a class or one student.",
         u"payment-receipts", u"No receipts match these filters."},
        receiptFilters(), receiptPdfReport, u"Receipts"_s)
      .printRecord = receiptPdfRecord;
  table({u"/reports/receipt-revert", u"Revert Payment Receipt Report",
         u"Payments that were reverted — for the school, a class or one student.", u"reverted-receipts",
         u"No payment has been reverted in that period."},
        receiptFilters(), receiptRevertReport, u"Reverted Receipts"_s);
  ReportFilter payMode = filter(u"payMode"_s, u"Show"_s, u"fixed"_s);
  payMode.options = {u"Only Due Payment"_s, u"Both Due And Paid Payment"_s};
  // Repeats the first option word for word; a reworded option must be changed in both places, or
  // the preset matches none of the choices.
  payMode.initial = u"Only Due Payment"_s;
  table({u"/reports/due-payment", u"All Due Payment",
         u"What each student owes, for invoices falling due in the window.", u"due-payments",
         u"Nothing is outstanding."},
        dueFilters() << payMode, duePaymentReport, u"Due Payments"_s);
  // dueFilters returns a fresh list on each call, so the two boxes appended here do not show up on
  // the due payment screen. Both start ticked.
  table({u"/reports/due-payment-detail", u"Due Payment With Detail",
         u"Outstanding fees, a column per fee head or a line per invoice.", u"due-payment-detail",
         u"Nothing is outstanding."},
        dueFilters() << check(u"prevYear"_s, u"All Previous Year Due Include"_s)
                     << check(u"dueWise"_s, u"Due Wise Column Data"_s),
        duePaymentDetailReport, u"Due Detail"_s);
  // Unlike in the due reports above, session and due date are optional here, which lets the demand
  // notes load on opening.
  rows({u"/payments/demand-receipt", u"Demand Fee Receipt",
        u"The demand notes to hand out: who owes what, and by when.", u"demand-receipts", u"Nothing is due."},
       {filter(u"session"_s, u"Session"_s, u"sessions"_s), filter(u"className"_s, u"Class"_s, u"classes"_s),
        filter(u"due"_s, u"Due date"_s, u"date"_s)},
       {u"Student"_s, u"Invoice"_s, u"Amount"_s, u"Paid"_s, u"Due"_s, u"Due Date"_s, u"Status"_s},
       demandReceiptReport, true);
  // The section is required but the homework title is not: as the hint says, a blank title stands
  // for every task.
  rows({u"/homework/download-report", u"Download Homework Report", u"What was set, and who handed it in.",
        u"homework-report", u"No homework has been set for that section."},
       {filter(u"section"_s, u"Class & section"_s, u"classSections"_s, true),
        filter(u"homework"_s, u"Homework"_s, u"text"_s, false, u"Exact title; blank for every task"_s)},
       {u"Homework"_s, u"Student"_s, u"Roll No"_s, u"Admission No"_s, u"Status"_s, u"Submitted On"_s,
        u"Grade"_s, u"Remarks"_s},
       homeworkReport, false);
  // Shares examFilters with the result report below, so both need a section first and then one of
  // its exams.
  table({u"/exam-management/view-schedule", u"View Exam Schedule",
         u"The datesheet as students and parents see it.", u"datesheet",
         u"No papers on this datesheet yet — add them under Manage Exam Schedule."},
        examFilters(), examScheduleReport, u"Datesheet"_s);
  table({u"/result-management/view-all-exam-result", u"View All Exam Result",
         u"The whole section's result for one exam — totals, grades and rank.", u"exam-results",
         u"No students in this section."},
        examFilters(), examResultReport, u"Results"_s);
  rows({u"/employee-salary/print-payslip", u"Print Employee Payslip", u"The payslips issued for a month.",
        u"payslips", u"No payslip has been issued for that month."},
       payrollFilters(), kPayslipColumns, payslipReport, false);
  // Same filters and columns as the payslip report above; the builder alone makes the difference.
  rows({u"/employee-salary/delete-pending", u"Pending Employee Salary",
        u"Payslips for a month that have not been paid yet.", u"pending-salary",
        u"Nothing is pending for that month."},
       payrollFilters(), kPayslipColumns, pendingSalaryReport, false);
  // With no filters there is nothing to wait for, so it runs on opening, as does the U-DISE report
  // below.
  rows({u"/security", u"Security & Audit", u"Who did what, across the platform.", u"activity-log",
        u"Nothing has been logged yet."},
       {}, {u"When"_s, u"Actor"_s, u"Action"_s, u"Target type"_s, u"Target id"_s, u"Detail"_s},
       activityReport, true);
  rows({u"/udise", u"U-DISE Reports", u"Enrolment by class and by social category, as U-DISE asks for it.",
        u"udise-enrolment", u"No data available in table"},
       {}, {u"Section"_s, u"Row"_s, u"Boys"_s, u"Girls"_s, u"Total"_s, u"Share %"_s}, udiseReport, true);
  return all;
}

} // namespace

// Built on the first call, which must come after the namespace-level column lists above are
// constructed. The list is not changed afterwards, so references and pointers into it stay valid.
const std::vector<ReportSpec> &reportSpecs() {
  static const std::vector<ReportSpec> specs = build();
  return specs;
}

// Compares the whole address, so a trailing slash or a query finds nothing; callers must handle
// null.
const ReportSpec *reportSpecFor(const QString &href) {
  for (const ReportSpec &s : reportSpecs())
    if (s.href == href) return &s;
  return nullptr;
}

// Joins the parts with "-" and the two dates with "_": school "north" with receipt details for
// April 2026 gives "north-receipt-details-2026-04-01_2026-04-30". An empty school slug is left
// out, so the stem then starts with the report's own slug.
QString reportFileStem(const QString &schoolSlug, const ReportSpec &spec, const FilterValues &values) {
  QStringList parts;
  if (!schoolSlug.isEmpty()) parts << schoolSlug;
  parts << spec.fileSlug;
  // only the dates that are set: "from" alone ends the stem with that date, not with "_"
  QStringList dates;
  // A report without these filters, such as the payslips, gets no date part, and neither do
  // optional dates left blank.
  for (const QString &key : {u"from"_s, u"to"_s})
    if (const QString day = valueOf(values, key); !day.isEmpty()) dates << day;
  if (!dates.isEmpty()) parts << dates.join(u'_');
  return parts.join(u'-');
}

QString reportFileName(const QString &schoolSlug, const ReportSpec &spec, const FilterValues &values,
                       const QString &extension) {
  // Cleaning comes last, over the joined name with its extension, so that the school slug and the
  // filter values pass through it too.
  return cleanFileName(reportFileStem(schoolSlug, spec, values) + u'.' + extension);
}

} // namespace kavrel::reports
