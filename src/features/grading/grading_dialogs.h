#pragma once
// The grading screen's dialogs: a grade band, an assessment type, a class rule (each adds with
// no row, edits with one), the grade-band import and the report-card sample. Nothing here is
// sent anywhere: each gives back what the user accepted.
#include "core/values/json.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::grading {

// The accepted values ({grade, from, to, gpa, remark} and so on), or nothing when cancelled.
QCoro::Task<std::optional<Json>> gradeDialog(QWidget *context, std::optional<Json> row);
QCoro::Task<std::optional<Json>> assessmentDialog(QWidget *context, std::optional<Json> row);
QCoro::Task<std::optional<Json>> ruleDialog(QWidget *context, std::optional<Json> row);

struct ImportText {
  QString text;
  QString fileName; // empty when typed
};
QCoro::Task<std::optional<ImportText>> importDialog(QWidget *context);

// The sample report card of the working document.
QCoro::Task<void> reportPreviewDialog(QWidget *context, Json doc, QString schoolName);

} // namespace kavrel::grading
