#pragma once
// The school-management facade: one operation per "/api/erp" endpoint the client calls,
// plus teacher-feedback review and a student's course results. Operations live in
// erp_api*.cpp by area. The memo of classes and subjects and the school hours are
// process-wide and emptied by clearCache when the signed-in context changes.
#include "core/academic/report_cards.h"
#include "core/academic/school_hours.h"
#include "core/academic/teaching_grid.h"
#include "core/net/api_client.h"
#include "core/values/models.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

// A create that stored its row but failed to complete it in the follow-up write: the row is
// there (`created`), so the caller says what was saved instead of asking for a second copy.
struct PartlyCreated : ApiError {
  PartlyCreated(const ApiError &followUp, Json created)
      : ApiError(followUp.status, followUp.message, followUp.details), created(std::move(created)) {}
  Json created;
};

// Until the school-hours model is wired in, the school hours are the decoded report.
using SchoolHoursValue = SchoolHours;

class ErpApi {
public:
  using List = std::vector<Json>;

  explicit ErpApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  // ---- reference data, settings, school hours ------------------------------------------
  QCoro::Task<List> classes();
  QCoro::Task<List> subjects();
  QCoro::Task<List> sections();
  QCoro::Task<List> sectionsOfClass(QString classId);
  QCoro::Task<List> subjectsOfClass(QString classId);
  QCoro::Task<List> academicYears();
  QCoro::Task<List> houses();
  QCoro::Task<List> holidays();
  QCoro::Task<List> classDetails(QString classId, std::optional<QString> academicYearId = std::nullopt);
  QCoro::Task<Json> saveClassDetails(Json body);
  // The stored settings object (callers take `value`), or nothing when there is none. Any
  // other failure is an error: a whole-document write after a failed read would wipe it.
  QCoro::Task<std::optional<Json>> setting(QString key);
  // The strict read of a stored document at `path`: nothing for a 404 or an empty reply; any
  // other failure, or a reply that is not an object, is an error.
  QCoro::Task<std::optional<Json>> storedDocument(QString path);
  QCoro::Task<Json> putSetting(QString key, Json document);
  QCoro::Task<Json> preference();
  QCoro::Task<Json> putPreference(Json document);
  // Never fails: the default hours when the report can't be read.
  QCoro::Task<SchoolHoursValue> schoolHours();
  QCoro::Task<Json> myOfficeAccess();

  static void clearCache();
  static void clearCaches() { clearCache(); }
  static SchoolHoursValue defaultSchoolHours();
  // The hours of the last successful read, at once; none before one.
  static std::optional<SchoolHoursValue> keptSchoolHours();

  // ---- students, guardians, admissions, student records, ratings -----------------------
  QCoro::Task<std::vector<StudentRecord>> students(int limit = 100,
                                                   std::optional<QString> sectionId = std::nullopt);
  QCoro::Task<std::vector<StudentRecord>> allStudents(std::optional<QString> sectionId = std::nullopt);
  QCoro::Task<std::vector<StudentRecord>> searchStudents(QString query, int limit = 50);
  QCoro::Task<Json> student(QString studentId);
  QCoro::Task<Json> createStudent(Json body, std::optional<QString> source = std::nullopt);
  QCoro::Task<Json> updateStudent(QString studentId, Json body);
  QCoro::Task<Json> deleteStudent(QString studentId);
  QCoro::Task<QString> nextAdmissionNo();
  QCoro::Task<Json> createStudentLogin(QString studentId);
  QCoro::Task<Json> resetStudentPassword(QString studentId);
  QCoro::Task<Json> myStudentProfile();
  QCoro::Task<MyTeachers> myTeachers();
  QCoro::Task<MyTeachers> childTeachers(QString childId);

