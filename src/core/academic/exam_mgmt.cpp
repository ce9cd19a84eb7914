/*
 * Turns formal-exam records into display texts and CSV cells, and refuses dates that have passed.
 * The detail facts and the CSV rows share the same label, range, coordinator and pass-mark
 * helpers, so an exam reads alike in both. Most helpers put a dash or an empty text in place of
 * missing data instead of failing. The date checks compare texts and are given today's date by the
 * caller.
 */
#include "core/academic/exam_mgmt.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace kavrel::academic {

namespace {

// Codes must match exactly, including case. The table holds pointers to string literals, so
// nothing in it needs freeing or outlives its source.
QString labelFrom(const Json &code,
                  std::initializer_list<std::pair<const char16_t *, const char16_t *>> table) {
  if (code.is_null()) return {};
  const QString c = textOf(code);
  for (const auto &[key, label] : table)
    if (c == QStringView(key)) return QString::fromUtf16(label);
  return c;
}

// A pass mark shown with its sign, or "—" when the exam has none.
QString pct(const Json &exam) {
  const QString p = textAt(exam, "pass_pct");
  return p.isEmpty() ? u"—"_s : p + u'%';
}

// A missing coordinator and an id absent from `staff` both show the dash.
QString coordinator(const Json &exam, const StaffNames &staff) {
  auto it = staff.constFind(textAt(exam, "coordinator_id"));
  return it == staff.constEnd() ? u"—"_s : *it;
}

} // namespace

QString examTypeLabel(const Json &code) {
  return labelFrom(code, {{u"unit_test", u"Unit Test"},
                          {u"mid_term", u"Mid Term"},
                          {u"quarterly", u"Quarterly"},
                          {u"half_yearly", u"Half Yearly"},
                          {u"final", u"Final"},
                          {u"pre_board", u"Pre-Board"},
                          {u"practical", u"Practical"},
                          {u"other", u"Other"},
                          {u"test", u"Test"},
                          {u"internal", u"Internal"},
                          {u"term_final", u"Term Final"}});
}

QString marksStatusLabel(const Json &code) {
  return labelFrom(code, {{u"scheduled", u"Scheduled"},
                          {u"in_progress", u"In Progress"},
                          {u"pending", u"Pending"},
                          {u"completed", u"Completed"}});
}

QString resultStatusLabel(const Json &code) {
  return labelFrom(code, {{u"published", u"Published"},
                          {u"draft", u"Draft"},
                          {u"not_published", u"Not Published"},
                          {u"upcoming", u"Upcoming"}});
}

Json sortPapers(const Json &papers) {
  std::vector<std::pair<QString, const Json *>> keyed;
  for (const Json &p : listOr(papers)) {
    // A blank date or time sorts like a missing one, so undated papers stay last.
    QString date = textAt(p, "paper_date"), time = textAt(p, "start_time");
    if (date.isEmpty()) date = u"9999"_s;
    if (time.isEmpty()) time = u"99"_s;
    // The key is text such as "2025-03-05 09:30". A paper without a time gets "2025-03-05 99" and
    // follows that day's timed papers; one without a date starts with "9999" and ends the list.
    // Text order equals time order only for zero-padded values.
    keyed.emplace_back(date + u' ' + time, &p);
  }
  // Stable, so papers with the same date and time keep their given order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  Json out = Json::array();
  for (const auto &k : keyed)
    out.push_back(*k.second);
  return out;
}

QString fmtClock(const QString &value) {
  static const QRegularExpression integer(uR"(^[+-]?\d+$)"_s);
  const QStringList parts = value.split(u':');
  // The hour must be a plain integer, optionally signed. Only the first two parts are used, so
  // "09:30:00" gives "9:30 AM".
  if (value.isEmpty() || parts.size() < 2 || !integer.match(parts[0]).hasMatch()) return u"—"_s;
  bool ok = false;
  const qlonglong h = parts[0].toLongLong(&ok);
  // Digits alone are not enough: an hour too long for 64 bits fails here.
  if (!ok) return u"—"_s;
  // Shifting by 11 before the remainder and adding 1 afterwards maps hours to 1 … 12 without a
  // special case: 0 gives 11, then 12 AM; 12 gives 11, then 12 PM; 13 gives 0, then 1 PM.
  qlonglong r = (h + 11) % 12;
  // The remainder of a negative number is negative in C++, so it is moved back into 0 … 11.
  if (r < 0) r += 12;
  return QString::number(r + 1) + u':' + parts[1] + (h >= 12 ? u" PM"_s : u" AM"_s);
}

