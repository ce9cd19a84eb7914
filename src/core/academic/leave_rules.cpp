/*
 * Works out what a span of leave days covers and finds the first thing wrong with the request.
 * leaveClash builds a table of closed days, walks the span to sort each day into Sunday, holiday
 * or school day, and then lists the exam papers inside it. leaveFormProblem does not repeat that
 * walk: it takes the school day count from its caller, which must have worked it out for the same
 * dates.
 */
#include "core/academic/leave_rules.h"
#include "core/values/month_names.h"
#include "core/values/field_read.h"

#include "core/academic/timetable_week.h"

#include <QHash>

namespace kavrel {

namespace {

// Bounds the day-by-day walk, so a mistyped year can't make it run for thousands of steps.
constexpr int kMaxWalkDays = 400;
constexpr int kMaxLeaveDays = 30;

QString orElse(const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; }

// "5 Feb": day of the month without a leading zero and the English month abbreviation.
QString dayLabel(const QDate &d) {
  return QString::number(d.day()) + u' ' + shortMonthName(d.month());
}

} // namespace

std::optional<LeaveClash> leaveClash(const std::optional<QDate> &first, const std::optional<QDate> &last,
                                     const std::vector<Json> &calendar, const std::vector<Json> &exams) {
  // No result means that the span itself is unusable, which differs from a result with empty
  // lists.
  if (!first || !last || !first->isValid() || !last->isValid() || *last < *first) return std::nullopt;

  QHash<QString, QString> closed;
  for (const auto &entry : calendar) {
    // Calendar entries from events do not close the school, so they must not reduce the school
    // days.
    if (fieldText(entry, "source") == u"event") continue;
    const QString title = orElse(fieldText(entry, "title"), orElse(fieldText(entry, "name"), u"Holiday"_s));
    // An entry may span several days, each stored under its own key. Where entries overlap, the
    // later title replaces the earlier one.
    for (const QString &day : holidayDays(fieldText(entry, "date"), fieldText(entry, "end_date")))
      closed.insert(day, title);
  }

  LeaveClash out;
  int walked = 0;
  for (QDate d = *first; d <= *last && walked < kMaxWalkDays; d = d.addDays(1), ++walked) {
    // Sunday is tested first, so a holiday that falls on one is listed once, as a Sunday.
    if (d.dayOfWeek() == Qt::Sunday)
      out.closedDays << dayLabel(d) + u" (Sunday)"_s;
    else if (auto it = closed.constFind(isoDate(d)); it != closed.constEnd())
      out.closedDays << dayLabel(d) + u" ("_s + *it + u')';
    else
      ++out.schoolDays;
  }

  const QString from = isoDate(*first), to = isoDate(*last);
  for (const auto &exam : exams) {
    if (!exam.is_object()) continue;
    auto papers = exam.find("papers");
    if (papers == exam.end() || !papers->is_array()) continue;
    const QString examName = orElse(fieldText(exam, "name"), u"Exam"_s);
    for (const auto &paper : *papers) {
      const QString date = fieldText(paper, "paper_date");
      // Ten characters hold yyyy-MM-dd, and left(10) drops any time after it. Such dates sort as
      // text just as they do in time, so plain string comparison finds the papers within the span,
      // both ends included.
      if (date.size() < 10) continue;
      const QString day = date.left(10);
      if (day < from || day > to) continue;
      const auto parsed = parseIsoDate(day);
      const QString label = parsed ? dayLabel(*parsed) : day;
      out.examDays << label + u": "_s + orElse(fieldText(paper, "subject"), u"Paper"_s) + u" ("_s +
                          examName + u')';
    }
  }
  return out;
}

// The order matters: the dates are checked for presence and validity before they are dereferenced,
// and only the first problem is returned.
std::optional<QString> leaveFormProblem(const std::optional<QString> &childId,
                                        const std::optional<QDate> &first, const SchoolHours &hours,
                                        int schoolDays, const std::optional<QDate> &last) {
  if (!childId || childId->trimmed().isEmpty()) return u"Choose your child."_s;
  if (!first || !first->isValid()) return u"Choose the first day of leave."_s;
  if (!last || !last->isValid()) return u"Choose the last day of leave."_s;
  if (auto problem = hours.firstDayProblem(*first)) return problem;
  if (*last < *first) return u"The last day cannot be before the first."_s;
  // Both ends count, hence the + 1: 1 June to 30 June is 29 + 1 = 30 days and passes, while 1 July
  // as the last day is refused.
  if (first->daysTo(*last) + 1 > kMaxLeaveDays)
    return u"One request can cover at most 30 days. For a longer absence, please speak to the school office."_s;
  if (schoolDays < 1)
    return u"Every day you chose is a Sunday or a holiday: the school is closed then anyway."_s;
  return std::nullopt;
}

} // namespace kavrel
