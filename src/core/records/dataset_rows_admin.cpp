/*
 * Builds the catalogue entries for the platform's student, staff and billing lists and for the
 * principal's student list. Each entry is data: the request path, the fields to show, and the
 * actions with their callback names, bodies and visibility tests. keyed fills in the href from the
 * key, and datasetCatalogue collects the finished vectors. The designated initialisers must follow
 * the member order of DatasetConfig, or the code does not compile.
 */
#include "core/records/dataset_rows.h"

#include "core/forms/row_actions.h"
#include "core/forms/student_forms.h"

namespace kavrel::datasets {

namespace {
// Takes the configuration by value and returns it changed, so it can wrap keyed(…) within one
// expression.
DatasetConfig acrossSchools(DatasetConfig config) {
  config.allSchools = true;
  return config;
}
} // namespace

// The order of the push_backs is the order in the catalogue. Paths here carry their own
// "limit=100", so datasetListPath adds no second one and joins further parts with "&".
std::vector<DatasetConfig> platformRows() {
  std::vector<DatasetConfig> rows;
  // The two screen actions carry only a callback name, which must resolve in the registry; the
  // delete action also brings its body, platformDeleteStudent. That body answers with the name and
  // "deactivated", in line with the confirm text, which promises that the record is kept. Name
  // parts come from titleFields, so a missing last name leaves just the first.
  rows.push_back(acrossSchools(keyed(
      {.key = u"superadmin/students"_s,
       .path = u"/api/erp/students?limit=100"_s,
       .title = u"Students"_s,
       .subtitle = u"Every student on the platform, across all schools."_s,
       .titleFields = {u"first_name"_s, u"last_name"_s},
       .subtitleFields = {u"school_name"_s, u"admission_no"_s},
       .trailing = field(u"status|Status|badge"_s),
       .fields = fieldList(u"school_name|School; admission_no|Admission No; roll_no|Roll No; gender|Gender; "
                           u"date_of_birth|Date of Birth|date; status|Status|badge; user_id|Login linked"_s),
       .emptyTitle = u"No students on the platform."_s,
       .createLabel = u"Add Student"_s,
       .createScreen = u"platformStudentCreate"_s,
       .rowActions = {screen(u"View full record"_s, u"_studentDetail"_s), screen(u"Edit student"_s, u"_studentEdit"_s),
                      run(u"Delete student"_s, u"_deleteStudent"_s, platformDeleteStudent)
                          .destructive()
                          .confirm(u"Their login is removed and the record is marked inactive. Their record and all "
                                   u"history — attendance, marks, fees, documents, guardians — are kept."_s)}})));
  // Built like the student entry, with platformDeleteStaff as the delete body. `designation` is
  // both a subtitle and a field; only titleFields are left out of the export, so it keeps its own
  // column there.
  rows.push_back(acrossSchools(keyed(
      {.key = u"superadmin/staff"_s,
       .path = u"/api/erp/staff?limit=100"_s,
       .title = u"Staff"_s,
       .subtitle = u"Every employee on the platform, across all schools."_s,
       .titleFields = {u"first_name"_s, u"last_name"_s},
       .subtitleFields = {u"school_name"_s, u"designation"_s},
       .trailing = field(u"status|Status|badge"_s),
       .fields = fieldList(u"school_name|School; employee_no|Employee no.; designation|Designation; email|Email; "
                           u"phone|Phone; status|Status|badge"_s),
       .emptyTitle = u"No employees on the platform."_s,
       .createLabel = u"Add Staff"_s,
       .createScreen = u"platformStaffCreate"_s,
       .rowActions = {screen(u"View full record"_s, u"_staffDetail"_s), screen(u"Edit staff"_s, u"_staffEdit"_s),
                      run(u"Delete staff"_s, u"_deleteStaff"_s, platformDeleteStaff)
                          .destructive()
                          .confirm(u"Their login is removed and the record is marked inactive. Their history is kept."_s)}})));
  // A list for reading: without createForm and createScreen canCreate() is false, and there are no
  // row actions. As "title" is the record's name, the export drops its "Invoice" column and has
  // seven: Name, Student, Amount, Paid, Status, Due and Raised.
  rows.push_back(keyed({.key = u"superadmin/billing"_s,
                        .path = u"/api/payments/invoices?limit=100"_s,
                        .title = u"Billing"_s,
                        .subtitle = u"Every invoice raised on the platform, across all schools."_s,
                        .titleFields = {u"title"_s},
                        .subtitleFields = {u"student_name"_s, u"due_date"_s},
                        .trailing = field(u"amount|Amount|money"_s),
                        .fields = fieldList(u"title|Invoice; student_name|Student; amount|Amount|money; "
                                            u"amount_paid|Paid|money; status|Status|badge; due_date|Due|date; "
                                            u"created_at|Raised|date"_s),
                        .emptyTitle = u"No invoices on the platform."_s}));
  return rows;
}

// The path has no limit of its own, so datasetListPath appends "?limit=100" before any section or
// filter.
std::vector<DatasetConfig> principalRows() {
  // Both createForm and createScreen are set, and the screen wins. The actions with .when(…) are
  // tested against each row, so login and status actions appear only where they apply; .result()
  // marks those whose outcome is shown. "Total Students" has no test and counts every loaded row,
  // while "Active" also includes rows without a status. Dotted paths such as "profile.contact" are
  // read from the nested object and are blank when it is absent.
  DatasetConfig students = keyed(
      {.key = u"principal/students"_s,
       .path = u"/api/erp/students"_s,
       .title = u"Students"_s,
       .subtitle = u"The whole roll."_s,
       .titleFields = {u"first_name"_s, u"last_name"_s},
       .subtitleFields = {u"admission_no"_s, u"roll_no"_s},
       .trailing = field(u"status|Status|badge"_s),
       .fields = fieldList(u"admission_no|Admission no.; roll_no|Roll no.; gender|Gender; "
                           u"date_of_birth|Date of birth|date; profile.fatherName|Father's name; "
                           u"profile.contact|Contact; status|Status|badge"_s),
       .emptyTitle = u"No students yet"_s,
       .emptyHint = u"Import a CSV or add your first student to get started."_s,
       .createLabel = u"Add a student"_s,
       .createForm = u"/admissions/start"_s,
       .createScreen = u"_admissionScreen"_s,
       .editForm = u"/students/edit"_s,
       .editPrefill = studentEditPrefill,
       .rowActions = {screen(u"View profile"_s, u"_studentProfile"_s),
                      run(u"Login details"_s, u"_studentLogin"_s, studentLogin).result(),
                      run(u"Create login"_s, u"_studentCreateLogin"_s, studentCreateLogin).result().when(studentHasNoLogin),
                      run(u"Generate new password"_s, u"_studentNewPassword"_s, studentNewPassword)
                          .result()
                          .confirm(u"Their current password stops working."_s)
                          .when(studentHasLogin),
                      run(u"Mark inactive"_s, u"_studentInactive"_s, studentMarkInactive).when(rowIsActive),
                      run(u"Mark active"_s, u"_studentActive"_s, studentMarkActive).when(rowIsInactive),
                      run(u"Delete student"_s, u"_studentDelete"_s, studentDelete)
                          .destructive()
                          .confirm(u"This removes their login (they can no longer sign in and the email can be "
                                   u"re-used) and marks them Inactive. All their records are kept."_s)},
       .kpis = {{.label = u"Total Students"_s},
                {.label = u"Active"_s, .test = studentRowActive},
                {.label = u"Boys"_s, .test = studentRowBoy},
                {.label = u"Girls"_s, .test = studentRowGirl}},
       .facets = fieldList(u"status|Status; gender|Gender; profile.bloodGroup|Blood group; profile.category|Category"_s),
       .tools = {{u"Quick add student"_s, u"person-add"_s, u"_quickAdd"_s},
                 {u"Import students"_s, u"upload-file"_s, u"_importStudents"_s},
                 {u"Print ID cards (students shown)"_s, u"badge"_s, u"_printIds"_s}}});
  // Has to be set before the return, which copies `students` into the new vector; a later change
  // would not reach the catalogue.
  students.classFilter = true;
  return {students};
}

} // namespace kavrel::datasets
