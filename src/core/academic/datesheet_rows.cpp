/*
 * Turns the papers of an exam into editor rows, checks the rows and builds the list to send. Each
 * row has to pass datesheetRowProblem before datesheetBody runs, because the body ignores the
 * problem sentences and would send 100 and 0 in place of marks that can't be read. Both read the
 * marks through paperMarks, so what was checked is what is sent. The last two functions answer a
 * separate question, whether papers or their marks may change at all, with a sentence when they
 * may not.
 */
#include "core/academic/datesheet_rows.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/values/bounded_number.h"

namespace kavrel::academic {

Json datesheetRowFrom(const Json &paper) {
  Json row = Json::object();
  row["subject_id"] = member(paper, "subject_id");
  row["subject_name"] = ss(textAt(paper, "subject_name"));
  row["paper_date"] = member(paper, "paper_date");
  row["start_time"] = member(paper, "start_time");
  row["end_time"] = member(paper, "end_time");
  row["room"] = member(paper, "room");
  const Json &max = member(paper, "max_marks");
  const Json &pass = member(paper, "pass_marks");
  // Only null takes the default; a stored 0 stays 0.
  row["max_marks"] = max.is_null() ? Json(100) : max;
  row["pass_marks"] = pass.is_null() ? Json(33) : pass;
  return row;
}

Json newDatesheetRow() {
  return Json{{"subject_id", nullptr}, {"subject_name", ""}, {"paper_date", nullptr}, {"start_time", nullptr},
              {"end_time", nullptr},   {"room", nullptr},      {"max_marks", 100},      {"pass_marks", 33}};
}

std::optional<Json> rowNumber(const Json &value) {
  if (value.is_null()) return std::nullopt;
  return typedNumber(textOf(value));
}

// Cuts without checking: "2024-03-05T00:00:00" gives "2024-03-05", and a shorter text passes
// through whole.
QString dayPart(const Json &value) { return value.is_null() ? QString() : textOf(value).left(10); }
QString hourMinute(const Json &value) { return value.is_null() ? QString() : textOf(value).left(5); }

QList<DatesheetEntry> datesheetEntries(const std::vector<Json> &rows) {
  QList<DatesheetEntry> out;
  for (const Json &r : rows) out.push_back({textAt(r, "subject_id"), textAt(r, "subject_name")});
  return out;
}

std::optional<QString> passMarksProblem(const Json &pass, const Json &max, const QString &subject) {
  const double p = rowNumber(pass).value_or(Json(0)).get<double>();
  const double m = rowNumber(max).value_or(Json(0)).get<double>();
  // Equal marks are allowed: 40 of 40 passes, 41 of 40 does not.
  if (p <= m) return std::nullopt;
  const QString name = subject.trimmed();
  return (name.isEmpty() ? u"A paper"_s : name) + u": pass marks can't exceed max marks."_s;
}

PaperMarks paperMarks(const Json &max, const Json &pass, const QString &subject) {
  const QString name = subject.trimmed().isEmpty() ? u"A paper"_s : subject.trimmed();
  PaperMarks out;
  const auto read = [&](const Json &value, const QString &label) -> std::optional<Json> {
    const QString text = value.is_null() ? QString() : textOf(value).trimmed();
    const BoundedNumber n = readBounded(text, name + u": "_s + label, optionalRule(markRule()));
    // The first sentence stays, so when both marks are wrong the one about the maximum is shown.
    if (n.problem && !out.problem) out.problem = n.problem;
    return n.value ? std::optional<Json>(n.json()) : std::nullopt;
  };
  const std::optional<Json> m = read(max, u"max marks"_s);
  const std::optional<Json> p = read(pass, u"pass marks"_s);
  if (out.problem) return out;
  // An empty maximum keeps the 100 of the struct, while empty pass marks stay none and the caller
  // chooses what to send.
  if (m) out.max = *m;
  out.pass = p;
  return out;
}

// The order matters: the marks must be readable before they are compared, since passMarksProblem
// counts a maximum such as "abc" as 0 and would blame the pass marks. A row with a subject id but
// no name passes the first check.
std::optional<QString> datesheetRowProblem(const Json &row, const QString &loadedDate, const QString &today) {
  const QString name = textAt(row, "subject_name").trimmed();
  if (member(row, "subject_id").is_null() && name.isEmpty()) return u"Every paper needs a subject."_s;
  if (auto p = paperDateProblem(dayPart(member(row, "paper_date")), loadedDate, today, name)) return p;
  if (auto p = paperMarks(member(row, "max_marks"), member(row, "pass_marks"), name).problem) return p;
  return passMarksProblem(member(row, "pass_marks"), member(row, "max_marks"), name);
}

Json datesheetBody(const std::vector<Json> &rows) {
  Json body = Json::array();
  int position = 0;
  for (const Json &r : rows) {
    // Works on a copy, so the row's other keys are sent along unchanged. The position is counted
    // from 0 in list order, whatever position a row held before.
    Json p = r;
    const PaperMarks marks = paperMarks(member(r, "max_marks"), member(r, "pass_marks"), textAt(r, "subject_name"));
    p["max_marks"] = marks.max;
    p["pass_marks"] = marks.pass.value_or(Json(0));
    p["position"] = position++;
    body.push_back(std::move(p));
  }
  return body;
}

std::optional<QString> datesheetFixedReason(const Json &exam) {
  const bool published = textAt(exam, "result_status") == u"published"_s;
  if (!published && member(exam, "marks_locked_at").is_null()) return std::nullopt;
  // An exam both published and locked gets the sentence about publishing.
  return published ? u"The results of this exam are published, so its papers stay as they are. The principal "
                     "holds the results back on Publish Results before anything here changes."_s
                   : u"The marks of this exam are locked, so its papers stay as they are."_s;
}

std::optional<QString> paperMarksFixedReason(const Json &paper, bool principal) {
  // Only a JSON true counts as marks entered; an absent value or the text "true" leaves the marks
  // open to change.
  if (principal || member(paper, "has_marks") != Json(true)) return std::nullopt;
  return u"Marks are entered on this paper, so its maximum and pass marks stay as they are. Only the principal "
         "changes them."_s;
}

} // namespace kavrel::academic
