/*
 * Reshapes form bodies before they are sent and compares pairs of fields that a single-field rule
 * cannot. The prepare functions work on a copy, return a non-object as it came and touch one
 * member; the check functions return sentences keyed by field, or an empty map when nothing is
 * wrong. The list configurations plug both kinds in as callbacks.
 */
#include "core/academic/academic_lists.h"
#include "core/values/field_read.h"

#include <cmath>

namespace kavrel {

namespace {

using academic_lists::memberText;

// A number as it was read: whole numbers without a fraction.
QString numberText(double v) {
  // Below 9.0e15, just under 2^53, a double holds whole numbers exactly, so the cast loses
  // nothing: 100.0 gives "100".
  if (std::trunc(v) == v && std::fabs(v) < 9.0e15) return QString::number(qint64(v));
  return realText(v);
}

std::optional<QDate> dateOf(const Json &values, const char *key) {
  const auto at = parseIsoDateTime(memberText(values, key).trimmed());
  if (!at) return std::nullopt;
  return at->date();
}

} // namespace

Json prepareClassBody(const Json &body) {
  Json out = body;
  if (!out.is_object()) return out;
  auto it = out.find("level");
  if (it != out.end() && it->is_string()) {
    bool ok = false;
    const qint64 level = qs(it->get<std::string>()).trimmed().toLongLong(&ok);
    // Typed "10" becomes the number 10; text that is no whole number, blank included, drops the
    // member.
    if (ok)
      *it = level;
    else
      out.erase(it);
  }
  return out;
}

Json prepareSubjectBody(const Json &body) {
  Json out = body;
  if (!out.is_object()) return out;
  if (memberText(out, "code").trimmed().isEmpty()) {
    const QString name = memberText(out, "name").trimmed().toUpper();
    // "Mathematics" without a code gets "MAT".
    out["code"] = ss(name.size() > 3 ? name.left(3) : name);
  }
  return out;
}

Json prepareSectionBody(const Json &body) {
  Json out = body;
  if (!out.is_object()) return out;
  auto it = out.find("class_teacher_id");
  if (it != out.end() && it->is_string() && it->get<std::string>() == "__none__") *it = nullptr;
  return out;
}

AcademicErrors checkSessionDates(const Json &values) {
  const auto start = dateOf(values, "start_date");
  const auto end = dateOf(values, "end_date");
  // Equal dates pass; a missing or unreadable date skips the check.
  if (start && end && *end < *start)
    return {{u"end_date"_s, u"End date must be on or after the start date."_s}};
  return {};
}

AcademicErrors checkSubjectMarks(const Json &values) {
  auto numberOf = [&](const char *key) { return fieldNumber(values, key); };
  const auto total = numberOf("total_marks");
  const auto passing = numberOf("passing_marks");
  if (total && passing && *passing > *total)
    return {{u"passing_marks"_s,
             u"Passing marks cannot be more than the total marks ("_s + numberText(*total) + u")."_s}};
  return {};
}

} // namespace kavrel
