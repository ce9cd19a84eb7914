#pragma once
// The submit callbacks of the health-record, medical-room and certificate forms, and the row
// actions of teacher feedback and meetings.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> addHealthRecord(KavrelApi &api, FormValues values); // "/healthcare/new"
QCoro::Task<QString> addMedicalVisit(KavrelApi &api, FormValues values); // "/medical-room/new"
QCoro::Task<QString> issueCertificate(KavrelApi &api, FormValues values); // "/certificates/new"

// The student's class and section as "Class 7 - A"; empty for an unknown section.
QCoro::Task<QString> classSectionLabel(KavrelApi &api, QString sectionId);

// Row actions of "Teacher Feedback".
QCoro::Task<QString> markFeedbackReviewed(KavrelApi &api, Json row);
QCoro::Task<QString> dismissFeedback(KavrelApi &api, Json row);
// "Copy join link": the link to put on the clipboard (the screen does so) and the sentence.
struct CopiedLink {
  QString link;
  QString message;
};
CopiedLink copyMeetingLink(const Json &row);

std::vector<EntityForm> healthForms();

} // namespace kavrel::forms
