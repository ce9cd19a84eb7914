#include "features/portals/home_rules.h"

#include "core/values/clock.h"
#include "core/values/platform_format.h"

#include <algorithm>
#include <map>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
QString member(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key) || j[key].is_null()) return {};
  return textOf(j[key]);
}

std::optional<double> numberOf(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key)) return std::nullopt;
  return readNumber(j[key]);
}

double percentOf(const Json &row) {
  const double max = numberOf(row, "max_marks").value_or(0);
  return max > 0 ? 100.0 * numberOf(row, "marks_obtained").value_or(0) / max : 0;
}

std::optional<QDate> dateOf(const Json &j, const char *key) { return parseIsoDate(member(j, key).left(10)); }
} // namespace

std::vector<Json> classesOn(const std::vector<Json> &timetable, int weekday) {
  std::vector<Json> out;
  for (const Json &row : timetable) {
    if (!row.is_object()) continue;
    const std::optional<qint64> day = row.contains("day_of_week") ? readWhole(row["day_of_week"]) : std::nullopt;
    if (!day || *day != weekday) continue;
    if (row.value("is_break", Json()) == Json(true)) continue;
    out.push_back(row);
  }
  const auto period = [](const Json &r) { return r.contains("period_no") ? readWhole(r["period_no"]).value_or(0) : 0; };
  std::stable_sort(out.begin(), out.end(), [&](const Json &a, const Json &b) { return period(a) < period(b); });
  return out;
}

QString hhmm(const QString &time) { return time.size() >= 5 ? time.left(5) : time; }

int todayIndex() { return Clock::today().dayOfWeek() - 1; }

ExamPhase examPhase(const Json &exam, const QDate &today) {
  const std::optional<QDate> first = dateOf(exam, "start_date");
  if (!first) return ExamPhase::unscheduled;
  if (*first > today) return ExamPhase::upcoming;
  const std::optional<QDate> last = dateOf(exam, "end_date");
  if (!last || *last >= today) return ExamPhase::ongoing;
  return ExamPhase::completed;
}

std::vector<Json> examsAhead(const std::vector<Json> &exams, const QDate &today) {
  std::vector<Json> out;
  for (const Json &e : exams)
    if (examPhase(e, today) != ExamPhase::completed) out.push_back(e);
  const auto key = [](const Json &e) {
    const QString d = member(e, "start_date");
    return d.isEmpty() ? u"9999"_s : d;
  };
  std::stable_sort(out.begin(), out.end(), [&](const Json &a, const Json &b) { return key(a) < key(b); });
  return out;
}

QString examSubtitle(const Json &exam, const QDate &today) {
  QStringList parts;
  switch (examPhase(exam, today)) {
  case ExamPhase::upcoming: parts << u"Upcoming"_s; break;
  case ExamPhase::ongoing: parts << u"Ongoing"_s; break;
  case ExamPhase::completed: parts << u"Completed"_s; break;
  case ExamPhase::unscheduled: parts << u"Dates to come"_s; break;
  }
  QString type = member(exam, "exam_type").replace(u'_', u' ');
  if (!type.isEmpty()) parts << type.left(1).toUpper() + type.mid(1);
  const Json papers = exam.is_object() ? exam.value("papers", Json()) : Json();
  if (papers.is_array() && !papers.empty())
    parts << QString::number(papers.size()) + (papers.size() == 1 ? u" paper"_s : u" papers"_s);
  if (exam.is_object() && exam.value("results_published", Json()) == Json(true)) parts << u"Results out"_s;
  return parts.join(u" \u00B7 "_s);
}

QString examWhen(const Json &exam, const QDate &today) {
  std::optional<QDate> next;
  const Json papers = exam.is_object() ? exam.value("papers", Json()) : Json();
  if (papers.is_array())
    for (const Json &p : papers)
      if (const std::optional<QDate> d = dateOf(p, "paper_date"); d && *d >= today && (!next || *d < *next)) next = d;
  if (next) return platformShortDate(isoDate(*next));
  if (const QString first = member(exam, "start_date"); !first.isEmpty()) return platformShortDate(first);
  return u"TBA"_s;
}

