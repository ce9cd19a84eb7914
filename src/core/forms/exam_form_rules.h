#pragma once
// The plain rules of the exam forms: the type tables, the checks, the class-year exam body and
// the edit prefills. The submit callbacks that send them live in exam_forms.h.
#include "core/values/json.h"

#include <QStringList>
#include <optional>

namespace kavrel::forms {

const QStringList &formalExamTypeLabels();
const QStringList &classYearExamTypeLabels();
const QStringList &examTerms();

// The wire code whose label is exactly `label`, or nothing.
std::optional<QString> formalExamTypeCode(const QString &label);
std::optional<QString> classYearExamTypeCode(const QString &label);
std::optional<QString> formalExamTypeLabel(const QString &code);
std::optional<QString> classYearExamTypeLabel(const QString &code);

// The formal forms' date check: only an end before the start (both given) is a problem.
std::optional<QString> formalExamDatesProblem(const QString &start, const QString &end);

// The class-year forms' checks, in order, given whether a type code was found.
std::optional<QString> classYearExamProblem(const Json &values, bool typeFound);

// name, exam_type, exam_term, hall_plan (null when empty), description, marks_include,
// is_enabled, start_date, end_date.
Json classYearExamBody(const Json &values, const QString &typeCode);

// The grading-scheme part of an edit body: nothing when the choice is empty and the exam has a
// scheme (it keeps it), else `grading_scheme_id` = the id found for the choice, when there is one.
Json schemeEditEntries(const Json &values, const std::optional<QString> &schemeIdForChoice);

Json formalExamEditPrefill(const Json &row);
Json classYearExamEditPrefill(const Json &row);

// A row counts as enabled unless `is_enabled` is exactly false.
bool examEnabled(const Json &row);
bool examDisabled(const Json &row);

// "Exam scheduled for 3 sections" / "… 1 section".
QString examsScheduledText(qsizetype sections);

} // namespace kavrel::forms
