#pragma once
// What the teacher's and the student's school-shaped reads answer for a college: its batches
// stand for sections, its courses for subjects, its classes held for the register, its results
// for marks and its semester invoices for fees. The college's weekly timetable is kept with the
// school timetable's rows (section = batch, subject = course), so every screen reads one week.
// Each answer is nullopt for a school, whose own tables answer.
#include "service/routes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::standin::college {

bool isCollegeSchool(Db &db, const QString &schoolId);

// Reference lists: the running batches as sections, the courses as subjects, a batch's students.
std::optional<Reply> deskSections(Db &db, const Request &r);
std::optional<Reply> deskSubjects(Db &db, const Request &r);
std::optional<Reply> deskStudents(Db &db, const Request &r);
// The college's roll as that list's rows read it (college_store.h's listedOnCollegeRoll: those who
// have left read inactive), in the document's order; nullopt for a school.
std::optional<std::vector<Json>> deskRoll(Db &db, const QString &schoolId);
// One college student as that list's row reads, and an office edit of the record: its name,
// gender, birth date, roll number and profile, and the list's status: "inactive" marks the student
// left, as the batch page does, and "active" brings one who has left back to studying. The batch,
// and any other standing (detained, graduated), stay the batch page's.
std::optional<Json> deskStudent(Db &db, const QString &schoolId, const QString &studentId);
std::optional<Json> deskUpdateStudent(Db &db, const QString &schoolId, const QString &studentId,
                                      const Json &body);
