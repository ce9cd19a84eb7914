#pragma once
// The stand-in's areas; each adds its routes to the router.
#include "service/db.h"
#include "service/router.h"
#include "auth/tokens.h"

#include <QDate>
#include <QSet>
#include <optional>

#include <algorithm>

namespace kavrel::standin {

struct Service {
  Db &db;
  Tokens &tokens;
};

void addAuthRoutes(Router &router, Service &service);
void addTenancyRoutes(Router &router, Service &service);
void addReferenceRoutes(Router &router, Service &service);
// one staff member's record by id: added after every other route of the staff's own paths
void addStaffRecordRoute(Router &router, Service &service);
// "Delete employee": a member of the school erases the record (see staff_delete_routes.cpp); the
// platform administrator's, from the school or the platform, is the platform's delete. Added
// before the platform's route of the same path.
void addStaffDeleteRoute(Router &router, Service &service);
void addSettingsRoutes(Router &router, Service &service);
void addAttendanceRoutes(Router &router, Service &service);
// Period attendance, and the log of messages the school sent.
void addPeriodRoutes(Router &router, Service &service);
void addOutboundRoutes(Router &router, Service &service);
// The principal's review of reported messages.
void addMessageReportRoutes(Router &router, Service &service);
// The staff side of the daily diary.
void addDiaryRoutes(Router &router, Service &service);
// The newsletters as teachers, students and parents read them.
void addNewsletterRoutes(Router &router, Service &service);
void addRecordRoutes(Router &router, Service &service);
void addStoreRoutes(Router &router, Service &service);
void addSetupRoutes(Router &router, Service &service);
void addAdmissionRoutes(Router &router, Service &service);
// The admission form's next number and the student's sign-in account.
void addAdmissionFormRoutes(Router &router, Service &service);
QString nextAdmissionNumber(Service &s, const QString &schoolId);
// An admission number issued: the admission rule's next, the rule moved on; with the rule
// switched off, the next of the series of `session` (its first year; by default today's).
QString issueAdmissionNumber(Service &s, const QString &schoolId, std::optional<int> session = std::nullopt);
void addTeacherRoutes(Router &router, Service &service);
// The shared syllabus bank and its library; a school's board and subject matches.
void addContentBankRoutes(Router &router, Service &service);
// The board a school follows ("" for none).
QString contentBoardOf(Service &service, const QString &schoolId);
// Parent-teacher meetings as a teacher keeps them (served under the office's paths).
Reply teacherMeetings(Service &s, const Request &r);
Reply teacherCreateMeeting(Service &s, const Request &r);
Reply teacherUpdateMeeting(Service &s, const Request &r);
void addHomeRoutes(Router &router, Service &service);
void addFeeRoutes(Router &router, Service &service);
// Fee components, structures, fee runs, cheques, advance deposits and the fee reports.
void addFeeAdminRoutes(Router &router, Service &service);
void ensureFeeAdminTables(Db &db);
void addExamRoutes(Router &router, Service &service);
void addClassYearRoutes(Router &router, Service &service);
// Class details saved, subjects and who teaches each subject in each section.
void addAcademicsRoutes(Router &router, Service &service);
void addReportCardRoutes(Router &router, Service &service);
// Hall tickets and exam attendance.
void addExamHallRoutes(Router &router, Service &service);
void addPortalRoutes(Router &router, Service &service);
void addHomeworkRoutes(Router &router, Service &service);
// Class-test mark sheets and their results.
void addMarkRoutes(Router &router, Service &service);
void addProfileRoutes(Router &router, Service &service);
// A student's marks in every exam paper, one row a paper: what the profile, the report card
// and the family's results read. For a `family` the results not yet published are left out.
std::vector<Json> studentResultRows(Service &s, const QString &schoolId, const QString &studentId,
                                    bool family);
// Who teaches a class, teacher ratings, the library and conversations of the portals.
void addFamilyRoutes(Router &router, Service &service);
// Hall tickets, result sheets and assignment grades of families; the marks import, merit
// list, awards and analysis of an exam.
void addResultRoutes(Router &router, Service &service);
// A pupil's exams as the family reads them: her section's and those she sat in an earlier one,
// whose date sheet is published, with the papers, and results out only once published.
std::vector<Json> familyExamRows(Service &s, const QString &schoolId, const QString &sectionId, const QString &studentId);
// Online papers: authoring, sitting them and their results.
void addOnlineExamRoutes(Router &router, Service &service);
// Course materials that teachers share: lesson plans and resources with their files.
void addMaterialRoutes(Router &router, Service &service);
// A section's periods changed one by one, and a week laid out by the server.
void addTimetableRoutes(Router &router, Service &service);
// The books: chart of accounts and ledger entries (see ledger_store.h).
void addLedgerRoutes(Router &router, Service &service);
// The books' reports: an account's ledger, the day book and the three statements.
void addLedgerBookRoutes(Router &router, Service &service);
// The yearly budget with its monthly plan, and the capital expenditure proposals.
void addLedgerPlanRoutes(Router &router, Service &service);
// Bank reconciliation, the exchange with Tally and the management dashboard.
void addLedgerBankRoutes(Router &router, Service &service);
// Payroll of the month, staff leave and its decisions, staff loans (after the home figures,
// whose leave requests it takes over).
void addHrRoutes(Router &router, Service &service);
// The certificate register: listed, searched and issued.
void addCertificateRoutes(Router &router, Service &service);
// The hostel's rooms and beds, its registrations and the stays given from the board.
void addHostelRoutes(Router &router, Service &service);
// The salary register, its loss-of-pay preview and statutory files, over the month's payslips.
void addPayrollRoutes(Router &router, Service &service);
// Bus routes, who rides them, each bus's tracking and the family's own bus.
void addTransportRoutes(Router &router, Service &service);
// Each route's driver login, the bus-near alert rule and alerts sent, and the GPS provider.
void addTransportDriverRoutes(Router &router, Service &service);
// The college core: batches, courses, class attendance, marks, results and semester fee billing.
void addCollegeRoutes(Router &router, Service &service);
// The college's teaching desk and a student's own results, attendance and supplementary exams.
void addCollegeExtrasRoutes(Router &router, Service &service);
// The college's placement desk (companies, drives, applications, the report, a student's drives)
// and its quality cell's meetings.
void addCollegePlacementRoutes(Router &router, Service &service);
// A college's student grievances: lodging, the committee's desk and its settings and figures.
void addCollegeGrievanceRoutes(Router &router, Service &service);
// A college teacher's examination duties, the NAAC figures, the AISHE return and the alumni.
void addCollegeQualityRoutes(Router &router, Service &service);
// A college's examiners by session and its supplementary sittings for failed courses.
void addCollegeExamRoutes(Router &router, Service &service);
// A college batch's page and students, course teachers, eligibility and the semester fee plan.
void addCollegeBatchRoutes(Router &router, Service &service);

// The library's catalogue and loans, with the demo school's books and library documents.
void addLibraryRoutes(Router &router, Service &service);
// The shelf as a family reads it (title, author, category, copies on the shelf), and one
// student's loans, newest first, each with its book's author and its fine.
Json libraryShelf(Service &s, const QString &schoolId);
Json libraryLoansOf(Service &s, const QString &schoolId, const QString &studentId);

// Employees added by the staff import, and the payment transactions of the receipt reports.
void addImportReportRoutes(Router &router, Service &service);
// The report catalogue and its runs, exports, templates, schedules and activity trail.
void addReportCatalogRoutes(Router &router, Service &service);
// The AI assistant's allowance, conversations and enquiries, the tutor, and online classes.
void addAiRoutes(Router &router, Service &service);
// The smart board's AI help and boards taken live.
void addBoardRoutes(Router &router, Service &service);
// The AI teacher's lessons, pictures and the learner's kept files.
void addLessonRoutes(Router &router, Service &service);
// The teacher's AI studio: the AI policy and the drafts of quizzes and assignments.
void addAiStudioRoutes(Router &router, Service &service);
// Tutor profiles with their reviews, and session requests to a tutor.
void addTutoringRoutes(Router &router, Service &service);
// An assistant question answered from the school's figures, and kept in the asker's
// conversation (a new one without an id): the reply's conversation id and allowance.
QString assistantAnswer(Service &s, const Request &r, const QString &question);
Json assistantTurn(Service &s, const Request &r, const QString &conversationId, const QString &question, const QString &answer);
// On a plan without AI, once the member's trial questions are spent: the reply to a question (a
// sentence, the conversation as it was and the `locked` quota); nothing while the trial lasts or
// on a plan with AI.
std::optional<Json> assistantWall(Service &s, const Request &r, const QString &conversationId);
// platform console: provisioning schools, each school's plan and owner (see platform_routes.cpp)
void addPlatformRoutes(Router &router, Service &service);
// Posting, editing, pinning and deleting a school's announcements (see announcement_routes.cpp).
void addAnnouncementRoutes(Router &router, Service &service);
// The fee summary and latest invoices across every school, for a platform administrator's
// token that holds no school (see platform_billing_routes.cpp).
Reply platformFeeSummary(Service &s, const Request &r);
Reply platformInvoices(Service &s, const Request &r);
// The control plane's servers (see server_routes.cpp).
void addServerRoutes(Router &router, Service &service);
// the platform roll across schools and the plans' writes (see platform_roll_routes.cpp)
void addPlatformRollRoutes(Router &router, Service &service);
// The platform's "Delete staff": the record's school alone switches its login off and keeps the
// record, inactive. `who` from a school's token reaches only that school's records.
Json platformDeleteStaff(Service &s, const Claims &who, const QString &staffId);
// platform console: the AI's models, provider keys (never returned whole), routes and usage
void addPlatformAiRoutes(Router &router, Service &service);
void ensurePlatformAiTables(Db &db);
// The AI's readiness: the default route's model and whether its provider has a key.
Json platformAiStatus(Service &service);
// The holiday list's writes (its read lives with attendance, which counts the closed days).
void addCalendarRoutes(Router &router, Service &service);
// The office's holidays are the one list of them: the holiday list, the planner, the academic
// calendar and the attendance's closed days all read this table. A holiday is selected with
// `holidayColumns` and made into its reply with `holidayOf`.
extern const QString holidayColumns;
Json holidayOf(const QSqlQuery &q);
// Every holiday of the school, in the list's order.
Json schoolHolidays(Service &service, const QString &school);
void ensurePlatformTables(Db &db);
// The subscription plans of the control plane (basic, premium, enterprise and a closed pilot).
void seedPlatformPlans(Db &db);
// A tenancy school record with its `plan`, `owner_email` and `members`.
void addPlatformFacts(Service &service, Json &school);
// school website: settings, pages and menu, templates, publishing, the preview token
void addSiteRoutes(Router &router, Service &service);

// members console and parent logins: the school's members, invitations, role and status changes, and the parents' logins (see access_routes.cpp)
void addAccessRoutes(Router &router, Service &service);
// A student's login leaves the school: its membership goes and its sign-ins there end; a login
// nothing else holds is erased, its address free for a new login, and one still named elsewhere
// but left with no school is switched off.
void releaseStudentLogin(Service &s, const QString &schoolId, const QString &userId);
// The pupil login at `address` that the platform's delete unlinked from its record: still this
// school's pupil membership, named by no record. Empty when there is none.
QString unlinkedPupilLogin(Service &s, const QString &schoolId, const QString &address);
// "Delete student": the login goes and the record is marked inactive (a college's is marked left,
// which its list reads inactive); the record and all its history stay. The record as it reads after.
Json deactivateStudent(Service &s, const QString &schoolId, const QString &studentId);
void seedMemberDetails(Db &db, const QString &schoolId);
// The demo institutions' seeded logins are each kept by the first of them it signs in to; the
// platform's schools' owners, made by its console, have no home.
void seedLoginHomes(Db &db);

// admissions office: the student document register (see admissions_records_routes.cpp)
void addAdmissionsRecordRoutes(Router &router, Service &service);

// student data migration: batches, their rows, steps, activity and kept files (see migration_routes.cpp)
void addMigrationRoutes(Router &router, Service &service);
void seedMigrationBatches(Db &db, const QString &schoolId, const QString &uploader, const QDateTime &now);

inline void addAllRoutes(Router &router, Service &service) {
  addAuthRoutes(router, service);
  addTenancyRoutes(router, service);
  addReferenceRoutes(router, service);
  addSettingsRoutes(router, service);
  addAttendanceRoutes(router, service);
  addPeriodRoutes(router, service);
  addOutboundRoutes(router, service);
  addMessageReportRoutes(router, service);
  addDiaryRoutes(router, service);
  addNewsletterRoutes(router, service);
  addRecordRoutes(router, service);
  addStoreRoutes(router, service);
  addSetupRoutes(router, service);
  addAdmissionRoutes(router, service);
  addAdmissionFormRoutes(router, service);
  addTeacherRoutes(router, service);
  addContentBankRoutes(router, service);
  addHomeRoutes(router, service);
  addStaffRecordRoute(router, service); // after the staff summary, whose path it would take
  addStaffDeleteRoute(router, service);
  addFeeRoutes(router, service);
  addFeeAdminRoutes(router, service);
  addExamRoutes(router, service);
  addClassYearRoutes(router, service);
  addAcademicsRoutes(router, service);
  addReportCardRoutes(router, service);
  addExamHallRoutes(router, service);
  addPortalRoutes(router, service);
  addHomeworkRoutes(router, service);
  addMarkRoutes(router, service);
  addProfileRoutes(router, service);
  addFamilyRoutes(router, service);
  addResultRoutes(router, service);
  addOnlineExamRoutes(router, service);
  addMaterialRoutes(router, service);
  addTimetableRoutes(router, service);
  addLedgerRoutes(router, service);
  addLedgerBookRoutes(router, service);
  addLedgerPlanRoutes(router, service);
  addLedgerBankRoutes(router, service);
  addHrRoutes(router, service);
  addCertificateRoutes(router, service);
  addHostelRoutes(router, service);
  addPayrollRoutes(router, service);
  addTransportRoutes(router, service);
  addTransportDriverRoutes(router, service);
  addImportReportRoutes(router, service);
  addReportCatalogRoutes(router, service);
  addCollegeRoutes(router, service);
  // the library
  addLibraryRoutes(router, service);
  // the AI chat and online classes
  addAiRoutes(router, service);
  addBoardRoutes(router, service);
  addLessonRoutes(router, service);
  addAiStudioRoutes(router, service);
  addTutoringRoutes(router, service);
  addCollegeExtrasRoutes(router, service);
  addCollegePlacementRoutes(router, service);
  addCollegeGrievanceRoutes(router, service);
  addCollegeQualityRoutes(router, service);
  addCollegeExamRoutes(router, service);
  addCollegeBatchRoutes(router, service);
  // platform console
  addPlatformRoutes(router, service);
  addServerRoutes(router, service);
  addAnnouncementRoutes(router, service);
  addPlatformRollRoutes(router, service);
  addPlatformAiRoutes(router, service);
  // school website
  addSiteRoutes(router, service);
  // members console
  addAccessRoutes(router, service);
  // the holiday list's writes
  addCalendarRoutes(router, service);
  // admissions office
  addAdmissionsRecordRoutes(router, service);
  // student data migration
  addMigrationRoutes(router, service);
}

// A JSON member's text (strings as they are, numbers in digits), else "".
inline QString valueText(const Json &v) {
  if (v.is_string()) return qstr(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  if (v.is_number()) return QString::number(v.get<double>());
  return {};
}
// A number, or numeric text; nothing otherwise.
inline std::optional<double> valueNumber(const Json &v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    bool ok = false;
    const double d = qstr(v.get<std::string>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// Each day of a stored range [from, to] that falls in [first, last]: a range of any length costs
// a read only the days of the period it answers for.
template <typename F> void forEachDayWithin(const QDate &from, const QDate &to, const QDate &first, const QDate &last, F &&each) {
  if (!from.isValid() || !to.isValid()) return;
  for (QDate d = std::max(from, first); d.isValid() && d <= std::min(to, last); d = d.addDays(1)) each(d);
}

// A child of the signed-in guardian, or 404: no family reads another family's child.
QString ownChild(Service &s, const Request &r, const QString &child);

// Staff read any student of their school, a student only their own record, a guardian only
// their children; anyone else is told there is no such student (404).
void mayReadStudent(Service &s, const Request &r, const QString &studentId);
// Whether a member of the staff reads pupils' identity documents: the principal's office and the
// admission office whose students' pages show them; with `fromRecords`, also the health and
// conduct offices, whose record entries open the paper they point to.
bool readsPupilDocuments(Service &s, const Claims &who, bool fromRecords);
// A pupil's documents: a family its own child's (else 404), the staff as readsPupilDocuments says (else 403).
void mayReadPupilDocuments(Service &s, const Request &r, const QString &studentId, bool fromRecords);

// The students the caller reaches: a student their own record, a guardian their children;
// nothing for staff, who reach the whole school.
std::optional<QSet<QString>> familyStudents(Service &s, const Request &r);
// An SQL condition on a student id column that holds for every student the caller reaches (any
// student for staff), with its binds in order.
struct StudentReach {
  QString where;
  QVariantList binds;
};
StudentReach studentReach(const Request &r, const QString &column);

// Office roles may change school data; families only read.
void requireStaff(const Claims &who);

// The staff record behind the signed-in login, if it has one.
std::optional<QString> ownStaffId(Service &s, const Request &r);
// Work a member of staff owns (an exam they coordinate, their homework, their online paper) is
// removed by them or by the principal; anyone else is refused with `sentence` (403).
void requireOwnerOrPrincipal(const Request &r, bool owns, const QString &sentence);

// Payroll, salaries, loans, staff leave decisions and employees' bank and statutory details
// belong to the principal and the HR office (and a platform administrator in the school), and to
// office staff whom the principal's office grants give the HR pages; everyone else reads only
// their own payslips and record.
// `page` is the HR page whose screen asks: the HR office's own pages ("/hr": payroll, pay, leave
// decisions) open only with the whole HR tree, a page of the office menu with its own grant too.
inline const QString hrOfficePages = QStringLiteral("/hr");
bool isHrOffice(Service &s, const Claims &who, const QString &page = hrOfficePages);
void requireHrOffice(Service &s, const Claims &who, const QString &page = hrOfficePages);
// Whether the principal's office grants give a member of the school's staff a privilege tree (an
// empty tree: only a grant of everything, an "Admin" designation's, does).
bool grantedTree(Service &s, const Claims &who, const QString &tree, const QString &path = {});

// What office-access matches a staff record's login on: the record's id (an override of the
// principal's), its designation and its profile's role.
struct StaffMatch {
  QString id, designation;
  Json profile;
};
std::optional<StaffMatch> staffMatch(Service &s, const QString &school, const QString &staffId);
// An employee code is the school's own: a second record with it is refused (409), `except` aside.
void requireFreeEmployeeCode(Service &s, const QString &school, const QString &code, const QString &except = {});
// So is an e-mail, read without case: a record that has left keeps its own, so a re-hire takes
// that record up again rather than starting a second one. The record `except` keeps the address
// it holds.
void requireFreeStaffEmail(Service &s, const QString &school, const QString &email, const QString &except = {});
// The texts a staff record keeps beside its profile (names, e-mail, phone, designation, code):
// each, trimmed, at most 200 characters (422 naming the field). `text` is one of them.
void requireStaffTextBound(const char *key, const QString &text);
void requireStaffTextsBound(const Json &body);
// A staff record's name is its login's: after a change of the record's names, the login it holds
// (if any) greets by the record's name.
void followStaffName(Service &s, const QString &school, const QString &staffId);

// Who counts as teaching staff, for the staff figures and the salary books alike: a designation
// naming a teacher, the faculty, a head of department or the principal, and a college's
// professors and lecturers, in any case.
bool teachingStaff(const QString &designation);

// The pay a month's salary run pays, from an employee's payroll details: a revision or a salary
// structure is in force from its date, so a month ending before it pays the pay kept from before.
// Where the details keep head-wise components (`basic`, `da`, `hra`, `otherAllowances`,
// `deductions`), those are the pay; else the run's figures `basicSalary`, `allowances` and
// `deductions`, with no heads for the allowances.
struct PayInForce {
  double basic = 0, allowances = 0, deductions = 0;
  double da = 0, hra = 0, otherAllowances = 0; // the allowances by head, where `headWise`
  bool headWise = false;
};
PayInForce payInForce(const Json &payroll, const QString &month);
// The payroll details `payroll` about to replace `stored`: the stored pay kept as the earlier
// pay, the new one in force from `from` (yyyy-MM-dd; empty: at once).
Json withEarlierPay(const Json &stored, Json payroll, const QString &from);
// A revision's arrears are paid once, on the employee's first payslip for a month later than the
// last already on a payslip: `slip`, about to be saved, gains them as its "Arrears" line.
void addArrears(Db &db, const QString &school, const QString &staffId, const Json &profile, Json &slip);
// A month's pending payslip regenerated at the revised pay leaves that month out of the arrears.
void leaveOutOfArrears(Db &db, const QString &school, const QString &staffId, const QString &month);
// The arrears a paid payslip carried are paid in its month.
void markArrearsPaid(Db &db, const QString &school, const Json &slip);
// The record a login's office comes from, if it has one.
std::optional<StaffMatch> loginStaffMatch(Service &s, const QString &school, const QString &userId);
// Only the principal's office gives a login office pages: a member of staff is refused (409, in
// `sentence`) a record whose login would open a page that member's own access does not (an
// office page, or the principal's own pages an "Admin" designation opens), both read as
// office-access reads them, and so too once the record's override, or its designation's entry,
// is cleared. With `before`, what the record already opened at each of those stages passes.
bool officeWithinOwn(Service &s, const Claims &who, const StaffMatch &record,
                     const std::optional<StaffMatch> &before = std::nullopt);
void requireOfficeWithinOwn(Service &s, const Claims &who, const StaffMatch &record, const QString &sentence,
                            const std::optional<StaffMatch> &before = std::nullopt);

// The sentence that refuses the people of a suspended or archived school; empty while the
// school may be used (active, on trial or with dues). The router asks it on every request of
// a school's token, so a suspension holds at once.
QString schoolClosedSentence(Service &s, const QString &schoolId);
// Refuses (423, in that sentence) the work of a school's own people in a closed school: the
// account-level routes that name a school ask it as the router asks a school's token.
void requireSchoolOpen(Service &s, const QString &schoolId);

// Every kind of the records engine: {kind, page, read, write}, who reads and writes it as letters.
Json recordKindTable();

// A message is changed or deleted (`verb`) for 15 minutes after it was sent (409 after).
void requireMessageWindow(const Json &message, const QString &verb);

// An uploaded file inside a JSON reply, {file_name, content_type, data_b64}: typed by its bytes
// and sent with the headers of `uploadedFile` (a download, never sniffed).
Reply uploadedFileJson(const QByteArray &bytes, const QString &fileName);

} // namespace kavrel::standin
