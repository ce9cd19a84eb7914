#pragma once
// The teacher exam desk's rules: which sections are the teacher's own, which exams count,
// and the status, line and chip of an exam row against the device's date.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::academic {

enum class ExamTile { total, upcoming, completed, month };
QString examTileLabel(ExamTile tile);

// Timetable sections first, then the sections the staff member is class teacher of.
QStringList ownSectionIds(const std::vector<Json> &timetable, const std::vector<Json> &sections,
                          const std::optional<QString> &staffId);
// With no own sections every exam counts; else the exams of an own section, and the
// class-wide exams (no section) of a class in which the teacher has a section.
std::vector<Json> teacherExams(const std::vector<Json> &exams, const QSet<QString> &ownSectionIds,
                               const QSet<QString> &ownClassIds);
// "Upcoming", "Completed" or "Unscheduled".
QString staffExamStatus(const Json &exam, const QDate &today);
bool examInTile(const Json &exam, ExamTile tile, const QDate &today);
// The label of a type id; any other value with "_" as blanks.
QString staffExamTypeLabel(const Json &value);
// "3 Mar – 7 Mar · Unit Test · Term 1"; "No date · …" without a start.
QString staffExamLine(const Json &exam);
struct ChipText {
  QString text;
  KvTone tone;
};
ChipText staffExamChip(const Json &exam, const QDate &today);
// A mark sheet's chip by its `exam_date`.
ChipText markSheetChip(const Json &sheet, const QDate &today);

} // namespace kavrel::academic
