// The pages whose screens send the routes their registrations leave to the staff: one table of
// who may change what. A route of the teacher's desk lets teachers in (its handler keeps them to
// their own classes and work); an office page lets in the principal and the office staff whose
// grants give it. The router refuses a write of the staff that this table does not name.
#include "service/router.h"

#include <QHash>
#include <QSet>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

struct PageEntry {
  const char *method;
  const char *pattern;
  Rule rule;
};

// the register of certificates and the twelve pages that each issue one kind (the handler keeps
// a kind's page to its own kind)
const Rule certificatePages =
    officePages("admission", {"/certificates", "/certificate/bonafide", "/certificate/study", "/certificate/character",
                              "/certificate/conduct", "/certificate/attendance", "/certificate/no-dues",
                              "/certificate/provisional", "/certificate/school-leaving", "/certificate/migration",
                              "/certificate/experience", "/certificate/salary", "/certificate/insurance"});

// the pages whose screens admit a pupil: the register's "Add a student", the new admission form,
// and an application's or an enquiry's Convert
const Rule admitPages = officePages("admission", {"/students", "/admissions/start", "/admissions", "/enquiries"});

// the pages of the notes on a student's file, each kind on its own
const Rule recordPages =
    office("discipline::/discipline,discipline::/behaviour,health::/healthcare,health::/medical-room");

