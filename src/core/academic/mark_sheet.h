#pragma once
// A paper's mark sheet as the server sends it, and the body that saves it back. Marks are
// checked before sending: a mark the server would store wrongly is refused with a sentence
// naming the student and the paper.
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel::academic {

// The sheet's `rows` entries that are maps, in order.
std::vector<Json> markSheetRows(const Json &sheet);
// The paper's maximum; none when the sheet, its paper (or a paper that is not a map) or the
// value is missing or not numeric.
std::optional<double> markSheetMax(const Json &sheet);
// A stored mark as the field shows it: 45.0 as "45", 7.5 as "7.5", text as itself, none as "".
QString markText(const Json &stored);
// A number as text without a trailing ".0".
QString numberText(double value);
// `student_id`, else `id`, as text.
QString markRowKey(const Json &row);
// A typed number: a whole number when it is one, else a finite decimal; none otherwise.
std::optional<Json> typedNumber(const QString &text);

struct MarkLine {
  QString key;
  QString student; // the name, for sentences
  QString mark;    // as typed
  bool absent = false;
  QString remarks;
};

// Marked: absent, or anything typed.
bool isMarked(const MarkLine &line);
int markedCount(const std::vector<MarkLine> &lines);
// The first line whose mark is not a number, below 0 or above `max`; `absentHint` ends the
// sentence for a mark that is not a number ("Type a number, or tick Absent.").
std::optional<QString> marksProblem(const std::vector<MarkLine> &lines, double max, const QString &paperName,
                                    const QString &absentHint = u"tick Absent"_s);
// {"marks": [{student_id, is_absent, marks_obtained, remarks}, …]} over every line.
Json marksBody(const std::vector<MarkLine> &lines);

} // namespace kavrel::academic
