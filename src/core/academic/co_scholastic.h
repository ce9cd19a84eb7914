#pragma once
// The co-scholastic grades of a section and term, kept in the settings document
// "nonsubject_results" under `byGroup` → "section::term" → student id → area → grade.
#include "core/values/json.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::academic {

const QStringList &coScholasticAreas();
const QStringList &coScholasticGrades();
// The four fixed terms, then every other non-empty `exam_term` of the exams, once, in order met.
QStringList coScholasticTerms(const std::vector<Json> &exams);
// The group of the section and term in a stored settings object (its `value` holds the
// document): student id → area → grade, all as texts; empty when any level is missing.
Json coScholasticGroup(const std::optional<Json> &stored, const QString &sectionId, const QString &term);
// The document to write: the stored document (or an empty one when there is none) with the
// group replaced by the freshly stored group overlaid with the screen's grades. Grades are
// never cleared here, so the overlay keeps what others stored meanwhile; students and areas
// without a grade are left out.
Json coScholasticDocument(const std::optional<Json> &stored, const QString &sectionId, const QString &term,
                          const Json &grades);

} // namespace kavrel::academic
