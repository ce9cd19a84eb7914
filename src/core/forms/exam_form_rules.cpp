/*
 * Turns exam form values into what is sent, and stored exam rows back into form values. Two tables
 * of code and label pairs feed the choice lists and the lookups in both directions, so a type is
 * added in one place. On the way out a label becomes a code, the values are checked and the body
 * is built; on the way in a row becomes a prefill. Nothing here sends a request, and the only
 * state is constant lists built on first use.
 */
#include "core/forms/exam_form_rules.h"

#include "core/academic/json_read.h"
#include "core/forms/form_input.h"

#include <utility>
#include <vector>

namespace kavrel::forms {

using academic::member;
using academic::textAt;

namespace {

using Table = std::vector<std::pair<QString, QString>>; // code, label

// A function-local static is built on the first call and lives until the program ends, so the
// returned reference stays valid and does not depend on the order in which globals are set up.
const Table &formalTypes() {
  static const Table t{{u"unit_test"_s, u"Unit Test"_s}, {u"mid_term"_s, u"Mid Term"_s},
                       {u"quarterly"_s, u"Quarterly"_s}, {u"half_yearly"_s, u"Half Yearly"_s},
                       {u"final"_s, u"Final"_s},         {u"pre_board"_s, u"Pre-Board"_s},
                       {u"practical"_s, u"Practical"_s}, {u"other"_s, u"Other"_s}};
  return t;
}

const Table &classYearTypes() {
  static const Table t{{u"test"_s, u"Test"_s}, {u"internal"_s, u"Internal"_s}, {u"term_final"_s, u"Term Final"_s}};
  return t;
}

// Keeps the table's order, which is therefore the order of the choices in the form.
QStringList labelsOf(const Table &t) {
  QStringList out;
  for (const auto &[code, label] : t)
    out << label;
  return out;
}

// The match is exact, including case and hyphens: Pre-Board gives pre_board, while Pre Board gives
// nothing.
std::optional<QString> codeFor(const Table &t, const QString &label) {
  for (const auto &[code, l] : t)
    if (l == label) return code;
  return std::nullopt;
}

std::optional<QString> labelFor(const Table &t, const QString &code) {
  for (const auto &[c, label] : t)
    if (c == code) return label;
  return std::nullopt;
}

// A missing label becomes JSON null, which keeps it distinct from an empty text.
Json textOrNull(const std::optional<QString> &t) { return t ? Json(ss(*t)) : Json(nullptr); }

// The row's member as it came, or null when missing.
Json raw(const Json &row, const char *key) { return member(row, key); }

// A stored term that is not among the four offered gives null, so the select is never prefilled
// with a value it does not list.
Json termOf(const Json &row) {
  const QString term = textAt(row, "exam_term");
  return examTerms().contains(term) ? Json(ss(term)) : Json(nullptr);
}

} // namespace

const QStringList &formalExamTypeLabels() {
  static const QStringList l = labelsOf(formalTypes());
  return l;
}

const QStringList &classYearExamTypeLabels() {
  static const QStringList l = labelsOf(classYearTypes());
  return l;
}

const QStringList &examTerms() {
  static const QStringList t{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};
  return t;
}

std::optional<QString> formalExamTypeCode(const QString &label) { return codeFor(formalTypes(), label); }
std::optional<QString> classYearExamTypeCode(const QString &label) { return codeFor(classYearTypes(), label); }
std::optional<QString> formalExamTypeLabel(const QString &code) { return labelFor(formalTypes(), code); }
std::optional<QString> classYearExamTypeLabel(const QString &code) { return labelFor(classYearTypes(), code); }

// The dates are compared as text, which matches calendar order as long as they are written year
// first with padded months and days: 09 sorts before 10, but 9 would sort after it. Equal dates
// pass.
std::optional<QString> formalExamDatesProblem(const QString &start, const QString &end) {
  if (!start.isEmpty() && !end.isEmpty() && end < start) return u"The end date is before the start date."_s;
  return std::nullopt;
}

// Returns the first problem found, so the order of the checks decides which message the user sees.
std::optional<QString> classYearExamProblem(const Json &values, bool typeFound) {
  if (formText(values, "name").isEmpty()) return u"Please enter a name"_s;
  if (!typeFound) return u"Please select an exam type"_s;
  if (formText(values, "examTerm").isEmpty()) return u"Please select an exam term"_s;
  const QString start = formText(values, "startDate");
  const QString end = formText(values, "endDate");
  if (start.isEmpty()) return u"Please select a start date"_s;
  if (end.isEmpty()) return u"Please select an end date"_s;
  // The blank checks must come first: an empty end sorts before any start and would get this
  // message instead of the one asking for an end date. A one-day exam, with both dates equal,
  // passes.
  if (end < start) return u"The end date can't be before the start date"_s;
  return std::nullopt;
}

// Does no checking of its own, so run classYearExamProblem first. The type is passed in as a code
// such as term_final because the values hold the label.
Json classYearExamBody(const Json &values, const QString &typeCode) {
  const QString hall = formText(values, "hallPlan");
  Json body = Json::object();
  body["name"] = ss(formText(values, "name"));
  body["exam_type"] = ss(typeCode);
  body["exam_term"] = ss(formText(values, "examTerm"));
  body["hall_plan"] = hall.isEmpty() ? Json(nullptr) : Json(ss(hall));
  body["description"] = ss(formText(values, "description"));
  body["marks_include"] = tickedUnlessFalse(values, "marksInclude");
  body["is_enabled"] = tickedUnlessFalse(values, "isEnabled");
  body["start_date"] = ss(formText(values, "startDate"));
  body["end_date"] = ss(formText(values, "endDate"));
  return body;
}

Json schemeEditEntries(const Json &values, const std::optional<QString> &schemeIdForChoice) {
  Json out = Json::object();
  // The underscore key comes from the edit prefill and tells whether the exam already has a
  // scheme. With a blank choice and a stored id the result is an empty object, so the scheme is
  // not touched; with no stored id a blank choice goes on to the next step.
  if (formText(values, "gradingScheme").isEmpty() && !formText(values, "_grading_scheme_id").isEmpty()) return out;
  if (schemeIdForChoice) out["grading_scheme_id"] = ss(*schemeIdForChoice);
  return out;
}

// Underscore keys hold the row's own values beside the ones shown. For a type code outside the
// table examType is null, but _exam_type still has the original code.
Json formalExamEditPrefill(const Json &row) {
  Json out = Json::object();
  out["_id"] = raw(row, "id");
  out["_exam_type"] = raw(row, "exam_type");
  out["_coordinator_id"] = raw(row, "coordinator_id");
  out["_grading_scheme_id"] = raw(row, "grading_scheme_id");
  out["name"] = raw(row, "name");
  out["examType"] = textOrNull(formalExamTypeLabel(textAt(row, "exam_type")));
  out["examTerm"] = termOf(row);
  out["scope"] = raw(row, "subject_scope");
  out["startDate"] = raw(row, "start_date");
  out["endDate"] = raw(row, "end_date");
  return out;
}

// The two flags are worked out as not false instead of being copied, so a row without
// marks_include opens with the box ticked.
Json classYearExamEditPrefill(const Json &row) {
  Json out = Json::object();
  out["_id"] = raw(row, "id");
  out["_exam_type"] = raw(row, "exam_type");
  out["_grading_scheme_id"] = raw(row, "grading_scheme_id");
  out["name"] = raw(row, "name");
  out["examType"] = textOrNull(classYearExamTypeLabel(textAt(row, "exam_type")));
  out["examTerm"] = termOf(row);
  out["hallPlan"] = raw(row, "hall_plan");
  out["startDate"] = raw(row, "start_date");
  out["endDate"] = raw(row, "end_date");
  out["description"] = raw(row, "description");
  out["marksInclude"] = !academic::isFalseAt(row, "marks_include");
  out["isEnabled"] = !academic::isFalseAt(row, "is_enabled");
  return out;
}

// This and examDisabled are exact opposites, so a row always falls in one of the two groups and
// never in both.
bool examEnabled(const Json &row) { return !academic::isFalseAt(row, "is_enabled"); }
bool examDisabled(const Json &row) { return academic::isFalseAt(row, "is_enabled"); }

// Only a count of exactly 1 drops the s, so 0 reads as 0 sections.
QString examsScheduledText(qsizetype sections) {
  return u"Exam scheduled for "_s + QString::number(sections) + u" section"_s + (sections == 1 ? u""_s : u"s"_s);
}

} // namespace kavrel::forms
