// The eight extra-module tables, added after a role's own list, in this order: college core,
// admissions records, college extras, finance ledger, hostel and transport, fee administration,
// payroll and HR, attendance and exams. Group names are stored as written; the registry renames them.
#include "core/registry/module_rows.h"

namespace kavrel::registry {

namespace {

// These hrefs all lie under "/college", so moduleForInstitution accepts them only for a college.
// The group name has no entry in the rename map and is shown as written.
const ModuleRow kExtra1Principal[] = {
    {u"College", u"/college", u"College Overview"},
    {u"College", u"/college/departments", u"Departments"},
    {u"College", u"/college/programmes", u"Programmes & Branches"},
    {u"College", u"/college/batches", u"Batches & Semesters"},
    {u"College", u"/college/courses", u"Courses & Credits"},
    {u"College", u"/college/registration", u"Course Registration"},
    {u"College", u"/college/attendance", u"Class Attendance"},
    {u"College", u"/college/eligibility", u"Attendance & Eligibility"},
    {u"College", u"/college/fees", u"Semester Fees"},
    {u"College", u"/college/fee-billing", u"Semester Fee Billing"},
    {u"College", u"/college/examiners", u"Examiners"},
    {u"College", u"/college/marks", u"Marks Entry"},
    {u"College", u"/college/results", u"Results & SGPA / CGPA"},
    {u"College", u"/college/supplementary", u"Supplementary Exams"},
    {u"College", u"/college/progression", u"Progression (ATKT)"},
};

// Three of these groups change name on the way out: "Admissions" becomes "Admission & Enquiry",
// "Students" becomes "Student" and "Certificates & ID Cards" becomes "Certificate". "Setup" and
// "AI" stay as they are. The principal's alias "/setup/certificate-templates" leads to the
// document templates row, so a change to that href must be made in the alias map too.
const ModuleRow kExtra2Principal[] = {
    {u"Admissions", u"/admissions/campaigns", u"Admission Campaigns"},
    {u"Admissions", u"/admissions/fee-estimator", u"Fee Calculator"},
    {u"Admissions", u"/admissions/analytics", u"Admission Reports"},
    {u"Admissions", u"/admissions/catchment", u"Area-wise Admissions"},
    {u"Admissions", u"/admissions/payments", u"Application Fees"},
    {u"Students", u"/students/documents", u"Student Documents", u"students"},
    {u"Students", u"/students/apaar", u"APAAR IDs", u"students"},
    {u"Certificates & ID Cards", u"/setup/document-templates", u"Document Templates"},
    {u"Setup", u"/setup/numbering", u"Number Series"},
    {u"AI", u"/ai-tutor", u"AI Tutor & Usage"},
};

// A null group becomes an empty optional in entriesOf, and extraModulesFor then skips the
// renaming. Neither href is in the parent's own list, so these rows add modules instead of
// repeating them.
const ModuleRow kExtra2Parent[] = {
    {nullptr, u"/live-classes", u"Live Classes"},
    {nullptr, u"/portfolio", u"Portfolio"},
};

// The student href is "/ai-lab" while the teacher's is "/ai/lab". Lookups compare the whole href,
// so one cannot stand in for the other.
const ModuleRow kExtra2Student[] = {
    {nullptr, u"/ai-lab", u"AI Lab"},
};

const ModuleRow kExtra2Teacher[] = {
    {nullptr, u"/ai/lab", u"AI Lab"},
};

// These share the "College" group with the first table but come after all of its rows, because the
// tables are read in order. Grievances and alumni carry conditions for other roles only;
// moduleConditionFor has no entries for the principal.
const ModuleRow kExtra3Principal[] = {
    {u"College", u"/college/outcomes", u"Programme Outcomes"},
    {u"College", u"/college/course-outcomes", u"Course Outcomes & Mapping"},
    {u"College", u"/college/attainment", u"Outcome Attainment"},
    {u"College", u"/college/placement", u"Placement Drives"},
    {u"College", u"/college/placement/companies", u"Recruiting Companies"},
    {u"College", u"/college/placement/report", u"Placement Report"},
    {u"College", u"/college/grievances", u"Student Grievances"},
    {u"College", u"/college/alumni", u"Alumni"},
    {u"College", u"/college/naac", u"NAAC Data"},
    {u"College", u"/college/iqac", u"IQAC Meetings"},
    {u"College", u"/college/aishe", u"AISHE"},
};

// Some hrefs also appear in the principal's tables, which is no clash because rows are picked by
// role key first. The grievances row depends on a probe: it needs a reply whose "manager" is
// boolean true.
const ModuleRow kExtra3Teacher[] = {
    {nullptr, u"/college/courses", u"My College Courses"},
    {nullptr, u"/college/attendance", u"Class Attendance"},
    {nullptr, u"/college/marks", u"Marks Entry"},
    {nullptr, u"/college/duties", u"Exam Duties"},
    {nullptr, u"/college/grievances", u"Student Grievances"},
};

// Alumni needs a profile reply with "graduated" set to true, while grievances has no condition for
// a student. "/college/placements" is a different href from the principal's "/college/placement".
const ModuleRow kExtra3Student[] = {
    {nullptr, u"/college/results", u"Semester Results"},
    {nullptr, u"/college/placements", u"Placements"},
    {nullptr, u"/college/grievances", u"Grievances"},
    {nullptr, u"/college/alumni", u"Alumni"},
};

const ModuleRow kExtra3Parent[] = {
    {nullptr, u"/college/results", u"Semester Results"},
};

// Each row carries the same privilege tree id, "accounting". Four hrefs are targets of the
// principal's aliases: vouchers, ledger, day book and income and expenditure. Renaming one of them
// here without changing the alias map would leave the older links without a match in this table.
const ModuleRow kExtra4Principal[] = {
    {u"Finance", u"/finance/chart-of-accounts", u"Chart of Accounts", u"accounting"},
    {u"Finance", u"/finance/tally-import", u"Import from Tally", u"accounting"},
    {u"Finance", u"/finance/tally-export", u"Export to Tally", u"accounting"},
    {u"Finance", u"/finance/vouchers", u"Vouchers", u"accounting"},
    {u"Finance", u"/finance/ledger", u"Ledger", u"accounting"},
    {u"Finance", u"/finance/day-book", u"Day Book", u"accounting"},
    {u"Finance", u"/finance/bank-reconciliation", u"Bank Reconciliation", u"accounting"},
    {u"Finance", u"/finance/budget", u"Budget", u"accounting"},
    {u"Finance", u"/finance/capex", u"Capital Expense Plan", u"accounting"},
    {u"Finance", u"/finance/owner-dashboard", u"Management Dashboard", u"accounting"},
    {u"Finance", u"/finance/trial-balance", u"Trial Balance", u"accounting"},
    {u"Finance", u"/finance/income-expenditure", u"Income & Expenditure", u"accounting"},
    {u"Finance", u"/finance/balance-sheet", u"Balance Sheet", u"accounting"},
};

// the group's screens not built yet are listed as coming soon until their router line lands
const ModuleRow kExtra5Principal[] = {
    {u"Hostel", u"/hostel/registrations", u"Hostel Registration", u"hostel"},
    {u"Hostel", u"/hostel/rooms", u"Rooms & Beds", u"hostel"},
    {u"Hostel", u"/hostel", u"Residents", u"hostel"},
    {u"Hostel", u"/hostel/passes", u"Gate Passes & Leave", u"hostel"},
    {u"Hostel", u"/hostel/mess", u"Mess", u"hostel"},
    {u"Hostel", u"/hostel/complaints", u"Hostel Complaints", u"hostel"},
    {u"Hostel", u"/hostel/billing", u"Hostel Fees", u"hostel"},
    {u"Transport & Tracking", u"/transport-setup", u"Transport Setup", u"transport"},
    {u"Transport & Tracking", u"/transport/drivers", u"Driver Alerts", u"transport"},
};

// Listed for the teacher key, but conditional: the driver probe must return a non-empty array, or
// an object whose "routes" is a non-empty array.
const ModuleRow kExtra5Teacher[] = {
    {nullptr, u"/driver", u"My Bus Route"},
};

// "Fees & Payments" is shown as "Fees Management". The last row goes to "Finance" instead and is
// the only one here with a tree id. "/fees/day-book" is separate from the ledger table's
// "/finance/day-book", and "/setup/fee-structure" is the target of the alias
// "/fees/class-fee-type".
const ModuleRow kExtra6Principal[] = {
    {u"Fees & Payments", u"/setup/fee-structure", u"Concessions"},
    {u"Fees & Payments", u"/fees/settings", u"Fee Settings"},
    {u"Fees & Payments", u"/fees/cheques", u"Cheque Register"},
    {u"Fees & Payments", u"/fees/imprest", u"Advance Balances"},
    {u"Fees & Payments", u"/fees/day-book", u"Daily Collection"},
    {u"Fees & Payments", u"/payments/receipts", u"Payment Receipts"},
    {u"Fees & Payments", u"/fees/gst-report", u"GST Report"},
    {u"Finance", u"/finance/group", u"Group Fee Analytics", u"accounting"},
};

// The whole group is shown as "Employee Salary", including the two "/staff" rows. Only those two
// carry a tree id; the others are open to the role that lists them.
const ModuleRow kExtra7Principal[] = {
    {u"HR & Payroll", u"/employee-salary/payroll-rules", u"Payroll Rules"},
    {u"HR & Payroll", u"/employee-salary/pay-scales", u"Pay Scales"},
    {u"HR & Payroll", u"/employee-salary/payroll-details", u"Bank & Pay Details"},
    {u"HR & Payroll", u"/staff/transfers", u"Staff Transfers", u"staff"},
    {u"HR & Payroll", u"/employee-salary/revisions", u"Salary Revisions & Increments"},
    {u"HR & Payroll", u"/employee-salary/register", u"Salary Register & Files"},
    {u"HR & Payroll", u"/staff/exits", u"Staff Exits", u"staff"},
};

// "Attendance" keeps its name, while "Exams & Results" becomes "Result Management".
const ModuleRow kExtra8Principal[] = {
    {u"Attendance", u"/attendance/periods", u"Period Attendance", u"attendance"},
    {u"Attendance", u"/attendance/subject-wise", u"Subject-wise Attendance", u"attendance"},
    {u"Exams & Results", u"/result-management/upload-marks", u"Upload Marks from Excel"},
    {u"Exams & Results", u"/result-management/merit-list", u"Result Analysis"},
    {u"Exams & Results", u"/result-management/performance-analysis", u"Performance Analysis"},
};

// college core
const RoleRows kTable1[] = {{u"principal", kExtra1Principal}};
// admissions records
const RoleRows kTable2[] = {{u"principal", kExtra2Principal},
                            {u"parent", kExtra2Parent},
                            {u"student", kExtra2Student},
                            {u"teacher", kExtra2Teacher}};
// college extras
const RoleRows kTable3[] = {{u"principal", kExtra3Principal},
                            {u"teacher", kExtra3Teacher},
                            {u"student", kExtra3Student},
                            {u"parent", kExtra3Parent}};
// finance ledger
const RoleRows kTable4[] = {{u"principal", kExtra4Principal}};
// hostel and transport
const RoleRows kTable5[] = {{u"principal", kExtra5Principal}, {u"teacher", kExtra5Teacher}};
// fee administration
const RoleRows kTable6[] = {{u"principal", kExtra6Principal}};
// payroll and HR
const RoleRows kTable7[] = {{u"principal", kExtra7Principal}};
// attendance and exams
const RoleRows kTable8[] = {{u"principal", kExtra8Principal}};

// A table takes effect only once it is listed here. The order fixes the order of the extra modules
// and, should an href occur twice for one role, which entry moduleEntryFor finds first. Spans take
// their lengths from the arrays, so adding a row needs no count changed.
const std::span<const RoleRows> kTables[] = {kTable1, kTable2, kTable3, kTable4,
                                             kTable5, kTable6, kTable7, kTable8};

} // namespace

// Returns a view of static arrays, so nothing is copied and callers may hold on to it.
std::span<const std::span<const RoleRows>> extraTables() { return kTables; }

} // namespace kavrel::registry