  QCoro::Task<std::vector<StudentRecord>> myChildren();
  QCoro::Task<std::optional<Json>> myGuardianProfile();
  QCoro::Task<List> allGuardians();
  QCoro::Task<List> studentGuardians(QString studentId);
  QCoro::Task<Json> addGuardian(QString studentId, Json body);
  QCoro::Task<Json> updateGuardian(QString guardianId, Json body);

  QCoro::Task<List> studentRecordsOfKind(QString kind);
  QCoro::Task<Json> createStudentRecord(Json body);
  QCoro::Task<Json> updateStudentRecord(QString recordId, Json body);
  QCoro::Task<Json> deleteStudentRecord(QString recordId);

  QCoro::Task<Json> admission(QString admissionId);
  QCoro::Task<List> admissionsWhere(std::optional<QString> stage);
  QCoro::Task<Json> admissionsSummary(std::optional<QString> academicYear);
  QCoro::Task<Json> createAdmission(Json body);
  QCoro::Task<Json> updateAdmission(QString admissionId, Json body);
  QCoro::Task<Json> deleteAdmission(QString admissionId);
  QCoro::Task<Json> enrollAdmission(QString admissionId, Json body);

  QCoro::Task<List> sectionRatings(QString sectionId);
  QCoro::Task<Json> studentRatingCard(QString studentId);
  QCoro::Task<Json> saveStudentRatings(Json rows);
  QCoro::Task<Json> myRatings();
  QCoro::Task<Json> childRatings(QString childId);

  // ---- staff, leave, loans, payroll -------------------------------------------------------
  QCoro::Task<std::vector<StaffRecord>> staff();
  QCoro::Task<std::vector<StaffRecord>> allStaff();
  // Nothing on any failure: a login without a staff record.
  QCoro::Task<std::optional<StaffRecord>> myStaffRecord();
  QCoro::Task<StaffRecord> updateMyStaffRecord(QString phone);
  QCoro::Task<Json> createStaff(Json body);
  // One member's whole record, as the roll's edit opens it.
  QCoro::Task<Json> staffMember(QString staffId);
  QCoro::Task<Json> updateStaff(QString staffId, Json body);
  QCoro::Task<Json> deleteStaff(QString staffId);
  QCoro::Task<QMap<QString, qint64>> staffSummary();
  QCoro::Task<Json> hrSummary(std::optional<QString> month = std::nullopt);

  QCoro::Task<std::vector<LeaveRequest>> myLeave();
  QCoro::Task<std::vector<LeaveRequest>> leaveRequests(std::optional<QString> status = std::nullopt);
  QCoro::Task<Json> applyLeave(Json body);
  QCoro::Task<Json> decideLeave(QString leaveId, QString status);
  QCoro::Task<Json> deleteLeave(QString leaveId);
  QCoro::Task<List> myStudentLeave();
  QCoro::Task<Json> applyStudentLeave(Json body);

  QCoro::Task<List> staffLoans(QString statusFilter);
  QCoro::Task<Json> createStaffLoan(Json body);
  QCoro::Task<Json> updateStaffLoan(QString loanId, Json body);
  QCoro::Task<List> payrollRuns();
  QCoro::Task<List> payslips(QString month);
  QCoro::Task<Json> markPayslipPaid(QString payslipId);

  // ---- attendance, timetable, teaching assignments ----------------------------------------
  QCoro::Task<List> attendanceOn(QString date, QString personType = u"student"_s);
  QCoro::Task<List> attendanceRange(QString start, QString end, QString personType = u"student"_s);
  QCoro::Task<std::optional<AttendanceSummary>> attendanceSummary(QString date);
  QCoro::Task<std::optional<QString>> attendanceLatestDate(QString personType = u"student"_s);
  QCoro::Task<Json> markAttendanceBulk(Json records);
  QCoro::Task<List> myAttendance();
  QCoro::Task<List> childAttendance(QString childId);
  QCoro::Task<Json> childAttendanceDays(QString childId, QString month);
  QCoro::Task<Json> childSubjectAttendance(QString childId);

