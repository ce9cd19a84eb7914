/*
 * Works out what a week's timetable shows besides its periods: how many days it needs, which days
 * are holidays or have exam papers, and the sentence after a timetable is generated. weekNotes
 * expands each calendar entry through holidayDays and keeps the days that fall in the seven from
 * `monday`, so it expects a Monday, such as mondayOf gives. Dates are matched as ISO text, which
 * both sides must produce alike.
 */
#include "core/academic/timetable_week.h"
#include "core/values/field_read.h"

#include <QHash>
#include <cmath>

namespace kavrel {

namespace {

// Bounds the days one calendar entry can expand to, so a mistyped far-off end date cannot produce
// an enormous list.
constexpr int kMaxEntryDays = 366;

const Json &memberTimetableWeek(const Json &row, const char *key) {
  static const Json null;
  if (!row.is_object()) return null;
  auto it = row.find(key);
  return it == row.end() ? null : *it;
}

// The first non-empty of the entry's title and name, else the fallback.
QString entryTitle(const Json &entry, const QString &fallback) {
  for (const char *key : {"title", "name"}) {
    const QString t = fieldText(entry, key);
    if (!t.isEmpty()) return t;
  }
  return fallback;
}

QString orElse(const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; }

qint64 countOf(const Json &reply, const char *key) {
  return readWhole(memberTimetableWeek(reply, key)).value_or(0); // "1e19" is missing, never wrapped
}

} // namespace

int timetableDayCount(const std::vector<Json> &slots) {
  for (const auto &slot : slots) {
    const Json &brk = memberTimetableWeek(slot, "is_break");
    const bool isBreak = brk.is_boolean() && brk.get<bool>();
    // Days count from 0 for Monday, so "5" is the sixth. One real period there widens the week to
    // six days; a break alone does not.
    if (fieldText(slot, "day_of_week") == u"5" && !isBreak) return 6;
  }
  return 5;
}

// Qt numbers Monday 1 to Sunday 7, so a Wednesday goes back two days and a Sunday six, to the
// Monday before it.
QDate mondayOf(const QDate &day) { return day.addDays(-(day.dayOfWeek() - 1)); }

QStringList holidayDays(const QString &start, const QString &end) {
  if (start.size() < 10) return {};
  const auto from = parseIsoDate(start.left(10));
  if (!from) return {};
  const auto to = end.size() >= 10 ? parseIsoDate(end.left(10)) : std::nullopt;
  QStringList days;
  if (to) {
    for (QDate d = *from; d <= *to && days.size() < kMaxEntryDays; d = d.addDays(1))
      days << isoDate(d);
  }
  // Reached with no days when the end is missing, unreadable or before the start; the entry then
  // covers its start day alone.
  if (days.isEmpty()) days << isoDate(*from);
  return days;
}

std::map<int, DayNote> weekNotes(const QDate &monday, const std::vector<Json> &calendar,
                                 const std::vector<Json> &exams) {
  // From ISO date to day index, 0 to 6. A date outside the week is simply not found.
  QHash<QString, int> indexOf;
  for (int i = 0; i < 7; ++i)
    indexOf.insert(isoDate(monday.addDays(i)), i);

  std::map<int, DayNote> notes;
  for (const auto &entry : calendar) {
    // Events do not close the school, so they leave no holiday note.
    if (fieldText(entry, "source") == u"event") continue;
    const Json &date = memberTimetableWeek(entry, "date");
    // A `date` that is not null takes precedence over `start_date`.
    const QString start = date.is_null() ? fieldText(entry, "start_date") : textOf(date);
    const QString title = entryTitle(entry, u"School closed"_s);
    for (const QString &day : holidayDays(start, fieldText(entry, "end_date"))) {
      auto it = indexOf.constFind(day);
      // Indexing creates the note on first use, so days with nothing to say are absent from the
      // map. When entries overlap, the later one's title stays.
      if (it != indexOf.constEnd()) notes[*it].holiday = title;
    }
  }
  for (const auto &exam : exams) {
    const Json &papers = memberTimetableWeek(exam, "papers");
    if (!papers.is_array()) continue;
    const QString examName = orElse(fieldText(exam, "name"), u"Exam"_s);
    for (const auto &paper : papers) {
      QString day = fieldText(paper, "paper_date");
      if (day.size() >= 10) day = day.left(10);
      auto it = indexOf.constFind(day);
      if (it == indexOf.constEnd()) continue;
      QString line = orElse(fieldText(paper, "subject"), u"Paper"_s);
      const QString time = fieldText(paper, "start_time");
      if (time.size() >= 5) line += u' ' + time.left(5);
      // A paper at "09:30:00" reads "Maths 09:30 (Mid Term)". Papers of one day add up in the
      // order received, and a holiday on that day is kept beside them.
      notes[*it].exams << line + u" ("_s + examName + u')';
    }
  }
  return notes;
}

QString timetableGenerateSummary(const Json &reply) {
  const QString opening = u"Generated "_s + QString::number(countOf(reply, "created")) + u" periods from "_s +
                          QString::number(countOf(reply, "subjects_used")) + u" subjects"_s;
  // With no teacher mapped, the staffing counts are left out and the advice takes their place.
  if (countOf(reply, "mapped_teachers") == 0)
    return opening +
           u". No teacher has subjects on file, so periods were shared out by availability — set who "
           u"teaches what in Subjects & Teachers, then generate again."_s;
  const qint64 classMatched = countOf(reply, "class_matched");
  const QString mapping =
      classMatched >= 1 ? u" ("_s + QString::number(classMatched) + u" from your mapping for this class)"_s
                        : QString();
  const qint64 unstaffed = countOf(reply, "unstaffed");
  // A missing count reads as 0, so a reply without `unstaffed` is worded as fully staffed.
  if (unstaffed < 1) return opening + u" — every period staffed by a teacher of that subject"_s + mapping;
  return opening + u" · "_s + QString::number(countOf(reply, "expert_matched")) +
         u" staffed by their subject teacher"_s + mapping + u". "_s + QString::number(unstaffed) + u' ' +
         (unstaffed == 1 ? u"period has"_s : u"periods have"_s) +
         u" no teacher: nobody is mapped to those subjects. Map them, or pick a teacher on each period."_s;
}

} // namespace kavrel
