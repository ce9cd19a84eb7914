// The health-record, medical-room and certificate entries of the entity form table.
#include "core/forms/health_form_rules.h"
#include "core/forms/health_forms.h"

namespace kavrel::forms {

namespace {

// Health records and medical-room visits have the same shape, so one list serves both and just the
// title's label and the categories vary. A key changed here changes the input of both
// addHealthRecord and addMedicalVisit.
std::vector<SettingField> studentRecordFields(const QString &titleLabel, const QStringList &categories) {
  // Student and title are the required pair. Category has no default, so a record can be sent
  // without one.
  return {{.key = u"student"_s,
           .label = u"Student"_s,
           .type = u"select"_s,
           .required = true,
           .source = u"studentsWithAdmission"_s},
          {.key = u"title"_s, .label = titleLabel, .required = true},
          {.key = u"category"_s, .label = u"Category"_s, .type = u"select"_s, .choices = categories},
          {.key = u"date"_s, .label = u"Date"_s, .type = u"date"_s},
          {.key = u"note"_s, .label = u"Note"_s, .type = u"textarea"_s}};
}

} // namespace

// The first two forms share their field list; the certificate form has its own, with snake-case
// keys such as issued_date.
std::vector<EntityForm> healthForms() {
  // Note appears twice with different roles: as a category the user can pick, and as the free text
  // field every record has.
  EntityForm health{
      .href = u"/healthcare/new"_s,
      .title = u"Add health record"_s,
      .subtitle = u"A checkup, vaccination, allergy or condition, on the student's file."_s,
      .submitLabel = u"Save record"_s,
      .sections = {{u"Record"_s,
                    studentRecordFields(u"Record"_s, {u"Checkup"_s, u"Vaccination"_s, u"Allergy"_s, u"Condition"_s,
                                                      u"Note"_s}),
                    {}}},
      .submit = addHealthRecord};

  // The title field is labelled Visit here but still arrives under the key title, as it does for a
  // health record.
  EntityForm medical{
      .href = u"/medical-room/new"_s,
      .title = u"Log a medical-room visit"_s,
      .subtitle = u"Who came in, what for, and the first aid given."_s,
      .submitLabel = u"Save visit"_s,
      .sections = {{u"Visit"_s,
                    studentRecordFields(u"Visit"_s, {u"First Aid"_s, u"Illness"_s, u"Injury"_s, u"Medication"_s,
                                                     u"Rest"_s}),
                    {}}},
      .submit = addMedicalVisit};

  // The default type is repeated as text and must equal one of certificateTypeLabels(), so a label
  // renamed there has to be changed here too. Student and employee are both left optional because
  // the one that applies depends on the chosen type: marking both required would demand a student
  // for a salary certificate. The hints tell the user which to fill in.
  EntityForm certificate{
      .href = u"/certificates/new"_s,
      .title = u"Issue a Certificate"_s,
      .subtitle = u"Bonafide, transfer, character and the rest."_s,
      .submitLabel = u"Issue"_s,
      .sections = {{u"The certificate"_s,
                    {{.key = u"cert_type"_s,
                      .label = u"Type"_s,
                      .type = u"select"_s,
                      .required = true,
                      .choices = certificateTypeLabels(),
                      .defaultValue = Json("Bonafide Certificate")},
                     {.key = u"issued_date"_s, .label = u"Date of Issue"_s, .type = u"date"_s, .required = true},
                     {.key = u"approved_by"_s, .label = u"Approved by"_s}},
                    {}},
                   {u"Who it is for"_s,
                    {{.key = u"student"_s,
                      .label = u"Student"_s,
                      .type = u"select"_s,
                      .source = u"studentsWithAdmission"_s,
                      .hint = u"For a student certificate"_s},
                     {.key = u"employee"_s,
                      .label = u"Employee"_s,
                      .type = u"select"_s,
                      .source = u"staff"_s,
                      .hint = u"For an experience or salary certificate"_s}},
                    {}}},
      .submit = issueCertificate};

  // A form declared above reaches the table through this list alone, so a new one must be added
  // here as well.
  return {health, medical, certificate};
}

} // namespace kavrel::forms
