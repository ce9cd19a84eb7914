/*
 * Builds the datasets offered to a student and the pieces that the parent list borrows from them.
 * studentRows() describes each list as data, from endpoint to empty text, and its paths name no
 * student, so none of its rows needs a per-child flag. meetingActions() supplies the join buttons
 * for both audiences, and familyAnnouncementsRow() the notices. The holiday row comes from the
 * helper beside the teacher datasets, where an edit changes the student list too.
 */
#include "core/records/dataset_rows.h"

#include "core/forms/health_form_rules.h"
#include "core/forms/health_forms.h"

namespace kavrel::datasets {

namespace {
// The action's coroutine yields only the message for the user; the link itself is delivered by the
// copies() callback in meetingActions(). The api parameter is unnamed because the work needs no
// request. The row is taken by value, so the coroutine frame holds its own copy for as long as it
// lives.
QCoro::Task<QString> copyJoinLink(KavrelApi &, Json row) { co_return forms::copyMeetingLink(row).message; }
} // namespace

// The join actions of the meeting rows.
std::vector<DatasetRowAction> meetingActions() {
  // Both actions carry the same condition, forms::hasMeetingLink, so they apply to the same rows.
  // Copying takes its two halves from forms::copyMeetingLink(): copyJoinLink() uses .message and
  // the lambda uses .link. That function is therefore called separately for each half, and both
  // calls must agree on the same row.
  return {open(u"Join"_s, u"_joinMeeting"_s).when(forms::hasMeetingLink),
          run(u"Copy join link"_s, u"_copyMeetingLink"_s, copyJoinLink)
              .when(forms::hasMeetingLink)
              .copies([](const Json &row) { return forms::copyMeetingLink(row).link; })};
}

// Only the key varies between callers, so parents and students get the same endpoint, texts and
// fields. No trailing field is set and the member keeps its default. The teacher list has its own
// version, which adds the audience and the pinned mark.
DatasetConfig familyAnnouncementsRow(const QString &key) {
  return keyed({.key = key,
                .path = u"/api/comm/announcements?limit=100"_s,
                .title = u"Announcements"_s,
                .subtitle = u"Everything published to you."_s,
                .titleFields = {u"title"_s},
                .subtitleFields = {u"starts_on"_s},
                .fields = fieldList(u"body|Notice; starts_on|From|date; ends_on|Until|date; created_at|Published|date"_s),
                .emptyTitle = u"Nothing published."_s});
}

// Rows come out in the order they are appended, and each key has to stay distinct within the list.
// Paths ending in /mine or /me leave out any student id, so whose records come back is settled by
// the endpoint and not by this table.
std::vector<DatasetConfig> studentRows() {
  std::vector<DatasetConfig> rows;
  // Parallels parent/certificates but reads a different endpoint and lists approved_by where the
  // parent row has student_name. The View / Print action and its certificateIssued condition are
  // the same in both, so a change to one normally belongs in the other.
  rows.push_back(keyed({.key = u"student/certificates"_s,
                        .path = u"/api/erp/certificates/mine"_s,
                        .title = u"Certificates"_s,
                        .subtitle = u"Certificates the school has issued you."_s,
                        .titleFields = {u"cert_type"_s},
                        .subtitleFields = {u"certificate_no"_s, u"issued_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"certificate_no|Number; cert_type|Type; status|Status|badge; "
                                            u"request_date|Requested|date; issued_date|Issued|date; "
                                            u"approved_by|Approved by; class_section|Class"_s),
                        .emptyTitle = u"No certificates have been issued to you yet."_s,
                        .rowActions = {open(u"View / Print"_s, u"viewCertificate"_s).when(certificateIssued)}}));
  // The fields match parent/attendance; only the endpoint and the wording differ.
  rows.push_back(keyed({.key = u"student/attendance"_s,
                        .path = u"/api/erp/attendance/mine"_s,
                        .title = u"Attendance"_s,
                        .subtitle = u"Every day you have been marked."_s,
                        .titleFields = {u"date"_s},
                        .subtitleFields = {u"section_name"_s, u"marked_by_name"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"date|Date|date; status|Status|badge; remarks|Remarks; marked_by_name|Marked by"_s),
                        .emptyTitle = u"No attendance has been marked yet."_s}));
  // The record names differ from the parent timetable: subject and teacher here, subject_name and
  // teacher_name there. Specs cannot be copied between the two rows without changing their paths.
  rows.push_back(keyed({.key = u"student/timetable"_s,
                        .path = u"/api/erp/timetable/mine"_s,
                        .title = u"Timetable"_s,
                        .subtitle = u"Your periods."_s,
                        .titleFields = {u"subject"_s},
                        .subtitleFields = {u"teacher"_s, u"start_time"_s},
                        .trailing = field(u"period_no|Period|number"_s),
                        .fields = fieldList(u"teacher|Teacher; day_of_week|Day; period_no|Period|number; "
                                            u"start_time|Starts; end_time|Ends; label|Label"_s),
                        .emptyTitle = u"No periods on your timetable."_s}));
  // The grade letter is the trailing value, while the parent list puts the marks there. Both
  // numbers remain in the detail: a record with 36 and 40 shows them as Marks and Out of.
  rows.push_back(keyed({.key = u"student/grades"_s,
                        .path = u"/api/lms/my-grades"_s,
                        .title = u"Grades"_s,
                        .subtitle = u"Your results, exam by exam."_s,
                        .titleFields = {u"subject"_s},
                        .subtitleFields = {u"exam"_s, u"exam_date"_s},
                        .trailing = field(u"grade_letter|Grade|badge"_s),
                        .fields = fieldList(u"exam|Exam; exam_type|Type; exam_date|Date|date; marks_obtained|Marks|number; "
                                            u"max_marks|Out of|number; grade_letter|Grade|badge; is_absent|Absent|bool; "
                                            u"remarks|Remarks"_s),
                        .emptyTitle = u"No results published yet."_s}));
  // Schedule and outcome share one record, so result_status and results_published sit beside the
  // dates. An exam without a result still has its type and start date for the subtitle, since null
  // values are skipped there.
  rows.push_back(keyed({.key = u"student/exams"_s,
                        .path = u"/api/erp/exams/mine"_s,
                        .title = u"Exam Schedule"_s,
                        .subtitle = u"Your exams and when they run."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"exam_type"_s, u"start_date"_s},
                        .trailing = field(u"result_status|Result|badge"_s),
                        .fields = fieldList(u"exam_type|Type; coordinator|Coordinator; start_date|Starts|date; "
                                            u"end_date|Ends|date; result_status|Result|badge; "
                                            u"results_published|Published|bool; instructions|Instructions"_s),
                        .emptyTitle = u"No exams scheduled."_s}));
  // returned_at and fine_amount can be empty for a book that is still out. The status badge is
  // coloured by matching whole words: "overdue" gives the danger tone and "returned" the ok tone.
  rows.push_back(keyed({.key = u"student/library"_s,
                        .path = u"/api/erp/lib/mine"_s,
                        .title = u"Library"_s,
                        .subtitle = u"Books you have out."_s,
                        .titleFields = {u"book_title"_s},
                        .subtitleFields = {u"author"_s, u"due_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"author|Author; issued_at|Issued|date; due_date|Due|date; "
                                            u"returned_at|Returned|date; fine_amount|Fine|money; status|Status|badge"_s),
                        .emptyTitle = u"You have no books out."_s}));
  // The subtitle joins category and file_name, and either may be missing without leaving a gap,
  // because datasetSubtitleTexts() drops blank values.
  rows.push_back(keyed({.key = u"student/study-material"_s,
                        .path = u"/api/erp/course-materials/mine"_s,
                        .title = u"Study Material"_s,
                        .subtitle = u"Material shared with your class."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"category"_s, u"file_name"_s},
                        .trailing = field(u"file_type|Type"_s),
                        .fields = fieldList(u"category|Category; file_name|File; file_type|Type; created_at|Shared|date"_s),
                        .emptyTitle = u"No material shared yet."_s}));
  // amount and amount_paid are listed side by side and no balance is computed: an invoice of 5000
  // with 2000 paid shows those two figures, not 3000.
  rows.push_back(keyed({.key = u"student/fees"_s,
                        .path = u"/api/payments/invoices/me"_s,
                        .title = u"Fees"_s,
                        .subtitle = u"Your invoices."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"due_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"amount|Amount|money; amount_paid|Paid|money; due_date|Due|date; status|Status|badge"_s),
                        .emptyTitle = u"No invoices raised."_s}));
  // Shared with the teacher list; only the key differs.
  rows.push_back(holidayCalendarRow(u"student/holidays"_s));
  rows.push_back(familyAnnouncementsRow(u"student/announcements"_s));
  // The path has no section filter, in contrast to parent/courses, which must name the child's
  // section.
  rows.push_back(keyed({.key = u"student/courses"_s,
                        .path = u"/api/lms/courses"_s,
                        .title = u"My Subjects"_s,
                        .subtitle = u"The subjects your teachers have set up online for your class."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"description"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"description|Description; status|Status|badge"_s),
                        .emptyTitle = u"No subjects yet."_s}));
  // mode is shown twice: as stored in the subtitle, and through the code kind in the detail.
  // cancelled_reason matters only for a cancelled meeting, and the actions depend on the link and
  // not on the status.
  rows.push_back(keyed({.key = u"student/meetings"_s,
                        .path = u"/api/erp/ptm/meetings/mine"_s,
                        .title = u"Meetings"_s,
                        .subtitle = u"Parent-teacher meetings about you."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"scheduled_at"_s, u"mode"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"scheduled_at|When|date; duration_mins|Minutes|number; mode|Mode|code; "
                                            u"location|Location; meeting_url|Link; topic|Topic; status|Status|badge; "
                                            u"cancelled_reason|Why it was cancelled"_s),
                        .emptyTitle = u"No meetings scheduled."_s,
                        .rowActions = meetingActions()}));
  return rows;
}

} // namespace kavrel::datasets
