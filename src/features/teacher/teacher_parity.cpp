/*
 * Turns a teacher's typed marks into what is saved, and narrows the lists that the marks and
 * students screens offer. Entries are keyed by student_id and matched to the sheet's rows through
 * that key. An entry starts from markEditOf and changedMarkRows later compares it with the same
 * row, so both read the stored mark through storedMarkText. markSheetProblem has to pass before
 * marksPayload is used, because the payload rejects nothing itself.
 */
#include "features/teacher/teacher_parity.h"

#include "features/common/length_limit.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"

#include <stdexcept>

namespace kavrel::teacher {

using academic::isFalseAt;
using academic::isTrueAt;
using academic::member;
using academic::textAt;

// A null `rows` or `paper` passes; only a value of the wrong kind throws.
void checkMarkSheet(const Json &reply) {
  if (!reply.is_object()) throw std::runtime_error("mark sheet is not an object");
  const Json &rows = member(reply, "rows");
  if (!rows.is_null() && !rows.is_array()) throw std::runtime_error("mark sheet rows are not a list");
  const Json &paper = member(reply, "paper");
  if (!paper.is_null() && !paper.is_object()) throw std::runtime_error("mark sheet paper is not an object");
}

QString storedMarkText(const Json &stored) { return academic::markText(stored); }

MarkEdit markEditOf(const Json &row) {
  return {isTrueAt(row, "is_absent"), storedMarkText(member(row, "marks_obtained")), textAt(row, "remarks")};
}

std::vector<Json> changedMarkRows(const std::vector<Json> &rows, const MarkEdits &entries) {
  std::vector<Json> out;
  for (const Json &row : rows) {
    const auto it = entries.constFind(textAt(row, "student_id"));
    if (it == entries.cend()) continue;
    // Marks are compared as text in their shown form: a stored 45.0 reads "45", so an untouched or
    // padded " 45 " is no change, while a typed "45.0" is one.
    const bool changed = it->marks.trimmed() != storedMarkText(member(row, "marks_obtained")) ||
                         it->absent != isTrueAt(row, "is_absent") ||
                         it->remarks.trimmed() != textAt(row, "remarks");
    if (changed) out.push_back(row);
  }
  return out;
}

// A row without an entry gets a default MarkEdit and would send not absent, no mark and no remark,
// so pass only rows that have entries, as changedMarkRows returns.
Json marksPayload(const std::vector<Json> &rows, const MarkEdits &entries) {
  Json out = Json::array();
  for (const Json &row : rows) {
    const QString id = textAt(row, "student_id");
    const MarkEdit e = entries.value(id);
    Json o = Json::object();
    o["student_id"] = ss(id);
    // Absence wins over a typed mark: absent with "37" still in the field sends a null mark.
    o["is_absent"] = e.absent;
    // out-of-range text never reaches here (Save is refused first); it would go as no mark
    o["marks_obtained"] = e.absent ? Json() : academic::typedNumber(e.marks).value_or(Json());
    const QString remark = e.remarks.trimmed();
    o["remarks"] = remark.isEmpty() ? Json() : Json(ss(remark));
    out.push_back(std::move(o));
  }
  return out;
}

// Either sign locks the sheet on its own, a lock time or a published result; no exam means not
// locked.
bool marksLocked(const std::optional<Json> &exam) {
  if (!exam) return false;
  if (!member(*exam, "marks_locked_at").is_null()) return true;
  return textAt(*exam, "result_status") == u"published";
}

// With a maximum of 50, "0" and "50" pass, while "-1", "50.5" and "abc" do not. Blank means no
// mark yet and passes.
bool markOutOfRange(const MarkEdit &edit, double maximum) {
  if (edit.absent) return false;
  if (edit.marks.trimmed().isEmpty()) return false;
  const auto n = academic::typedNumber(edit.marks);
  if (!n) return true; // not a number, or not finite
  const double v = n->get<double>();
  return v < 0 || v > maximum;
}

std::optional<Json> firstBadRow(const std::vector<Json> &rows, const MarkEdits &entries, double maximum) {
  for (const Json &row : rows) {
    const auto it = entries.constFind(textAt(row, "student_id"));
    if (it != entries.cend() && markOutOfRange(*it, maximum)) return row;
  }
  return std::nullopt;
}

std::optional<QString> markSheetProblem(const std::vector<Json> &rows, const MarkEdits &entries, double maximum) {
  const auto nameOf = [](const Json &row) {
    const QString name = textAt(row, "student_name");
    return name.isEmpty() ? u"A student"_s : name;
  };
  if (const auto bad = firstBadRow(rows, entries, maximum))
    return nameOf(*bad) + u": marks must be between 0 and "_s + maximumLabel(maximum) + u"."_s;
  // Remarks are looked at only once every mark has passed, so a bad mark in the last row is
  // reported before a long remark in the first.
  for (const Json &row : rows) {
    const auto it = entries.constFind(textAt(row, "student_id"));
    if (it != entries.cend() && it->remarks.size() > kMaxRemarks)
      return lengthSentence(nameOf(row) + u": remarks"_s, kMaxRemarks, it->remarks.size());
  }
  return std::nullopt;
}

QString maximumLabel(double maximum) { return academic::numberText(maximum); }

std::vector<Json> marksExams(const std::vector<std::vector<Json>> &lists) {
  std::vector<Json> out;
  QHash<QString, size_t> at;
  for (const auto &list : lists)
    for (const Json &exam : list) {
      if (isFalseAt(exam, "is_enabled")) continue;
      const QString id = textAt(exam, "id");
      // `at` holds each id's index in `out`, so a later copy replaces the earlier one in its
      // place.
      if (auto it = at.constFind(id); it != at.cend()) {
        out[*it] = exam;
      } else {
        at.insert(id, out.size());
        out.push_back(exam);
      }
    }
  // Dates are compared as text, which gives latest first only for year-first dates. An empty date
  // sorts last, and equal dates fall back to the name.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    const QString da = textAt(a, "start_date"), db = textAt(b, "start_date");
    if (da != db) return da > db;
    return textAt(a, "name") < textAt(b, "name");
  });
  return out;
}

