/*
 * Builds the table of dataset configs for the general school screens: leave, transport, website,
 * staff, certificates, homework, exams and others. generalRows pushes its own rows first, then
 * appends those of peopleAndOfficeRows, so callers get one vector in a fixed order. A row ties a
 * screen key to an API path, the fields to show and the actions offered, with the behaviour given
 * as function names that are stored here and not called. Field lists are written as compact text
 * and parsed by field and fieldList while the table is built, so a slip in that text shows up at
 * run time, not at compile time.
 */
#include "core/records/dataset_rows.h"

#include "core/forms/course_forms.h"
#include "core/forms/exam_form_rules.h"
#include "core/forms/exam_forms.h"
#include "core/forms/health_form_rules.h"
#include "core/forms/health_forms.h"
#include "core/forms/leave_form_rules.h"
#include "core/forms/leave_forms.h"
#include "core/forms/row_actions.h"
#include "core/forms/staff_forms.h"
#include "core/forms/transport_forms.h"
#include "core/forms/website_form_rules.h"
#include "core/forms/website_forms.h"

namespace kavrel::datasets {

namespace {

// Adapts the plain helper staffContactCopy to the coroutine signature that run expects, which is
// why the API parameter is unnamed and unused. It returns just the message to show; the text to
// copy comes from the lambda given to copies() in the staff row. Taking row by value lets the
// coroutine frame own its data.
QCoro::Task<QString> copyContact(KavrelApi &, Json row) { co_return staffContactCopy(row).message; }

// Works on its own copy and touches one flag, so it can wrap keyed() or be wrapped by it with the
// same result. It is used for the homework and exam rows.
DatasetConfig withClassFilter(DatasetConfig config) {
  config.classFilter = true;
  return config;
}

// The records kept on a student's file (health and medical room).
DatasetConfig studentRecordRow(const QString &key, const QString &kind, const QString &title,
                               const QString &subtitle, const QString &what, const QString &empty) {
  // The key serves twice: keyed() takes href from it, and createForm is the key plus "/new", so
  // "/medical-room" leads to "/medical-room/new". The kind is appended to the query string as it
  // stands and therefore has to be plain URL text. The what argument becomes the label of the
  // title field: "Visit" makes the spec start "title|Visit; category|Category". It must not
  // contain ';' or '|', because fieldList and field would split it there.
  return keyed({.key = key,
                .path = u"/api/erp/student-records?kind="_s + kind,
                .title = title,
                .subtitle = subtitle,
                .titleFields = {u"student_name"_s},
                .subtitleFields = {u"title"_s, u"category"_s},
                .trailing = field(u"occurred_on|On|date"_s),
                .fields = fieldList(u"title|"_s + what + u"; category|Category; occurred_on|On|date; note|Note"_s),
                .emptyTitle = empty,
                .createForm = key + u"/new"_s,
                .rowActions = {run(u"Delete"_s, u"_deleteStudentRecord"_s, deleteStudentRecordRow)
                                   .destructive()
                                   .confirm(u"It is removed from the student's file."_s)}});
}

// Declared ahead because generalRows calls it before the definition further down. Both unnamed
// namespace blocks are the same namespace within one source file, so this declaration and that
// definition name one function; moving either out of its block would break the match.
std::vector<DatasetConfig> peopleAndOfficeRows();

} // namespace

// Returns a newly built vector on each call, with nothing cached or shared between calls. A new
// general row belongs before the final append if it is to stay ahead of the people and office
// rows.
std::vector<DatasetConfig> generalRows() {
  std::vector<DatasetConfig> rows;
  // Designated initialisers must follow the order in which DatasetConfig declares its members, so
  // a new setting has to be slotted in at its place, as .emptyTitle before .rowActions here. href
  // is left out because keyed() fills it. Title and subtitle lists hold bare names, while trailing
  // and fields use the spec text with a label and an optional kind. Approve and Reject share the
  // condition isPendingLeave, so they apply to the same requests; only Reject is marked
  // destructive.
  rows.push_back(keyed({.key = u"/leave"_s,
                        .path = u"/api/erp/hr/leave"_s,
                        .title = u"Employee Leave"_s,
                        .subtitle = u"Every leave request, and where it stands."_s,
                        .titleFields = {u"leave_type"_s},
                        .subtitleFields = {u"from_date"_s, u"to_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"leave_type|Type; from_date|From|date; to_date|To|date; days|Days|number; "
                                            u"reason|Reason; status|Status|badge; decided_at|Decided|date"_s),
                        .emptyTitle = u"No leave requests."_s,
                        .rowActions = {run(u"Approve"_s, u"_approveLeave"_s, forms::approveLeave).when(forms::isPendingLeave),
                                       run(u"Reject"_s, u"_rejectLeave"_s, forms::rejectLeave)
                                           .destructive()
                                           .when(forms::isPendingLeave)}}));
  // Adjacent string pieces are joined before fieldList sees them, so the "; " at the end of a
  // piece is what separates two fields. Without it after "installments|Installments|number", the
  // text would run on as "numbermonthly_emi|Monthly EMI|money"; field would then take
  // "numbermonthly_emi" as the kind and ignore the rest, and the monthly_emi field would vanish
  // without an error.
  rows.push_back(keyed({.key = u"/employee-salary/create-loan"_s,
                        .path = u"/api/erp/hr/loans"_s,
                        .title = u"Staff Loans"_s,
                        .subtitle = u"Requested, approved and running loans."_s,
                        .titleFields = {u"staff_name"_s},
                        .subtitleFields = {u"employee_no"_s, u"reason"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"employee_no|Employee no.; amount|Amount|money; installments|Installments|number; "
                                            u"monthly_emi|Monthly EMI|money; reason|Reason; status|Status|badge; "
                                            u"requested_at|Requested|date; approved_at|Approved|date; notes|Notes"_s),
                        .emptyTitle = u"No loans requested."_s,
                        .createForm = u"/employee-salary/create-loan/new"_s}));
  // createForm is "/transport/route/new", not the key plus "/new", so it cannot be derived from
  // the key. "Assign student" is a screen action and carries no coroutine, just the callback name
  // "_assignScreen". "Delete route" does its work in forms::deleteRoute and asks first, since
  // students on the route are affected. The trailing spec "fare|Fare|money" splits into name,
  // label and the kind money.
  rows.push_back(keyed({.key = u"/transport"_s,
                        .path = u"/api/erp/transport/routes"_s,
                        .title = u"Routes & Assignments"_s,
                        .subtitle = u"Bus routes, their vehicle and their driver."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"vehicle_no"_s, u"driver_name"_s},
                        .trailing = field(u"fare|Fare|money"_s),
                        .fields = fieldList(u"vehicle_no|Vehicle; driver_name|Driver; driver_phone|Driver phone; "
                                            u"fare|Fare|money; is_active|Active|bool"_s),
                        .emptyTitle = u"No routes configured."_s,
                        .createForm = u"/transport/route/new"_s,
                        .rowActions = {screen(u"Assign student"_s, u"_assignScreen"_s),
                                       run(u"Delete route"_s, u"_deleteRoute"_s, forms::deleteRoute)
                                           .destructive()
                                           .confirm(u"This unassigns its students."_s)}}));
  // Shares the vehicle and driver fields with the "/transport" row but reads a different endpoint,
  // so a change to those labels has to be made in both places. There is no create form, and the
  // one action opens a screen for recording a position.
  rows.push_back(keyed({.key = u"/tracking"_s,
                        .path = u"/api/erp/transport/tracking"_s,
                        .title = u"Bus Tracking"_s,
                        .subtitle = u"Where each route stands, by its last ping."_s,
                        .titleFields = {u"route_name"_s},
                        .subtitleFields = {u"vehicle_no"_s, u"driver_name"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"vehicle_no|Vehicle; driver_name|Driver; driver_phone|Driver phone; "
                                            u"students|Students aboard|number; stops|Stops|number; status|Status|badge; "
                                            u"minutes_since_ping|Minutes since ping|number; is_active|Active|bool"_s),
                        .emptyTitle = u"No routes are being tracked."_s,
                        .rowActions = {screen(u"Record a position"_s, u"_pingScreen"_s)}}));
  // The query string is part of path and does not reach href, which comes from the key alone. No
  // sort is set in this config, so the "newest first" of the subtitle rests on the order in which
  // the endpoint returns its rows. is_pinned appears twice on purpose: beside the title as the
  // trailing value and again in the full field list.
  rows.push_back(keyed({.key = u"/communication/notice-board"_s,
                        .path = u"/api/comm/announcements?limit=100"_s,
                        .title = u"Notice Board"_s,
                        .subtitle = u"Everything published, newest first."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"audience_type"_s, u"starts_on"_s},
                        .trailing = field(u"is_pinned|Pinned|bool"_s),
                        .fields = fieldList(u"body|Notice; audience_type|Audience|code; audience_value|Audience detail; "
                                            u"starts_on|From|date; ends_on|Until|date; is_pinned|Pinned|bool; "
                                            u"created_at|Published|date"_s),
                        .emptyTitle = u"Nothing published."_s,
                        .createForm = u"/communication/notice-board/new"_s}));
  // The trailing label is the short "Rating", while the detail list spells out "Rating out of 5"
  // for the same value. Both actions use the condition isNewFeedback, so they are offered for the
  // same entries. Neither is marked destructive or asks for confirmation.
  rows.push_back(keyed({.key = u"/teacher-feedback"_s,
                        .path = u"/api/comm/teacher-feedback"_s,
                        .title = u"Teacher Feedback"_s,
                        .subtitle = u"What parents and students have said."_s,
                        .titleFields = {u"category"_s},
                        .subtitleFields = {u"submitter_role"_s},
                        .trailing = field(u"rating|Rating|number"_s),
                        .fields = fieldList(u"rating|Rating out of 5|number; category|Category; comment|Comment; "
                                            u"submitter_role|From; status|Status|badge; reviewed_at|Reviewed|date; "
                                            u"created_at|Submitted|date"_s),
                        .emptyTitle = u"No feedback submitted."_s,
                        .rowActions = {run(u"Mark reviewed"_s, u"_markFeedbackReviewed"_s, forms::markFeedbackReviewed)
                                           .when(forms::isNewFeedback),
                                       run(u"Dismiss"_s, u"_dismissFeedback"_s, forms::dismissFeedback)
                                           .when(forms::isNewFeedback)}}));
  // editForm and editPrefill go together: one names the form, the other is the function that
  // supplies its starting values from a page. The two move actions are limited by isTopLevelPage,
  // so sub-pages do not get them. Delete has no such condition, and its confirmation text has to
  // mention sub-pages because they go with the parent.
  rows.push_back(keyed({.key = u"/website/pages"_s,
                        .path = u"/api/erp/site/pages"_s,
                        .title = u"Website Pages"_s,
                        .subtitle = u"Every page on the school site."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"path"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"path|Path; nav_label|Nav label; status|Status|badge; is_home|Home page|bool; "
                                            u"show_in_nav|In navigation|bool; "
                                            u"has_unpublished_changes|Unpublished changes|bool; updated_at|Updated|date"_s),
                        .emptyTitle = u"The site has no pages."_s,
                        .createForm = u"/website/pages/new"_s,
                        .editForm = u"/website/pages/edit"_s,
                        .editPrefill = forms::websitePageEditPrefill,
                        .rowActions = {run(u"Move up the menu"_s, u"_moveSitePageUp"_s, forms::moveSitePageUp)
                                           .when(forms::isTopLevelPage),
                                       run(u"Move down the menu"_s, u"_moveSitePageDown"_s, forms::moveSitePageDown)
                                           .when(forms::isTopLevelPage),
                                       run(u"Delete page"_s, u"_deleteSitePage"_s, forms::deleteSitePage)
                                           .destructive()
                                           .confirm(u"Any sub-pages are deleted too. This cannot be undone."_s)}}));
  // Confirmation and the destructive mark are independent settings: applying a template asks first
  // but is not styled as a deletion. The confirmation is two adjacent pieces that join into one
  // string, so the space after "it" at the end of the first piece is needed to keep the words
  // apart. No create or edit form is set, so templates are only picked here.
  rows.push_back(keyed({.key = u"/website/templates"_s,
                        .path = u"/api/erp/site/templates"_s,
                        .title = u"Website Templates"_s,
                        .subtitle = u"Starting points for the school site."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"best_for"_s},
                        .trailing = field(u"section_count|Sections|number"_s),
                        .fields = fieldList(u"description|Description; best_for|Best for; accent|Accent; "
                                            u"section_count|Sections|number; bilingual|Bilingual|bool"_s),
                        .emptyTitle = u"No templates available."_s,
                        .rowActions = {run(u"Use this template"_s, u"_useTemplate"_s, forms::useTemplate)
                                           .confirm(u"Switching template never changes your content — only how it "
                                                    u"looks. Visitors see it once you publish."_s)}}));
  // A display-only row: no form and no actions are given, so those members keep their defaults.
  // "is_default" is labelled "Default" beside the title and "Default scheme" in the details, where
  // there is more room.
  rows.push_back(keyed({.key = u"/setup/grading"_s,
                        .path = u"/api/erp/grading-schemes"_s,
                        .title = u"Grading Schemes"_s,
                        .subtitle = u"The bands results are graded against."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"description"_s},
                        .trailing = field(u"is_default|Default|bool"_s),
                        .fields = fieldList(u"description|Description; is_default|Default scheme|bool; is_enabled|Enabled|bool"_s),
                        .emptyTitle = u"No grading scheme defined."_s}));
  // Here key and kind share a word, giving the path "/api/erp/student-records?kind=healthcare" and
  // the create form "/healthcare/new". The first detail field is labelled "Record".
  rows.push_back(studentRecordRow(u"/healthcare"_s, u"healthcare"_s, u"Healthcare"_s,
                                  u"Student health profiles, vaccinations and conditions."_s, u"Record"_s,
                                  u"No health records yet."_s));
  // Key and kind differ here: the screen is "/medical-room" but the endpoint is asked for kind
  // "medical". Using one for the other would change the route or the records requested. Both
  // record rows share one endpoint and one delete function, and the kind alone tells their lists
  // apart.
  rows.push_back(studentRecordRow(u"/medical-room"_s, u"medical"_s, u"Medical Room"_s,
                                  u"Log medical-room visits and first aid given."_s, u"Visit"_s,
                                  u"No medical-room visits logged."_s));
  // The title is named in titleFields and not repeated in the field list. Description and status
  // do appear in both the summary and the details.
  rows.push_back(keyed({.key = u"/courses"_s,
                        .path = u"/api/lms/courses"_s,
                        .title = u"Courses"_s,
                        .subtitle = u"Courses running this session."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"description"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"description|Description; status|Status|badge"_s),
                        .emptyTitle = u"No courses."_s}));
  // Despite the key, this row lists sections and reads the sections endpoint; the classes
  // themselves are under "/academics/class". subtitleFields is left at its default, so the summary
  // has just the name and the seat count. That count is labelled "Seats" there and "Capacity" in
  // the details.
  rows.push_back(keyed({.key = u"/setup/classes"_s,
                        .path = u"/api/erp/sections?limit=100"_s,
                        .title = u"Sections"_s,
                        .subtitle = u"Every section, and how many it holds."_s,
                        .titleFields = {u"name"_s},
                        .trailing = field(u"capacity|Seats|number"_s),
                        .fields = fieldList(u"capacity|Capacity|number"_s),
                        .emptyTitle = u"No sections defined."_s}));
  // class_date is given the kind date, but start_time, end_time and manual_link have two-part
  // specs, so field() leaves their kind at the default of DatasetField. Giving the times a date
  // kind would ask for them to be treated like class_date.
  rows.push_back(keyed({.key = u"/setup/online-class"_s,
                        .path = u"/api/erp/online-classes"_s,
                        .title = u"Online Classes"_s,
                        .subtitle = u"Scheduled online sessions."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"class_name"_s, u"section_name"_s},
                        .trailing = field(u"zoom_status|Status|badge"_s),
                        .fields = fieldList(u"subject_name|Subject; teacher_name|Teacher; class_date|Date|date; "
                                            u"start_time|Starts; end_time|Ends; zoom_status|Status|badge; manual_link|Link"_s),
                        .emptyTitle = u"No online classes scheduled."_s}));
  // Two title fields are listed because the name comes in two parts, first name before last name.
  // No trailing value is set. Phone and relation are in the subtitle as well as in the details, so
  // the way to reach a guardian shows without opening the record.
  rows.push_back(keyed({.key = u"/students/pickup-id"_s,
                        .path = u"/api/erp/guardians?limit=100"_s,
                        .title = u"Guardians"_s,
                        .subtitle = u"Who may collect a child, and how to reach them."_s,
                        .titleFields = {u"first_name"_s, u"last_name"_s},
                        .subtitleFields = {u"relation"_s, u"phone"_s},
                        .fields = fieldList(u"relation|Relation; phone|Phone; email|Email"_s),
                        .emptyTitle = u"No guardians on record."_s}));
  // Gives no create form, edit form or row action, so this config offers no way to change an
  // entry. As with the notice board, the promised newest-first order has to come from the
  // endpoint.
  rows.push_back(keyed({.key = u"/audit"_s,
                        .path = u"/api/erp/audit?limit=100"_s,
                        .title = u"Audit Log"_s,
                        .subtitle = u"Who changed what, newest first."_s,
                        .titleFields = {u"action"_s},
                        .subtitleFields = {u"summary"_s},
                        .trailing = field(u"created_at|When|date"_s),
                        .fields = fieldList(u"action|Action; summary|Summary; actor_email|Actor; entity_type|Entity; "
                                            u"entity_id|Entity ID; created_at|When|date"_s),
                        .emptyTitle = u"No audit events recorded yet."_s}));
  // The second batch is held in a named vector because begin() and end() in the next statement
  // must refer to the same object; calling the function twice there would give iterators into two
  // different vectors.
  std::vector<DatasetConfig> more = peopleAndOfficeRows();
  // Move iterators let the configs, with their strings and stored functions, be moved instead of
  // copied where the type allows it. The order within the batch is kept: 16 rows from above plus
  // 12 from the batch give 28. The elements of more must not be read after this, as they have been
  // moved from.
  rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  return rows;
}

