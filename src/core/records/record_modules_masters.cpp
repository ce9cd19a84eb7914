/*
 * Builds the configuration rows for the transport, salary, message template, notice and exam hall
 * screens, as data rather than screen code. In masterModules() every block starts from module()
 * with a route, texts, a record key and form fields, then sets the list columns and, where needed,
 * hooks and named actions. The finished config is moved into one vector, which is returned in the
 * order the blocks are written. The blocks share no state except by text: the salary structure
 * refers to salary heads through their record key.
 */
#include "core/records/record_module_tables.h"

#include "core/records/record_module_hooks.h"

namespace kavrel::records {

// Transport, payroll, template, notice and exam-hall masters.
std::vector<RecordModuleConfig> masterModules() {
  // Collects the result. The blocks below each have their own braces, so the name m can be used
  // again without a hook or action set for one record leaking into the next.
  std::vector<RecordModuleConfig> rows;
  // /transport/vehicle
  {
    // The arguments are, in order, the route, the screen title, the record key, a description, the
    // label for adding, and the form fields. The first argument of field() is the key that the
    // column list uses again, so renaming "seats" here means renaming it there too.
    RecordModuleConfig m = module(u"/transport/vehicle"_s, u"Manage Vehicle Detail"_s, u"transport-vehicle"_s,
                    u"The buses and vans on the school's routes."_s,
                    u"Add Vehicle"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"number"_s, u"Vehicle Number"_s).required(),
                     field(u"model"_s, u"Vehicle Model"_s),
                     field(u"gpsId"_s, u"GPS Device Id"_s),
                     field(u"seats"_s, u"Seat Capacity(Number)"_s, u"number"_s).required(),
                     field(u"attendantName"_s, u"Attendant / Conductor Name"_s),
                     field(u"attendantPhone"_s, u"Attendant Phone"_s).hint(u"10-digit mobile number"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // Pairs are split by semicolons, and a bar parts the key from the heading: "seats|Seat
    // Capacity" shows the field seats under a shorter heading than its form label "Seat
    // Capacity(Number)". Keep both characters out of headings. The attendant's name and phone are
    // on the form but not in this list.
    m.columns = columnList(u"name|Name; number|Vehicle Number; model|Vehicle Model; gpsId|GPS Device Id; seats|Seat Capacity; enabled|Enabled"_s);
    // The vehicle rule is a plain name wrapped by validateWith(), while the exam hall hooks at the
    // end are assigned without a wrapper. A new hook must have the shape its wrapper, or the
    // member itself, accepts.
    m.validate = validateWith(vehicleProblem);
    m.prepare = prepareWith(vehiclePrepare);
    // The move empties m into the vector, so columns, hooks and actions must all be set before
    // this line; anything set on m afterwards would not reach the returned row.
    rows.push_back(std::move(m));
  }
  // /transport/driver
  {
    // Aadhaar is not marked required() although its hint asks for it on a new driver, because the
    // flag on a field has no way here to tell adding from editing.
    RecordModuleConfig m = module(u"/transport/driver"_s, u"Manage Driver Detail"_s, u"transport-driver"_s,
                    u"Who drives, and how to reach them."_s,
                    u"Add Driver"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"license"_s, u"Driving License No"_s).required(),
                     field(u"aadhaar"_s, u"Aadhaar No"_s).hint(u"12 digits; required for a new driver"_s),
                     field(u"phone"_s, u"Phone"_s),
                     field(u"email"_s, u"Email"_s),
                     field(u"age"_s, u"Age(Number)"_s, u"number"_s).required(),
                     field(u"address"_s, u"Address"_s, u"textarea"_s)});
    // Aadhaar and address are left out, so the list shows neither. Adding a form field does not
    // add a column; that takes a separate entry here.
    m.columns = columnList(u"name|Name; license|Driving License No; phone|Phone; email|Email; age|Age"_s);
    m.validate = validateWith(driverProblem);
    m.prepare = prepareWith(driverPrepare);
    rows.push_back(std::move(m));
  }
  // /transport/stoppage
  {
    // Latitude and longitude are declared without a type, unlike seats and age, which say
    // "number", and neither is required, so a stop can be described by its name alone as far as
    // the fields go.
    RecordModuleConfig m = module(u"/transport/stoppage"_s, u"Manage Stoppage"_s, u"transport-stoppage"_s,
                    u"The stops a route can pick up from."_s,
                    u"Add Stoppage"_s,
                    {field(u"name"_s, u"Stop Name"_s).required().hint(u"Enter Name"_s),
                     field(u"lat"_s, u"Latitude"_s),
                     field(u"lng"_s, u"Longitude"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Stop Name; lat|Latitude; lng|Longitude; enabled|Enabled"_s);
    m.validate = validateWith(stoppageProblem);
    rows.push_back(std::move(m));
  }
  // /employee-salary/salary-head
  {
    // The record key "hr-salary-head" and the field key "name" are both used by the salary
    // structure below to find its choices. Change either one and that source text must change with
    // it.
    RecordModuleConfig m = module(u"/employee-salary/salary-head"_s, u"Salary Head"_s, u"hr-salary-head"_s,
                    u"The earnings and deductions a salary structure is built from."_s,
                    u"Add Salary Head"_s,
                    {field(u"type"_s, u"Head Type(Earning/Deduction)"_s, u"select"_s).required().choices({u"Earning"_s, u"Deduction"_s}),
                     field(u"name"_s, u"Salary Head Name"_s).required().hint(u"Enter Name"_s),
                     field(u"code"_s, u"Salary Head Code"_s).required().hint(u"Enter Code Eg : 001"_s),
                     field(u"date"_s, u"Create Date"_s, u"today"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Salary Head Name; type|Head Type; code|Salary Head Code; date|Create Date; enabled|Enabled"_s);
    // This is the only hook on salary heads; no validate or prepare is set, so rules placed here
    // belong to adding and not to later edits.
    m.beforeAdd = salaryHeadBeforeAdd;
    rows.push_back(std::move(m));
  }
  // /employee-salary/salary-structure
  {
    // The choices for heads are not written out but named by a source:
    // "record:hr-salary-head:name" holds the record key of the block above and then its name
    // field. Being plain text, a misspelt key still compiles.
    RecordModuleConfig m = module(u"/employee-salary/salary-structure"_s, u"Salary Structure Template"_s, u"hr-salary-structure"_s,
                    u"A named set of salary heads, assigned to employees."_s,
                    u"Add Salary Structure Template"_s,
                    {field(u"name"_s, u"Structure Template Name"_s).required().hint(u"Enter Name"_s),
                     field(u"heads"_s, u"Fixed Salary Head"_s, u"multiselect"_s).required().source(u"record:hr-salary-head:name"_s),
                     field(u"date"_s, u"Create Date"_s, u"today"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Structure Template Name; heads|Fixed Salary Head; date|Create Date; enabled|Enabled"_s);
    rows.push_back(std::move(m));
  }
  // /configuration/email-template
  {
    RecordModuleConfig m = module(u"/configuration/email-template"_s, u"Email Template"_s, u"cfg-email-template"_s,
                    u"Saved emails the school sends from."_s,
                    u"Add Email Template"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"subject"_s, u"Subject"_s).required(),
                     field(u"fromEmail"_s, u"From Email"_s),
                     field(u"ccEmail"_s, u"Cc Email"_s),
                     field(u"bccEmail"_s, u"Bcc Email"_s),
                     field(u"body"_s, u"Email Body"_s, u"textarea"_s).required(),
                     field(u"createDate"_s, u"Create Date"_s, u"now"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Name; subject|Subject; createDate|Create Date; enabled|Enabled"_s);
    // The last part is the action's name as text, which has to match the name its handler is known
    // by; the compiler cannot check it.
    m.rowActions = {{u"Download .html"_s, {}, u"downloadEmailTemplate"_s}};
    rows.push_back(std::move(m));
  }
  // /configuration/sms-template
  {
    RecordModuleConfig m = module(u"/configuration/sms-template"_s, u"Manage Sms Template"_s, u"cfg-sms-template"_s,
                    u"The SMS bodies the school sends from."_s,
                    u"Add Sms Template"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"dlt"_s, u"DLT Template Id"_s).required(),
                     field(u"smsBody"_s, u"Sms Body"_s, u"textarea"_s).required(),
                     field(u"sampleBody"_s, u"Sample Sms Body"_s, u"textarea"_s),
                     field(u"createDate"_s, u"Create Date"_s, u"now"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Name; dlt|DLT Id; createDate|Create Date; enabled|Enabled"_s);
    rows.push_back(std::move(m));
  }
  // /configuration/system-sms-template
  {
    // Here the name is picked from a fixed list, whereas the ordinary SMS template takes free
    // text. A new kind of system message therefore needs a new entry in choices() before it can be
    // selected.
    RecordModuleConfig m = module(u"/configuration/system-sms-template"_s, u"System Sms Template"_s, u"cfg-system-sms-template"_s,
                    u"The SMS the system sends by itself — admission, fees, attendance."_s,
                    u"Add System Sms Template"_s,
                    {field(u"name"_s, u"System SMS Template Name"_s, u"select"_s).required().choices({u"New Admission"_s, u"Fee Payment"_s, u"Attendance In"_s, u"Attendance Out"_s, u"Birthday"_s, u"Leave Apply"_s, u"Result Publish"_s}),
                     field(u"dlt"_s, u"DLT Template Id"_s).required(),
                     field(u"smsBody"_s, u"Sms Body"_s, u"textarea"_s).required(),
                     field(u"createDate"_s, u"Create Date"_s, u"now"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // The column sample has no matching form field, so its value cannot come from what the user
    // types under that key.
    m.columns = columnList(u"name|Name; dlt|DLT Id; createDate|Create Date; enabled|Enabled; sample|Dlt Sms Template"_s);
    m.prepare = prepareWith(systemSmsPrepare);
    rows.push_back(std::move(m));
  }
  // /communication/newsletter
  {
    // The publish date has type "date" while the create date has type "now"; only the create date
    // appears in the columns.
    RecordModuleConfig m = module(u"/communication/newsletter"_s, u"School Newsletter"_s, u"comm-newsletter"_s,
                    u"Newsletters written and kept for the school."_s,
                    u"Create Newsletter"_s,
                    {field(u"title"_s, u"Title"_s).required().hint(u"Enter Title"_s),
                     field(u"publishDate"_s, u"Publish Date"_s, u"date"_s),
                     field(u"body"_s, u"Newsletter Body"_s, u"textarea"_s),
                     field(u"createDate"_s, u"Create Date"_s, u"now"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"title|Title; createDate|Create Date; enabled|Enabled"_s);
    rows.push_back(std::move(m));
  }
  // /communication/notice-print
  {
    // The choices for notices per page are text, and the default is given as the text "1" rather
    // than the number 1, so that it has the same form as the choice it should match.
    RecordModuleConfig m = module(u"/communication/notice-print"_s, u"Print Notice"_s, u"comm-notice-print"_s,
                    u"Saved notice templates, ready to print."_s,
                    u"Save Notice Template"_s,
                    {field(u"name"_s, u"Notice Title"_s).required().hint(u"Enter Template Name"_s),
                     field(u"perPage"_s, u"No of notice per page"_s, u"select"_s).choices({u"1"_s, u"2"_s, u"4"_s}).initial(Json("1")),
                     field(u"body"_s, u"Notice Body"_s, u"textarea"_s).required(),
                     field(u"date"_s, u"Create Date"_s, u"now"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Name; date|Create Date; enabled|Enabled"_s);
    // Tools belong to the screen as a whole and rowActions to a single saved notice, so composing
    // a new notice sits here and printing a saved one sits below.
    m.tools = {{u"Compose & print a notice"_s, {}, u"composeNotice"_s},
               {u"Print a published notice"_s, {}, u"printPublishedNotice"_s}};
    m.rowActions = {{u"Print notice"_s, {}, u"printNoticeRecord"_s}, {u"Edit & print"_s, {}, u"editAndPrintNotice"_s}};
    rows.push_back(std::move(m));
  }
  // /exam-management/hall-plan
  {
    RecordModuleConfig m = module(u"/exam-management/hall-plan"_s, u"Exam Hall Plan"_s, u"exam-hall-plan"_s,
                    u"Named seating plans an exam can be run against."_s,
                    u"Add Exam Hall Plan"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // With just a name and a switch there is nothing more to set: this row has no hooks or
    // actions.
    m.columns = columnList(u"name|Name; enabled|Enabled"_s);
    rows.push_back(std::move(m));
  }
  // /exam-management/hall-detail
  {
    RecordModuleConfig m = module(u"/exam-management/hall-detail"_s, u"Exam Hall Details"_s, u"exam-hall-detail"_s,
                    u"The rooms exams are sat in, and how many they hold."_s,
                    u"Add Exam Hall"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"capacity"_s, u"Sitting Capacity"_s, u"number"_s).required().hint(u"Enter Sitting Capacity"_s),
                     field(u"building"_s, u"Building Name"_s),
                     field(u"address"_s, u"Exam Hall Address"_s, u"textarea"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // The column allocated is not a form field, unlike capacity beside it, so users cannot enter
    // it; the derive hook set next is the one for computed values.
    m.columns = columnList(u"name|Name; building|Building Name; address|Address; capacity|Sitting Capacity; allocated|Allocated; enabled|Enabled"_s);
    m.derive = hallAllocations;
    // Capacity is handled by two hooks, this one for edits and checkHallCapacity for adding. A
    // change to the capacity rule has to be considered in both.
    m.prepare = hallCapacityOnEdit;
    m.beforeAdd = checkHallCapacity;
    rows.push_back(std::move(m));
  }
  return rows;
}

} // namespace kavrel::records