  QCoro::Task<List> timetable(std::optional<QString> teacherId = std::nullopt,
                              std::optional<QString> sectionId = std::nullopt);
  QCoro::Task<List> timetableByTeacher(QString teacherId);
  QCoro::Task<List> myTimetable();
  QCoro::Task<List> childTimetable(QString childId, bool breaks = false);
  QCoro::Task<List> myPeriods();
  QCoro::Task<Json> createTimetableSlot(Json body);
  QCoro::Task<Json> updateTimetableSlot(QString slotId, Json body);
  QCoro::Task<Json> deleteTimetableSlot(QString slotId);
  QCoro::Task<Json> generateTimetable(Json body);

  QCoro::Task<List> myTeachingAssignments();
  QCoro::Task<TeachingGrid> teachingGrid(QString classId);
  QCoro::Task<std::vector<UnmatchedMapping>> unmatchedSubjectMappings();
  QCoro::Task<Json> addTeachingAssignment(QString role, QString sectionId, QString staffId,
                                          QString subjectId);
  QCoro::Task<Json> endTeachingAssignment(QString assignmentId);
  QCoro::Task<Json> setTeachingCell(QString sectionId, std::optional<QString> staffId, QString subjectId);

  // ---- exams, marks, report cards ---------------------------------------------------------
  struct ExamFilter {
    QString academicYearId, classId, classYearDetailId, sectionId; // empty = not asked for
  };
  QCoro::Task<List> formalExams(ExamFilter filter = {});
  QCoro::Task<List> myFormalExams();
  QCoro::Task<List> childExams(QString childId);
  QCoro::Task<Json> createFormalExam(Json body);
  QCoro::Task<Json> updateFormalExam(QString examId, Json body);
  QCoro::Task<Json> deleteFormalExam(QString examId);
  QCoro::Task<Json> examsSummary(QString sectionId);
  QCoro::Task<List> gradingSchemes();
  QCoro::Task<std::optional<QString>> defaultGradingSchemeId();
  QCoro::Task<Json> createGradingScheme(Json body);
  QCoro::Task<Json> updateGradingScheme(QString schemeId, Json body);
  QCoro::Task<Json> deleteGradingScheme(QString schemeId);

  QCoro::Task<List> examPapers(QString examId);
  QCoro::Task<Json> saveExamPapers(QString examId, Json papers);
  QCoro::Task<Json> publishExamSchedule(QString examId);
  QCoro::Task<Json> unpublishExamSchedule(QString examId);
  QCoro::Task<Json> paperMarks(QString paperId);
  QCoro::Task<Json> savePaperMarks(QString paperId, Json marks);
  QCoro::Task<Json> examAttendance(QString examId);
  QCoro::Task<Json> saveExamAttendance(QString examId, Json entries);
  QCoro::Task<List> formalExamResults(QString examId);
  QCoro::Task<Json> publishExamResults(std::optional<QString> sectionId);
  QCoro::Task<List> hallTickets(QString examId);
  QCoro::Task<Json> myHallTicket(QString examId);
  QCoro::Task<std::optional<Json>> myExamResult(QString examId);
  QCoro::Task<Json> childExamResult(QString childId, QString examId);
  QCoro::Task<List> childGrades(QString childId);
  QCoro::Task<Json> childAssignmentGrades(QString childId);
  QCoro::Task<List> resultsByStudent(QString studentId);

  QCoro::Task<List> myReportCards();
  QCoro::Task<List> childReportCards(QString childId);
  // A child's card and the student's own come in the shape of a section's, holding one card.
  QCoro::Task<academic::SectionReportCards> sectionReportCards(QString sectionId, QString term);
  QCoro::Task<academic::SectionReportCards> childReportCard(QString childId, QString term);
  QCoro::Task<academic::SectionReportCards> myReportCard(QString term);
  // studentIds nothing: the whole section (sent as null)
  QCoro::Task<academic::ReportCardIssue> issueReportCards(std::optional<QString> reason, bool reissue, QString sectionId,
                                                          std::optional<QStringList> studentIds, QString term,
                                                          QString verifyBaseUrl);
  QCoro::Task<Json> setReportCardRelease(QString sectionId, QString term, bool published);

