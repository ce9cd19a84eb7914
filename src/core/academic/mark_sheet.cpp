/*
 * Reads a paper's sheet, checks the typed marks and builds the body to save. typedNumber is the
 * one parser for typed text, used by the check, the body and the reading of stored text marks, so
 * they agree on what a number is. Call marksProblem before marksBody: the body raises no errors
 * and writes a mark it can't parse as null.
 */
#include "core/academic/mark_sheet.h"

#include "core/academic/json_read.h"

#include <cmath>

namespace kavrel::academic {

std::vector<Json> markSheetRows(const Json &sheet) {
  std::vector<Json> rows;
  for (const Json &row : listOr(member(sheet, "rows")))
    if (row.is_object()) rows.push_back(row);
  return rows;
}

namespace {
// Accepts JSON numbers and numeric text alike; infinities and NaN count as no number.
std::optional<double> numberIn(const Json &v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  }
  if (v.is_string()) {
    const auto n = typedNumber(textOf(v));
    if (n) return n->get<double>();
  }
  return std::nullopt;
}
} // namespace

std::optional<double> markSheetMax(const Json &sheet) {
  const Json &paper = member(sheet, "paper");
  if (!paper.is_object()) return std::nullopt;
  return numberIn(member(paper, "max_marks"));
}

QString numberText(double value) {
  // The size limit keeps the cast within qint64's range. Other values get 15 significant digits,
  // which hides binary noise: 0.1 + 0.2 prints as 0.3.
  if (value == std::trunc(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

QString markText(const Json &stored) {
  if (stored.is_null()) return {};
  if (auto n = numberIn(stored)) return numberText(*n);
  return textOf(stored);
}

// A null student_id falls back to `id` just as a missing one does.
QString markRowKey(const Json &row) {
  const Json &id = member(row, "student_id");
  return id.is_null() ? textAt(row, "id") : textOf(id);
}

std::optional<Json> typedNumber(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  // Whole numbers are tried first so that "45" is sent as an integer; "7.5" fails here and is read
  // as a decimal.
  const qint64 whole = t.toLongLong(&ok);
  if (ok) return Json(whole);
  const double d = t.toDouble(&ok);
  if (ok && std::isfinite(d)) return Json(d);
  return std::nullopt;
}

bool isMarked(const MarkLine &line) { return line.absent || !line.mark.trimmed().isEmpty(); }

int markedCount(const std::vector<MarkLine> &lines) {
  int n = 0;
  for (const MarkLine &l : lines) n += isMarked(l) ? 1 : 0;
  return n;
}

std::optional<QString> marksProblem(const std::vector<MarkLine> &lines, double max, const QString &paperName,
                                    const QString &absentHint) {
  const QString paper = paperName.trimmed().isEmpty() ? u"this paper"_s : paperName.trimmed();
  for (const MarkLine &l : lines) {
    // Absent and blank lines can't be wrong, so an unfinished sheet passes the check.
    if (l.absent || l.mark.trimmed().isEmpty()) continue;
    const QString who = l.student.trimmed().isEmpty() ? u"A student"_s : l.student.trimmed();
    const auto n = typedNumber(l.mark);
    if (!n)
      return who + u": “"_s + l.mark.trimmed() + u"” is not a mark in "_s + paper +
             u". Type a number, or "_s + absentHint + u"."_s;
    const double v = n->get<double>();
    if (v < 0) return who + u": marks in "_s + paper + u" can't be below 0."_s;
    // The maximum itself is allowed: with 50, a mark of 50 passes and 50.5 is refused.
    if (v > max)
      return who + u": "_s + numberText(v) + u" is more than the "_s + numberText(max) + u" marks of "_s + paper + u"."_s;
  }
  return std::nullopt;
}

Json marksBody(const std::vector<MarkLine> &lines) {
  Json marks = Json::array();
  for (const MarkLine &l : lines) {
    Json e = Json::object();
    e["student_id"] = ss(l.key);
    e["is_absent"] = l.absent;
    // Absence wins over a typed mark, and a blank mark is sent as null, not 0, so that unmarked
    // and zero stay distinct.
    e["marks_obtained"] = l.absent ? Json() : typedNumber(l.mark).value_or(Json());
    const QString remark = l.remarks.trimmed();
    e["remarks"] = remark.isEmpty() ? Json() : Json(ss(remark));
    marks.push_back(std::move(e));
  }
  return Json{{"marks", std::move(marks)}};
}

} // namespace kavrel::academic