std::vector<ExamTitle> classExamTitles(const std::vector<Json> &exams) {
  std::vector<ExamTitle> out;
  QSet<QString> seen;
  for (const Json &exam : exams) {
    if (isFalseAt(exam, "is_enabled")) continue;
    const QString name = textAt(exam, "name").trimmed();
    if (name.isEmpty() || seen.contains(name)) continue;
    seen.insert(name);
    out.push_back({textAt(exam, "exam_type"), name});
  }
  return out;
}

std::vector<Json> gradebookSubjects(const std::vector<Json> &subjects, const std::optional<QString> &classId,
                                    const std::optional<QString> &subjectId) {
  if (!classId || classId->isEmpty()) return {};
  // Decides between subjects of one name: the picked subject (2) beats the class's own (1), which
  // beats a school-wide one (0). For class C7, a school-wide "Maths" followed by C7's "maths "
  // leaves the second. On a tie the first stays.
  auto rank = [&](const Json &s) {
    const QString id = textAt(s, "id");
    if (subjectId && id == *subjectId) return 2;
    return textAt(s, "class_id") == *classId ? 1 : 0;
  };
  QHash<QString, Json> byName;
  QStringList names;
  for (const Json &s : subjects) {
    const QString cls = textAt(s, "class_id");
    if (!cls.isEmpty() && cls != *classId) continue;
    const QString name = textAt(s, "name").trimmed().toLower();
    if (!byName.contains(name)) {
      byName.insert(name, s);
      names << name;
    } else if (rank(s) > rank(byName.value(name))) {
      byName.insert(name, s);
    }
  }
  // The second pass over `subjects` gives the winners back in their incoming order.
  QSet<QString> kept;
  for (const QString &n : names) kept.insert(textAt(byName.value(n), "id"));
  std::vector<Json> out;
  for (const Json &s : subjects)
    if (kept.contains(textAt(s, "id"))) out.push_back(s);
  return out;
}

// Leading {A} and teaching {A, B} offers the choice: mine gives {A}, teach gives {B}. Someone who
// leads nothing starts on teach with all taught sections.
StudentsScope studentsScope(const QSet<QString> &taught, const QSet<QString> &led, std::optional<StudentsView> chosen) {
  const QSet<QString> others = QSet<QString>(taught).subtract(led);
  StudentsScope s;
  s.view = chosen.value_or(led.isEmpty() ? StudentsView::teach : StudentsView::mine);
  if (s.view == StudentsView::mine) s.sectionIds = led;
  else s.sectionIds = led.isEmpty() ? taught : others;
  s.showsChoice = !led.isEmpty() && !others.isEmpty();
  return s;
}

} // namespace kavrel::teacher
