#pragma once
// The all-subjects grid: one cell per student and paper of an exam, and the per-paper bodies
// that save the touched cells. Cells are checked by the single-paper rules before anything is
// sent, so a typo never goes out as "not marked" over a stored mark.
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel::academic {

// The grid reply's student rows: a list, or an object's `items`; rows that are not maps go.
std::vector<Json> gridRows(const Json &reply);
// The subject entries of a row that are maps, in order.
std::vector<Json> gridCells(const Json &row);
// "student|paper".
QString gridKey(const QString &studentId, const QString &paperId);
// The card title: the name, and " · Roll " with the roll number when present.
QString gridTitle(const Json &row);
// The cell's label: subject, " /" and the maximum (a number to the nearest whole).
QString gridCellLabel(const Json &cell);
// The stored value as the field shows it: "AB", "" or the mark as the reply holds it.
QString gridStoredText(const Json &cell);
// The cell's maximum when the reply gives a usable number.
std::optional<double> gridCellMax(const Json &cell);
bool isAbsentText(const QString &text);

struct GridEdit {
  QString key;     // student|paper
  QString text;    // as typed
  QString student; // the name, for sentences
  QString paper;   // the subject, for sentences
  std::optional<double> max;
};

// The first touched cell the single-paper rules refuse, naming the student and the paper.
std::optional<QString> gridEditsProblem(const std::vector<GridEdit> &edits);

struct PaperSaveBody {
  QString paperId;
  Json body; // {"marks": [{student_id, marks_obtained, is_absent}, …]}
};
// The touched cells grouped by paper, papers in the order of their first touched cell.
std::vector<PaperSaveBody> gridSaveBodies(const std::vector<GridEdit> &edits);

} // namespace kavrel::academic
