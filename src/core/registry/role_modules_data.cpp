// The module lists of the teacher, student, parent and platform-administrator role keys.
#include "core/registry/module_rows.h"

namespace kavrel::registry {

namespace {

// Row order is display order, and no row has a group. Rows without a tree id, such as "/messages"
// and "/account", are open to the role; the others name the privilege they belong to. No row sets
// a tier, so all of them take the native default, labelled "App". The teacher's college pages, AI
// Lab and bus route are not here but come from the extra tables.
const ModuleRow kTeacher[] = {
    {nullptr, u"/dashboard", u"Dashboard", u"home"},
    {nullptr, u"/timetable", u"Timetable", u"timetable"},
    {nullptr, u"/attendance", u"Attendance", u"attendance"},
    {nullptr, u"/students", u"Students", u"student"},
    {nullptr, u"/gradebook", u"Gradebook", u"result"},
    {nullptr, u"/student-ratings", u"Student Assessment"},
    {nullptr, u"/assignments", u"Assignments", u"homework"},
    {nullptr, u"/exams", u"Exams & Report Cards", u"exam"},
    {nullptr, u"/marks", u"Marks Entry", u"exam"},
    {nullptr, u"/lesson-plans", u"Lesson Plans", u"class"},
    {nullptr, u"/notes", u"My Notes", u"class"},
    {nullptr, u"/subjects", u"My Subjects", u"class"},
    {nullptr, u"/online-class/schedule", u"Schedule & My Classes"},
    {nullptr, u"/ai/board", u"Smart Board"},
    {nullptr, u"/resources", u"Resources", u"class"},
    {nullptr, u"/syllabus", u"Syllabus & Notes", u"class"},
    {nullptr, u"/meetings", u"Parent Meetings (PTM)", u"communication"},
    {nullptr, u"/diary", u"Daily Diary", u"communication"},
    {nullptr, u"/reports", u"Reports", u"reports"},
    {nullptr, u"/my-attendance", u"My Attendance"},
    {nullptr, u"/leave", u"My Leave", u"leave"},
    {nullptr, u"/payslips", u"My Salary", u"salary"},
    {nullptr, u"/academic-calendar", u"Academic Calendar", u"holiday"},
    {nullptr, u"/announcements", u"Announcements"},
    {nullptr, u"/newsletters", u"Newsletter"},
    {nullptr, u"/messages", u"Messages"},
    {nullptr, u"/library/catalog", u"Books", u"operations"},
    {nullptr, u"/library/issue", u"Quick Issue (Scan)", u"operations"},
    {nullptr, u"/ai-tutor", u"AI Tutor"},
    {nullptr, u"/ai-tools", u"AI Tools"},
    {nullptr, u"/account", u"My Profile"},
};

// No row has a tree id, so privileges do not narrow this list, but other rules do. "/teachers" and
// "/maths-10" are refused by moduleForInstitution for a college, and "/maths-10" also has a
// profile probe in moduleConditionFor. Those rules match on the href, so changing it here alone
// would silently detach the row from them.
const ModuleRow kStudent[] = {
    {nullptr, u"/dashboard", u"Dashboard"},
    {nullptr, u"/courses", u"My Subjects"},
    {nullptr, u"/study-material", u"Study Material"},
    {nullptr, u"/assignments", u"Assignments"},
    {nullptr, u"/diary", u"Daily Diary"},
    {nullptr, u"/online-exams", u"Online Tests"},
    {nullptr, u"/exams", u"Date Sheet"},
    {nullptr, u"/grades", u"Results"},
    {nullptr, u"/assessment", u"My Assessment"},
    {nullptr, u"/timetable", u"Timetable"},
    {nullptr, u"/teachers", u"My Teachers"},
    {nullptr, u"/attendance", u"Attendance"},
    {nullptr, u"/live-classes", u"Online Classes"},
    {nullptr, u"/fees", u"Fees"},
    {nullptr, u"/library", u"Library"},
    {nullptr, u"/academic-calendar", u"Academic Calendar"},
    {nullptr, u"/holidays", u"Holiday Calendar"},
    {nullptr, u"/certificates", u"Certificates"},
    {nullptr, u"/announcements", u"Announcements"},
    {nullptr, u"/newsletters", u"School Newsletter"},
    {nullptr, u"/messages", u"Messages"},
    {nullptr, u"/meetings", u"Meetings"},
    {nullptr, u"/tutor", u"AI Tutor"},
    {nullptr, u"/find-tutor", u"Find a Tutor"},
    {nullptr, u"/maths-10", u"Maths 10"},
    {nullptr, u"/profile", u"Profile"},
};

// "/teachers" falls under the same college rule as in the student list. Hrefs differ between roles
// even for like titles: the AI tutor is "/ai-tutor" here and "/tutor" for a student. "/calendar"
// and "/academic-calendar" are two separate modules. Live classes, the portfolio and semester
// results reach a parent through the extra tables.
const ModuleRow kParent[] = {
    {nullptr, u"/dashboard", u"Dashboard"},
    {nullptr, u"/my-children", u"My Children"},
    {nullptr, u"/attendance", u"Attendance"},
    {nullptr, u"/assignments", u"Assignments"},
    {nullptr, u"/diary", u"Daily Diary"},
    {nullptr, u"/study-material", u"Study Material"},
    {nullptr, u"/courses", u"Courses"},
    {nullptr, u"/grades", u"Results"},
    {nullptr, u"/assessment", u"Assessment"},
    {nullptr, u"/exams", u"Exams & Report Cards"},
    {nullptr, u"/timetable", u"Timetable"},
    {nullptr, u"/teachers", u"Teachers"},
    {nullptr, u"/fees", u"Fees & Payments"},
    {nullptr, u"/announcements", u"Announcements"},
    {nullptr, u"/newsletters", u"Newsletter"},
    {nullptr, u"/messages", u"Messages"},
    {nullptr, u"/ai-tutor", u"AI Tutor"},
    {nullptr, u"/meetings", u"Parent Meetings (PTM)"},
    {nullptr, u"/leave-requests", u"Leave Requests"},
    {nullptr, u"/transport", u"Transport"},
    {nullptr, u"/calendar", u"School Calendar"},
    {nullptr, u"/academic-calendar", u"Academic Calendar"},
    {nullptr, u"/documents", u"Documents"},
    {nullptr, u"/certificates", u"Certificates"},
    {nullptr, u"/account", u"Account"},
};

// This list is complete for its key: no extra table names "superadmin", so extraModulesFor returns
// nothing for it, and it has no probe conditions either. "/ai" and "/ai/usage" can stand side by
// side because moduleEntryFor compares whole hrefs, not prefixes.
const ModuleRow kSuperadmin[] = {
    {nullptr, u"/dashboard", u"Dashboard"},
    {nullptr, u"/schools", u"Schools"},
    {nullptr, u"/servers", u"Servers"},
    {nullptr, u"/subscriptions", u"Subscriptions"},
    {nullptr, u"/plans", u"Plans"},
    {nullptr, u"/billing", u"Billing"},
    {nullptr, u"/modules", u"Modules"},
    {nullptr, u"/support", u"Support Tickets"},
    {nullptr, u"/communication", u"Communication"},
    {nullptr, u"/security", u"Security & Audit"},
    {nullptr, u"/ai/usage", u"AI Usage"},
    {nullptr, u"/ai", u"AI Models & Keys"},
    {nullptr, u"/content-library", u"Content Library"},
    {nullptr, u"/marketing", u"Marketing"},
    {nullptr, u"/reports", u"Reports"},
    {nullptr, u"/setup", u"Platform Setup"},
    {nullptr, u"/settings", u"System Settings"},
};
} // namespace

// The span takes its length from the array, so new rows are picked up without further change. It
// views static data and stays valid for the whole run; entriesOf later copies the texts into
// QStrings.
std::span<const ModuleRow> teacherRows() { return kTeacher; }
std::span<const ModuleRow> studentRows() { return kStudent; }
std::span<const ModuleRow> parentRows() { return kParent; }
// Like the other lists, this is read once, when roleModules is first called for any role.
std::span<const ModuleRow> superadminRows() { return kSuperadmin; }

} // namespace kavrel::registry