namespace {

// Supplies the second half of the table, and the order of the pushes here is the order in the
// final vector, directly after the audit row. It shares no state with generalRows, so rows can be
// moved from one function to the other as long as the change in position is acceptable.
std::vector<DatasetConfig> peopleAndOfficeRows() {
  std::vector<DatasetConfig> rows;
  // Dotted names such as "profile.role" pass through field() whole, since only ';' and '|' split
  // the text. The facets use the same parser with two-part specs, so their kind stays at its
  // default. Both password actions depend on staffHasLogin, as they make sense only for an
  // employee with an account; "Login details" has no such condition. "Mark inactive" and "Mark
  // active" test separate predicates, which have to stay opposites for one of them to fit each
  // employee. "Mark inactive" is also the alternative that the delete confirmation points to, so
  // renaming it means editing that text too.
  rows.push_back(keyed(
      {.key = u"/staff"_s,
       .path = u"/api/erp/staff?limit=100"_s,
       .title = u"Employee Search"_s,
       .subtitle = u"Every employee on the roll."_s,
       .titleFields = {u"first_name"_s, u"last_name"_s},
       .subtitleFields = {u"designation"_s, u"employee_no"_s},
       .trailing = field(u"status|Status|badge"_s),
       .fields = fieldList(
           u"profile.photoUrl|Photo|photo; employee_no|Employee no.; designation|Designation; profile.role|Role; "
           u"profile.department|Department; email|Email; phone|Phone; profile.gender|Gender; "
           u"profile.dob|Date of birth|date; profile.bloodGroup|Blood group; profile.fatherName|Father's name; "
           u"profile.husbandName|Spouse's name; profile.qualification|Qualification; "
           u"profile.experience|Experience (years); profile.joiningDate|Joined|date; profile.reportingTo|Reporting to; "
           u"profile.address|Address; profile.documents|Documents|files; status|Status|badge"_s),
       .emptyTitle = u"No employees on the roll."_s,
       .createForm = u"/staff/add"_s,
       .editForm = u"/staff/edit"_s,
       .editPrefill = staffEditPrefill,
       .rowActions =
           {run(u"Login details"_s, u"_staffLogin"_s, staffLogin).result(),
            run(u"Copy contact"_s, u"_staffCopyContact"_s, copyContact).copies([](const Json &row) {
              // Calls the same helper as copyContact, this time for the text to copy. As both
              // start from one helper, the message shown and the text copied stay in step when the
              // contact format changes.
              return staffContactCopy(row).copied;
            }),
            run(u"Generate new password"_s, u"_staffNewPassword"_s, staffNewPassword)
                .result()
                .confirm(u"Their current password stops working, and a new one is shown here once to share with them."_s)
                .when(staffHasLogin),
            run(u"Send reset email"_s, u"_staffResetEmail"_s, staffResetEmail).when(staffHasLogin),
            run(u"Mark inactive"_s, u"_staffInactive"_s, staffMarkInactive).when(rowIsActive),
            run(u"Mark active"_s, u"_staffActive"_s, staffMarkActive).when(rowIsInactive),
            run(u"Delete employee"_s, u"_staffDelete"_s, staffDelete)
                .destructive()
                .confirm(u"This erases the employee, their login and their leave, payslips and loans. Sections, "
                         u"timetable and homework they were on are kept, with the teacher unassigned. This cannot be "
                         u"undone — to keep the record, use Mark inactive."_s),
            open(u"Print ID card"_s, u"_printOne"_s)},
       .kpis = {{.label = u"Total Staff"_s, .value = staffKpiTotal},
                {.label = u"Teachers"_s, .value = staffKpiTeachers},
                {.label = u"Non-Teaching Staff"_s, .value = staffKpiNonTeaching},
                {.label = u"Administrators"_s, .value = staffKpiAdmins},
                {.label = u"Active"_s, .value = staffKpiActive}},
       .facets = fieldList(u"profile.role|Role; status|Status; profile.department|Department"_s),
       .selectionActions = {{u"Print ID Cards"_s, {}, u"_printSelected"_s}}}));
  // is_current and is_enabled are separate flags, shown as "Current session" and "Selectable", so
  // a year can be selectable without being the current one. The start and end dates in the
  // subtitle are bare names; their date kind is stated only in the field list.
  rows.push_back(keyed({.key = u"/academics/session"_s,
                        .path = u"/api/erp/academic-years"_s,
                        .title = u"Sessions"_s,
                        .subtitle = u"Academic years defined for this school."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"start_date"_s, u"end_date"_s},
                        .trailing = field(u"is_current|Current|bool"_s),
                        .fields = fieldList(u"code|Code; start_date|Starts|date; end_date|Ends|date; "
                                            u"is_current|Current session|bool; is_enabled|Selectable|bool; "
                                            u"description|Description"_s),
                        .emptyTitle = u"No academic year defined."_s}));
  // level is the position of a class in the school's sequence, labelled "Seq" beside the name and
  // "Class sequence" in the details. It is a separate value from no_of_sessions, and both have the
  // kind number.
  rows.push_back(keyed({.key = u"/academics/class"_s,
                        .path = u"/api/erp/classes?limit=100"_s,
                        .title = u"Classes"_s,
                        .subtitle = u"The classes this school runs."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"department"_s, u"class_type"_s},
                        .trailing = field(u"level|Seq|number"_s),
                        .fields = fieldList(u"code|Code; level|Class sequence|number; department|Department; "
                                            u"class_type|Type; no_of_sessions|Sessions|number; description|Description; "
                                            u"is_enabled|Enabled|bool"_s),
                        .emptyTitle = u"No classes defined."_s}));
  // sort_order is shown as an ordinary number; naming it in the field list does not sort the rows.
  // The trailing "Marks" is total_marks, which the details list next to passing_marks so that the
  // two can be compared.
  rows.push_back(keyed({.key = u"/academics/subject"_s,
                        .path = u"/api/erp/subjects?limit=100"_s,
                        .title = u"Subjects"_s,
                        .subtitle = u"Subjects taught, and how they are marked."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"code"_s},
                        .trailing = field(u"total_marks|Marks|number"_s),
                        .fields = fieldList(u"code|Code; total_marks|Total marks|number; passing_marks|Passing marks|number; "
                                            u"sort_order|Order|number; is_elective|Elective|bool; is_enabled|Enabled|bool"_s),
                        .emptyTitle = u"No subjects defined."_s}));
  // The "Total" figure has a label but no test, while the other three name a predicate.
  // certificateIssued serves both the "Issued" figure and the condition on "Revoke", so changing
  // what counts as issued alters both. View and Revoke are open actions without a coroutine, which
  // leaves the work to whatever handles their callback names; those names must therefore match the
  // handlers exactly. The tools follow the same idea: a label, an empty middle member and a
  // callback name.
  rows.push_back(keyed(
      {.key = u"/certificates"_s,
       .path = u"/api/erp/certificates?limit=100"_s,
       .title = u"Certificates"_s,
       .subtitle = u"Requested, approved and issued certificates."_s,
       .titleFields = {u"student_name"_s},
       .subtitleFields = {u"cert_type"_s, u"certificate_no"_s},
       .trailing = field(u"status|Status|badge"_s),
       .fields = fieldList(u"certificate_no|Certificate no.; cert_type|Type; adm_no|Admission no.; class_section|Class; "
                           u"request_date|Requested|date; issued_date|Issued|date; status|Status|badge; "
                           u"approved_by|Approved by"_s),
       .emptyTitle = u"No certificates requested."_s,
       .createForm = u"/certificates/new"_s,
       .rowActions = {open(u"View / Print"_s, u"viewCertificate"_s),
                      open(u"Revoke"_s, u"revokeCertificate"_s).destructive().when(certificateIssued)},
       .kpis = {{.label = u"Total"_s},
                {.label = u"Issued"_s, .test = certificateIssued},
                {.label = u"Pending"_s, .test = certificatePending},
                {.label = u"Rejected"_s, .test = certificateRejected}},
       .facets = fieldList(u"cert_type|Type; class_section|Class; status|Status"_s),
       .tools = {{u"Verify certificate"_s, {}, u"verifyCertificate"_s},
                 {u"Summary by type"_s, {}, u"certificateSummary"_s},
                 {u"Bulk issue to a class"_s, {}, u"bulkIssueCertificates"_s},
                 {u"Create template"_s, {}, u"createCertificateTemplate"_s},
                 {u"Upload letterhead"_s, {}, u"uploadCertificateLetterhead"_s}}}));
  // Publish is offered for drafts and Close for published homework, so the usual path is draft,
  // published, closed. Editing is an open action here and not an editForm with a prefill, as it is
  // for staff and exams. The query filters pair a parameter name with a label, a text for no
  // selection and a function that supplies the choices. Those functions are passed without being
  // called, so building the table loads no sessions or subjects. withClassFilter adds the class
  // filter beside these two.
  rows.push_back(withClassFilter(keyed(
      {.key = u"/homework/manage"_s,
       .path = u"/api/erp/homework?limit=100"_s,
       .title = u"Manage Homework"_s,
       .subtitle = u"Every task set, and how far it has been submitted."_s,
       .titleFields = {u"title"_s},
       .subtitleFields = {u"task_type"_s, u"due_date"_s},
       .trailing = field(u"publish_status|Status|badge"_s),
       .fields = fieldList(u"description|Description; task_type|Type|code; assigned_date|Assigned|date; due_date|Due|date; "
                           u"last_submission_date|Last submission|date; max_marks|Max marks|number; "
                           u"total_students|Students|number; submissions_count|Submitted|number; late_count|Late|number; "
                           u"reviewed_count|Reviewed|number; publish_status|Publish status|badge"_s),
       .emptyTitle = u"No homework set yet."_s,
       .rowActions = {open(u"Edit title / due date"_s, u"_editHomework"_s),
                      screen(u"View & mark submissions"_s, u"_openSubmissions"_s),
                      run(u"Publish"_s, u"_publishHomework"_s, publishHomework).when(homeworkIsDraft),
                      run(u"Close"_s, u"_closeHomework"_s, closeHomework).when(homeworkIsPublished),
                      run(u"Delete"_s, u"_deleteHomework"_s, deleteHomework).destructive().confirm(u"Submissions for it are deleted too."_s)},
       .queryFilters = {{u"academic_year_id"_s, u"Session"_s, u"All sessions"_s, homeworkSessionChoices},
                        {u"subject_id"_s, u"Subject"_s, u"All subjects"_s, homeworkSubjectChoices}}})));
  // Lists titles and not single copies: total_copies is how many are held and available_copies how
  // many are free. With 5 held and 2 on loan, the trailing "Free" would read 2. Lending is not
  // started from here, as the row has no actions.
  rows.push_back(keyed({.key = u"/library/catalog"_s,
                        .path = u"/api/erp/lib/books?limit=100"_s,
                        .title = u"Book Catalog"_s,
                        .subtitle = u"Every title held, and how many are on the shelf."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"author"_s, u"category"_s},
                        .trailing = field(u"available_copies|Free|number"_s),
                        .fields = fieldList(u"author|Author; isbn|ISBN; category|Category; total_copies|Total copies|number; "
                                            u"available_copies|Available|number"_s),
                        .emptyTitle = u"No books in the catalog."_s}));
  // The key "/library" is the list of loans, while the books are under "/library/catalog", so the
  // shorter key is not a parent listing of the longer one. fine_amount has the kind money, and the
  // status badge sits beside the student's name.
  rows.push_back(keyed({.key = u"/library"_s,
                        .path = u"/api/erp/lib/loans?limit=100"_s,
                        .title = u"Library Loans"_s,
                        .subtitle = u"What is out, what is overdue, what it has cost."_s,
                        .titleFields = {u"student_name"_s},
                        .subtitleFields = {u"due_date"_s},
                        .trailing = field(u"status|Status|badge"_s),
                        .fields = fieldList(u"issued_at|Issued|date; due_date|Due|date; returned_at|Returned|date; "
                                            u"fine_amount|Fine|money; status|Status|badge"_s),
                        .emptyTitle = u"Nothing is on loan."_s}));
  // Planner entries are holiday records: the list reads the holidays endpoint and the delete
  // action is forms::deleteHoliday, so removing an entry here removes that record. The trailing
  // "Date" is the start, repeated as "Starts" in the details next to end_date. createLabel
  // replaces the default wording for the create button, and no other row spelled out here sets it.
  rows.push_back(keyed({.key = u"/planner"_s,
                        .path = u"/api/erp/holidays?limit=100"_s,
                        .title = u"Planner"_s,
                        .subtitle = u"Events and holidays on the school calendar."_s,
                        .titleFields = {u"name"_s},
                        .subtitleFields = {u"type"_s, u"end_date"_s},
                        .trailing = field(u"date|Date|date"_s),
                        .fields = fieldList(u"date|Starts|date; end_date|Ends|date; type|Type; description|Description"_s),
                        .emptyTitle = u"Nothing on the calendar."_s,
                        .createLabel = u"Add entry"_s,
                        .createForm = u"/planner/new"_s,
                        .rowActions = {run(u"Delete"_s, u"_deleteHoliday"_s, forms::deleteHoliday)
                                           .destructive()
                                           .confirm(u"Remove this entry from the calendar?"_s)}}));
  // The one row that is neither wrapped in keyed() here nor made by studentRecordRow.
  // holidayCalendarRow gets just the key and returns the complete config, so href and all the rest
  // have to come from it.
  rows.push_back(holidayCalendarRow(u"/holiday/calendar"_s));
  // One row stands for a whole month's run, with the month as its title and the net total as its
  // trailing value. The create form is "/employee-salary/create-payment", a sibling of the key and
  // not the key plus "/new". Individual payslips, and marking them as paid, are reached through
  // the screen action.
  rows.push_back(keyed({.key = u"/employee-salary/payment-process"_s,
                        .path = u"/api/erp/hr/payroll/runs"_s,
                        .title = u"Payroll Runs"_s,
                        .subtitle = u"Each month processed, and what it paid out."_s,
                        .titleFields = {u"month"_s},
                        .subtitleFields = {u"status"_s},
                        .trailing = field(u"total_net|Net|money"_s),
                        .fields = fieldList(u"status|Status|badge; total_net|Net paid|money; staff_count|Employees|number; "
                                            u"notes|Notes; created_at|Run on|date"_s),
                        .emptyTitle = u"No payroll has been run."_s,
                        .createForm = u"/employee-salary/create-payment"_s,
                        .rowActions = {screen(u"Payslips & mark paid"_s, u"_openPayslips"_s)}}));
  // marks_status and result_status are separate badges, since marks entry and the result each have
  // their own state; only the result is shown beside the name. Disable and Enable are guarded by
  // examEnabled and examDisabled, so the action offered follows the exam's current state. The
  // create and edit forms are both spelled out from the key, so changing the key means changing
  // these two strings as well. No delete action is given: an exam can be switched off here but not
  // removed.
  rows.push_back(withClassFilter(keyed(
      {.key = u"/exam-management/manage-exam"_s,
       .path = u"/api/erp/exams?limit=100"_s,
       .title = u"Manage Exams"_s,
       .subtitle = u"Every exam defined for this session."_s,
       .titleFields = {u"name"_s},
       .subtitleFields = {u"exam_type"_s, u"exam_term"_s},
       .trailing = field(u"result_status|Result|badge"_s),
       .fields = fieldList(u"exam_type|Type; exam_term|Term; hall_plan|Hall plan; is_enabled|Enabled|bool; "
                           u"subject_scope|Subject scope; start_date|Starts|date; end_date|Ends|date; "
                           u"marks_status|Marks|badge; result_status|Result|badge; pass_pct|Pass %|number; "
                           u"total_students|Students|number; paper_count|Papers|number; published_at|Published|date; "
                           u"instructions|Instructions"_s),
       .emptyTitle = u"No exams defined."_s,
       .createForm = u"/exam-management/manage-exam/new"_s,
       .editForm = u"/exam-management/manage-exam/edit"_s,
       .editPrefill = forms::classYearExamEditPrefill,
       .rowActions = {run(u"Disable"_s, u"_disableExam"_s, forms::disableExam).when(forms::examEnabled),
                      run(u"Enable"_s, u"_enableExam"_s, forms::enableExam).when(forms::examDisabled)}})));
  return rows;
}

} // namespace

} // namespace kavrel::datasets
