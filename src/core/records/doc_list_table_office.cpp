// HR, leave, library, roles, front office, dashboard and fee consoles.
#include "core/records/doc_list_callbacks.h"
#include "core/records/doc_list_table.h"

namespace kavrel::doc_tables {

namespace {

// Fills the four texts that each tab in this file needs; the caller adds fields, columns and
// seeds. All four arguments have the same type, so two swapped ones still compile. titleKey has to
// name a key that the rows really have, which is "type" for the member types and "title" for books
// and designations.
DocListTab tab(const char *title, const char *list, const char *titleKey, const char *add) {
  DocListTab t;
  t.title = QString::fromUtf8(title);
  t.listPath = QString::fromUtf8(list);
  t.titleKey = QString::fromUtf8(titleKey);
  t.addLabel = QString::fromUtf8(add);
  return t;
}

// The texts are decoded as UTF-8, which matters for literals outside ASCII such as the "⋮" in the
// fees subtitle. The console comes back without tabs.
DocListConsole console(const char *href, const char *title, const char *subtitle, const char *path) {
  DocListConsole c;
  c.href = QString::fromUtf8(href);
  c.title = QString::fromUtf8(title);
  c.subtitle = QString::fromUtf8(subtitle);
  c.path = QString::fromUtf8(path);
  return c;
}

// Shared by hr() and leaveTypes(), so that both screens start from the same four rows; each call
// returns a new list for the tab to own. The rows have a code and no id, so a tab that uses them
// must set idKey to "code", as both do.
DocRows leaveSeed() {
  DocRows rows;
  struct S { const char *code, *name; bool paid; int days; };
  for (const S &s : {S{"casual", "Casual Leave", true, 6}, S{"sick", "Sick Leave", true, 6},
                     S{"earned", "Earned Leave", true, 10}, S{"unpaid", "Unpaid Leave", false, 20}})
    rows.push_back(Json{{"code", s.code}, {"name", s.name}, {"validity", "Yearly"}, {"paid", s.paid},
                        {"default_days", s.days}, {"enabled", true}});
  return rows;
}

// Five tabs share this console. Four of them rely on the console's path, while Leave Types sets a
// path of its own.
DocListConsole hr() {
  DocListConsole c = console("/setup/hr", "HR Setup", "Departments, designations, leave types, pay components and shifts.",
                             "/api/erp/settings/hr_setup");
  c.kpis = hrKpis;
  c.bars = hrStaffByDepartment;
  c.barsTitle = u"HR Summary — staff by department"_s;
  DocListTab d = tab("Departments", "departments", "name", "Add department");
  // The second key looks inside the nested head object, so a department can be found by the name
  // of its head.
  d.searchKeys = {u"name"_s, u"head>name"_s};
  d.searchHint = u"Search department or head..."_s;
  d.filters = {{.label = u"Status"_s, .options = {u"Active"_s, u"Inactive"_s}, .allLabel = u"All Status"_s,
                .match = activeStatusMatch}};
  // The only tab in this file that sets a page size. The five seeded departments fit within it.
  d.pageSize = 10;
  // tint, hex and avatar have no field in the form, so a new department can only get them from
  // here. They are the same colours as those of the first seed, Academics.
  d.defaults = Json{{"staff", 0}, {"active", true}, {"tint", "bg-brand-50 text-brand-600"}, {"hex", "#6C4BFF"},
                    {"avatar", "bg-brand-100 text-brand-700"}};
  d.fields = {text("name", u"Department"_s, true), text("head>name", u"Head of department"_s),
              text("head>email", u"Head email"_s), text("head>phone", u"Head phone"_s),
              number("staff", u"Staff count"_s), check("active", u"Active"_s, true)};
  d.columns = {{u"name"_s, u"Department"_s}, {u"staff"_s, u"Staff"_s}, {u"active"_s, u"Active"_s}};
  struct S { int id; const char *name; int staff; const char *hex, *colour, *head, *mail; };
  for (const S &s : {S{1, "Academics", 18, "#6C4BFF", "brand", "Asha Menon", "asha"},
                     S{2, "Administration", 12, "#3b82f6", "sky", "Ravi Kumar", "ravi"},
                     S{3, "Accounts", 6, "#10b981", "emerald", "Meera Shah", "meera"},
                     S{4, "Transport", 7, "#f59e0b", "amber", "Vikram Rao", "vikram"},
                     S{5, "Sports", 5, "#f43f5e", "rose", "Neha Iyer", "neha"}}) {
    // The colour word is built into two sets of class names: "sky" gives the tint "bg-sky-50
    // text-sky-600" and the avatar "bg-sky-100 text-sky-700". It has to be a std::string, as two
    // const char pointers cannot be joined with +.
    const std::string colour = s.colour;
    // The head is a nested object, which is what the "head>..." keys of the form refer to. The
    // phone number ends with the row's id, so ids 1 to 9 keep its length while an id of 10 would
    // make it one digit longer.
    d.seed.push_back(Json{{"id", s.id}, {"name", s.name}, {"staff", s.staff}, {"hex", s.hex},
                          {"tint", "bg-" + colour + "-50 text-" + colour + "-600"},
                          {"avatar", "bg-" + colour + "-100 text-" + colour + "-700"}, {"active", true},
                          {"head", {{"name", s.head}, {"email", std::string(s.mail) + "@school.example"},
                                    {"phone", "+91 90000 0000" + std::to_string(s.id)}}}});
  }
  DocListTab g = tab("Designations", "designations", "title", "Add designation");
  // These options repeat the five seeded department names by hand and are not read from the
  // Departments tab, so a change to that seed has to be made here too.
  g.fields = {text("title", u"Designation"_s, true),
              pick("department", u"Department"_s,
                   {u"Academics"_s, u"Administration"_s, u"Accounts"_s, u"Transport"_s, u"Sports"_s})};
  g.columns = {{u"title"_s, u"Designation"_s}, {u"department"_s, u"Department"_s}};
  // One counter serves both this loop and the payroll loop further down.
  int id = 1;
  for (auto [title, dept] : std::vector<std::pair<const char *, const char *>>{
           {"Principal", "Administration"}, {"Vice Principal", "Administration"}, {"Senior Teacher", "Academics"},
           {"Teacher", "Academics"}, {"Accountant", "Accounts"}, {"Clerk", "Administration"}})
    g.seed.push_back(Json{{"id", id++}, {"title", title}, {"department", dept}});
  DocListTab l = tab("Leave Types", "types", "name", "Add leave type");
  // This is the same address that leaveTypes() uses, with the same list name, so the tab here and
  // that separate screen work on the same leave types. A change to the shape of a row has to suit
  // both.
  l.path = u"/api/erp/settings/leave_types"_s;
  l.idKey = u"code"_s;
  l.prepare = leaveTypePrepare;
  // This form has no validity field, so the value has to come from here. leaveTypes() does offer
  // the field and therefore leaves it out of its defaults.
  l.defaults = Json{{"validity", "Yearly"}, {"enabled", true}};
  l.fields = {text("name", u"Leave type"_s, true), number("default_days", u"Days per year"_s, 0),
              check("paid", u"Paid"_s, true), check("enabled", u"Enabled"_s, true)};
  l.columns = {{u"name"_s, u"Leave type"_s}, {u"default_days"_s, u"Days"_s}, {u"paid"_s, u"Paid"_s},
               {u"enabled"_s, u"Enabled"_s}};
  l.seed = leaveSeed();
  DocListTab p = tab("Payroll", "payroll", "name", "Add component");
  // The calculation is free text such as "40% of Basic", and nothing in this table evaluates it.
  p.fields = {text("name", u"Component"_s, true), pick("type", u"Type"_s, {u"Earning"_s, u"Deduction"_s}, "Earning"),
              text("calculation", u"Calculation"_s, false, u"e.g. 40% of Basic"_s)};
  p.columns = {{u"name"_s, u"Component"_s}, {u"type"_s, u"Type"_s}, {u"calculation"_s, u"Calculation"_s}};
  // The six designations have left the counter at 7; without this reset the payroll ids would
  // start there and not at 1.
  id = 1;
  for (auto [name, type, calc] : std::vector<std::tuple<const char *, const char *, const char *>>{
           {"Basic", "Earning", "50% of CTC"}, {"HRA", "Earning", "40% of Basic"}, {"DA", "Earning", "12% of Basic"},
           {"PF", "Deduction", "12% of Basic"}, {"Professional Tax", "Deduction", "₹200 / month"},
           {"TDS", "Deduction", "As per slab"}})
    p.seed.push_back(Json{{"id", id++}, {"name", name}, {"type", type}, {"calculation", calc}});
  DocListTab s = tab("Shifts", "shifts", "name", "Add shift");
  // Start and end are of type "time", and the seeds write them as 24-hour text with a leading
  // zero, such as "08:00".
  s.fields = {text("name", u"Shift"_s, true), {.key = u"start"_s, .label = u"Starts"_s, .type = u"time"_s},
              {.key = u"end"_s, .label = u"Ends"_s, .type = u"time"_s}};
  s.columns = {{u"name"_s, u"Shift"_s}, {u"start"_s, u"Starts"_s}, {u"end"_s, u"Ends"_s}};
  s.seed = {Json{{"id", 1}, {"name", "Morning"}, {"start", "08:00"}, {"end", "14:00"}},
            Json{{"id", 2}, {"name", "General"}, {"start", "09:00"}, {"end", "17:00"}}};
  c.tabs = {d, g, l, p, s};
  return c;
}

// A second view of the list behind the Leave Types tab in hr(). It adds validity to the form and
// shows the code as a column.
DocListConsole leaveTypes() {
  DocListConsole c = console("/employee-leave/leave-type", "Leave Types",
                             "The leave staff can apply for, and how many days each allows.",
                             "/api/erp/settings/leave_types");
  DocListTab l = tab("Leave Types", "types", "name", "Add leave type");
  l.idKey = u"code"_s;
  l.prepare = leaveTypePrepare;
  // Validity is missing here because the select below supplies it, starting at "Monthly". A leave
  // type added on this screen thus starts out differently from one added under HR Setup, where the
  // default is "Yearly".
  l.defaults = Json{{"enabled", true}};
  l.fields = {text("name", u"Leave type"_s, true),
              pick("validity", u"Validity"_s, {u"Monthly"_s, u"Yearly"_s, u"Session"_s, u"On Occassion"_s}, "Monthly"),
              number("default_days", u"Days"_s, 0), check("paid", u"Paid"_s, true), check("enabled", u"Enabled"_s, true)};
  l.columns = {{u"name"_s, u"Leave type"_s}, {u"code"_s, u"Code"_s}, {u"validity"_s, u"Validity"_s},
               {u"default_days"_s, u"Days"_s}, {u"paid"_s, u"Paid"_s}};
  l.seed = leaveSeed();
  c.tabs = {l};
  return c;
}

// The catalogue has no seed, so the table gives it no books to start with.
DocListConsole catalog() {
  DocListConsole c = console("/library/catalog", "Book Catalog",
                             "Register books with their barcode / accession number so they can be scanned at issue and "
                             "return.",
                             "/api/erp/library/library_books");
  DocListTab b = tab("Books", "items", "title", "Add book");
  // The barcode identifies a copy when it is scanned, so it has to be unique. Its field below is
  // required for the same reason: books without a barcode could not be told apart by it.
  b.uniqueKey = u"barcode"_s;
  b.idPrefix = u"BK-"_s;
  b.prepare = libraryBookPrepare;
  DocField copies = number("copies", u"Copies"_s);
  // The starting value is the text "1", not a number, unlike the 100 that subjects() gives
  // maxMarks. Code that reads it should not assume a numeric Json.
  copies.initial = "1";
  b.fields = {text("title", u"Title"_s, true), text("author", u"Author"_s),
              text("barcode", u"Barcode / Accession No"_s, true, u"Scan or type the code"_s),
              pick("category", u"Category"_s,
                   {u"Textbook"_s, u"Reference"_s, u"Fiction"_s, u"Non-Fiction"_s, u"Magazine"_s, u"Encyclopedia"_s,
                    u"Competitive"_s, u"Other"_s}),
              copies};
  b.columns = {{u"title"_s, u"Title"_s}, {u"author"_s, u"Author"_s}, {u"barcode"_s, u"Barcode"_s},
               {u"category"_s, u"Category"_s}, {u"copies"_s, u"Copies"_s}};
  c.tabs = {b};
  return c;
}

DocListConsole librarySetup() {
  DocListConsole c = console("/setup/library", "Library Setup", "Book categories and borrowing limits per member type.",
                             "/api/erp/library/library_settings");
  // This address is not a key of the console table, so docListConsoleFor() returns nullptr for it
  // and the rules page has to be handled elsewhere. The same holds for the desk settings in
  // frontOffice().
  c.settingsHref = u"/setup/library/rules"_s;
  c.settingsLabel = u"Rules"_s;
  DocListTab cats = tab("Categories", "cats", "name", "Add category");
  cats.fields = {text("name", u"Category"_s, true), text("code", u"Code"_s)};
  cats.columns = {{u"name"_s, u"Category"_s}, {u"code"_s, u"Code"_s}};
  DocListTab m = tab("Member Types", "members", "type", "Add member type");
  // None of these numbers has a bound, and 0 is a proper value: the seeded Teacher row has a fine
  // of 0 per day.
  m.fields = {text("type", u"Member type"_s, true), number("maxBooks", u"Max books"_s), number("maxDays", u"Max days"_s),
              number("finePerDay", u"Fine per day (₹)"_s)};
  m.columns = {{u"type"_s, u"Member type"_s}, {u"maxBooks"_s, u"Books"_s}, {u"maxDays"_s, u"Days"_s},
               {u"finePerDay"_s, u"Fine/day"_s}};
  m.seed = {Json{{"id", 1}, {"type", "Student"}, {"maxBooks", 3}, {"maxDays", 14}, {"finePerDay", 2}},
            Json{{"id", 2}, {"type", "Teacher"}, {"maxBooks", 6}, {"maxDays", 30}, {"finePerDay", 0}},
            Json{{"id", 3}, {"type", "Staff"}, {"maxBooks", 4}, {"maxDays", 21}, {"finePerDay", 1}}};
  c.tabs = {cats, m};
  return c;
}

// A role has a single editable field here, its name. The other two columns are filled from the
// defaults or the seed.
DocListConsole roles() {
  DocListConsole c = console("/setup/roles", "Roles & Permissions",
                             "The roles staff can be given. The permission grid is edited on the web.",
                             "/api/erp/settings/roles_permissions");
  DocListTab r = tab("Roles", "roles", "name", "Add role");
  // A role added here starts with no staff and is marked as custom. Among the seeds, the five from
  // Principal to Accountant are not custom and the last three are.
  r.defaults = Json{{"staff", 0}, {"custom", true}};
  r.fields = {text("name", u"Role name"_s, true)};
  r.columns = {{u"name"_s, u"Role"_s}, {u"staff"_s, u"Staff"_s}, {u"custom"_s, u"Custom"_s}};
  int id = 1;
  for (auto [name, staff, custom] : std::vector<std::tuple<const char *, int, bool>>{
           {"Principal", 1, false}, {"Vice Principal", 2, false}, {"Admin", 3, false}, {"Class Teacher", 48, false},
           {"Accountant", 4, false}, {"Receptionist", 3, true}, {"Librarian", 2, true}, {"Transport Manager", 2, true}})
    r.seed.push_back(Json{{"id", id++}, {"name", name}, {"staff", staff}, {"custom", custom}});
  c.tabs = {r};
  return c;
}

DocListConsole frontOffice() {
  DocListConsole c = console("/setup/front-office", "Front Office Setup", "The lists the front desk picks from.",
                             "/api/erp/settings/front_office_config");
  // As with the library rules, this leads to a separate page and not to another tab.
  c.settingsHref = u"/setup/front-office/settings"_s;
  c.settingsLabel = u"Desk Settings"_s;
  using Seed = std::vector<std::tuple<const char *, const char *, bool, int>>;
  // The four front-desk lists have the same form, columns and defaults, so one lambda builds them
  // all and a change here reaches each of them. The list argument uses ">" to reach a list inside
  // the lists object, as in "lists>sources".
  auto shaped = [](const char *title, const char *list, const char *add, const Seed &seed) {
    DocListTab t = tab(title, list, "name", add);
    t.fields = {text("name", u"Name"_s, true), text("description", u"Description"_s), check("active", u"Active"_s, true)};
    t.columns = {{u"name"_s, u"Name"_s}, {u"description"_s, u"Description"_s}, {u"active"_s, u"Active"_s},
                 {u"usage"_s, u"Used"_s}};
    // usage is shown as a column but has no field in the form, so a new entry gets its 0 from
    // here.
    t.defaults = Json{{"usage", 0}, {"active", true}};
    // The counter is local to the lambda, so each list numbers its rows from 1. Walk-in and
    // Admission Enquiry both have id 1, which means an id identifies a row only together with its
    // list.
    int id = 1;
    for (auto [name, description, active, usage] : seed)
      t.seed.push_back(Json{{"id", id++}, {"name", name}, {"description", description}, {"active", active},
                            {"usage", usage}});
    return t;
  };
  // In each seed the values are name, description, active and usage. "Staff" under the complaint
  // types is the one entry that starts inactive.
  c.tabs = {shaped("Enquiry Sources", "lists>sources", "Add source",
                   {{"Walk-in", "Parent visited the school in person", true, 84},
                    {"Phone", "Enquiry received over a phone call", true, 62},
                    {"Website", "Lead submitted through the online form", true, 48},
                    {"Referral", "Referred by an existing parent or staff", true, 27}}),
            shaped("Visitor Purposes", "lists>purposes", "Add purpose",
                   {{"Admission Enquiry", "Interested in enrolling a child", true, 56},
                    {"Meet Teacher", "Scheduled meeting with a teacher", true, 41},
                    {"Fee Payment", "Visiting the accounts desk", true, 33},
                    {"Delivery", "Vendor or courier drop-off", true, 18}}),
            shaped("Complaint Types", "lists>complaints", "Add type",
                   {{"Academic", "Curriculum, homework or teaching concerns", true, 22},
                    {"Transport", "Bus routes, timing or safety", true, 15},
                    {"Facility", "Classrooms, washrooms or infrastructure", true, 11},
                    {"Staff", "Behaviour or conduct of staff members", false, 6}}),
            shaped("Call Log Types", "lists>calls", "Add type",
                   {{"Incoming", "Call received at the front desk", true, 74},
                    {"Outgoing", "Call made to a parent or vendor", true, 52},
                    {"Missed", "Unanswered call to follow up on", true, 19}})};
  return c;
}

// The path is written with a hyphen, where those of the other consoles use underscores, so it
// cannot be worked out from their pattern and has to be kept as it is.
DocListConsole dashboard() {
  DocListConsole c = console("/configuration/dashboard", "Dashboard Configuration",
                             "Which dashboard item each designation or employee sees.",
                             "/api/erp/settings/dashboard-config");
  DocListTab r = tab("Rows", "rows", "name", "Add row");
  r.toggleKey = u"enabled"_s;
  r.prepare = dashboardRowPrepare;
  // The choices come from the staff source and the field is not required; neither is designation.
  // A row can therefore be saved by this form's rules with either of them left open.
  DocField employee = pick("employee", u"Employee"_s, {});
  employee.source = u"staff"_s;
  DocField item = pick("item", u"Dashboard item"_s,
                       {u"Students"_s, u"Teachers"_s, u"Classes"_s, u"Staff"_s, u"Exam Avg"_s, u"Fee Collected"_s,
                        u"Attendance Overview"_s, u"Fee Collection"_s, u"Exam Performance"_s, u"At-Risk Students"_s,
                        u"Quick Actions"_s, u"Recent Notices"_s, u"Upcoming Events"_s, u"Enrollment"_s,
                        u"Communication Summary"_s});
  // pick() has no parameter for required, so it is set here, before the braces below copy the
  // field into the form.
  item.required = true;
  r.fields = {text("name", u"Name"_s, true),
              pick("designation", u"Designation"_s,
                   {u"Principal"_s, u"Teacher"_s, u"Admin"_s, u"Accountant"_s, u"Clerk"_s, u"Librarian"_s}),
              employee, item, check("enabled", u"Enabled"_s, true)};
  r.columns = {{u"name"_s, u"Name"_s}, {u"designation"_s, u"Designation"_s}, {u"employee"_s, u"Employee"_s},
               {u"item"_s, u"Item"_s}, {u"enabled"_s, u"Enabled"_s}};
  c.tabs = {r};
  return c;
}

DocListConsole fees() {
  DocListConsole c = console("/setup/fees", "Fee Structure",
                             "Fee heads and fee plans; late fee, discounts, summary and CSV from the ⋮ menu.",
                             "/api/erp/settings/fee_setup_config");
  // As with item actions, each tool is a label, an icon name and an action name held as a plain
  // string, so a renamed action has to be changed here by hand.
  c.tools = {{u"Set late fee"_s, u"timer"_s, u"feeLateFee"_s},
             {u"Configure discount"_s, u"percent"_s, u"feeDiscount"_s},
             {u"Preview fee summary"_s, u"summary"_s, u"feePreview"_s},
             {u"Import fee heads"_s, u"upload"_s, u"feeImport"_s},
             {u"Export fee structure CSV"_s, u"download"_s, u"feeExport"_s}};
  DocListTab h = tab("Fee Heads", "heads", "name", "Add fee head");
  h.searchKeys = {u"name"_s};
  h.searchHint = u"Search fee head"_s;
  // Their tests and the figures belong to the fee administration; matched by key here.
  h.filters = {{.label = u"Category"_s, .key = u"category"_s, .options = {u"Academic"_s, u"Facility"_s, u"Optional"_s},
                .allLabel = u"All"_s},
               {.label = u"Frequency"_s, .key = u"freq"_s,
                .options = {u"Monthly"_s, u"Quarterly"_s, u"Annually"_s, u"One-time"_s}, .allLabel = u"All"_s},
               {.label = u"Type"_s, .options = {u"Mandatory"_s, u"Optional"_s}, .allLabel = u"All"_s,
                .match = [](const Json &row, const QString &choice) {
                  // Keeps a row when both sides agree. For an optional head, the choice "Optional"
                  // gives false == false, so the row stays, and "Mandatory" gives true == false,
                  // so it goes. Any choice other than "Mandatory" is treated as optional, so a
                  // third option would need a different test.
                  return (choice == u"Mandatory"_s) == feeHeadMandatory(row);
                }},
               {.label = u"Status"_s, .options = {u"Active"_s, u"Inactive"_s}, .allLabel = u"All"_s,
                .match = activeStatusMatch}};
  // Called at this point, unlike the prepare and match functions, so its result is stored once
  // when the table is built.
  h.figures = feeHeadFigures();
  h.prepare = feeHeadPrepare;
  h.defaults = Json{{"active", true}};
  // The two bounds are the accepted range for the amount, from 0 to 10000000. The field is also
  // made required, which number() cannot do by itself.
  DocField amount = number("amount", u"Amount (₹)"_s, 0, 10000000);
  amount.required = true;
  // Several choices can be held at once, so the starting value is an array with one entry and not
  // bare text. The choices themselves come from the named source.
  DocField applies{.key = u"applies"_s, .label = u"Applies to"_s, .type = u"multiselect"_s, .source = u"feeAppliesTo"_s,
                   .initial = Json::array({"All Classes"})};
  h.fields = {text("name", u"Fee head"_s, true),
              pick("category", u"Category"_s, {u"Academic"_s, u"Facility"_s, u"Optional"_s}, "Academic"), amount,
              pick("freq", u"Frequency"_s, {u"Monthly"_s, u"Quarterly"_s, u"Annually"_s, u"One-time"_s}, "Monthly"),
              applies, check("mandatory", u"Mandatory"_s, true),
              text("dueIn", u"Due"_s, false, u"e.g. 5th of every month"_s), check("active", u"Active"_s, true)};
  h.columns = {{u"name"_s, u"Fee head"_s}, {u"category"_s, u"Category"_s}, {u"amount"_s, u"Amount"_s},
               {u"freq"_s, u"Frequency"_s}, {u"mandatory"_s, u"Mandatory"_s}};
  // category and mandatory are separate values, although both use the word "Optional" on screen.
  // In the seeds they agree: Transport and Hostel are in the Optional category and are also the
  // two that are not mandatory.
  struct S { int id; const char *name, *category; int amount; const char *freq, *applies; bool mandatory; const char *due; };
  // The category and freq texts have to be spelled like the filter options above, because those
  // two filters go by key. "One-time" with a different hyphen or capital would no longer match.
  for (const S &s : {S{1, "Tuition Fee", "Academic", 2500, "Monthly", "All Classes", true, "5th of every month"},
                     S{2, "Admission Fee", "Academic", 10000, "One-time", "New Admissions", true, "At admission"},
                     S{3, "Examination Fee", "Academic", 1500, "Quarterly", "All Classes", true, "Quarterly cycle"},
                     S{4, "Library Fee", "Facility", 500, "Annually", "All Classes", true, "Annual"},
                     S{5, "Sports & Activity", "Facility", 800, "Annually", "All Classes", true, "Annual"},
                     S{6, "Transport Fee", "Optional", 1200, "Monthly", "Opted Students", false, "5th of every month"},
                     S{7, "Hostel Fee", "Optional", 4000, "Monthly", "Opted Students", false, "5th of every month"}})
    h.seed.push_back(Json{{"id", s.id}, {"name", s.name}, {"category", s.category}, {"amount", s.amount},
                          {"freq", s.freq}, {"applies", s.applies}, {"mandatory", s.mandatory}, {"dueIn", s.due},
                          {"active", true}});
  DocListTab p = tab("Fee Plans", "plans", "name", "Add plan");
  p.prepare = feePlanPrepare;
  // A plan refers to fee heads through a source, not a written list, so the choices are not tied
  // to the seven seeds above. There is no starting selection.
  DocField heads{.key = u"heads"_s, .label = u"Fee heads"_s, .type = u"multiselect"_s, .source = u"feeHeads"_s};
  // The discount is a percentage, so it is bounded on both sides: 0 leaves the price as it is and
  // 100 removes it.
  p.fields = {text("name", u"Plan name"_s, true), heads, number("discountPct", u"Discount (%)"_s, 0, 100),
              text("description", u"Description"_s)};
  p.columns = {{u"name"_s, u"Plan"_s}, {u"heads"_s, u"Heads"_s}, {u"discountPct"_s, u"Discount %"_s}};
  c.tabs = {h, p};
  return c;
}

} // namespace

// Runs after addSetupConsoles() on the same map. Because emplace() keeps the entry that is already
// there, an href that repeats one from the set-up consoles, or from an earlier builder in this
// list, would be left out without an error. A new builder has to be added to this list to appear
// in the table.
void addOfficeConsoles(std::map<QString, DocListConsole> &table) {
  for (DocListConsole c : {hr(), leaveTypes(), catalog(), librarySetup(), roles(), frontOffice(), dashboard(), fees()})
    table.emplace(c.href, c);
}

} // namespace kavrel::doc_tables
