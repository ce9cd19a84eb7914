/*
 * Places an exam relative to today from its paper days, or from its own start and end dates when
 * no paper has a usable day. Days are ten-character texts compared as text, which matches date
 * order for ISO dates. Today comes from the shared Clock, so results change as the day does.
 */
#include "core/academic/exam_phase.h"

#include "core/academic/json_read.h"
#include "core/values/clock.h"

#include <algorithm>

namespace kavrel::academic {

namespace {

// Keeps the date part: "2025-03-05T09:00" gives "2025-03-05". Shorter text counts as no day.
std::optional<QString> dayOf(const Json &value) {
  const QString text = textOf(value);
  if (value.is_null() || text.size() < 10) return std::nullopt;
  return text.left(10);
}

QStringList paperDays(const Json &exam) {
  QStringList days;
  for (const Json &p : listOr(member(exam, "papers"))) {
    if (!p.is_object()) continue;
    if (auto d = dayOf(member(p, "paper_date"))) days.append(*d);
  }
  // The span takes the first and last entries and nextPaperDate stops at the first match, so both
  // rely on this order.
  std::stable_sort(days.begin(), days.end());
  return days;
}

QString today() { return isoDate(Clock::today()); }

} // namespace

ExamSpan examSpan(const Json &exam) {
  const QStringList days = paperDays(exam);
  if (!days.isEmpty()) return {days.first(), days.last()};
  ExamSpan span;
  const auto start = dayOf(member(exam, "start_date"));
  const auto end = dayOf(member(exam, "end_date"));
  // With only one date set, it serves as both ends of the span.
  span.first = start ? start : end;
  span.last = end ? end : span.first;
  return span;
}

ExamPhase examPhase(const Json &exam) {
  const ExamSpan span = examSpan(exam);
  const QString now = today();
  if (!span.first) return ExamPhase::unscheduled;
  if (*span.first > now) return ExamPhase::upcoming;
  // The last day is included: an exam ending today is still ongoing and completes tomorrow.
  if (!span.last || *span.last >= now) return ExamPhase::ongoing;
  return ExamPhase::completed;
}

bool examIsAhead(const Json &exam) {
  const ExamPhase p = examPhase(exam);
  // An unscheduled exam is not ahead.
  return p == ExamPhase::upcoming || p == ExamPhase::ongoing;
}

std::optional<QString> nextPaperDate(const Json &exam) {
  const QString now = today();
  for (const QString &d : paperDays(exam))
    if (d >= now) return d;
  return std::nullopt;
}

} // namespace kavrel::academic
