// The fields of "/staff/add" and "/staff/edit".
#include "core/forms/form_fields.h"
#include "core/forms/staff_forms.h"

namespace kavrel {

namespace staff_choices {
// These lists serve the select fields of both forms and the edit prefill, which runs stored
// profile values through the same lists. A pick is saved as its own text, so rewording an entry
// does not reword the profiles already saved with it.
const QStringList genders{u"Male"_s, u"Female"_s, u"Other"_s};
const QStringList bloodGroups{u"A+"_s, u"A-"_s, u"B+"_s, u"B-"_s, u"AB+"_s, u"AB-"_s, u"O+"_s, u"O-"_s};
const QStringList roles{u"Teacher"_s,    u"Admin"_s, u"Librarian"_s,
                        u"Accountant"_s, u"HR"_s,    u"Support Staff"_s};
const QStringList employmentTypes{u"Full-time"_s, u"Part-time"_s, u"Contract"_s, u"Visiting"_s,
                                  u"Probation"_s};
const QStringList shifts{u"Morning"_s, u"General"_s, u"Afternoon"_s};
const QStringList categories{u"Teaching"_s, u"Non-Teaching"_s, u"Administration"_s, u"Support"_s};
// "Teacher Default" is written out again as the default in staffEditSections and as the fallback
// in staffAccessPayrollPrefill; the three texts have to stay the same.
const QStringList permissionProfiles{u"Teacher Default"_s, u"Senior Teacher"_s, u"HOD"_s, u"Custom"_s};
// This is also the prefill for a profile that has no permissions stored: staffAccessPayrollPrefill
// then ticks the whole list. An entry added here is therefore ticked for such staff the next time
// their edit form opens, and is stored when that form is saved.
const QStringList permissions{u"Mark Attendance"_s,       u"Message Parents"_s,
                              u"Create Homework"_s,       u"Schedule Online Class"_s,
                              u"Upload Study Material"_s, u"Use AI Tutor Tools"_s,
                              u"Enter Marks / Grades"_s,  u"Generate Reports"_s,
                              u"View Student Profiles"_s, u"View Timetable"_s};
// The kinds are only offered by the form. staffDocuments keeps any object it is given and does not
// compare its kind with this list.
const QStringList documentKinds{u"Aadhaar Card"_s,
                                u"PAN Card"_s,
                                u"Resume / CV"_s,
                                u"Educational Qualification Certificate"_s,
                                u"Experience / Relieving Letter"_s,
                                u"Passport-size Photograph"_s,
                                u"Address Proof"_s,
                                u"Bank Passbook / Cancelled Cheque"_s,
                                u"Police Verification Certificate"_s};
} // namespace staff_choices

namespace forms {

using namespace staff_choices;

namespace {

// Shared by both forms, placed after the fields each form names for itself. The Spouse's Name
// field is kept under the key husbandName, which both submit functions and the prefill use.
std::vector<SettingField> personalTail() {
  return {selectField(u"gender"_s, u"Gender"_s).choices(genders), dateField(u"dob"_s, u"Date of Birth"_s),
          selectField(u"bloodGroup"_s, u"Blood Group"_s).choices(bloodGroups),
          textField(u"fatherName"_s, u"Father's Name"_s), textField(u"husbandName"_s, u"Spouse's Name"_s)};
}

// Shared by both forms. The first four fields take their options from a named source instead of
// fixed choices. Class Teacher Of is a single label, which the submit functions turn into a
// section id before they write anything to the staff record.
std::vector<SettingField> academicFields() {
  return {
      multiField(u"subjects"_s, u"Subjects"_s).source(u"subjects"_s),
      multiField(u"classes"_s, u"Classes"_s).source(u"classes"_s),
      multiField(u"sections"_s, u"Sections"_s).source(u"sections"_s),
      selectField(u"classTeacherOf"_s, u"Class Teacher Of"_s).source(u"classSections"_s).hint(u"Optional"_s),
      textField(u"timetableLoad"_s, u"Timetable Load"_s).hint(u"e.g. 28 periods per week"_s)};
}

SettingSection addressSection() {
  return {u"Address"_s,
          {textField(u"city"_s, u"City"_s), areaField(u"address"_s, u"Address"_s),
           areaField(u"permanentAddress"_s, u"Permanent Address"_s)},
          {}};
}

// The column keys employer, role and years are the ones staffWorkExperience copies. A column added
// here also needs adding there, or its value would make a row count as filled in without being
// saved.
SettingSection workSection() {
  return {u"Work experience"_s,
          {rowsField(u"workExperience"_s, u"Previous employment"_s)
               .choices({u"employer:Employer"_s, u"role:Role"_s, u"years:Years"_s})
               .hint(u"Add experience"_s)},
          {}};
}

// The note is the only thing that differs between the forms: the add form passes a sentence, the
// edit form an empty string, which shows none.
SettingSection documentsSection(QString note) {
  return {u"Joining documents"_s,
          {documentsField(u"documents"_s, u"Documents (PDF, DOC or JPEG, max 2MB each)"_s)
               .choices(documentKinds)},
          std::move(note)};
}

std::vector<SettingField> qualificationFields() {
  return {textField(u"qualification"_s, u"Qualification"_s),
          textField(u"experience"_s, u"Total Experience"_s).hint(u"in years"_s),
          textField(u"rfid"_s, u"RFID Card Number"_s)};
}

// Kept in one place so that both forms save the answer under the same key. The edit prefill ticks
// it by itself when the stored joining date lies before today.
SettingField joinedEarlierField() {
  return checkField(u"joinedEarlier"_s, u"Already working here (joined before today)"_s);
}

// Joins the parts in the order given, which is the order of the fields on the form. The fields are
// copied, not moved, because the elements of an initializer list are const.
std::vector<SettingField> concat(std::initializer_list<std::vector<SettingField>> parts) {
  std::vector<SettingField> out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

} // namespace

// Each key here is looked up by name in submitCreateStaff or staffAddError, so a key renamed only
// here would be read as a missing value. The required marks on phone, department, designation and
// joining date are backed by checks in staffAddError, those on name and email by checks in
// submitCreateStaff itself.
std::vector<SettingSection> staffAddSections() {
  // Three fields may be left blank because the submit fills the gap: employeeId becomes a
  // generated EMP- code, username becomes the email, and an empty password is left out of the
  // member request.
  return {
      {u"Basic details"_s,
       concat({{photoField(u"photoUrl"_s, u"Profile photo"_s), textField(u"fullName"_s, u"Name"_s).required(),
                textField(u"phone"_s, u"Phone"_s).required(), textField(u"email"_s, u"Email"_s).required()},
               personalTail()}),
       {}},
      {u"Employment"_s,
       concat({{textField(u"employeeId"_s, u"Employee Code"_s).hint(u"Left blank, one is generated"_s),
                selectField(u"department"_s, u"Select Department"_s).required().source(u"departments"_s),
                selectField(u"designation"_s, u"Select Designation"_s)
                    .required()
                    .source(u"designations"_s)
                    .byDefault("Teacher"),
                selectField(u"role"_s, u"Role"_s).choices(roles),
                selectField(u"reportingTo"_s, u"Reporting To"_s).source(u"staff"_s),
                dateField(u"joiningDate"_s, u"Joining Date"_s).required(), joinedEarlierField()},
               qualificationFields(),
               {selectField(u"status"_s, u"Status"_s)
                    .choices({u"Active"_s, u"Inactive"_s})
                    .byDefault("Active")}}),
       {}},
      {u"Academic assignment"_s, academicFields(),
       u"The teacher is assigned to these classes, sections and subjects. Class Teacher Of also makes them "
       u"that "
       u"section's class teacher."_s},
      addressSection(),
      workSection(),
      documentsSection(u"Stored on the employee's record, so the office can open them later."_s),
      {u"Login"_s,
       {textField(u"username"_s, u"User Name"_s)
            .hint(u"Left blank, the email is used. Availability is confirmed on save."_s),
        checkField(u"enableLogin"_s, u"Create a login for this employee"_s),
        passwordField(u"password"_s, u"Password"_s).hint(u"Left blank, one is generated and emailed"_s)},
       {}},
  };
}

// Only the name is required here; an emptied phone or email is sent as null. The username and
// password of the add form have no field, so a stored username passes through the save unchanged.
// Permission and payroll keys are read by staffAccessPayrollProfile, most of the others by
// submitUpdateStaff.
std::vector<SettingSection> staffEditSections() {
  // Status offers On Leave, which the add form does not. The record itself has only active and
  // inactive, so On Leave is saved as active with the shown word kept in the profile's
  // displayStatus.
  return {
      {u"Basic details"_s,
       concat({{photoField(u"photoUrl"_s, u"Profile photo"_s), textField(u"fullName"_s, u"Name"_s).required(),
                textField(u"phone"_s, u"Phone"_s), textField(u"email"_s, u"Email"_s)},
               personalTail(),
               {textField(u"emergencyContact"_s, u"Emergency Contact"_s),
                textField(u"emergencyRelation"_s, u"Emergency Relation"_s)}}),
       {}},
      {u"Employment"_s,
       concat({{textField(u"employeeId"_s, u"Employee Code"_s),
                selectField(u"department"_s, u"Department"_s).source(u"departments"_s),
                selectField(u"designation"_s, u"Designation"_s).source(u"designations"_s),
                selectField(u"role"_s, u"Role"_s).choices(roles),
                selectField(u"employmentType"_s, u"Employment Type"_s).choices(employmentTypes),
                selectField(u"shift"_s, u"Shift"_s).choices(shifts),
                selectField(u"staffCategory"_s, u"Staff Category"_s).choices(categories),
                selectField(u"reportingTo"_s, u"Reporting To"_s).source(u"staff"_s),
                dateField(u"joiningDate"_s, u"Joining Date"_s), joinedEarlierField()},
               qualificationFields(),
               {selectField(u"status"_s, u"Status"_s).choices({u"Active"_s, u"On Leave"_s, u"Inactive"_s})}}),
       {}},
      {u"Academic assignment"_s, academicFields(),
       u"Class Teacher Of also makes them that section's class teacher."_s},
      {u"Access & permissions"_s,
       {selectField(u"permissionProfile"_s, u"Permission Profile"_s)
            .choices(permissionProfiles)
            .byDefault("Teacher Default"),
        multiField(u"permissions"_s, u"Permissions"_s).choices(permissions),
        checkField(u"enableLogin"_s, u"Enable portal login"_s)},
       {}},
      {u"Payroll details"_s,
       {checkField(u"payrollEnabled"_s, u"Enable payroll for this staff"_s),
        selectField(u"salaryType"_s, u"Salary Type"_s).choices({u"Fixed"_s, u"Hourly"_s, u"Consolidated"_s}),
        selectField(u"payFrequency"_s, u"Pay Frequency"_s)
            .choices({u"Monthly"_s, u"Bi-weekly"_s, u"Weekly"_s})
            .byDefault("Monthly"),
        numberField(u"basicSalary"_s, u"Basic Salary"_s).hint(u"Optional, e.g. 35000"_s)},
       u"Head-wise pay (HRA, DA, deductions) is set in Assign Salary Structure; saving here keeps it."_s},
      addressSection(),
      workSection(),
      documentsSection({}),
  };
}

} // namespace forms
} // namespace kavrel
