/*
 * Builds both report tables from JSON already read, so nothing here does any input or output. The
 * schedule path sorts the papers and formats one row for each; the result path makes one row per
 * student and gathers the percentages and passes for the summary facts in the same loop. Cells are
 * matched to columns by position alone, so a change to a column list needs the same change in the
 * code that fills the rows.
 */
#include "core/academic/exam_reports.h"
#include "core/values/month_names.h"
#include "core/values/number_cell.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"

#include <algorithm>

namespace kavrel::academic {

namespace {

// A number cell; a value that is not a number shows as its own text, a missing one as empty.
QString numCell(const Json &v) {
  // Null is tested first so that a missing mark stays blank instead of going through number
  // reading.
  if (v.is_null()) return {};
  if (auto n = readNumber(v)) return numberCell(*n);
  return textOf(v);
}

} // namespace

QList<QStringList> datesheetRows(const Json &papers) {
  QList<QStringList> rows;
  int n = 0;
  // Numbering follows the sorted order, not the order in which the papers arrived.
  for (const Json &p : sortPapers(papers)) {
    QString subject = textAt(p, "subject_name");
    if (subject.isEmpty()) subject = textAt(p, "subject");
    rows.append({QString::number(++n), subject, shownDay(textAt(p, "paper_date")), textAt(p, "start_time"),
                 textAt(p, "end_time"), textAt(p, "room"), numCell(member(p, "max_marks")),
                 numCell(member(p, "pass_marks"))});
  }
  return rows;
}

ExamTable examScheduleTable(const std::optional<ExamChoice> &choice, const Json &papers,
                            const QString &section) {
  ExamTable t;
  t.columns = {u"#"_s,  u"Subject"_s, u"Date"_s,      u"From"_s,
               u"To"_s, u"Room"_s,    u"Max Marks"_s, u"Pass Marks"_s};
  // The columns are set before this return so that the headings show even when no exam is chosen.
  if (!choice) return t;
  t.rows = datesheetRows(papers);
  t.title = textAt(choice->exam, "name", u"Datesheet"_s) + u" · "_s + section;
  t.note = textAt(choice->exam, "schedule_published_at").isEmpty() ? u"Draft — not yet visible to students"_s
                                                                   : u"Published"_s;
  return t;
}

ExamTable examResultTable(const Json &results, bool published, const QString &title) {
  const Json &rows = listOr(results);
  ExamTable t;
  t.columns = {u"Rank"_s, u"Roll No"_s, u"Student"_s};
  // Subject headings come from the first student alone. Marks line up under them only if the other
  // students list the same subjects in the same order.
  if (!rows.empty())
    for (const Json &s : listOr(member(rows[0], "subjects")))
      t.columns.append(textAt(s, "subject"));
  t.columns += {u"Total"_s, u"Max"_s, u"%"_s, u"Grade"_s, u"Result"_s};

  std::vector<double> pcts;
  int passed = 0;
  for (const Json &r : rows) {
    QString roll = textAt(r, "roll_no");
    if (roll.isEmpty()) roll = textAt(r, "admission_no");
    QStringList row = {textAt(r, "rank"), roll, textAt(r, "student_name")};
    // Absence is checked before the mark, so an absent student shows AB even if a mark is stored.
    for (const Json &s : listOr(member(r, "subjects")))
      row.append(isTrueAt(s, "is_absent") ? u"AB"_s : numCell(member(s, "marks_obtained")));
    const Json &pct = member(r, "percentage");
    row += {numCell(member(r, "total_marks")), numCell(member(r, "total_max")), numCell(pct),
            textAt(r, "grade_letter"), isTrueAt(r, "passed") ? u"Pass"_s : u"Fail"_s};
    t.rows.append(row);
    // A null percentage is left out of the average, while one that can't be read counts as 0: 80,
    // null and "abc" average to 40.
    if (!pct.is_null()) pcts.push_back(readNumber(textOf(pct).trimmed()).value_or(0));
    if (isTrueAt(r, "passed")) ++passed;
  }

  QString average = u"—"_s, highest = u"—"_s;
  if (!pcts.empty()) {
    double sum = 0;
    for (double p : pcts)
      sum += p;
    // Scaling by 10 around the rounding keeps one decimal: 80, 75 and 70.5 average 75.1667, which
    // becomes 752 and then 75.2. The highest value is not rounded here.
    average = numberCell(roundHalfAway(sum / double(pcts.size()) * 10) / 10) + u'%';
    highest = numberCell(*std::max_element(pcts.begin(), pcts.end())) + u'%';
  }
  t.facts = {{u"Students"_s, QString::number(rows.size())},
             {u"Passed all papers"_s, QString::number(passed)},
             {u"Class average"_s, average},
             {u"Highest"_s, highest}};
  t.title = title;
  t.note = published ? QString() : u"Not published — students can't see this yet"_s;
  return t;
}

ExamTable examResultReportTable(const std::optional<ExamChoice> &choice, const Json &results,
                                const QString &section) {
  // The default table has no title, columns or facts, unlike the schedule report without a choice.
  if (!choice) return {};
  const bool published = textAt(choice->exam, "result_status") == u"published";
  return examResultTable(results, published, textAt(choice->exam, "name") + u" · "_s + section);
}

} // namespace kavrel::academic
