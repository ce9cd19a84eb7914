#pragma once
// What the admission form checks before anything is sent, and the student record it sends.
// The phone and e-mail checks are the pipeline's own (core/forms/student_forms.h).
#include "core/values/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace kavrel::admissions {

// Everything the form holds, by its camel-case keys; texts as typed. A select's key is absent
// while nothing is chosen.
using AdmissionValues = QMap<QString, QString>;

// The first problem of the values, as the form shows it; `sectionCount` is the number of
// sections the chosen class has.
std::optional<QString> validateAdmission(const AdmissionValues &values, int sectionCount,
                                         const QDateTime &now);

// One row of previous schooling: "course", "passingYear", "marks", "institution".
using AcademicRow = QMap<QString, QString>;
// An attached document: "name", "type", "url" (a data URL).
struct AdmissionDocument {
  QString name, type, url;
};

// The new student's record: the fields the service knows by name at the top level, the rest
// under "profile" in the form's own keys.
Json buildAdmissionPayload(const AdmissionValues &values, const std::vector<AcademicRow> &academic,
                           const std::vector<AdmissionDocument> &documents, bool enabled);

// The first non-empty of the father's, the guardian's and the mother's names.
QString admissionParentName(const AdmissionValues &values);

} // namespace kavrel::admissions
