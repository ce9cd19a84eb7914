// The fields of the admission, student edit and enquiry forms.
#include "core/forms/form_fields.h"

#include <vector>

namespace kavrel::forms {

namespace {
// The admission and edit forms share these choices. student_forms.cpp keeps its own copy, which
// studentEditPrefill matches a stored gender against, so a value added here belongs there too.
const QStringList kGenders{u"Male"_s, u"Female"_s, u"Other"_s};
// Repeated in student_forms.cpp for the edit prefill; the two lists have to stay the same. The
// picked text goes into the profile exactly as written here.
const QStringList kBloodGroups{u"A+"_s, u"A-"_s, u"B+"_s, u"B-"_s, u"AB+"_s, u"AB-"_s, u"O+"_s, u"O-"_s};
} // namespace

// submitCreateStudent reads these fields by key, so a key renamed here has to be renamed there as
// well. The section list names className in its source, which ties it to the class picked in this
// form. Name is the only field marked required; a blank admission number is filled in by the
// submit. The category list has "Other", which the edit form does not offer.
std::vector<SettingSection> admissionStartSections() {
  return {
      {u"Student"_s,
       {textField(u"name"_s, u"Name"_s).required(), dateField(u"dob"_s, u"Date of Birth"_s),
        selectField(u"gender"_s, u"Gender"_s).choices(kGenders),
        selectField(u"bloodGroup"_s, u"Blood Group"_s).choices(kBloodGroups),
        textField(u"phone"_s, u"Phone"_s), textField(u"email"_s, u"Email"_s),
        textField(u"admissionNo"_s, u"Admission No"_s).hint(u"Left blank, one is generated"_s),
        textField(u"rollNo"_s, u"Roll No"_s)},
       {}},
      {u"Class"_s,
       {selectField(u"session"_s, u"Session"_s).source(u"sessions"_s),
        selectField(u"className"_s, u"Class"_s).source(u"classes"_s),
        selectField(u"section"_s, u"Section"_s).source(u"sectionsIn:className"_s),
        textField(u"feePlan"_s, u"Fee Plan"_s)},
       {}},
      {u"Family"_s,
       {textField(u"fatherName"_s, u"Father's Name"_s), textField(u"motherName"_s, u"Mother's Name"_s),
        textField(u"guardianName"_s, u"Guardian Name"_s),
        textField(u"fatherAadhar"_s, u"Father's Aadhar Number"_s),
        textField(u"motherAadhar"_s, u"Mother's Aadhar Number"_s)},
       {}},
      {u"Identity"_s,
       {textField(u"aadhar"_s, u"Aadhar Number"_s), textField(u"smartCard"_s, u"Smart Card Number"_s),
        textField(u"religion"_s, u"Religion"_s),
        selectField(u"category"_s, u"Student Category"_s)
            .choices({u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s, u"Other"_s}),
        textField(u"pen"_s, u"Student P.E.N"_s), textField(u"apaar"_s, u"Student APAAR No"_s)},
       {}},
      {u"Previous school"_s,
       {textField(u"prevSchool"_s, u"College / School Name"_s),
        textField(u"prevClass"_s, u"Course / Class Name"_s), textField(u"prevYear"_s, u"Passing Year"_s),
        textField(u"prevMarks"_s, u"Total Marks / Grade"_s), areaField(u"remarks"_s, u"Remarks"_s)},
       {}},
  };
}

// Several keys differ from the admission form: fullName for name, contact for phone, aadhaar for
// aadhar and previousSchool for prevSchool. studentEditPrefill and submitUpdateStudent bridge the
// two spellings, so a key changed here touches both. The class is not prefilled: a blank class
// keeps the current section, and a class picked without a section moves the student to the first
// section found in it.
std::vector<SettingSection> studentEditSections() {
  return {
      {u"Student"_s,
       {textField(u"fullName"_s, u"Full Name"_s).required(), dateField(u"dob"_s, u"Date of Birth"_s),
        selectField(u"gender"_s, u"Gender"_s).choices(kGenders),
        selectField(u"bloodGroup"_s, u"Blood Group"_s).choices(kBloodGroups),
        textField(u"rollNo"_s, u"Roll No"_s), textField(u"email"_s, u"Email"_s),
        textField(u"contact"_s, u"Contact"_s)},
       {}},
      {u"Class"_s,
       {selectField(u"className"_s, u"Move to class"_s)
            .source(u"classes"_s)
            .hint(u"Left blank, the student stays where they are"_s),
        selectField(u"section"_s, u"Section"_s).source(u"sectionsIn:className"_s)},
       {}},
      {u"Identity"_s,
       {selectField(u"category"_s, u"Category"_s)
            .choices({u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s}),
        textField(u"religion"_s, u"Religion"_s), textField(u"nationality"_s, u"Nationality"_s),
        textField(u"aadhaar"_s, u"Aadhaar"_s)},
       {}},
      {u"Family"_s,
       {textField(u"fatherName"_s, u"Father's Name"_s),
        textField(u"fatherOccupation"_s, u"Father's Occupation"_s),
        textField(u"fatherContact"_s, u"Father's Contact"_s), textField(u"motherName"_s, u"Mother's Name"_s),
        textField(u"motherContact"_s, u"Mother's Contact"_s),
        textField(u"guardianName"_s, u"Guardian Name"_s), textField(u"parentEmail"_s, u"Parent Email"_s)},
       {}},
      {u"Address"_s,
       {areaField(u"address"_s, u"Address"_s), textField(u"city"_s, u"City"_s),
        textField(u"state"_s, u"State"_s), textField(u"pincode"_s, u"Pincode"_s),
        textField(u"previousSchool"_s, u"Previous School"_s)},
       {}},
  };
}

// Shares submitCreateEnquiry with the pipeline form. There is no stage field, so the record is
// sent as an enquiry. The submit asks for more than the required marks show: a phone or an email
// has to be given, and notes stop at 512 characters.
std::vector<SettingSection> enquirySections() {
  return {
      {u"Applicant"_s,
       {textField(u"applicantName"_s, u"Student name"_s).required(),
        selectField(u"className"_s, u"Class applied for"_s).source(u"classes"_s),
        selectField(u"session"_s, u"Academic year"_s).source(u"sessions"_s)},
       {}},
      {u"Who enquired"_s,
       {textField(u"parentName"_s, u"Parent / guardian name"_s), textField(u"phone"_s, u"Phone"_s),
        textField(u"email"_s, u"Email"_s)},
       {}},
      {u"Attribution"_s,
       {selectField(u"source"_s, u"Enquiry source"_s).required().source(u"enquirySources"_s),
        areaField(u"notes"_s, u"Notes"_s)},
       {}},
  };
}

// Stage decides what submitCreateEnquiry records: "Application" is compared in lower case, and
// other text counts as an enquiry. The remaining keys match those of the enquiry form because one
// submit reads both; without a notes field here, notes are left out of the request.
std::vector<SettingSection> pipelineSections() {
  return {
      {u"Applicant"_s,
       {selectField(u"stage"_s, u"Add as"_s).choices({u"Enquiry"_s, u"Application"_s}).byDefault("Enquiry"),
        textField(u"applicantName"_s, u"Applicant name"_s).required(),
        selectField(u"className"_s, u"Class applied"_s).source(u"classes"_s),
        selectField(u"session"_s, u"Academic year"_s).source(u"sessions"_s)},
       {}},
      {u"Contact"_s,
       {textField(u"parentName"_s, u"Parent / guardian"_s), textField(u"phone"_s, u"Phone"_s),
        textField(u"email"_s, u"Email"_s),
        selectField(u"source"_s, u"Source"_s).required().source(u"enquirySources"_s)},
       {}},
  };
}

} // namespace kavrel::forms
