#pragma once
// A college's core records (programmes, batches and their students, courses, registrations,
// classes held, marks, results, the semester fee plan and its invoices), kept as one document
// per school, and the figures the server works out from them.
#include "service/db.h"
#include "service/http.h"

#include <QDate>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::standin::college {

void ensureTable(Db &db);
// The school's document; an empty one for a school without college records.
Json load(Db &db, const QString &schoolId);
void save(Db &db, const QString &schoolId, const Json &doc);

// Members read leniently: text as text, numbers as their digits.
QString text(const Json &row, const char *key);
double number(const Json &row, const char *key);
Json *findById(Json &list, const QString &id);
const Json *findById(const Json &list, const QString &id);
// The next id of the document's one sequence, after the prefix.
QString nextDocId(Json &doc, const char *prefix);

// A batch's students who have not left, in the document's order; those of them registered for
// a course with their registration (student, registration).
std::vector<const Json *> studying(const Json &doc, const QString &batchId);
// Those of them the batch registers and bills: a detained student stays out until reinstated.
std::vector<const Json *> takingPart(const Json &doc, const QString &batchId);
std::vector<std::pair<const Json *, const Json *>> registered(const Json &doc, const QString &courseId, const QString &batchId);

// The college's attendance rule: minimum, condonable_from and enforce, 75, 65 and true until the
// principal saves one.
Json attendanceRule(const Json &doc);
// A registration's attendance in its course: status, percent, attended, held.
Json attendanceOf(const Json &doc, const QString &registrationId);
// Works out one batch semester's results from the marks: the process reply.
Json processResults(Json &doc, const QString &batchId, int semester);

// A college's semester invoices in paise, as its billing and dues tell them: a cancelled one
// bills what was paid on it (FeeInvoice::billed), and the counts are of the others.
struct CollegeFees {
  qint64 billed = 0, collected = 0, outstanding = 0;
  qint64 invoices = 0, paid = 0, partial = 0; // paid in full, part-paid; the rest unpaid
};
CollegeFees collegeFees(const Json &doc);
// The college's roll: the students of its running batches and those admitted but waiting for a
// batch, who have not left. Whether one student is on it, and how many are.
bool onCollegeRoll(const Json &doc, const Json &student);
// The students list names those too who have left (inactive, the batch page's "left"), so they
// can be marked active again; those of a batch no longer running stay off it.
bool listedOnCollegeRoll(const Json &doc, const Json &student);
qint64 collegeStudents(const Json &doc);
// The same of a school that keeps college records; nothing for any other.
std::optional<qint64> collegeRoll(Db &db, const QString &schoolId);
// A semester invoice's title, as its billing lists it.
QString semesterTitle(const Json &invoice);
// A semester invoice's stored status: "cancelled" once the fee office cancels it, else "paid",
// "partial" or "pending" by what has been paid on it.
QString semesterStatus(const Json &invoice);

// What a student's semester comes to under its fee plan: the fee before concessions and what the
// student's concession takes off the tuition. An invoice keeps the net as its amount and the
// concession as its discount.
struct SemesterBill {
  double gross = 0, concession = 0;
  double net() const { return gross - concession; }
};
SemesterBill semesterBill(const Json &student, const Json &plan);
// A batch semester's fee plan: the programme's heads, a batch's own amounts in place of them.
Json semesterPlan(const Json &doc, const Json &batch, int semester);

// One student's grade card: identity, CGPA, credits earned, backlogs and every semester, as the
// office reads it, counting every semester worked out.
Json studentRecord(const Json &doc, const Json &student);
// The same card as the student and the family read it: only the semesters the college has
// published count, and those not yet published are listed without their grades.
Json publishedRecord(const Json &doc, const Json &student);

// The demo school's college sibling ("kavrelcollege") and its principal's account; once.
void seedCollegeSibling(Db &db, const QString &principalPassword, const QDate &today);
// Its teacher, who teaches this semester's courses, a student who signs in to their record and a
// parent of two of its students.
void seedCollegeExtras(Db &db, const QString &teacherPassword, const QString &studentPassword, const QString &parentPassword,
                       const QDate &today);
// The demo college's supplementary sitting, two weeks from `today`, of the first course a student
// has outstanding in a published semester, with everyone who has it outstanding registered.
void seedSupplementarySitting(Json &doc, const QDate &today);
// The college's staff, its grievance committee and its student's grievances; once.
void seedCollegeGrievances(Db &db, const QDate &today);

} // namespace kavrel::standin::college