  // ---- online exams, homework, course materials, online classes ---------------------------
  QCoro::Task<List> onlineExams();
  QCoro::Task<Json> onlineExamsSummary();
  QCoro::Task<List> myOnlineExams();
  QCoro::Task<Json> scheduleOnlineExam(Json body);
  QCoro::Task<Json> updateOnlineExam(QString examId, Json body);
  QCoro::Task<Json> deleteOnlineExam(QString examId);
  QCoro::Task<List> examQuestions(QString examId);
  QCoro::Task<Json> addExamQuestion(QString examId, Json body);
  QCoro::Task<Json> deleteExamQuestion(QString questionId);
  QCoro::Task<List> onlineExamResults(QString examId);
  QCoro::Task<Json> takeExam(QString examId);
  QCoro::Task<Json> startAttempt(QString examId);
  // answers: question id -> index of the chosen option
  QCoro::Task<Json> saveAttemptAnswers(QString attemptId, QMap<QString, qint64> answers);
  // With a key the hand-in is an "Idempotency-Key" write: a retry after a lost reply is stored once.
  QCoro::Task<Json> submitAttempt(QString attemptId, QMap<QString, qint64> answers, QString key = {});

  struct HomeworkFilter {
    QString academicYearId, sectionId, subjectId; // empty = not asked for
  };
  QCoro::Task<List> homework(HomeworkFilter filter = {});
  QCoro::Task<List> myHomework();
  QCoro::Task<List> childHomework(QString childId);
  QCoro::Task<Json> homeworkSummary(std::optional<QString> sectionId);
  struct HomeworkExtras {
    QString academicYearId; // left out when empty
    std::optional<QString> assignedDate;
    std::vector<Json> attachments; // left out when empty
    std::optional<double> maxMarks;
    std::optional<QString> teacherId;
    std::optional<qint64> totalStudents;
  };
  QCoro::Task<Json> createHomework(bool allowUpload, QString description, std::optional<QString> dueDate,
                                   bool notify, QString publishStatus, QString sectionId,
                                   std::optional<QString> subjectId, QString taskType, QString title,
                                   HomeworkExtras extras = {});
  QCoro::Task<Json> updateHomework(QString homeworkId, Json body);
  QCoro::Task<Json> deleteHomework(QString homeworkId);
  QCoro::Task<List> homeworkSubmissions(QString homeworkId);
  QCoro::Task<Json> submitHomework(QString homeworkId, Json body);
  QCoro::Task<Json> reviewHomeworkSubmission(QString submissionId, Json body);
  QCoro::Task<Json> aiCheckHomework(QString homeworkId);
  QCoro::Task<Json> aiGradeHomeworkSubmission(QString submissionId);

  QCoro::Task<List> courseMaterials(std::optional<QString> sectionId = std::nullopt,
                                    std::optional<QString> category = std::nullopt);
  QCoro::Task<Json> createCourseMaterial(Json body);
  QCoro::Task<Json> courseMaterialFile(QString materialId);
  QCoro::Task<List> onlineClasses();
  QCoro::Task<Json> createOnlineClass(Json body);
  QCoro::Task<Json> updateOnlineClass(QString classId, Json body);
  QCoro::Task<Json> deleteOnlineClass(QString classId);

  // ---- a guardian's child, certificates, meetings, transport, library ----------------------
  QCoro::Task<Json> childFees(QString childId);
  QCoro::Task<std::optional<Json>> childBus(QString childId);
  QCoro::Task<List> childCertificates(QString childId, bool requests = false);
  QCoro::Task<Json> childCertificateDocument(QString childId, QString certificateId);
  QCoro::Task<Json> requestChildCertificate(QString childId, QString certType, QString purpose);
  QCoro::Task<List> myCertificates();
  QCoro::Task<Json> myCertificateDocument(QString certificateId);

