// The privilege tree as data: one call per group, pages as tree id, path, title and caption.
#include "core/access/privilege_tree.h"

namespace kavrel {

namespace {

// One row of the literal tables below. The pointers refer to string literals, which live as long
// as the program, so a row owns nothing and can be copied freely. Members are filled by position:
// swapping path and title would still compile and give a wrong grant id.
struct PageRow {
  const char16_t *treeId;
  const char16_t *path;
  const char16_t *title;
  // Stays null when a row has only three values, as in the staff groups and in the office groups
  // Reports and Settings.
  const char16_t *caption = nullptr;
};

// Reads up to the terminating zero because no length is passed, so the argument must be a
// terminated string. The result is a copy of the characters.
QString text(const char16_t *s) { return QString::fromUtf16(s); }

// Builds the tree by appending, so the order of the calls below is the display order of the groups
// and the order of the rows is that of the pages. Adding or removing a row changes the 30 groups
// and 166 pages stated in the header, 24 of the pages being staff pages and 142 office pages.
std::vector<TreeGroup> build() {
  std::vector<TreeGroup> tree;
  // Captures the tree by reference and appends one finished group to it per call. The row list is
  // a temporary that lasts only for the call, which is enough because its texts are copied into
  // QString values.
  auto group = [&tree](const char16_t *id, const char16_t *title, TreeSection section,
                       std::initializer_list<PageRow> rows) {
    // The braces follow the member order of TreeGroup: id, title, section, then an empty page list
    // that the loop fills.
    TreeGroup g{text(id), text(title), section, {}};
    // A null caption must become an empty optional. Passing it through text() instead would give
    // an optional that holds an empty string, which is a caption as far as has_value() can tell.
    // The optional type is spelled out so that both branches of the conditional have a common
    // type.
    for (const PageRow &r : rows)
      g.pages.push_back({text(r.treeId), text(r.path), text(r.title),
                         r.caption ? std::optional<QString>(text(r.caption)) : std::nullopt});
    // Moved, not copied, since the group with its page vector is not used again here.
    tree.push_back(std::move(g));
  };
  // In the staff section each group draws on a single tree id, the part of the group id after
  // "staff:". Office groups differ: theirs are named after the title, and their rows can mix
  // several tree ids.
  group(u"staff:home", u"Dashboard", TreeSection::staff,
        {
            {u"home", u"/dashboard", u"Dashboard"},
        });
  group(u"staff:timetable", u"Timetable", TreeSection::staff,
        {
            {u"timetable", u"/timetable", u"Timetable"},
        });
  group(u"staff:attendance", u"Attendance", TreeSection::staff,
        {
            {u"attendance", u"/attendance", u"Attendance"},
        });
  // The path "/students" is listed again in the office group Students under the tree id
  // "admission". The two pages have different grant ids, "student::/students" and
  // "admission::/students", so the path alone does not identify a page.
  group(u"staff:student", u"Students", TreeSection::staff,
        {
            {u"student", u"/students", u"Students"},
        });
  group(u"staff:result", u"Gradebook", TreeSection::staff,
        {
            {u"result", u"/gradebook", u"Gradebook"},
        });
  // The three pages share the tree id "homework" although two of their paths begin with "/ai". The
  // tree id of a page is written in its row and not derived from the path.
  group(u"staff:homework", u"Assignments", TreeSection::staff,
        {
            {u"homework", u"/assignments", u"Assignments"},
            {u"homework", u"/ai/assignments", u"AI Assignments"},
            {u"homework", u"/ai/check", u"AI Assignment Check"},
        });
  // "/ai/quiz" belongs to "exam" while the other "/ai" pages belong to "homework", so a test on
  // the prefix "/ai" would cross two trees.
  group(u"staff:exam", u"Exams & Marks", TreeSection::staff,
        {
            {u"exam", u"/exams", u"Exams & Report Cards"},
            {u"exam", u"/marks", u"Marks Entry"},
            {u"exam", u"/ai/quiz", u"AI Quiz Builder"},
        });
  // The bare grant "class" covers all five pages; a single one is granted as, for example,
  // "class::/syllabus".
  group(u"staff:class", u"Lessons & Content", TreeSection::staff,
        {
            {u"class", u"/lesson-plans", u"Lesson Plans"},
            {u"class", u"/notes", u"My Notes"},
            {u"class", u"/subjects", u"My Subjects"},
            {u"class", u"/resources", u"Resources"},
            {u"class", u"/syllabus", u"Syllabus & Notes"},
        });
  // The tree id "communication" occurs in this group only. The office group of the same title uses
  // "configuration" and "admission", so this grant opens none of its pages.
  group(u"staff:communication", u"Communication", TreeSection::staff,
        {
            {u"communication", u"/meetings", u"Parent Meetings (PTM)"},
            {u"communication", u"/diary", u"Daily Diary"},
        });
  // Likewise, "reports" is the tree id of this one page and is not used by the office group
  // Reports, whose page belongs to "admission".
  group(u"staff:reports", u"Reports", TreeSection::staff,
        {
            {u"reports", u"/reports", u"Reports"},
        });
  group(u"staff:leave", u"My Leave", TreeSection::staff,
        {
            {u"leave", u"/leave", u"My Leave"},
        });
  group(u"staff:salary", u"My Salary", TreeSection::staff,
        {
            {u"salary", u"/payslips", u"My Salary"},
        });
  group(u"staff:holiday", u"Academic Calendar", TreeSection::staff,
        {
            {u"holiday", u"/academic-calendar", u"Academic Calendar"},
        });
  // Both rows return in the office group Library with the same tree id and path, hence the same
  // grant ids, such as "operations::/library/issue". Code that walks the whole tree meets these
  // ids twice and needs a set if it wants them distinct. The bare id "operations" reaches much
  // further than this group: it also covers Library, Hostel, Inventory and Front Office.
  group(u"staff:operations", u"Library (librarians only)", TreeSection::staff,
        {
            {u"operations", u"/library/catalog", u"Books"},
            {u"operations", u"/library/issue", u"Quick Issue (Scan)"},
        });
  // Rows with the same caption stand together, because a sub-heading belongs to a run of
  // consecutive pages; a "Set up" row placed after "Enquiry" would start a second run. The page
  // "/admissions" is also a path prefix of others here, such as "/admissions/start", so
  // pathUnder() is true for those as well.
  group(u"office:Admissions", u"Admissions", TreeSection::office,
        {
            {u"admission", u"/setup/admission", u"Admission Settings", u"Set up"},
            {u"admission", u"/admissions/source", u"Enquiry Sources", u"Set up"},
            {u"admission", u"/admissions/campaigns", u"Admission Campaigns", u"Set up"},
            {u"admission", u"/admissions/enquiry", u"New Enquiry", u"Enquiry"},
            {u"admission", u"/enquiries", u"Enquiries", u"Enquiry"},
            {u"admission", u"/admissions/fee-estimator", u"Fee Calculator", u"Enquiry"},
            {u"admission", u"/admissions", u"Applications", u"Pipeline"},
            {u"admission", u"/admissions/start", u"New Admission", u"Admit"},
            {u"admission", u"/admissions/analytics", u"Admission Reports", u"Reports"},
            {u"admission", u"/admissions/catchment", u"Area-wise Admissions", u"Reports"},
            {u"admission", u"/admissions/enquiry-report", u"Enquiry Report", u"Reports"},
            {u"admission", u"/admissions/payments", u"Application Fees", u"Reports"},
        });
  // Three trees meet in this group: "admission" for the records and promotion, "discipline" and
  // "health" for the middle run. Granting "admission" therefore opens six of the ten pages, and
  // also pages in Admissions, Communication, Certificates & ID Cards and Reports.
  group(u"office:Students", u"Students", TreeSection::office,
        {
            {u"admission", u"/students", u"All Students", u"Records"},
            {u"admission", u"/students/bulk-update", u"Bulk Edit", u"Records"},
            {u"admission", u"/students/elective-mapping", u"Elective Subjects", u"Records"},
            {u"admission", u"/students/documents", u"Student Documents", u"Records"},
            {u"admission", u"/students/apaar", u"APAAR IDs", u"Records"},
            {u"discipline", u"/discipline", u"Discipline", u"Conduct & health"},
            {u"discipline", u"/behaviour", u"Behaviour", u"Conduct & health"},
            {u"health", u"/healthcare", u"Health Records", u"Conduct & health"},
            {u"health", u"/medical-room", u"Medical Room", u"Conduct & health"},
            {u"admission", u"/students/promote", u"Promote Students", u"Promotion"},
        });
  // The tree "employee" is split between this group and HR & Payroll, three pages here and four
  // there, so its bare id grants both sets.
  group(u"office:Staff", u"Staff", TreeSection::office,
        {
            {u"employee", u"/staff", u"All Staff", u"Records"},
            {u"employee", u"/staff/add", u"Add Staff", u"Records"},
            {u"employee", u"/staff/transfers", u"Staff Transfers", u"Moves"},
        });
  // The only page belongs to "discipline", like "/behaviour" in the Students group, and its path
  // continues that one. The staff tree "exam" has no page here.
  group(u"office:Exams & Results", u"Exams & Results", TreeSection::office,
        {
            {u"discipline", u"/behaviour/assessment", u"Student Assessment", u"Marks"},
        });
  // Paths starting with "/payments" belong to the tree "fees", whereas the tree id "payments"
  // marks the "/finance" pages of the Accounts group. Tree id and path must be read separately
  // here: "fees::/payments/receipts" is an id of this tree, "payments::/payments/receipts" is
  // none. The tree "fees" has two more pages in the Transport group.
  group(u"office:Fees", u"Fees", TreeSection::office,
        {
            {u"fees", u"/fees/class-fee-structure", u"Fee Structure", u"Set up"},
            {u"fees", u"/setup/fees", u"Instalment Plans", u"Set up"},
            {u"fees", u"/setup/fee-structure", u"Concessions", u"Set up"},
            {u"fees", u"/fees/settings", u"Fee Settings", u"Set up"},
            {u"fees", u"/billing", u"Fee Invoices", u"Collect"},
            {u"fees", u"/payments/student-fee", u"Collect Fee", u"Collect"},
            {u"fees", u"/payments/add-fee", u"Record Payment", u"Collect"},
            {u"fees", u"/payments/demand-receipt", u"Fee Demand Slip", u"Collect"},
            {u"fees", u"/fees/cheques", u"Cheque Register", u"Collect"},
            {u"fees", u"/fees/imprest", u"Advance Balances", u"Collect"},
            {u"fees", u"/fees/refunds", u"Fee Refunds", u"Adjust"},
            {u"fees", u"/payments/bulk-discount", u"Bulk Concession", u"Adjust"},
            {u"fees", u"/payments/bulk-extra-fee", u"Add Extra Fee", u"Adjust"},
            {u"fees", u"/fees/day-book", u"Daily Collection", u"Reports"},
            {u"fees", u"/payments/receipts", u"Payment Receipts", u"Reports"},
            {u"fees", u"/reports/receipt-pdf", u"Download Receipts", u"Reports"},
            {u"fees", u"/reports/due-payment", u"Fee Defaulters", u"Reports"},
            {u"fees", u"/reports/receipt-revert", u"Cancelled Receipts", u"Reports"},
            {u"fees", u"/fees/gst-report", u"GST Report", u"Reports"},
        });
  // The rows all carry the tree id "payments" and a path under "/finance". "/finance/day-book" and
  // "/fees/day-book" are separate pages in separate trees, so a grant for one says nothing about
  // the other.
  group(u"office:Accounts", u"Accounts", TreeSection::office,
        {
            {u"payments", u"/finance/chart-of-accounts", u"Chart of Accounts", u"Set up"},
            {u"payments", u"/finance/account", u"Bank & Cash Accounts", u"Set up"},
            {u"payments", u"/finance/head", u"Income & Expense Heads", u"Set up"},
            {u"payments", u"/finance/tally-import", u"Import from Tally", u"Set up"},
            {u"payments", u"/finance/tally-export", u"Export to Tally", u"Set up"},
            {u"payments", u"/finance/vouchers", u"Vouchers", u"Record"},
            {u"payments", u"/finance/income", u"Record Income", u"Record"},
            {u"payments", u"/finance/expense", u"Record Expense", u"Record"},
            {u"payments", u"/finance/transfer", u"Fund Transfer", u"Record"},
            {u"payments", u"/finance/ledger", u"Ledger", u"Books"},
            {u"payments", u"/finance/day-book", u"Day Book", u"Books"},
            {u"payments", u"/finance/bank-reconciliation", u"Bank Reconciliation", u"Books"},
            {u"payments", u"/finance/budget", u"Budget", u"Plan"},
            {u"payments", u"/finance/capex", u"Capital Expense Plan", u"Plan"},
            {u"payments", u"/finance/owner-dashboard", u"Management Dashboard", u"Reports"},
            {u"payments", u"/finance/group", u"Group Fee Analytics", u"Reports"},
            {u"payments", u"/finance/trial-balance", u"Trial Balance", u"Reports"},
            {u"payments", u"/finance/income-expenditure", u"Income & Expenditure", u"Reports"},
            {u"payments", u"/finance/balance-sheet", u"Balance Sheet", u"Reports"},
        });
  // "/staff/department" and "/staff/exits" continue the path "/staff" of the Staff group, though
  // they are shown here. The display group does not enter into a grant id, so moving a row between
  // groups leaves existing grants for it unchanged.
  group(u"office:HR & Payroll", u"HR & Payroll", TreeSection::office,
        {
            {u"employee", u"/staff/department", u"Departments", u"Set up"},
            {u"employee", u"/work-allocation", u"Duty Allocation", u"Work"},
            {u"employee", u"/duty-monitoring", u"Duty Monitoring", u"Work"},
            {u"employee", u"/staff/exits", u"Staff Exits", u"Exit"},
        });
  // Two pages belong to "fees", the other thirteen to "transport", so a bare "transport" grant
  // leaves out the fee slabs and the transport fees. pathUnder() keeps "/transport-setup" apart
  // from "/transport", and "/transport/drivers" apart from "/transport/driver", since it asks for
  // a "/" after the prefix. "/students/pickup-id" lies under "/students" by path but belongs to
  // "transport".
  group(u"office:Transport", u"Transport", TreeSection::office,
        {
            {u"transport", u"/transport-setup", u"Transport Setup", u"Set up"},
            {u"fees", u"/fees/transport-fee-type", u"Transport Fee Slabs", u"Set up"},
            {u"transport", u"/transport/vehicle", u"Vehicles", u"Fleet"},
            {u"transport", u"/transport/driver", u"Drivers", u"Fleet"},
            {u"transport", u"/transport/drivers", u"Driver Alerts", u"Fleet"},
            {u"transport", u"/transport/stoppage", u"Bus Stops", u"Routes"},
            {u"transport", u"/transport/route", u"Routes", u"Routes"},
            {u"transport", u"/transport/assign-stoppage", u"Route Stops", u"Routes"},
            {u"transport", u"/transport", u"Transport Overview", u"Students"},
            {u"transport", u"/transport/assign-student", u"Assign Students", u"Students"},
            {u"transport", u"/transport/requests", u"Transport Requests", u"Students"},
            {u"fees", u"/fees/transport-fee-manage", u"Transport Fees", u"Students"},
            {u"transport", u"/students/pickup-id", u"Pickup Cards", u"Students"},
            {u"transport", u"/tracking", u"Live Bus Tracking", u"Track"},
            {u"transport", u"/transport/student-report", u"Student Transport Report", u"Reports"},
        });
  // "/library" is the prefix of "/library/catalog" and "/library/issue", while "/setup/library"
  // lies outside it. The middle two kinds of page, catalogue and quick issue, are the ones shared
  // with the staff group above.
  group(u"office:Library", u"Library", TreeSection::office,
        {
            {u"operations", u"/setup/library", u"Library Setup", u"Set up"},
            {u"operations", u"/library/catalog", u"Books", u"Catalogue"},
            {u"operations", u"/library", u"Issue & Return", u"Issue & return"},
            {u"operations", u"/library/issue", u"Quick Issue (Scan)", u"Issue & return"},
        });
  // The last page has a "/students" path but the tree id "operations", so it goes with the hostel
  // pages when a whole tree is granted.
  group(u"office:Hostel", u"Hostel", TreeSection::office,
        {
            {u"operations", u"/setup/hostel", u"Hostel Setup", u"Set up"},
            {u"operations", u"/hostel/registrations", u"Hostel Registration", u"Rooms & residents"},
            {u"operations", u"/hostel/rooms", u"Rooms & Beds", u"Rooms & residents"},
            {u"operations", u"/hostel", u"Residents", u"Rooms & residents"},
            {u"operations", u"/hostel/passes", u"Gate Passes & Leave", u"Daily"},
            {u"operations", u"/hostel/mess", u"Mess", u"Daily"},
            {u"operations", u"/hostel/complaints", u"Hostel Complaints", u"Daily"},
            {u"operations", u"/hostel/billing", u"Hostel Fees", u"Billing"},
            {u"operations", u"/students/hostel-report", u"Hostel Student Report", u"Reports"},
        });
  // Stock and store pages have similar titles but separate paths: "/product-inventory/stock-in" is
  // Stock In, "/orders/stock-in" is Store Inventory In. Both carry "operations", so only page
  // grants can tell them apart.
  group(u"office:Inventory", u"Inventory", TreeSection::office,
        {
            {u"operations", u"/setup/inventory", u"Inventory Setup", u"Set up"},
            {u"operations", u"/product-inventory/product", u"Items", u"Set up"},
            {u"operations", u"/product-inventory/additional-fields", u"Item Custom Fields", u"Set up"},
            {u"operations", u"/rate-plan-tax/tax-rule", u"Tax Rules", u"Pricing & tax"},
            {u"operations", u"/procurement", u"Purchase Orders", u"Orders"},
            {u"operations", u"/inventory", u"Stock Overview", u"Stock"},
            {u"operations", u"/product-inventory/stock-in", u"Stock In", u"Stock"},
            {u"operations", u"/product-inventory/stock-out", u"Stock Out", u"Stock"},
            {u"operations", u"/product-inventory/stock", u"Stock Levels", u"Stock"},
            {u"operations", u"/orders/products", u"Store Products", u"Student Store"},
            {u"operations", u"/orders/stock-in", u"Store Inventory In", u"Student Store"},
            {u"operations", u"/orders/stock", u"Store Stock", u"Student Store"},
            {u"operations", u"/orders/add", u"New Store Order", u"Student Store"},
            {u"operations", u"/orders/my", u"Order Fulfilment", u"Student Store"},
            {u"operations", u"/orders/all", u"All Store Orders", u"Student Store"},
            {u"operations", u"/orders/stock-out", u"Store Inventory Out", u"Student Store"},
        });
  // The templates belong to "configuration" and the invitations to "admission", so no single bare
  // tree id grants the whole group.
  group(u"office:Communication", u"Communication", TreeSection::office,
        {
            {u"configuration", u"/configuration/email-template", u"Email Templates", u"Set up"},
            {u"configuration", u"/configuration/sms-template", u"SMS Templates", u"Set up"},
            {u"configuration", u"/configuration/system-sms-template", u"System SMS Templates", u"Set up"},
            {u"admission", u"/invitees", u"Event Invitations", u"Events"},
        });
  group(u"office:Front Office", u"Front Office", TreeSection::office,
        {
            {u"operations", u"/visitors", u"Visitors", u"Visitors"},
            {u"operations", u"/service-requests", u"Maintenance Requests", u"Requests"},
        });
  // The two template pages need "configuration", the remaining fourteen "admission".
  // "/certificates" is not a prefix of the "/certificate/..." pages in the sense of pathUnder(),
  // because of its final "s"; each of them stands as a page of its own.
  group(u"office:Certificates & ID Cards", u"Certificates & ID Cards", TreeSection::office,
        {
            {u"configuration", u"/setup/document-templates", u"Document Templates", u"Set up"},
            {u"configuration", u"/setup/id-cards", u"ID Card Templates", u"Set up"},
            {u"admission", u"/certificates", u"Certificates", u"Certificates"},
            {u"admission", u"/certificate/bonafide", u"Bonafide Certificate", u"Certificates"},
            {u"admission", u"/certificate/study", u"Study Certificate", u"Certificates"},
            {u"admission", u"/certificate/character", u"Character Certificate", u"Certificates"},
            {u"admission", u"/certificate/conduct", u"Conduct Certificate", u"Certificates"},
            {u"admission", u"/certificate/attendance", u"Attendance Certificate", u"Certificates"},
            {u"admission", u"/certificate/no-dues", u"No Dues Certificate", u"Certificates"},
            {u"admission", u"/certificate/provisional", u"Provisional Certificate", u"Certificates"},
            {u"admission", u"/certificate/school-leaving", u"Transfer Certificate (TC)", u"Certificates"},
            {u"admission", u"/certificate/migration", u"Migration Certificate", u"Certificates"},
            {u"admission", u"/certificate/experience", u"Experience Certificate", u"Certificates"},
            {u"admission", u"/certificate/salary", u"Salary Certificate", u"Certificates"},
            {u"admission", u"/certificate/insurance", u"Insurance Certificate", u"Certificates"},
            {u"admission", u"/students/id-print", u"Print ID Cards", u"ID cards"},
        });
  group(u"office:Reports", u"Reports", TreeSection::office,
        {
            {u"admission", u"/udise", u"U-DISE Reports"},
        });
  // Seven of the twelve "configuration" pages are here; the others are the three message templates
  // in Communication and the two template pages in Certificates & ID Cards.
  group(u"office:Settings", u"Settings", TreeSection::office,
        {
            {u"configuration", u"/setup/houses", u"Houses"},
            {u"configuration", u"/setup/numbering", u"Number Series"},
            {u"configuration", u"/setup/print", u"Letterhead"},
            {u"configuration", u"/setup/notifications", u"Notification Templates"},
            {u"configuration", u"/configuration/notification", u"Notification Channels"},
            {u"configuration", u"/configuration/dashboard", u"Dashboard Layout"},
            {u"configuration", u"/setup/custom-fields", u"Custom Fields"},
        });
  return tree;
}

} // namespace

// Hands out a reference to the one shared tree, so callers may keep pointers to its groups and
// pages until the program ends its static objects.
const std::vector<TreeGroup> &privilegeTree() {
  // Built on the first call and once only, even if several threads arrive together. Being local to
  // the function, it is also ready for static objects in other source files that call this while
  // they are initialised.
  static const std::vector<TreeGroup> tree = build();
  return tree;
}

} // namespace kavrel
