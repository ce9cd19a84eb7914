#pragma once
// The date-sheet editor's working rows: rebuilt from the papers read, checked and sent back
// as the whole list that replaces the exam's date sheet.
#include "core/academic/datesheet_rules.h"
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel::academic {

// The eight keys the editor keeps; ids and everything else of the reply are dropped.
Json datesheetRowFrom(const Json &paper);
Json newDatesheetRow();
// A row's value read as a number (a whole number, else a decimal), none otherwise.
std::optional<Json> rowNumber(const Json &value);
QString dayPart(const Json &value);  // "yyyy-MM-dd" of a date value, "" for none
QString hourMinute(const Json &value); // "hh:mm" of a time value, "" for none
QList<DatesheetEntry> datesheetEntries(const std::vector<Json> &rows);
// Pass marks above the maximum (either read as a number, anything else counting as 0), named
// by the trimmed subject ("A paper" without one). Both date-sheet editors refuse such a row.
std::optional<QString> passMarksProblem(const Json &pass, const Json &max, const QString &subject);
// A paper's maximum and pass marks (typed text or a reply's values) through the bounded reader:
// an empty maximum is 100 and empty pass marks none; anything else that is no mark gives the
// sentence, named by the trimmed subject ("A paper" without one), and no numbers. Both
// date-sheet editors read their marks here and send nothing while a sentence stands.
struct PaperMarks {
  std::optional<QString> problem;
  Json max = 100;
  std::optional<Json> pass;
};
PaperMarks paperMarks(const Json &max, const Json &pass, const QString &subject);
// The first problem of one row before a save (`loadedDate` "" for a row added here).
std::optional<QString> datesheetRowProblem(const Json &row, const QString &loadedDate, const QString &today);
// Why the papers of an exam stay as they are for everyone: its results are published or its
// marks locked (a released card is read from them); none while they may change.
std::optional<QString> datesheetFixedReason(const Json &exam);
// Why a paper's maximum and pass marks stay for this member: marks are entered on it (the
// paper read says so) and only the principal changes them; none otherwise.
std::optional<QString> paperMarksFixedReason(const Json &paper, bool principal);
// The body of checked rows: every row with its marks read (empty pass marks as 0) and its position.
Json datesheetBody(const std::vector<Json> &rows);

} // namespace kavrel::academic
