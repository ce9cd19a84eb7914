/*
 * Picks the exams that concern a teacher and words each row for the desk. ownSectionIds gathers
 * the teacher's sections, which teacherExams takes as a set to filter the exams. staffExamStatus
 * is the one place where an exam's dates become a status; the tiles and the exam chip both build
 * on its exact strings, so a changed word there must be changed in them too. The caller passes in
 * `today`, and nothing here reads a clock.
 */
#include "core/academic/staff_exam_rules.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/values/platform_format.h"

namespace kavrel::academic {

namespace {

const QList<QPair<QString, QString>> &examTypes() {
  static const QList<QPair<QString, QString>> types{
      {u"unit_test"_s, u"Unit Test"_s}, {u"mid_term"_s, u"Mid Term"_s}, {u"quarterly"_s, u"Quarterly"_s},
      {u"half_yearly"_s, u"Half Yearly"_s}, {u"final"_s, u"Final"_s}, {u"pre_board"_s, u"Pre-Board"_s},
      {u"practical"_s, u"Practical"_s}, {u"other"_s, u"Other"_s}};
  return types;
}

// Only the first ten characters count, so "2025-03-07T09:00" reads as 7 March 2025.
std::optional<QDate> dayOf(const QString &text) {
  return parseIsoDate(text.left(10));
}

} // namespace

QString examTileLabel(ExamTile tile) {
  switch (tile) {
  case ExamTile::total: return u"All exams"_s;
  case ExamTile::upcoming: return u"Upcoming"_s;
  case ExamTile::completed: return u"Completed"_s;
  case ExamTile::month: return u"This month"_s;
  }
  return {};
}

QStringList ownSectionIds(const std::vector<Json> &timetable, const std::vector<Json> &sections,
                          const std::optional<QString> &staffId) {
  QStringList out;
  for (const Json &e : timetable)
    if (!member(e, "section_id").is_null()) out << textAt(e, "section_id");
  if (staffId)
    for (const Json &s : sections)
      if (!member(s, "class_teacher_id").is_null() && textAt(s, "class_teacher_id") == *staffId) out << textAt(s, "id");
  // The first occurrence stays, so a section found both ways keeps its timetable position.
  out.removeDuplicates();
  return out;
}

std::vector<Json> teacherExams(const std::vector<Json> &exams, const QSet<QString> &ownSectionIds,
                               const QSet<QString> &ownClassIds) {
  // An empty set means no filter, not no exams.
  if (ownSectionIds.isEmpty()) return exams;
  std::vector<Json> out;
  for (const Json &e : exams) {
    const Json &section = member(e, "section_id");
    const Json &klass = member(e, "class_id");
    // The section decides whenever there is one: an exam for another section of the teacher's own
    // class is left out. The class is looked at only for exams without a section.
    if (!section.is_null()) {
      if (ownSectionIds.contains(textOf(section))) out.push_back(e);
    } else if (!klass.is_null() && ownClassIds.contains(textOf(klass))) {
      out.push_back(e);
    }
  }
  return out;
}

QString staffExamStatus(const Json &exam, const QDate &today) {
  const Json &start = member(exam, "start_date");
  const Json &end = member(exam, "end_date");
  // Either date alone is enough to schedule an exam; the end fills in for a null start, and below
  // the start fills in for a null end.
  const QString first = !start.is_null() ? textOf(start) : textOr(end);
  if (first.isEmpty()) return u"Unscheduled"_s;
  // The last day decides. An end that is present but unreadable gives "Unscheduled" even beside a
  // good start.
  const auto last = dayOf(!end.is_null() ? textOf(end) : first);
  if (!last) return u"Unscheduled"_s;
  // Strictly before today: an exam from 3 to 7 March is still "Upcoming" on the 7th and
  // "Completed" from the 8th.
  return *last < today ? u"Completed"_s : u"Upcoming"_s;
}

bool examInTile(const Json &exam, ExamTile tile, const QDate &today) {
  switch (tile) {
  case ExamTile::total: return true;
  case ExamTile::upcoming: return staffExamStatus(exam, today) == u"Upcoming"_s;
  case ExamTile::completed: return staffExamStatus(exam, today) == u"Completed"_s;
  case ExamTile::month: {
    // Only the start date places an exam in the month, and the year must match too. An exam that
    // began last month and is still running is not counted, though it is in the upcoming tile.
    const auto start = dayOf(textAt(exam, "start_date"));
    return start && start->year() == today.year() && start->month() == today.month();
  }
  }
  return false;
}

QString staffExamTypeLabel(const Json &value) {
  if (value.is_null()) return {};
  const QString id = textOf(value);
  for (const auto &[code, label] : examTypes())
    if (code == id) return label;
  // the kinds the desk does not offer for a new exam still read as words ("internal": "Internal")
  const QString word = examTypeLabel(value);
  // A label equal to the id means no wording was found, so the id itself is shown with its
  // underscores as blanks.
  return word == id ? QString(id).replace(u'_', u' ') : word;
}

QString staffExamLine(const Json &exam) {
  const QString start = platformShortDate(textAt(exam, "start_date").left(10));
  QString when;
  if (start.isEmpty()) {
    when = u"No date"_s;
  } else {
    when = start;
    const QString end = platformShortDate(textAt(exam, "end_date").left(10));
    // An exam that starts and ends on the same day shows that date once.
    if (!end.isEmpty() && end != start) when = start + u" – "_s + end;
  }
  QStringList parts{when, staffExamTypeLabel(member(exam, "exam_type"))};
  const QString term = textAt(exam, "exam_term");
  if (!term.isEmpty()) parts << term;
  return parts.join(u" · "_s);
}

ChipText staffExamChip(const Json &exam, const QDate &today) {
  const QString status = staffExamStatus(exam, today);
  if (status == u"Upcoming"_s) return {u"Scheduled"_s, KvTone::brand};
  if (status == u"Unscheduled"_s) return {u"No date"_s, KvTone::warn};
  // Reached only for completed exams, so a result status on an upcoming or undated exam does not
  // affect its chip.
  const QString result = textAt(exam, "result_status");
  if (result == u"published"_s) return {u"Published"_s, KvTone::ok};
  if (result == u"draft"_s) return {u"Marks in"_s, KvTone::ok};
  return {u"Completed"_s, KvTone::neutral};
}

ChipText markSheetChip(const Json &sheet, const QDate &today) {
  const auto day = dayOf(textAt(sheet, "exam_date"));
  if (!day) return {u"Unscheduled"_s, KvTone::warn};
  // As with exams, a paper set for today still counts as upcoming.
  if (*day < today) return {u"Completed"_s, KvTone::neutral};
  return {u"Upcoming"_s, KvTone::brand};
}

} // namespace kavrel::academic
