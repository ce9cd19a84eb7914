#pragma once
// The student admission, student edit and enquiry forms: prefill, roll renumbering and the
// admission record they write.
#include "core/forms/entity_form.h"

#include <QStringList>

namespace kavrel {

Json studentEditPrefill(const Json &record);
// Renumbers a section's rolls in name order; all changes go out together.
QCoro::Task<void> resequenceSectionRolls(KavrelApi &api, QString sectionId);
Json admissionCreateBody(const QString &academicYear, const QString &className, const QString &email,
                         const QString &applicantName, const QString &notes, const QString &parentName,
                         const QString &phone, const QString &sourceSlug, const QString &stage);
// The academic year an enquiry is recorded under.
QCoro::Task<QString> currentSession(KavrelApi &api);

// Phone and e-mail checks of the admissions pipeline.
QString sanitizePhone(const QString &text);
bool isIndianPhone(const QString &text);
bool isEmailish(const QString &text);

} // namespace kavrel
