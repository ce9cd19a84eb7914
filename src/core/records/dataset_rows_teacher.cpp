/*
 * Builds the datasets offered to a teacher, along with the holiday calendar row that other lists
 * reuse under their own keys. teacherRows() appends each description in display order; most are
 * complete in one expression, but the student and exam rows are held in a local first so that the
 * class filter can be switched on. Some paths ask for at most 100 records through the query, and
 * searching then works on whatever has been loaded. Two rows also name a form for creating a new
 * record.
 */
#include "core/records/dataset_rows.h"

namespace kavrel::datasets {

// Also served to students and as "/holiday/calendar".
DatasetConfig holidayCalendarRow(const QString &key) {
  // The key is the only thing a caller chooses, so any change to the path or the fields applies to
  // each place that uses the row. The date is the trailing value and the type the subtitle. The
  // parent calendar does not come through here and has to be edited on its own.
  return keyed({.key = key,
                .path = u"/api/erp/holidays?limit=100"_s,
                .title = u"Holiday Calendar"_s,
                .subtitle = u"Days the school is closed."_s,
                .titleFields = {u"name"_s},
                .subtitleFields = {u"type"_s},
                .trailing = field(u"date|Date|date"_s),
                .fields = fieldList(u"date|Date|date; type|Type; description|Description"_s),
                .emptyTitle = u"No holidays on the calendar."_s});
}

std::vector<DatasetConfig> teacherRows() {
  std::vector<DatasetConfig> rows;
  // month is the title and is repeated in the detail. net appears twice under different labels,
  // "Net" in the trailing place and "Net pay" in the detail, so renaming that path means changing
  // two specs. The figures are shown as delivered; net is not recomputed from basic, allowances
  // and deductions.
  rows.push_back(keyed({.key = u"teacher/payslips"_s,
                        .path = u"/api/erp/hr/payroll/payslips/mine"_s,
                        .title = u"Employee Salary"_s,
                        .subtitle = u"Your payslips."_s,
                        .titleFields = {u"month"_s},
                        .subtitleFields = {u"status"_s},
                        .trailing = field(u"net|Net|money"_s),
                        .fields = fieldList(u"month|Month; basic|Basic|money; allowances|Allowances|money; "
                                            u"deductions|Deductions|money; net|Net pay|money; status|Status|badge"_s),
                        .emptyTitle = u"No payslips have been issued to you yet."_s}));
  // Kept in a local because classFilter is set after keyed() has returned the config.
  DatasetConfig students = keyed({.key = u"teacher/students"_s,
                                  .path = u"/api/erp/students"_s,
                                  .title = u"Students"_s,
                                  .subtitle = u"The students you teach."_s,
                                  .titleFields = {u"first_name"_s, u"last_name"_s},
                                  .subtitleFields = {u"admission_no"_s, u"roll_no"_s},
                                  .trailing = field(u"status|Status|badge"_s),
                                  .fields = fieldList(u"admission_no|Admission no.; roll_no|Roll no.; status|Status|badge"_s),
                                  .emptyTitle = u"No students."_s});
  // Must come before the move below: once the config has been moved into the list, setting the
  // flag on the local would no longer affect the stored row.
  students.classFilter = true;
  rows.push_back(std::move(students));
  // Follows the same pattern as the students row: build, switch on the class filter, then move.
  // marks_status and result_status are separate badges, so mark entry and results can be at
  // different stages for one exam.
  DatasetConfig exams = keyed({.key = u"teacher/exams"_s,
                               .path = u"/api/erp/exams?limit=100"_s,
                               .title = u"Exams & Report Cards"_s,
                               .subtitle = u"Exams defined for this session."_s,
                               .titleFields = {u"name"_s},
                               .subtitleFields = {u"exam_type"_s, u"exam_term"_s},
                               .trailing = field(u"result_status|Result|badge"_s),
                               .fields = fieldList(u"exam_type|Type; exam_term|Term; start_date|Starts|date; "
                                                   u"end_date|Ends|date; marks_status|Marks|badge; "
                                                   u"result_status|Result|badge; total_students|Students|number"_s),
                               .emptyTitle = u"No exams defined."_s});
  exams.classFilter = true;
  rows.push_back(std::move(exams));
  // createForm names the form for a new request, which makes this more than a reading list.
  // from_date and to_date appear as stored in the subtitle and as dates in the detail. days is
  // taken from the record and not counted from the two dates.
  rows.push_back(keyed({.key = u"teacher/leave"_s,
                        .path = u"/api/erp/hr/leave/mine"_s,
                        .title = u"My Leave"_s,
                        .subtitle = u"Leave you have applied for."_s,
                        .titleFields = {u"leave_type"_s},
                        .subtitleFields = {u"from_date"_s, u"to_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"leave_type|Type; from_date|From|date; to_date|To|date; days|Days|number; "
                                            u"reason|Reason; status|Status|badge; decided_at|Decided|date"_s),
                        .emptyTitle = u"You have no leave requests."_s,
                        .createForm = u"/leave/apply"_s}));
  rows.push_back(holidayCalendarRow(u"teacher/holidays"_s));
  // Written out and not taken from familyAnnouncementsRow(), although the endpoint is the same,
  // because it adds audience_type and shows is_pinned as the trailing value. Changes to the
  // wording or limit have to be made in both places.
  rows.push_back(keyed({.key = u"teacher/announcements"_s,
                        .path = u"/api/comm/announcements?limit=100"_s,
                        .title = u"Announcements"_s,
                        .subtitle = u"Everything published to you."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"audience_type"_s, u"starts_on"_s},
                        .trailing = field(u"is_pinned|Pinned|bool"_s),
                        .fields = fieldList(u"body|Notice; audience_type|Audience; starts_on|From|date; "
                                            u"ends_on|Until|date; created_at|Published|date"_s),
                        .emptyTitle = u"Nothing published."_s}));
  // Shares its endpoint with student/courses but has its own wording and a createForm. The path
  // carries no teacher filter.
  rows.push_back(keyed({.key = u"teacher/courses"_s,
                        .path = u"/api/lms/courses"_s,
                        .title = u"My Courses"_s,
                        .subtitle = u"Courses you run."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"description"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"description|Description; status|Status|badge"_s),
                        .emptyTitle = u"No courses."_s,
                        .createForm = u"/courses/new"_s}));
  // Covers loans to all students the endpoint returns, so student_name stands beside the due date,
  // unlike in the student's own library list.
  rows.push_back(keyed({.key = u"teacher/library/issue"_s,
                        .path = u"/api/erp/lib/loans?limit=100"_s,
                        .title = u"Library Issue"_s,
                        .subtitle = u"What is out and what is overdue."_s,
                        .titleFields = {u"book_title"_s},
                        .subtitleFields = {u"student_name"_s, u"due_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"author|Author; student_name|Issued to; issued_at|Issued|date; "
                                            u"due_date|Due|date; returned_at|Returned|date; fine_amount|Fine|money; "
                                            u"status|Status|badge"_s),
                        .emptyTitle = u"Nothing is on loan."_s}));
  return rows;
}

} // namespace kavrel::datasets