// After the batch page changes a student's standing (left, studying, detained, graduated): the
// login's row of the students table, which the family's lists read, reads as the roll's row does.
void mirrorStanding(Db &db, const QString &schoolId, const Json &doc, const Json &student);
// "Delete student" on the college's roll: the record and its history stay, marked as having left
// (inactive on the list, which can mark it active again), and no login reads it; the row as the
// list reads it after.
std::optional<Json> deskDeactivateStudent(Db &db, const QString &schoolId, const QString &studentId);
// A new student entered on the college's roll, in the batch the body's "section_id" names (else in
// none yet), as the list's row reads; nullopt for a school. The batch is checked by the caller.
std::optional<Json> deskAdmitStudent(Db &db, const QString &schoolId, const QString &studentId, const Json &body);
// The marks of the classes held on the asked day, one row per student and class.
std::optional<Reply> deskAttendanceOn(Db &db, const Request &r);
// Whether the id names one of the college's running batches, which its register lists as sections.
bool deskHasSection(Db &db, const QString &schoolId, const QString &sectionId);
// The title of a course of the college, which its reference lists give as a subject; nullopt for
// a school or an id no course has.
std::optional<QString> deskSubjectName(Db &db, const QString &schoolId, const QString &courseId);
// One student's mark of a day's register, its section a batch of the college.
struct RegisterMark {
  QString studentId, date, status, batchId;
};
// The day's register of a batch kept as the college keeps attendance: each student's mark goes on
// the batch's classes of that day (those held, else those its week has on that weekday), in the
// course the student is registered for. A late mark counts as present, as the college keeps no
// late. nullopt for a school; 422 when a batch has no class that day. The marks saved, and the
// students whose marks were not kept (registered for none of that day's courses this semester),
// named once each.
struct RegisterSaved {
  qint64 saved = 0;
  qint64 skipped = 0;
  QStringList skippedNames;
};
std::optional<RegisterSaved> deskSaveRegister(Db &db, const QString &schoolId, const std::vector<RegisterMark> &marks);
// The courses of the learning desk a member's list shows, before the list's own filters: a
// student's of this semester and the ones its teachers opened for its batch and those subjects;
// anyone else every running batch's courses and every one a teacher opened.
std::optional<std::vector<Json>> deskCoursesShown(Db &db, const Request &r);
// One course of a running batch's semester as that list's row reads; nullopt for a school or an
// id no running batch takes this semester.
std::optional<Json> deskCourse(Db &db, const QString &schoolId, const QString &courseId);
// The signed-in teacher's courses of this semester, as a school's teaching assignments read (a
// batch for the section, its programme for the class, the course for the subject): the ones the
// week gives it a period of, and the ones the principal assigned it.
std::optional<Reply> deskTeachingAssignments(Db &db, const Request &r);
// The principal's teaching grid of a college: a programme's running batches (class_name: the
// programme) by their current courses, each cell the course's teachers as its course page keeps
// them, the first the subject teacher. The grid's writes change that same list; an assignment
// is "course|batch|staff". Each nullopt for a school.
std::optional<Reply> deskTeachingGrid(Service &s, const Request &r);
std::optional<Reply> deskSetTeachingCell(Service &s, const Request &r, const std::optional<QString> &staffId);
std::optional<Reply> deskAddTeaching(Service &s, const Request &r, const QString &staffId);
std::optional<Reply> deskEndTeaching(Service &s, const Request &r);
// A programme of the college by the name its batches give for their class: its id and how many
// semesters it runs; nullopt for a school or a name no programme has.
struct DeskProgramme {
  QString id;
  int semesters = 0;
};
std::optional<DeskProgramme> deskProgramme(Db &db, const QString &schoolId, const QString &name);
// The college's students with the day each joined: their record's admission date, else the start
// of their batch's first semester; those with neither are left out. Newest first; nullopt for a
// school.
struct JoinedStudent {
  QString admission, name, batch, joined;
};
std::optional<std::vector<JoinedStudent>> deskJoinedStudents(Db &db, const QString &schoolId);
// The students of a running batch who have not left, as the student list's rows read, by roll
// number; nullopt for a school or an id that names no running batch.
std::optional<std::vector<Json>> deskBatchStudents(Db &db, const QString &schoolId, const QString &batchId);
// A section's active pupils by roll number, as the exam, mark-sheet and report-card reads list
// them: the school's students of the section, or the students of a running batch of a college.
struct SectionPupil {
  QString id, first, last, roll, admission;
  QString section; // the section the pupil is in, a college student's batch; empty when none
  QString name() const;
};
std::vector<SectionPupil> sectionPupils(Db &db, const QString &schoolId, const QString &sectionId);
// One pupil by id: a student of the school's table, or of a college's roll whether or not they
// sign in; nullopt when the id names neither.
std::optional<SectionPupil> pupilOf(Db &db, const QString &schoolId, const QString &studentId);
// A college student's row of the students table, the one that holds a login, made from its record on
// the roll when it has none yet. False for a school, or an id no student of the college has.
bool ensureLoginRow(Db &db, const QString &schoolId, const QString &studentId);
// The section a pupil is in, a college student's batch; empty when none.
QString pupilSection(Db &db, const QString &schoolId, const QString &studentId);
// A section of the school (its class id and name, and its own name) or a running batch of the
// college (no class id, its programme, its name); nullopt when the id names neither.
struct SectionNames {
  QString classId, className, name;
};
std::optional<SectionNames> sectionNames(Db &db, const QString &schoolId, const QString &sectionId);
// A subject's name, a college course's title; empty for an id neither has.
QString subjectTitle(Db &db, const QString &schoolId, const QString &subjectId);
// Every student of the college by id, with the batch it is in; nullopt for a school.
std::optional<QHash<QString, QString>> deskStudentBatches(Db &db, const QString &schoolId);
// The signed-in family's semester invoices (the student's own, or a guardian's children's), as the
// invoice rows read; the bills the college's desk raised are the school's tables' to add.
std::optional<Json> deskMyInvoices(Db &db, const Request &r);
// The college's semester invoices as a school's invoice rows read, one student's when named.
std::optional<Json> semesterInvoices(Db &db, const QString &schoolId,
                                     const std::optional<QString> &studentId);
// Every payment on its semester invoices as a school's payment rows read, with the student's
// name and the invoice's title.
std::optional<Json> semesterPayments(Db &db, const QString &schoolId);
// A semester invoice's payments (params[0]: the invoice), and one payment's receipt (params[0]:
// the payment), read as the school's are; a family reaches only its own. Each nullopt, too, for
// an id the college's records do not hold (a bill raised at its desk), which the school's tables answer.
std::optional<Reply> deskInvoicePayments(Db &db, const Request &r);
std::optional<Reply> deskReceipt(Db &db, const Request &r);
// A semester invoice as the family's invoice page reads it (params[0]: the invoice); nullopt as above.
std::optional<Reply> deskInvoiceDocument(Db &db, const Request &r);

