#pragma once
// The plain rules of the health, medical-room and certificate forms and of the feedback and
// meeting rows.
#include "core/values/json.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace kavrel::forms {

const QStringList &certificateTypeLabels();
// The text itself when it is a code, else the code of the label equal to it, else nothing.
std::optional<QString> certTypeCode(const QString &text);
bool isStaffCertificate(const QString &code);

// The class name and section name, trimmed, the non-empty ones joined by " - ".
QString classSectionText(const QString &className, const QString &sectionName);

// The checks of a student-record form before the student look-up; `noun` is "record" or "visit".
std::optional<QString> studentRecordProblem(const Json &values, const QString &noun);
// kind, student_id, title, category (when given), occurred_on (the entered date, else today), note.
Json studentRecordBody(const Json &values, const QString &kind, const QString &studentId, const QDate &today);
// "Visit saved for Asha Rao".
QString studentRecordSavedText(const QString &noun, const QString &studentName);

// The date-of-issue check, against the device's today.
std::optional<QString> issueDateProblem(const QString &issued, const QDate &today);
QString certificateIssuedText(const Json &reply, const QString &name);

bool isNewFeedback(const Json &row);
bool hasMeetingLink(const Json &row);

} // namespace kavrel::forms