  QCoro::Task<List> myPtm();
  QCoro::Task<List> ptmMeetings();
  QCoro::Task<Json> createPtmMeeting(QString mode, QString scheduledAt, std::optional<QString> studentId,
                                     QString title, std::optional<QString> topic);
  QCoro::Task<Json> updatePtmMeeting(QString meetingId, Json body);
  QCoro::Task<Json> requestPtmMeeting(QString mode, QString preferredAt, QString studentId, QString teacherId,
                                      QString topic);

  QCoro::Task<List> transportRoutes();
  QCoro::Task<Json> createTransportRoute(Json body);
  QCoro::Task<Json> deleteTransportRoute(QString routeId);
  QCoro::Task<Json> assignTransport(Json body);
  QCoro::Task<Json> recordBusPing(QString routeId, Json body);

  QCoro::Task<List> libraryBooks();
  QCoro::Task<List> libraryLoans();
  QCoro::Task<List> libraryCatalogue();
  QCoro::Task<List> myLoans();
  QCoro::Task<Json> createLibBook(Json body);
  QCoro::Task<Json> updateLibBook(QString bookId, Json body);
  QCoro::Task<Json> deleteLibBook(QString bookId);
  QCoro::Task<Json> issueBook(Json body);
  QCoro::Task<Json> returnBook(QString loanId);

  // ---- website, teacher feedback, student data migration -----------------------------------
  QCoro::Task<Json> siteSettings();
  QCoro::Task<Json> updateSiteSettings(Json body);
  QCoro::Task<List> sitePages();
  QCoro::Task<Json> createSitePage(Json body);
  QCoro::Task<Json> updateSitePage(QString pageId, Json body);
  QCoro::Task<Json> deleteSitePage(QString pageId);
  QCoro::Task<List> siteTemplates();
  QCoro::Task<Json> publishSite();
  QCoro::Task<Json> sitePreviewToken();

  QCoro::Task<Json> reviewTeacherFeedback(QString feedbackId, QString status);

  QCoro::Task<Json> migrationSummary();
  QCoro::Task<List> migrationBatches();
  QCoro::Task<Json> createMigrationBatch(QString sourceSystem, QString fileName);
  QCoro::Task<Json> keepMigrationFile(QString batchId, QString base64Data, QString fileName);
  QCoro::Task<Json> uploadMigrationRows(QString batchId, Json rows);
  QCoro::Task<List> migrationRows(QString batchId);
  QCoro::Task<Json> fixMigrationRow(QString batchId, QString rowId, Json raw);
  QCoro::Task<Json> migrationStep(QString batchId, QString step);
  QCoro::Task<List> migrationActivity(QString batchId);
  QCoro::Task<Json> migrationBatchImpact(QString batchId);
  QCoro::Task<Json> renameMigrationBatch(QString batchId, QString sourceSystem);
  QCoro::Task<Json> deleteMigrationBatch(QString batchId);
  QCoro::Task<QByteArray> migrationFile(QString batchId);

  // The whole list: the first page, then every page its meta announces, asked for together in
  // bounded windows.
  QCoro::Task<List> allPages(QString path);
  // "/api/erp/guardians/me/children/" + the child id + "/" + rest
  static QString child(const QString &childId, const QString &rest);
  // An authoring write under "/api/erp/online-exams/": the client leaves its GET cache alone
  // for those paths, so the cached exam lists are dropped here once the write went through.
  static QCoro::Task<Json> examWrite(ApiClient &client, QCoro::Task<Json> write);

private:
  QCoro::Task<List> cached(QString key, QString path);
  QCoro::Task<List> list(QString path);
  QCoro::Task<Json> map(QString path);

  ApiClient &client_;
};

} // namespace kavrel