QString fmtClock(const Json &value) { return fmtClock(textOr(value)); }

// Uses the calendar date of the parsed value without converting to local time, unlike
// fmtManageExamDate.
QString fmtExamDate(const QString &text) {
  auto dt = parseIsoDateTime(text);
  if (!dt) return {};
  return dayMonthYear(dt->date(), true);
}

QString fmtManageExamDate(const Json &value) {
  auto dt = parseIsoDateTime(textOr(value));
  if (!dt) return u"—"_s;
  // Converting first can change the day: 20:00 UTC on 5 March shows as 6 March in a zone five
  // hours ahead.
  const QDate d = dt->toLocalTime().date();
  return dayMonth(d, true) + u", "_s + QString::number(d.year());
}

QString fmtExamRange(const Json &startValue, const Json &endValue) {
  const QString start = textOr(startValue), end = textOr(endValue);
  if (start.isEmpty() && end.isEmpty()) return u"—"_s;
  // The raw texts are compared, so a one-day exam with the same start and end shows a single date
  // instead of a range.
  if (!end.isEmpty() && end != start) return fmtExamDate(start) + u" – "_s + fmtExamDate(end);
  return start.isEmpty() ? u"—"_s : fmtExamDate(start);
}

// The list order is the display order. Status and type codes pass through their label tables, and
// a missing student count shows as "0".
Facts examDetailFacts(const Json &exam, const StaffNames &staff) {
  return {
      {u"Type"_s, examTypeLabel(member(exam, "exam_type"))},
      {u"Subject scope"_s, textAt(exam, "subject_scope")},
      {u"Coordinator"_s, coordinator(exam, staff)},
      {u"Date range"_s, fmtExamRange(member(exam, "start_date"), member(exam, "end_date"))},
      {u"Marks entry"_s, marksStatusLabel(member(exam, "marks_status"))},
      {u"Result status"_s, resultStatusLabel(member(exam, "result_status"))},
      {u"Pass %"_s, pct(exam)},
      {u"Students"_s, textAt(exam, "total_students", u"0"_s)},
  };
}

// Cells are tied to these headings by position only, so a change here needs the same change in
// examsCsvRows.
QStringList examsCsvColumns() {
  return {u"Exam Name"_s,   u"Class"_s,       u"Subject Scope"_s, u"Date Range"_s,
          u"Coordinator"_s, u"Marks Entry"_s, u"Result Status"_s, u"Pass %"_s};
}

// One class name is written on every row, so the exams passed in should belong to the same class.
QList<QStringList> examsCsvRows(const Json &exams, const QString &className, const StaffNames &staff) {
  QList<QStringList> rows;
  for (const Json &e : listOr(exams)) {
    rows.append({textAt(e, "name"), className, textAt(e, "subject_scope"),
                 fmtExamRange(member(e, "start_date"), member(e, "end_date")), coordinator(e, staff),
                 marksStatusLabel(member(e, "marks_status")), resultStatusLabel(member(e, "result_status")),
                 pct(e)});
  }
  return rows;
}

// In "yyyy-MM-dd" form, text order is date order. Today itself is accepted, an empty date is not
// checked, and a past start is reported before a past end.
std::optional<QString> examDatesProblem(const QString &start, const QString &end, const QString &today) {
  if (!start.isEmpty() && start < today)
    return u"An exam cannot start in the past. Pick today or a later date."_s;
  if (!end.isEmpty() && end < today) return u"An exam cannot end in the past. Pick today or a later date."_s;
  return std::nullopt;
}

// With today "2025-03-05", moving a paper from "2025-03-01" to "2025-03-04" is refused, while
// leaving it on "2025-03-01" passes.
std::optional<QString> paperDateProblem(const QString &date, const QString &loadedDate, const QString &today,
                                        const QString &subjectName) {
  // An unchanged date is never refused, so untouched past papers can still be saved.
  if (date.isEmpty() || date == loadedDate || !(date < today)) return std::nullopt;
  // A blank subject name falls back to "A paper", so the sentence always has a subject.
  const QString name = subjectName.trimmed();
  return (name.isEmpty() ? u"A paper"_s : name) + u": that date has passed. Pick today or a later date."_s;
}

} // namespace kavrel::academic
