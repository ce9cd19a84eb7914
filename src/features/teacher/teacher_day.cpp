/*
 * Filters, groups and counts timetable, attendance and homework rows for the teacher's day,
 * keeping no state between calls. The rows of a day are sorted by byStart, and periodsOn thereby
 * gives nextPeriod the ascending order it relies on. An entry whose weekday cannot be read belongs
 * to no day, because an empty optional never equals a weekday number.
 */
#include "features/teacher/teacher_day.h"

#include "core/values/month_names.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_desk_rules.h"
#include "core/academic/school_hours.h"

#include <algorithm>

namespace kavrel::teacher {

bool isBreak(const Json &entry) {
  if (!entry.is_object()) return false;
  auto it = entry.find("is_break");
  // Only a JSON true counts; the text "true" or the number 1 leaves the entry a normal period.
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

std::vector<MyClass> myClassesOf(const std::vector<Json> &timetable, const QHash<QString, QString> &subjectNames,
                                 const QHash<QString, QString> &sectionLabels) {
  std::vector<MyClass> out;
  // Holds positions in out, not pointers, which would dangle when the vector grows.
  QHash<QString, size_t> at;
  for (const Json &e : timetable) {
    if (isBreak(e)) continue;
    const QString key = textAt(e, "subject_id") + u'|' + textAt(e, "section_id");
    if (auto it = at.find(key); it != at.end()) {
      ++out[*it].n;
      continue;
    }
    MyClass c;
    c.n = 1;
    // A null or missing subject shows a dash, an id without a known name shows "Subject". The
    // contains test comes first because operator[] on a const object needs the key to exist.
    const bool noSubject = !e.is_object() || !e.contains("subject_id") || e["subject_id"].is_null();
    c.subject = noSubject ? u"—"_s : subjectNames.value(textAt(e, "subject_id"), u"Subject"_s);
    c.section = sectionLabels.value(textAt(e, "section_id"));
    at.insert(key, out.size());
    out.push_back(c);
  }
  // Stable, so groups with equal counts keep the order in which the timetable first names them.
  std::stable_sort(out.begin(), out.end(), [](const MyClass &a, const MyClass &b) { return a.n > b.n; });
  return out;
}

QString format24(const QTime &time) { return clockText(time); }

std::optional<int> dayOfWeekOf(const Json &entry) {
  const QString text = textAt(entry, "day_of_week").trimmed();
  bool ok = false;
  const int day = text.toInt(&ok);
  if (!ok) return std::nullopt;
  return day;
}

QString shortTime(const Json &entry, const char *key) {
  const QString t = textAt(entry, key);
  return t.size() >= 5 ? t.left(5) : t;
}

namespace {
// Clock times compare as times: as texts "9:00" would come after "10:30". A time that cannot be
// read keeps the text order among its like, after every readable one.
bool startsBefore(const QString &a, const QString &b) {
  const std::optional<int> x = parseDayMinute(a), y = parseDayMinute(b);
  if (x && y) return *x < *y;
  if (x || y) return bool(x);
  return a < b;
}

void byStart(std::vector<Json> &rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    return startsBefore(textAt(a, "start_time"), textAt(b, "start_time"));
  });
}
} // namespace

std::vector<Json> periodsOn(const std::vector<Json> &timetable, int weekday) {
  std::vector<Json> out;
  for (const Json &e : timetable)
    if (!isBreak(e) && dayOfWeekOf(e) == weekday) out.push_back(e);
  byStart(out);
  return out;
}

// Counts sections, not periods: periods in A, A and B with an attendance row for A give 1.
int sectionsToMark(const std::vector<Json> &periods, const std::vector<Json> &attendanceRows) {
  QSet<QString> marked, open;
  for (const Json &r : attendanceRows) marked.insert(textAt(r, "section_id"));
  for (const Json &p : periods) {
    const QString s = textAt(p, "section_id");
    if (!marked.contains(s)) open.insert(s);
  }
  return int(open.size());
}

std::optional<Json> nextPeriod(const std::vector<Json> &periods, const QString &now) {
  for (const Json &p : periods) {
    const QString start = textAt(p, "start_time").left(5);
    // With now at 10:30 and starts at 09:00, 10:30 and 11:15 the 10:30 period is returned, since
    // an equal start is not before now. The first hit is the nearest only because the periods come
    // sorted.
    if (!startsBefore(start, now)) return p;
  }
  return std::nullopt;
}

int homeworkToReview(const std::vector<Json> &homework, const std::optional<QString> &staffId) {
  int n = 0;
  for (const Json &h : homework) {
    if (staffId && textAt(h, "teacher_id") != *staffId) continue;
    // Counts homework items, not submissions: 30 handed in with 28 reviewed adds 1.
    if (numberAt(h, "submissions_count") > numberAt(h, "reviewed_count")) ++n;
  }
  return n;
}

// Breaks stay in, unlike in periodsOn, and an empty sectionId takes every section.
std::vector<Json> timetableRows(const std::vector<Json> &timetable, int weekday, const QString &sectionId) {
  std::vector<Json> out;
  for (const Json &e : timetable)
    if (dayOfWeekOf(e) == weekday && (sectionId.isEmpty() || textAt(e, "section_id") == sectionId)) out.push_back(e);
  byStart(out);
  return out;
}

QStringList timetableSections(const std::vector<Json> &timetable, const QHash<QString, QString> &labels) {
  QStringList ids;
  for (const Json &e : timetable) {
    if (!e.is_object() || !e.contains("section_id") || e["section_id"].is_null()) continue;
    const QString id = textAt(e, "section_id");
    if (!ids.contains(id)) ids << id;
  }
  // A section without a label sorts as the empty text, ahead of the labelled ones.
  std::stable_sort(ids.begin(), ids.end(),
                   [&](const QString &a, const QString &b) { return labels.value(a) < labels.value(b); });
  return ids;
}

} // namespace kavrel::teacher
