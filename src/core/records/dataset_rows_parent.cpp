/*
 * Builds the datasets offered to a parent: each row ties a key to an endpoint, the texts around
 * the list, the record paths that label a card and the fields of the detail. parentRows() appends
 * the rows one by one and returns them by value, sharing no state. Rows about one child pass
 * through perChild(), while rows that answer for the whole account skip it. The announcements row
 * and the meeting actions come from helpers that the student datasets also use, so a change there
 * reaches both audiences.
 */
#include "core/records/dataset_rows.h"

namespace kavrel::datasets {

namespace {
// Takes the config by value, so the result of keyed() can be flagged and handed on inside one
// push_back expression. The flag goes with the path: in this list every path holding {child} or
// {childSection} is wrapped here, and no other row is. The flag is not derived from the path, so a
// new row with a placeholder needs the wrapper as well.
DatasetConfig perChild(DatasetConfig config) {
  config.perChild = true;
  return config;
}
} // namespace

// The list order is the order of the push_back calls, and the keys are distinct, which a new row
// has to preserve. C++ requires the named initialisers in declaration order: key, path, title,
// subtitle, titleFields, subtitleFields, trailing, fields, emptyTitle, then rowActions. A member
// may be left out and then keeps its default, but moving one out of order does not compile.
std::vector<DatasetConfig> parentRows() {
  std::vector<DatasetConfig> rows;
  // A field spec reads path|Label|kind, specs are separated by semicolons, and the kind may be
  // left out: "issued_date|Issued|date" has one, "certificate_no|Number" has none. subtitleFields
  // holds bare paths instead, and datasetSubtitleTexts() skips nulls and blanks there, so a
  // certificate whose issued_date is still null shows only its number. The View / Print action
  // carries certificateIssued as its condition.
  rows.push_back(perChild(keyed({.key = u"parent/certificates"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/certificates"_s,
                                 .title = u"Certificates"_s,
                                 .subtitle = u"Certificates issued to your child."_s,
                                 .titleFields = {u"cert_type"_s},
                                 .subtitleFields = {u"certificate_no"_s, u"issued_date"_s},
                                 .trailing = field(u"status|Status|badge"_s),
                                 .fields = fieldList(u"certificate_no|Number; cert_type|Type; status|Status|badge; "
                                                     u"request_date|Requested|date; issued_date|Issued|date; "
                                                     u"student_name|Student; class_section|Class"_s),
                                 .emptyTitle = u"No certificates have been issued yet."_s,
                                 .rowActions = {open(u"View / Print"_s, u"viewCertificate"_s).when(certificateIssued)}})));
  // The path names no child, so student_name in the subtitle and the detail is what ties a record
  // to one of several children. Dotted paths such as route.name point into a nested route value;
  // if that value changes shape, the title, the trailing field and the field list must all follow.
  rows.push_back(keyed({.key = u"parent/transport"_s,
                        .path = u"/api/erp/transport/mine"_s,
                        .title = u"Transport"_s,
                        .subtitle = u"Your child's route, stop and driver."_s,
                        .titleFields = {u"route.name"_s},
                        .subtitleFields = {u"student_name"_s, u"stop_name"_s},
                        .trailing = field(u"route.vehicle_no|Vehicle"_s),
                        .fields = fieldList(u"student_name|Student; route.name|Route; stop_name|Stop; "
                                            u"route.vehicle_no|Vehicle; route.driver_name|Driver; "
                                            u"route.driver_phone|Driver phone; route.fare|Fare|money"_s),
                        .emptyTitle = u"No transport is assigned to your child."_s}));
  // Uses the same endpoint as holidayCalendarRow() but is written out separately, with its own
  // title, its own fields and no limit in the query. An edit to that helper therefore does not
  // reach parents. The record may carry a single date or a from_date and to_date pair, and the
  // specs cover both forms.
  rows.push_back(keyed({.key = u"parent/calendar"_s,
                        .path = u"/api/erp/holidays"_s,
                        .title = u"Calendar"_s,
                        .subtitle = u"The school's holidays and closures."_s,
                        .titleFields = {u"name"_s, u"title"_s},
                        .subtitleFields = {u"date"_s, u"from_date"_s},
                        .trailing = field(u"type|Type|badge"_s),
                        .fields = fieldList(u"name|Name; date|Date|date; from_date|From|date; to_date|To|date; "
                                            u"type|Type|badge; description|Description"_s),
                        .emptyTitle = u"No holidays published."_s}));
  // One record stands for one marked day, so the date serves as the title. section_name appears in
  // the subtitle alone and is not repeated in the detail.
  rows.push_back(perChild(keyed({.key = u"parent/attendance"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/attendance"_s,
                                 .title = u"Attendance"_s,
                                 .subtitle = u"Every day your child has been marked."_s,
                                 .titleFields = {u"date"_s},
                                 .subtitleFields = {u"section_name"_s, u"marked_by_name"_s},
                                 .trailing = field(u"status|Status|badge"_s),
                                 .fields = fieldList(u"date|Date|date; status|Status|badge; remarks|Remarks; "
                                                     u"marked_by_name|Marked by"_s),
                                 .emptyTitle = u"No attendance has been marked yet."_s})));
  // due_date is used in two ways: the subtitle shows the stored text as it is, while the detail
  // spec gives it the date kind. This is the one row here with the files kind, which marks
  // attachments as something other than plain text.
  rows.push_back(perChild(keyed({.key = u"parent/assignments"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/homework"_s,
                                 .title = u"Assignments"_s,
                                 .subtitle = u"Homework set for your child, and what has gone in."_s,
                                 .titleFields = {u"title"_s},
                                 .subtitleFields = {u"subject"_s, u"task_type"_s, u"due_date"_s},
                                 .trailing = field(u"status|Status|badge"_s),
                                 .fields = fieldList(u"subject|Subject; task_type|Type; due_date|Due|date; "
                                                     u"description|Details; submitted_at|Handed in|date; is_late|Late|bool; "
                                                     u"grade|Grade; feedback|Teacher feedback; "
                                                     u"attachments|Attachments|files; status|Status|badge"_s),
                                 .emptyTitle = u"No homework has been set."_s})));
  // The trailing field is the date of sharing, whereas the student version of this list puts
  // file_type there. The two rows also read different endpoints, so they are maintained
  // separately.
  rows.push_back(perChild(keyed({.key = u"parent/study-material"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/materials"_s,
                                 .title = u"Study Material"_s,
                                 .subtitle = u"Lesson plans and resources your child's teachers have shared."_s,
                                 .titleFields = {u"title"_s},
                                 .subtitleFields = {u"subject_name"_s, u"category"_s, u"file_name"_s},
                                 .trailing = field(u"created_at|Shared|date"_s),
                                 .fields = fieldList(u"subject_name|Subject; category|Category|badge; description|Details; "
                                                     u"file_name|File; file_type|Type; created_at|Shared on|date"_s),
                                 .emptyTitle = u"Nothing has been shared yet."_s})));
  // Marks and maximum are separate number fields and no percentage is worked out: a record with 36
  // out of 40 has 36 as its trailing value and both numbers in the detail. is_absent is its own
  // field, which lets an absence be told apart from a low mark.
  rows.push_back(perChild(keyed({.key = u"parent/grades"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/grades"_s,
                                 .title = u"Grades & Performance"_s,
                                 .subtitle = u"Every mark recorded for your child."_s,
                                 .titleFields = {u"subject_name"_s, u"subject"_s},
                                 .subtitleFields = {u"exam"_s, u"exam_type"_s, u"exam_date"_s},
                                 .trailing = field(u"marks_obtained|Marks|number"_s),
                                 .fields = fieldList(u"exam|Exam; exam_type|Type; exam_date|Date|date; "
                                                     u"marks_obtained|Marks|number; max_marks|Out of|number; "
                                                     u"grade_letter|Grade|badge; is_absent|Absent|bool"_s),
                                 .emptyTitle = u"No marks have been published yet."_s})));
  // The totals here belong to an exam as a whole, while parent/grades lists marks by subject.
  // results_published is a yes or no value and result_status a badge, so the two can be read
  // independently.
  rows.push_back(perChild(keyed({.key = u"parent/exams"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/exams"_s,
                                 .title = u"Exams & Report Cards"_s,
                                 .subtitle = u"Your child's exam schedule, and results once they are published."_s,
                                 .titleFields = {u"name"_s, u"title"_s},
                                 .subtitleFields = {u"exam_type"_s, u"start_date"_s, u"end_date"_s},
                                 .trailing = field(u"result_status|Result|badge"_s),
                                 .fields = fieldList(u"exam_type|Type; start_date|Starts|date; end_date|Ends|date; "
                                                     u"total_marks|Total|number; total_max|Out of|number; "
                                                     u"results_published|Results published|bool; result_status|Result|badge"_s),
                                 .emptyTitle = u"No exams have been scheduled."_s})));
  // start_time and end_time carry no kind, because a time of day such as 09:30 is not a calendar
  // date and the date kind would not fit it.
  rows.push_back(perChild(keyed({.key = u"parent/timetable"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/timetable"_s,
                                 .title = u"Timetable"_s,
                                 .subtitle = u"Your child's periods."_s,
                                 .titleFields = {u"subject_name"_s, u"subject"_s},
                                 .subtitleFields = {u"day_of_week"_s, u"teacher_name"_s, u"start_time"_s},
                                 .trailing = field(u"period_no|Period|number"_s),
                                 .fields = fieldList(u"day_of_week|Day; period_no|Period|number; start_time|Starts; "
                                                     u"end_time|Ends; teacher_name|Teacher; room|Room"_s),
                                 .emptyTitle = u"No timetable has been published."_s})));
  // Reads the same endpoint as parent/certificates, so a change to that record has to be followed
  // in both rows. This one puts the issue date in the trailing place, adds remarks and has no row
  // action.
  rows.push_back(perChild(keyed({.key = u"parent/documents"_s,
                                 .path = u"/api/erp/guardians/me/children/{child}/certificates"_s,
                                 .title = u"Documents"_s,
                                 .subtitle = u"Certificates issued to your child."_s,
                                 .titleFields = {u"cert_type"_s, u"title"_s},
                                 .subtitleFields = {u"certificate_no"_s, u"status"_s},
                                 .trailing = field(u"issued_date|Issued|date"_s),
                                 .fields = fieldList(u"cert_type|Certificate; certificate_no|Number; status|Status|badge; "
                                                     u"request_date|Requested|date; issued_date|Issued|date; remarks|Remarks"_s),
                                 .emptyTitle = u"No certificates have been issued yet."_s})));
  // This is the collection that the {child} paths sit beneath. It lists the children themselves,
  // so it cannot depend on one being chosen and stays outside perChild().
  rows.push_back(keyed({.key = u"parent/my-children"_s,
                        .path = u"/api/erp/guardians/me/children"_s,
                        .title = u"My Children"_s,
                        .subtitle = u"The children linked to you."_s,
                        .titleFields = {u"first_name"_s, u"last_name"_s},
                        .subtitleFields = {u"admission_no"_s, u"roll_no"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"admission_no|Admission no.; roll_no|Roll no.; gender|Gender; "
                                            u"date_of_birth|Date of birth|date; status|Status|badge"_s),
                        .emptyTitle = u"No children linked to this account."_s}));
  rows.push_back(familyAnnouncementsRow(u"parent/announcements"_s));
  // The placeholder here is {childSection}, placed in the query and not in the path, because
  // courses are looked up by section. It still varies with the child, hence the perChild()
  // wrapper.
  rows.push_back(perChild(keyed({.key = u"parent/courses"_s,
                                 .path = u"/api/lms/courses?section_id={childSection}"_s,
                                 .title = u"Courses"_s,
                                 .subtitle = u"What your child is learning."_s,
                                 .titleFields = {u"title"_s},
                                 .subtitleFields = {u"description"_s},
                                 .trailing = field(u"status|Status|badge"_s),
                                 .fields = fieldList(u"description|Description; status|Status|badge"_s),
                                 .emptyTitle = u"No courses yet — they appear once teachers publish them."_s})));
  // One request covers all the account's children, so student_name leads the subtitle. The student
  // list reads the same endpoint without that field but adds cancelled_reason. The buttons come
  // from meetingActions(), which keeps both lists alike.
  rows.push_back(keyed({.key = u"parent/meetings"_s,
                        .path = u"/api/erp/ptm/meetings/mine"_s,
                        .title = u"Meetings / PTM"_s,
                        .subtitle = u"Parent-teacher meetings for your children."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"student_name"_s, u"scheduled_at"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"student_name|Student; meeting_type|Type; scheduled_at|When|date; "
                                            u"duration_mins|Minutes|number; mode|Mode|code; location|Location; "
                                            u"meeting_url|Link; topic|Topic; status|Status|badge; notes|Notes"_s),
                        .emptyTitle = u"No meetings scheduled."_s,
                        .rowActions = meetingActions()}));
  return rows;
}

} // namespace kavrel::datasets
