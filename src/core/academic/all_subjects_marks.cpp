/*
 * Turns the grid reply into rows, cells and labels, then turns touched cells back into one save
 * body per paper. A cell is known by the key from gridKey, which gridSaveBodies later splits
 * again. gridEditsProblem has to pass before gridSaveBodies is used, since the latter reports no
 * errors.
 */
#include "core/academic/all_subjects_marks.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"

#include <cmath>
#include <limits>

namespace kavrel::academic {

std::vector<Json> gridRows(const Json &reply) {
  const Json &list = reply.is_array() ? reply : listOr(member(reply, "items"));
  std::vector<Json> rows;
  for (const Json &r : list)
    if (r.is_object()) rows.push_back(r);
  return rows;
}

std::vector<Json> gridCells(const Json &row) {
  std::vector<Json> cells;
  for (const Json &c : listOr(member(row, "subjects")))
    if (c.is_object()) cells.push_back(c);
  return cells;
}

QString gridKey(const QString &studentId, const QString &paperId) { return studentId + u'|' + paperId; }

QString gridTitle(const Json &row) {
  QString title = textAt(row, "student_name");
  const Json &roll = member(row, "roll_no");
  if (!roll.is_null()) title += u" · Roll "_s + textOf(roll);
  return title;
}

QString gridCellLabel(const Json &cell) {
  const Json &max = member(cell, "max_marks");
  QString shown;
  if (max.is_number()) {
    const double d = max.get<double>();
    // Rounding first makes 99.5 show as 100, where the cast alone would cut it to 99; a non-finite
    // number cannot be cast and goes through textOf.
    shown = std::isfinite(d) ? QString::number(qint64(std::round(d))) : textOf(max);
  } else {
    shown = textOf(max);
  }
  return textAt(cell, "subject") + u" /"_s + shown;
}

QString gridStoredText(const Json &cell) {
  if (isTrueAt(cell, "is_absent")) return u"AB"_s;
  const Json &m = member(cell, "marks_obtained");
  return m.is_null() ? QString() : textOf(m);
}

std::optional<double> gridCellMax(const Json &cell) {
  const Json &max = member(cell, "max_marks");
  if (max.is_number()) {
    const double d = max.get<double>();
    if (std::isfinite(d)) return d;
    return std::nullopt;
  }
  if (max.is_string())
    if (auto n = typedNumber(textOf(max))) return n->get<double>();
  return std::nullopt;
}

bool isAbsentText(const QString &text) { return text.trimmed().toUpper() == u"AB"_s; }

std::optional<QString> gridEditsProblem(const std::vector<GridEdit> &edits) {
  for (const GridEdit &e : edits) {
    MarkLine line{.key = e.key, .student = e.student, .mark = e.text, .absent = isAbsentText(e.text)};
    // Each cell is checked by itself because the maximum differs from paper to paper; without one,
    // infinity lifts the upper limit.
    const double max = e.max.value_or(std::numeric_limits<double>::infinity());
    if (auto problem = marksProblem({line}, max, e.paper, u"type AB for absent"_s)) return problem;
  }
  return std::nullopt;
}

std::vector<PaperSaveBody> gridSaveBodies(const std::vector<GridEdit> &edits) {
  std::vector<PaperSaveBody> out;
  for (const GridEdit &e : edits) {
    // Splits at the first bar, so "s1|p2" gives student s1 and paper p2, and a student id must not
    // contain a bar.
    const qsizetype bar = e.key.indexOf(u'|');
    const QString student = bar < 0 ? e.key : e.key.left(bar);
    const QString paper = bar < 0 ? QString() : e.key.mid(bar + 1);
    auto it = std::find_if(out.begin(), out.end(), [&](const PaperSaveBody &p) { return p.paperId == paper; });
    if (it == out.end()) {
      out.push_back({paper, Json{{"marks", Json::array()}}});
      // push_back may move the storage, so the iterator is taken again.
      it = out.end() - 1;
    }
    const bool absent = isAbsentText(e.text);
    Json entry = Json::object();
    entry["student_id"] = ss(student);
    // Text that typedNumber cannot read becomes null here, the same as an absent mark.
    entry["marks_obtained"] = absent ? Json() : typedNumber(e.text).value_or(Json());
    entry["is_absent"] = absent;
    it->body["marks"].push_back(std::move(entry));
  }
  return out;
}

} // namespace kavrel::academic
