#pragma once
// The dialogs of one applicant: the detail sheet (facts and actions), the enrol dialog, the
// documents-status dialog and the applicant picker of the quick actions.
#include "core/values/json.h"

#include <QDate>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::students {

// The action keys the sheet offers for a row, in order.
QStringList applicantActions(const Json &row);
// The chosen action's key, or nothing when dismissed.
QCoro::Task<std::optional<QString>> showApplicantSheet(QWidget *context, Json row);
// The enrol request body, or nothing on "Cancel".
QCoro::Task<std::optional<Json>> askEnrolBody(QWidget *context, QString name);
QCoro::Task<std::optional<QString>> askDocStatus(QWidget *context, QString current);
// Outer nothing: cancelled; inner nothing: "Next" with no applicant chosen.
QCoro::Task<std::optional<std::optional<QString>>> askApplicant(QWidget *context, QString title, std::vector<Json> rows);
// The earliest-shown day of the birth-date picker when none is chosen: ten years before today.
QDate defaultBirthDate();

} // namespace kavrel::students
