/*
 * Carries out the submits and row actions for student health records, certificates, teacher
 * feedback and meeting links. A submit checks the values, resolves the chosen name to a record,
 * builds a body and sends it last, so a raised problem leaves nothing stored. The confirmation
 * uses the name from that record, not the submitted label.
 */
#include "core/forms/health_forms.h"

#include "core/academic/json_read.h"
#include "core/values/clock.h"
#include "core/forms/form_lookups.h"
#include "core/forms/health_form_rules.h"

namespace kavrel::forms {

using academic::textAt;

namespace {

// kind goes to the service, noun only into the user's texts; the two can differ, as with "medical"
// and "visit".
QCoro::Task<QString> addStudentRecord(KavrelApi &api, FormValues values, QString kind, QString noun) {
  if (auto problem = studentRecordProblem(values, noun)) raise(*problem);
  const StudentRecord student = co_await studentChosen(api, formText(values, "student"));
  const Json body = studentRecordBody(values, kind, student.id, Clock::today());
  co_await api.erp.createStudentRecord(body);
  co_return studentRecordSavedText(noun, student.name());
}

QCoro::Task<QString> review(KavrelApi &api, QString id, QString status) {
  co_await api.erp.reviewTeacherFeedback(id, status);
  // Any status other than reviewed is confirmed as dismissed, so a third status would need its own
  // text here.
  co_return status == u"reviewed"_s ? u"Marked reviewed"_s : u"Dismissed"_s;
}

} // namespace

// Not a coroutine itself: values is moved into the call to addStudentRecord, whose task is
// returned.
QCoro::Task<QString> addHealthRecord(KavrelApi &api, FormValues values) {
  return addStudentRecord(api, std::move(values), u"healthcare"_s, u"record"_s);
}

QCoro::Task<QString> addMedicalVisit(KavrelApi &api, FormValues values) {
  return addStudentRecord(api, std::move(values), u"medical"_s, u"visit"_s);
}

QCoro::Task<QString> classSectionLabel(KavrelApi &api, QString sectionId) {
  if (sectionId.isEmpty()) co_return QString();
  const auto sections = co_await api.erp.sections();
  for (const Json &s : sections) {
    if (textAt(s, "id") != sectionId) continue;
    QString className;
    const QString classId = textAt(s, "class_id");
    for (const Json &c : co_await api.erp.classes())
      if (textAt(c, "id") == classId) {
        className = textAt(c, "name");
        break;
      }
    // className stays empty when the class is not listed, and the label is then the section name
    // alone: class "5" and section "A" give "5 - A", without the class just "A".
    co_return classSectionText(className, textAt(s, "name"));
  }
  co_return QString();
}

QCoro::Task<QString> issueCertificate(KavrelApi &api, FormValues values) {
  const std::optional<QString> code = certTypeCode(formText(values, "cert_type"));
  if (!code) raise(u"Pick a certificate type."_s);
  Json body = Json::object();
  body["cert_type"] = ss(*code);
  body["status"] = "issued";
  QString name;
  // Staff certificates reuse the student keys: the employee's name goes into student_name and the
  // employee number into adm_no, with no student_id or class_section.
  if (isStaffCertificate(*code)) {
    const QString employee = formText(values, "employee");
    if (employee.isEmpty()) raise(u"Select an employee."_s);
    const StaffRecord staff = co_await staffOnRoll(api, employee);
    name = staff.name();
    body["student_name"] = ss(name);
    if (!staff.employeeNo.isEmpty()) body["adm_no"] = ss(staff.employeeNo);
  } else {
    const QString choice = formText(values, "student");
    if (choice.isEmpty()) raise(u"Select a student."_s);
    const StudentRecord student = co_await studentChosen(api, choice);
    name = student.name();
    body["student_id"] = ss(student.id);
    body["student_name"] = ss(name);
    if (!student.admissionNo.isEmpty()) body["adm_no"] = ss(student.admissionNo);
    // A student without a section passes an empty id, which classSectionLabel answers with empty
    // text before any request.
    const QString classSection = co_await classSectionLabel(api, student.sectionId.value_or(QString()));
    if (!classSection.isEmpty()) body["class_section"] = ss(classSection);
  }
  if (const QString by = formText(values, "approved_by"); !by.isEmpty()) body["approved_by"] = ss(by);
  const QString issued = formText(values, "issued_date");
  // The date is checked after the look-ups, so an unknown person is reported before a bad date,
  // but still ahead of the post.
  if (auto problem = issueDateProblem(issued, Clock::today())) raise(*problem);
  body["issued_date"] = ss(issued);
  const Json reply = co_await api.client.post(u"/api/erp/certificates"_s, body);
  co_return certificateIssuedText(reply, name);
}

QCoro::Task<QString> markFeedbackReviewed(KavrelApi &api, Json row) {
  return review(api, textAt(row, "id"), u"reviewed"_s);
}

QCoro::Task<QString> dismissFeedback(KavrelApi &api, Json row) { return review(api, textAt(row, "id"), u"dismissed"_s); }

CopiedLink copyMeetingLink(const Json &row) {
  return {textAt(row, "meeting_url"), u"Join link copied — open it in your browser or meeting app"_s};
}

} // namespace kavrel::forms