// One student of the college (by id): this semester's class attendance, one row per hour held;
// the week of their batch; their supplementary exams; their published course results.
std::optional<Json> studentClassHours(Db &db, const QString &schoolId, const QString &studentId);
// Those hours between two days (inclusive) as a register's totals read them, each hour held a
// working day: working_days, present (a late of the period register among them), late (0) and absent.
// The semester those hours are of, "Semester 3"; empty for a student in no batch.
QString studentTerm(Db &db, const QString &schoolId, const QString &studentId);
std::optional<Json> studentHourTotals(Db &db, const QString &schoolId, const QString &studentId, const QString &from,
                                      const QString &to);
std::optional<Json> studentWeek(Db &db, const QString &schoolId, const QString &studentId, bool breaks);
std::optional<Json> studentExams(Db &db, const QString &schoolId, const QString &studentId);
std::optional<Json> studentGrades(Db &db, const QString &schoolId, const QString &studentId);

// The period register of a college, kept on the classes its courses hold, so its own register,
// its eligibility and the student's attendance read what a period sheet marks. A period of the
// week is its course's class of the day: its place among that course's periods of the batch's
// day (`dayRows`, the day's timetable rows), the first one class 1.
int classOfTheDay(const std::vector<Json> &dayRows, const Json &period);
// The hours a period of the week counts for: its length in whole hours, 1 to 4.
int periodHours(const Json &period);
// The batch's name; empty for a batch the college is not running. A course's title.
QString runningBatchName(Db &db, const QString &schoolId, const QString &batchId);
QString courseTitle(Db &db, const QString &schoolId, const QString &courseId);
// A student of a period sheet: the batch's students, or those registered for a course.
struct PeriodPupil {
  QString id, name, roll, admission;
};
std::vector<PeriodPupil> periodPupils(Db &db, const QString &schoolId, const QString &batchId,
                                      const std::optional<QString> &courseId);
// The classes a batch's courses have held, as the period register keeps its periods: id,
// date, period_no (the class of the day), course_id, subject (the course's title) and marks by
// student id, duty leave read as present.
std::vector<Json> periodsHeld(Db &db, const QString &schoolId, const QString &batchId);
// Marks one period: the class its course holds on `date` as class `slot`, made for `hours` when
// none is held; each student's mark (present, late or absent) goes on their registration, a late
// as present with the registration noted late, and a duty leave marked present stays duty leave.
void markPeriod(Db &db, const QString &schoolId, const QString &batchId, const QString &courseId, const QString &date,
                int slot, int hours, const QHash<QString, QString> &marks);
// After the college's own register writes a class's marks (`marksBefore` what it held): a late the
// period register marked stays only for a registration present before and still present.
void keepLates(Json &cls, const Json &marksBefore);
// Whether the member of staff teaches the course in the batch.
bool teachesCourse(Db &db, const QString &schoolId, const QString &staffId, const QString &courseId,
                   const QString &batchId);
// For the week's editor: whether the course is one the batch's students take this semester.
bool batchCourse(Db &db, const QString &schoolId, const QString &batchId, const QString &courseId);
// The batch's courses this semester (id, title) and who teaches each: the batch's own teacher
// first, then every teacher of the course in any batch.
struct WeekCourse {
  QString id, title;
  QStringList own, anywhere;
};
std::vector<WeekCourse> weekCourses(Db &db, const QString &schoolId, const QString &batchId);
// Every member of staff who teaches some course of the college; of those batches' courses only,
// when named.
QSet<QString> collegeTeachers(Db &db, const QString &schoolId, const std::optional<QSet<QString>> &batchIds = std::nullopt);

// Lays out the week of each running batch from the classes its current courses have held, each
// with the course's first teacher; once.
void seedCollegeTimetable(Db &db);
// Two lessons and an assignment of each course of this semester; once.
void seedCollegeLessons(Db &db, const QDate &today);

} // namespace kavrel::standin::college