const std::vector<PageEntry> &entries() {
  static const std::vector<PageEntry> table{
      // a member of the staff's own profile
      {"PATCH", "/api/erp/staff/me", desk("", "/account")},
      // registers of the teacher's sections
      {"POST", "/api/erp/attendance/bulk", desk("attendance", "/attendance")},
      {"PUT", "/api/erp/period-attendance/sheet", desk("attendance", "/attendance")},
      // the student leave page opens for every role, before any grant is asked
      {"PATCH", "/api/erp/student-leave/{}", desk("", "/student-leave")},
      // the principal speaks for the school
      {"POST", "/api/comm/outbound", office("", "/communication/student")},
      {"GET", "/api/comm/outbound", office("", "/communication/student")},
      {"GET", "/api/comm/message-reports", office("", "/message-reports")},
      {"PATCH", "/api/comm/message-reports/{}", office("", "/message-reports")},
      {"GET", "/api/comm/teacher-feedback", office("", "/teacher-feedback")},
      {"GET", "/api/comm/teacher-feedback/summary", office("", "/teacher-feedback")},
      {"PATCH", "/api/comm/teacher-feedback/{}", office("", "/teacher-feedback")},
      {"GET", "/api/erp/audit", office("", "/audit")},
      // the offices' own lists, and the pages beside them that pick from them
      {"GET", "/api/erp/hostel/rooms",
       officePages("operations",
                   {"/hostel/rooms", "/setup/hostel", "/hostel", "/hostel/registrations", "/hostel/complaints"})},
      // the room board lists the applications waiting for a bed
      {"GET", "/api/erp/hostel/registrations",
       officePages("operations", {"/hostel/registrations", "/hostel/rooms", "/hostel"})},
      {"GET", "/api/erp/hostel/registrations/candidates", office("operations", "/hostel/registrations")},
      {"GET", "/api/erp/hostel/mess", office("operations", "/hostel/mess")},
      // the student profile opened from the roll reads it for the pupil's bus line
      {"GET", "/api/erp/transport/assignments",
       Rule(Access::school, Roles::office,
            officePages("transport", {"/transport/assign-student", "/transport/route", "/transport/assign-stoppage",
                                      "/transport", "/transport/student-report", "/transport-setup"})
                    .tree +
                u",admission::/students"_s)},
      {"GET", "/api/erp/transport/requests", office("transport", "/transport/requests")},
      {"GET", "/api/erp/transport/drivers",
       officePages("transport", {"/transport/driver", "/transport/drivers"})},
      {"GET", "/api/erp/transport/alerts", office("transport", "/transport/drivers")},
      // the staff's announcements screen posts, pins and deletes them
      {"POST", "/api/comm/announcements", desk("", "/announcements")},
      {"PATCH", "/api/comm/announcements/{}", desk("", "/announcements")},
      {"DELETE", "/api/comm/announcements/{}", desk("", "/announcements")},
      // the teacher's diary and parent meetings
      {"POST", "/api/erp/diary", desk("communication", "/diary")},
      {"PATCH", "/api/erp/diary/{}", desk("communication", "/diary")},
      {"DELETE", "/api/erp/diary/{}", desk("communication", "/diary")},
      {"POST", "/api/erp/ptm/meetings", desk("communication", "/meetings")},
      {"PATCH", "/api/erp/ptm/meetings/{}", desk("communication", "/meetings")},
      // pictures of the records the offices keep (store products, the gallery)
      {"POST", "/api/erp/site/media", office("operations", "/product-inventory/product")},
      // the school's set-up: the principal's pages
      {"POST", "/api/erp/classes", office("", "/academics/class")},
      {"PATCH", "/api/erp/classes/{}", office("", "/academics/class")},
      {"DELETE", "/api/erp/classes/{}", office("", "/academics/class")},
      {"POST", "/api/erp/sections", office("", "/academics/class-details")},
      // Add Employee and the employee edit make the employee they save a class teacher (the
      // handler holds them to that); the rest of a section is the principal's
      {"PATCH", "/api/erp/sections/{}", officePages("employee", {"/staff/add", "/staff"})},
      {"DELETE", "/api/erp/sections/{}", office("", "/academics/class-details")},
      {"PUT", "/api/erp/class-details", office("", "/academics/class-details")},
      {"POST", "/api/erp/academic-years", office("", "/academics/session")},
      {"PATCH", "/api/erp/academic-years/{}", office("", "/academics/session")},
      {"DELETE", "/api/erp/academic-years/{}", office("", "/academics/session")},
      {"POST", "/api/erp/subjects", office("", "/academics/subject")},
      {"PATCH", "/api/erp/subjects/{}", office("", "/academics/subject")},
      {"DELETE", "/api/erp/subjects/{}", office("", "/academics/subject")},
      {"PUT", "/api/erp/teaching-assignments/cell", office("", "/academics/subject-mapping")},
      {"POST", "/api/erp/teaching-assignments", office("", "/academics/subject-mapping")},
      {"DELETE", "/api/erp/teaching-assignments/{}", office("", "/academics/subject-mapping")},
      {"POST", "/api/erp/grading-schemes", office("", "/exam-management/grading-setup")},
      {"PATCH", "/api/erp/grading-schemes/{}", office("", "/exam-management/grading-setup")},
      {"DELETE", "/api/erp/grading-schemes/{}", office("", "/exam-management/grading-setup")},
      {"POST", "/api/erp/holidays", office("", "/holiday/add")},
      {"PATCH", "/api/erp/holidays/{}", office("", "/holiday/add")},
      {"DELETE", "/api/erp/holidays/{}", office("", "/holiday/add")},
      {"POST", "/api/erp/timetable", office("", "/timetable")},
      {"POST", "/api/erp/timetable/generate", office("", "/timetable")},
      {"PATCH", "/api/erp/timetable/{}", office("", "/timetable")},
      {"DELETE", "/api/erp/timetable/{}", office("", "/timetable")},
      // a login made with a new pupil or a new member of staff: its handler asks the page of the
      // role it makes (a pupil's where pupils are admitted, a member of staff's where staff are added)
      {"POST", "/api/tenancy/schools/me/members",
       Rule(Access::school, Roles::office, admitPages.tree + u",employee::/staff/add"_s)},
      // the employee list's new password and the employee edit's role sync
      {"POST", "/api/tenancy/schools/me/members/password", office("employee", "/staff")},
      {"PATCH", "/api/tenancy/schools/me/members/role", office("employee", "/staff")},
      // the admission office's student files and certificates; a pupil and its guardians are added
      // wherever a pupil is admitted
      {"POST", "/api/erp/students", admitPages},
      // a pupil's file is saved from the register, and from bulk edit and promotion row by row;
      // Start Admission renumbers the rolls of the section it admitted into (its handler holds it to that)
      {"PATCH", "/api/erp/students/{}",
       officePages("admission", {"/students", "/students/bulk-update", "/students/promote", "/admissions/start"})},
      {"DELETE", "/api/erp/students/{}", office("admission", "/students")},
      {"POST", "/api/erp/student-logins", office("admission", "/students")},
      {"POST", "/api/erp/student-logins/{}/reset-password", office("admission", "/students")},
      {"PATCH", "/api/erp/guardians/{}", office("admission", "/students")},
      {"POST", "/api/erp/students/{}/guardians", admitPages},
      // a student's documents are kept from the register and from the student's profile; the
      // health pages' visits and records carry documents kept there too
      {"POST", "/api/erp/students/{}/documents",
       office(
           "admission::/students/documents,admission::/students,health::/healthcare,health::/medical-room")},
      {"PATCH", "/api/erp/student-documents/{}",
       officePages("admission", {"/students/documents", "/students"})},
      {"GET", "/api/erp/certificates", certificatePages},
      {"POST", "/api/erp/certificates", certificatePages},
      {"GET", "/api/erp/certificates/summary", office("admission", "/certificates")},
      {"POST", "/api/erp/certificates/{}/revoke", office("admission", "/certificates")},
      // conduct and health notes on a student's file: the handler asks the page of the note's kind
      {"POST", "/api/erp/student-records", recordPages},
      {"PATCH", "/api/erp/student-records/{}", recordPages},
      {"DELETE", "/api/erp/student-records/{}", recordPages},
      {"POST", "/api/erp/documents/preview", office("configuration", "/setup/document-templates")},
      // the teacher's own leave
      {"POST", "/api/erp/hr/leave/mine", desk("leave", "/leave")},
      // lessons, courses and their assignments
      {"POST", "/api/lms/courses", desk("class", "/subjects")},
      {"POST", "/api/lms/courses/{}/lessons", desk("class", "/subjects")},
      {"POST", "/api/lms/courses/{}/assignments", desk("homework", "/assignments")},
      {"POST", "/api/lms/submissions/{}/grade", desk("homework", "/assignments")},
      {"POST", "/api/erp/course-materials", desk("class", "/resources")},
      {"PATCH", "/api/erp/course-materials/{}", desk("class", "/resources")},
      {"DELETE", "/api/erp/course-materials/{}", desk("class", "/resources")},
      {"POST", "/api/erp/course-materials/{}/reindex", desk("class", "/resources")},
      // exams of the teacher's classes and marks of its papers; what publishes, releases, issues or
      // imports is the principal's pages
      {"POST", "/api/erp/exams", desk("exam", "/exams")},
      {"POST", "/api/erp/exams/publish", office("", "/result-management/publish-exam-result")},
      {"PATCH", "/api/erp/exams/{}", office("", "/result-management/publish-exam-result")},
      {"DELETE", "/api/erp/exams/{}", desk("exam", "/exams")},
      {"PUT", "/api/erp/exams/{}/papers", desk("exam", "/exams")},
      {"POST", "/api/erp/exams/{}/schedule/publish", office("", "/exam-management/publish-schedule")},
      {"POST", "/api/erp/exams/{}/schedule/unpublish", office("", "/exam-management/publish-schedule")},
      {"PUT", "/api/erp/exams/{}/attendance", office("", "/exam-management/student-exam-attendance")},
      {"POST", "/api/erp/exams/awards", office("", "/result-management/merit-list")},
      {"PUT", "/api/erp/report-cards/{}", office("", "/result-management/publish-report-card")},
      {"POST", "/api/erp/report-cards/issue", office("", "/result-management/generate-report-card")},
      {"PUT", "/api/erp/exams/papers/{}/marks", desk("exam", "/marks")},
      {"POST", "/api/erp/exams/{}/marks-import", office("", "/result-management/upload-marks")},
      {"POST", "/api/lms/exams", desk("exam", "/marks")},
      {"PATCH", "/api/lms/exams/{}", desk("exam", "/marks")},
      {"POST", "/api/lms/exams/{}/results", desk("exam", "/marks")},
      // the teacher's online tests
      {"POST", "/api/erp/online-exams", desk("exam", "/ai/quiz")},
      {"PATCH", "/api/erp/online-exams/{}", desk("exam", "/ai/quiz")},
      {"DELETE", "/api/erp/online-exams/{}", desk("exam", "/ai/quiz")},
      {"POST", "/api/erp/online-exams/{}/questions", desk("exam", "/ai/quiz")},
      {"POST", "/api/erp/online-exams/{}/questions/bulk", desk("exam", "/ai/quiz")},
      {"DELETE", "/api/erp/online-exams/questions/{}", desk("exam", "/ai/quiz")},
      // homework of the teacher's classes
      {"POST", "/api/erp/homework", desk("homework", "/assignments")},
      {"PATCH", "/api/erp/homework/{}", desk("homework", "/assignments")},
      {"DELETE", "/api/erp/homework/{}", desk("homework", "/assignments")},
      {"POST", "/api/erp/homework/{}/submissions/{}", desk("homework", "/assignments")},
      {"POST", "/api/erp/homework/{}/ai-check", desk("homework", "/ai/check")},
      {"POST", "/api/erp/homework/submissions/{}/review", desk("homework", "/assignments")},
      {"POST", "/api/erp/homework/submissions/{}/ai-grade", desk("homework", "/ai/check")},
      {"PUT", "/api/erp/student-ratings", desk("", "/student-ratings")},
      // the AI studio, the smart board and the teacher's online classes; the school's board and
      // subjects are set on the principal's syllabus bank
      {"PUT", "/api/erp/content-context/board", office("", "/academics/syllabus-bank")},
      {"PUT", "/api/erp/content-context/subjects", office("", "/academics/syllabus-bank")},
      {"POST", "/api/ai/teacher/generate", desk("", "/ai-tools")},
      {"POST", "/api/ai/board/lookup", desk("", "/ai/board")},
      {"POST", "/api/ai/board/notes", desk("", "/ai/board")},
      {"POST", "/api/ai/board/notes/save", desk("", "/ai/board")},
      {"PUT", "/api/erp/online-classes/{}/board", desk("", "/ai/board")},
      {"POST", "/api/erp/online-classes/go-live", desk("", "/ai/board")},
      {"POST", "/api/erp/online-classes", desk("", "/online-class/schedule")},
      {"PATCH", "/api/erp/online-classes/{}", desk("", "/online-class/schedule")},
      {"DELETE", "/api/erp/online-classes/{}", desk("", "/online-class/schedule")},
      // the driver's own bus route
      {"POST", "/api/erp/transport/routes/{}/ping", desk("", "/driver")},
      {"POST", "/api/erp/transport/driver/trips", desk("", "/driver")},
      {"POST", "/api/erp/transport/driver/trips/{}/end", desk("", "/driver")},
      // reports of the staff's own pages
      // the report's own category names the page it is run from (its handler asks)
      {"POST", "/api/reports/generate", desk("", "/reports")},
      {"POST", "/api/reports/export", desk("", "/reports")},
      {"POST", "/api/reports/templates", desk("reports", "/reports")},
      {"DELETE", "/api/reports/templates/{}", desk("reports", "/reports")},
      {"POST", "/api/reports/schedule", desk("reports", "/reports")},
      {"DELETE", "/api/reports/schedules/{}", desk("reports", "/reports")},
      {"POST", "/api/reports/schedules/{}/run", desk("reports", "/reports")},
      // a college's structure, its registers and its quality records: the principal's pages
      {"POST", "/api/erp/college/batches", office("", "/college/batches")},
      {"POST", "/api/erp/college/batches/{}/advance", office("", "/college/batches")},
      {"POST", "/api/erp/college/batches/{}/students", office("", "/college/batches")},
      {"PUT", "/api/erp/college/semesters/{}", office("", "/college/batches")},
      {"PATCH", "/api/erp/college/students/{}", office("", "/college/batches")},
      {"DELETE", "/api/erp/college/students/{}", office("", "/college/batches")},
      {"POST", "/api/erp/college/students/{}/reinstate", office("", "/college/progression")},
      {"POST", "/api/erp/college/programmes", office("", "/college/programmes")},
      {"PUT", "/api/erp/college/programmes/{}", office("", "/college/programmes")},
      {"POST", "/api/erp/college/programmes/{}/branches", office("", "/college/programmes")},
      {"PUT", "/api/erp/college/branches/{}", office("", "/college/programmes")},
      {"POST", "/api/erp/college/departments", office("", "/college/departments")},
      {"PUT", "/api/erp/college/departments/{}", office("", "/college/departments")},
      {"POST", "/api/erp/college/courses", office("", "/college/courses")},
      {"PUT", "/api/erp/college/courses/{}", office("", "/college/courses")},
      {"PUT", "/api/erp/college/courses/{}/components", office("", "/college/courses")},
      {"PUT", "/api/erp/college/courses/{}/teachers", office("", "/college/courses")},
      {"POST", "/api/erp/college/batches/{}/results/process", office("", "/college/results")},
      {"POST", "/api/erp/college/batches/{}/results/publish", office("", "/college/results")},
      {"POST", "/api/erp/college/registrations/backlog", office("", "/college/registration")},
      {"POST", "/api/erp/college/registrations", office("", "/college/registration")},
      {"POST", "/api/erp/college/registrations/{}/drop", office("", "/college/registration")},
      {"POST", "/api/erp/college/batches/{}/register", office("", "/college/registration")},
      {"PUT", "/api/erp/college/progression/rule", office("", "/college/progression")},
      {"POST", "/api/erp/college/batches/{}/progression/apply", office("", "/college/progression")},
      {"PUT", "/api/erp/college/attendance/rule", office("", "/college/eligibility")},
      {"POST", "/api/erp/college/registrations/{}/condone", office("", "/college/eligibility")},
      {"DELETE", "/api/erp/college/registrations/{}/condone", office("", "/college/eligibility")},
      {"POST", "/api/erp/college/examiners", office("", "/college/examiners")},
      {"PATCH", "/api/erp/college/examiners/{}", office("", "/college/examiners")},
      {"DELETE", "/api/erp/college/examiners/{}", office("", "/college/examiners")},
      {"POST", "/api/erp/college/supplementary", office("", "/college/supplementary")},
      {"POST", "/api/erp/college/supplementary/{}/register", office("", "/college/supplementary")},
      {"DELETE", "/api/erp/college/supplementary/{}", office("", "/college/supplementary")},
      {"PUT", "/api/erp/college/obe/settings", office("", "/college/outcomes")},
      {"PUT", "/api/erp/college/obe/programmes/{}/outcomes", office("", "/college/outcomes")},
      {"PUT", "/api/erp/college/obe/courses/{}/outcomes", office("", "/college/course-outcomes")},
      {"PUT", "/api/erp/college/obe/courses/{}/mapping", office("", "/college/course-outcomes")},
      {"POST", "/api/erp/college/placement/companies", office("", "/college/placement/companies")},
      {"PUT", "/api/erp/college/placement/companies/{}", office("", "/college/placement/companies")},
      {"POST", "/api/erp/college/placement/drives", office("", "/college/placement")},
      {"PUT", "/api/erp/college/placement/drives/{}", office("", "/college/placement")},
      {"PATCH", "/api/erp/college/placement/applications/{}", office("", "/college/placement")},
      {"POST", "/api/erp/college/iqac/meetings", office("", "/college/iqac")},
      {"PUT", "/api/erp/college/iqac/meetings/{}", office("", "/college/iqac")},
      {"DELETE", "/api/erp/college/iqac/meetings/{}", office("", "/college/iqac")},
      {"PUT", "/api/erp/college/naac/entries", office("", "/college/naac")},
      {"PUT", "/api/erp/college/aishe/profile", office("", "/college/aishe")},
      {"PUT", "/api/erp/college/alumni/records/{}", office("", "/college/alumni")},
      {"POST", "/api/erp/college/alumni/message", office("", "/college/alumni")},
      {"PUT", "/api/erp/college/grievances/settings", office("", "/college/grievances")},
      // the college teacher's own courses: their classes, marks, duties and the grievance committee
      {"PUT", "/api/erp/college/courses/{}/classes", desk("", "/college/attendance")},
      {"DELETE", "/api/erp/college/classes/{}", desk("", "/college/attendance")},
      {"PUT", "/api/erp/college/courses/{}/marks", desk("", "/college/marks")},
      {"POST", "/api/erp/college/examiners/{}/respond", desk("", "/college/duties")},
      {"POST", "/api/erp/college/grievances/{}/action", desk("", "/college/grievances")},
  };
  return table;
}

QString keyOf(const QByteArray &method, const QString &pattern) { return QString::fromLatin1(method) + u' ' + pattern; }

const QHash<QString, Rule> &byRoute() {
  static const QHash<QString, Rule> index = [] {
    QHash<QString, Rule> out;
    for (const PageEntry &e : entries()) {
      const QString key = keyOf(e.method, QString::fromLatin1(e.pattern));
      if (out.contains(key)) qFatal("stand-in: the route table names %s twice", qPrintable(key));
      out.insert(key, e.rule);
    }
    return out;
  }();
  return index;
}

} // namespace

std::optional<Rule> pageRule(const QByteArray &method, const QString &pattern) {
  const auto it = byRoute().constFind(keyOf(method, pattern));
  if (it == byRoute().cend()) return std::nullopt;
  return *it;
}

QStringList strayPageRules(const std::vector<std::pair<QByteArray, QString>> &registered) {
  QSet<QString> served;
  for (const auto &[method, pattern] : registered) served.insert(keyOf(method, pattern));
  QStringList out;
  for (const PageEntry &e : entries())
    if (const QString key = keyOf(e.method, QString::fromLatin1(e.pattern)); !served.contains(key)) out.append(key);
  return out;
}

} // namespace kavrel::standin