QString gradeOf(qint64 p) {
  if (p >= 90) return u"A+"_s;
  if (p >= 80) return u"A"_s;
  if (p >= 70) return u"B"_s;
  if (p >= 60) return u"C"_s;
  if (p >= 50) return u"D"_s;
  return u"F"_s;
}

std::optional<Performance> performance(const std::vector<Json> &rows, bool weighted) {
  if (rows.empty()) return std::nullopt;
  Performance out;
  double obtained = 0, max = 0, sum = 0;
  for (const Json &r : rows) {
    obtained += numberOf(r, "marks_obtained").value_or(0);
    max += numberOf(r, "max_marks").value_or(0);
    sum += percentOf(r);
  }
  out.overall = weighted ? (max > 0 ? qint64(std::round(100.0 * obtained / max)) : 0)
                         : qint64(std::round(sum / double(rows.size())));
  out.grade = gradeOf(out.overall);
  std::vector<Json> byDate = rows;
  std::stable_sort(byDate.begin(), byDate.end(),
                   [](const Json &a, const Json &b) { return member(a, "exam_date") > member(b, "exam_date"); });
  out.lastExam = qint64(std::round(percentOf(byDate.front())));
  std::map<QString, std::pair<double, int>> bySubject;
  for (const Json &r : rows) {
    if (weighted && numberOf(r, "max_marks").value_or(0) <= 0) continue;
    QString name = member(r, "subject");
    if (name.isEmpty()) name = weighted ? member(r, "exam") : QString();
    if (name.isEmpty()) name = u"General"_s;
    auto &[total, count] = bySubject[name];
    total += percentOf(r);
    ++count;
  }
  double best = -1;
  for (const auto &[name, tc] : bySubject)
    if (const double avg = tc.first / tc.second; avg > best) best = avg, out.bestSubject = name;
  out.bestPercent = best < 0 ? 0 : qint64(std::round(best));
  byDate.resize(std::min<std::size_t>(4, byDate.size()));
  out.recent = byDate;
  return out;
}

QString marksText(const Json &row) {
  const auto part = [](std::optional<double> v) {
    if (!v) return u"\u2014"_s;
    return *v == std::floor(*v) ? QString::number(qint64(*v)) : fixedText(*v, 1);
  };
  return part(numberOf(row, "marks_obtained")) + u'/' + part(numberOf(row, "max_marks"));
}

QString resultTrailing(const Json &row) {
  const qint64 pct = qint64(std::round(percentOf(row)));
  QString grade = member(row, "grade_letter");
  if (grade.isEmpty()) grade = gradeOf(pct);
  return marksText(row) + u"\n"_s + grade + u" \u00B7 "_s + QString::number(pct) + u'%';
}

double feeNumber(const Json &fees, const char *key) {
  if (!fees.is_object() || !fees.contains(key)) return 0;
  const Json &v = fees[key];
  if (v.is_number()) return v.get<double>();
  return readNumber(member(fees, key).trimmed()).value_or(0);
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
QString figure(std::optional<double> v) {
  if (!v) return QStringLiteral("\u2014");
  return *v == std::floor(*v) ? QString::number(qint64(*v)) : fixedText(*v, 1);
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

ChildMarks childMarks(const std::vector<Json> &rows) {
  std::vector<Json> kept;
  double sum = 0;
  int count = 0;
  for (const Json &r : rows) {
    if (!r.is_object()) continue;
    if (r.value("published", Json()) == Json(false) || r.value("is_absent", Json()) == Json(true)) continue;
    const std::optional<double> max = num(r, "max_marks");
    if (!max) continue;
    kept.push_back(r);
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
