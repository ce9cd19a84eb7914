#pragma once
// The pieces of the demo school's seed. Everything is drawn from one generator with a fixed
// seed, so every run seeds the same school (only the ids differ).
#include "service/db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <random>

namespace kavrel::standin::seeding {

// std::mt19937's sequence is fixed by the standard; the library's distributions are not, so
// draws are taken from the raw numbers.
class Draw {
public:
  int below(int n) { return int(gen_() % std::uint32_t(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, std::size_t N> const T &pick(const T (&list)[N]) { return list[below(int(N))]; }

private:
  std::mt19937 gen_{20260401u};
};

struct School {
  Db &db;
  QString id;
  Draw draw;
  QHash<QString, QString> userOfRole; // demo role -> user id
  QString familyDigestSalt, familyDigestHash; // the generated parent accounts' one password
  struct Section {
    QString id;
    int grade;
  };
  QList<Section> sections; // in class order
  QList<std::pair<QDate, QDate>> closed; // holidays and breaks, first and last day
  QString yearId;
};

QDate yearStart();
QDate yearEnd();

void seedClasses(School &s);
void seedCalendar(School &s);
void seedStaff(School &s);
// Each section's class teacher and assistant from the teaching staff; the demo teacher keeps
// the register of one section.
void seedClassTeachers(School &s);
void seedFamilies(School &s);
// Capacities and class teachers, houses, and the hostel and inventory masters.
void seedSetup(School &s);
// The buses, drivers, stoppages and routes, the children seated on them, their families'
// requests and the first route's last trips with the alerts they sent. Before the fees, which
// bill the seated riders.
void seedTransport(School &s);
// Fee heads, the year's invoices of every student and the payments so far; the transport fee to
// each seated rider at the route's fare.
void seedFees(School &s);
// Fee components and their prices, cheques handed in and advance deposits.
void seedFeeAdmin(School &s);
// Late payers settling at the counter over the last four weeks, today included, so the receipt
// register and the day book open on payments.
void seedRecentPayments(School &s, const QDate &today);
// This year's admissions and a reverted payment, for the report pages.
void seedImportsAndReports(School &s, const QDate &today);
// Marks every school day of the year up to yesterday, for students and staff.
void seedAttendance(School &s, const QDate &today);
// The Student Store, the school inventory and the finance books (after the families).
void seedStore(School &s);
// Record logs, the admissions pipeline, meetings, ratings and the admission-fee settings.
void seedStudentLogs(School &s);
// The teacher desk: class teachers, the timetable and teaching assignments of every teacher,
// notices, homework, student leave, meetings, staff leave, payslips, exams, the calendar, the
// syllabus bank and courses.
void seedTeacherDesk(School &s, const QDate &today);
// One term exam per section, its date sheet laid out from the class's subjects.
void seedExams(School &s);
// Exam halls, hall plans, one stored sitting plan and the attendance of the unit test held.
void seedExamHalls(School &s);
// Term 1 report cards released to the demo family (after the exams and families).
void seedFamilyReleases(School &s);
// Homework of every section from the teachers who teach it, with the students' hand-ins
// (after the teacher desk, whose teaching assignments it reads).
void seedHomework(School &s, const QDate &today);
// Smart cards, attendance and alert rules, corrections, late entries, alerts sent and the
// period register (after the teacher desk's timetable).
void seedAttendanceExtras(School &s, const QDate &today);
// Class-test sheets of the demo teacher's section (draws last, after the exams).
void seedClassTests(School &s);
// Identifiers, custom values and hostel rooms on the students' profiles, and uploaded documents.
void seedProfiles(School &s);
// The demo teacher's lesson plans and resources, with their files (after the teacher desk).
void seedMaterials(School &s);
// Conversations between the demo accounts over the last days, some unread.
void seedMessages(School &s, const QDateTime &now);
// Ratings of teachers from the school's other families, some awaiting review.
void seedTeacherFeedback(School &s, const QDateTime &now);
// Term 1 co-scholastic grades of the first sections (no draws; runs last).
void seedCoScholastic(School &s);
// Class-year exams of the first class, shared by its sections (no draws; runs last).
void seedClassYearExams(School &s);
// Online papers with their questions and the students' attempts (after the families).
void seedOnlineExams(School &s);
// Online classes across this week, one of them running now in the demo student's section.
void seedOnlineClasses(School &s);
// The admissions office's campaigns and the fees taken before admission.
void seedAdmissionOffice(School &s, const QDate &today);
// Tutors of the tutoring service with their reviews.
void seedTutors(School &s);
// The school's staff roles, online-class service and payment gateway documents (no draws).
void seedSchoolConfig(School &s);
// The principal's office grants of the school's designations (no draws).
void seedOfficeGrants(School &s);
// Subject details and an old subject mapping that matched nobody.
void seedAcademics(School &s);
// Budgets of last year and this year from the books, and the year's capital expenditure
// proposals (after the ledger; no draws).
void seedLedgerPlan(School &s, const QDate &today);
// platform console: the other tenant schools, and the demo school's plan and owner
void seedPlatformSchools(School &s, const QString &ownerEmail);
// The AI's models, routes and keys, and the gateway's calls of the last weeks across the schools.
void seedPlatformAi(School &s, const QDateTime &now);
// The office's registers: departments, duties, syllabus, front desk, facilities, purchases,
// events and gate devices (no draws).
void seedOfficeRegisters(School &s, const QDate &today);

} // namespace kavrel::standin::seeding
