#pragma once
// The plain rules behind the teacher's marks and students screens: which mark rows a teacher
// changed and what is sent for them, when a sheet is locked or a mark is out of range, and which
// exams, exam titles, subjects and sections are offered. No state, no requests; missing keys
// take defaults. The sheet reading itself is the office's (core/academic/mark_sheet).
#include "core/values/json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::teacher {

// One student's entry as typed: the marks and remarks exactly as in their fields.
struct MarkEdit {
  bool absent = false;
  QString marks;
  QString remarks;
  bool operator==(const MarkEdit &) const = default;
};
using MarkEdits = QHash<QString, MarkEdit>;

// Throws when a reply's `rows` is not a list or its `paper` not an object (a failed load).
void checkMarkSheet(const Json &reply);
// The entry a stored row starts as.
MarkEdit markEditOf(const Json &row);
// The stored mark as the teacher sees it: 45.0 as "45", 45.50 as "45.5", text unchanged.
QString storedMarkText(const Json &stored);
std::vector<Json> changedMarkRows(const std::vector<Json> &rows, const MarkEdits &entries);
// One object per given row: student_id, is_absent, marks_obtained, remarks.
Json marksPayload(const std::vector<Json> &rows, const MarkEdits &entries);
bool marksLocked(const std::optional<Json> &exam);
bool markOutOfRange(const MarkEdit &edit, double maximum);
// The first row whose entry is out of range, or none.
std::optional<Json> firstBadRow(const std::vector<Json> &rows, const MarkEdits &entries, double maximum);
// The most a remark keeps.
inline constexpr int kMaxRemarks = 255;
// Why the sheet cannot be saved: the first mark out of range, else the first remark past its
// limit, each with the student's name; none when it can.
std::optional<QString> markSheetProblem(const std::vector<Json> &rows, const MarkEdits &entries, double maximum);
// "50" for 50.0, "37.5" for 37.5.
QString maximumLabel(double maximum);

// The exams offered for mark entry: enabled, one per id (a later copy wins), latest first.
std::vector<Json> marksExams(const std::vector<std::vector<Json>> &lists);

struct ExamTitle {
  QString kind, name;
  bool operator==(const ExamTitle &) const = default;
};
// The distinct trimmed names of the enabled exams, first one of a name wins.
std::vector<ExamTitle> classExamTitles(const std::vector<Json> &exams);
// The subjects of one class, a class subject hiding the school-wide one of the same name.
std::vector<Json> gradebookSubjects(const std::vector<Json> &subjects, const std::optional<QString> &classId,
                                    const std::optional<QString> &subjectId);

// Items reordered section by section in the given order; others last; stable.
template <class T>
std::vector<T> groupedBySection(const std::vector<T> &items, const std::function<std::optional<QString>(const T &)> &sectionOf,
                                const QStringList &order) {
  QHash<QString, int> place;
  for (int i = 0; i < order.size(); ++i) place.insert(order[i], i);
  constexpr int kLast = 1 << 30;
  auto rank = [&](const T &item) {
    const auto id = sectionOf(item);
    return id && place.contains(*id) ? place.value(*id) : kLast;
  };
  std::vector<T> out = items;
  std::stable_sort(out.begin(), out.end(), [&](const T &a, const T &b) { return rank(a) < rank(b); });
  return out;
}

enum class StudentsView { mine, teach };
struct StudentsScope {
  QSet<QString> sectionIds;
  bool showsChoice = false;
  StudentsView view = StudentsView::teach;
};
StudentsScope studentsScope(const QSet<QString> &taught, const QSet<QString> &led, std::optional<StudentsView> chosen);

} // namespace kavrel::teacher
