/*
 * Turns raw JSON rows into the lists and texts the family homes show, as functions that hold no
 * state. Timetable rows are filtered by weekday and then sorted stably, so rows that compare equal
 * keep their incoming order. Marks go through childMarks(), which drops rows that do not count,
 * averages the rest and passes them to latestPerSubject().
 */
#include "features/portals/home_rules.h"

#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "core/values/field_read.h"

#include <algorithm>
#include <map>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

std::vector<Json> classesOn(const std::vector<Json> &timetable, int weekday) {
  std::vector<Json> out;
  for (const Json &row : timetable) {
    if (!row.is_object()) continue;
    // A missing or unreadable day gives no value, and the row is left out.
    const std::optional<qint64> day = row.contains("day_of_week") ? readWhole(row["day_of_week"]) : std::nullopt;
    if (!day || *day != weekday) continue;
    if (row.value("is_break", Json()) == Json(true)) continue;
    out.push_back(row);
  }
  // A row without a readable period number counts as period 0 and so comes before period 1.
  const auto period = [](const Json &r) { return r.contains("period_no") ? readWhole(r["period_no"]).value_or(0) : 0; };
  std::stable_sort(out.begin(), out.end(), [&](const Json &a, const Json &b) { return period(a) < period(b); });
  return out;
}

std::vector<Json> periodsOn(const std::vector<Json> &timetable, int weekday, bool withBreaks) {
  std::vector<Json> out;
  for (const Json &row : timetable) {
    if (!row.is_object() || !row.contains("day_of_week")) continue;
    const std::optional<qint64> day = readWhole(row["day_of_week"]);
    if (!day || *day != weekday) continue;
    if (!withBreaks && row.value("is_break", Json()) == Json(true)) continue;
    out.push_back(row);
  }
  // Times compare as text, which follows the clock while hours have two digits: "08:30" comes
  // before "10:00".
  const auto start = [](const Json &r) {
    return r.contains("start_time") && !r["start_time"].is_null() ? textOf(r["start_time"]) : u"null"_s;
  };
  std::stable_sort(out.begin(), out.end(), [&](const Json &a, const Json &b) { return start(a) < start(b); });
  return out;
}

QString hhmm(const QString &time) { return time.size() >= 5 ? time.left(5) : time; }

QString hhmm(const Json &time) { return time.is_null() ? QString() : hhmm(textOf(time)); }

// Qt counts Monday as 1 and Sunday as 7, hence the step down.
int todayIndex() { return Clock::today().dayOfWeek() - 1; }

double feeNumber(const Json &fees, const char *key) {
  if (!fees.is_object() || !fees.contains(key)) return 0;
  const Json &v = fees[key];
  if (v.is_number()) return v.get<double>();
  return readNumber(fieldText(fees, key).trimmed()).value_or(0);
}

} // namespace kavrel::portals

namespace kavrel::portals {

namespace {
QString text(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key) || j[key].is_null()) return {};
  return textOf(j[key]);
}
std::optional<double> num(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key)) return std::nullopt;
  return readNumber(text(j, key).trimmed());
}
// 45.0 gives "45", 37.5 gives "37.5", and no value gives a dash.
QString figure(std::optional<double> v) {
  if (!v) return QStringLiteral("\u2014");
  const auto whole = *v == std::floor(*v) ? wholeNumber(*v) : std::nullopt;
  return whole ? QString::number(*whole) : fixedText(*v, 1);
}
} // namespace

std::vector<Json> latestPerSubject(const std::vector<Json> &rows) {
  std::map<QString, Json> latest;
  for (const Json &r : rows) {
    const QString subject = text(r, "subject");
    if (subject.isEmpty()) continue;
    auto it = latest.find(subject);
    if (it == latest.end()) latest.emplace(subject, r);
    else if (text(r, "exam_date") > text(it->second, "exam_date")) it->second = r;
  }
  std::vector<Json> out;
  for (auto &[subject, row] : latest) out.push_back(row);
  return out;
}

// Papers of 45/50 and 30/40 give 90 and 75, a mean of 82.5 and an average of 83. A paper without
// readable marks counts as 0 percent.
ChildMarks childMarks(const std::vector<Json> &rows) {
  std::vector<Json> kept;
  double sum = 0;
  int count = 0;
  for (const Json &r : rows) {
    if (!r.is_object()) continue;
    // Just an exact false or true excludes a row; a row lacking these fields counts as published
    // and present.
    if (r.value("published", Json()) == Json(false) || r.value("is_absent", Json()) == Json(true)) continue;
    const std::optional<double> max = num(r, "max_marks");
    if (!max) continue;
    kept.push_back(r);
    // A paper with a maximum of 0 stays among the subjects but cannot give a percentage.
    if (*max > 0) {
      sum += num(r, "marks_obtained").value_or(0) * 100.0 / *max;
      ++count;
    }
  }
  ChildMarks out;
  if (count > 0) out.average = qint64(std::round(sum / count));
  out.subjects = latestPerSubject(kept);
  return out;
}

QString marksOver(const Json &row) { return figure(num(row, "marks_obtained")) + u" / "_s + figure(num(row, "max_marks")); }

} // namespace kavrel::portals
