/*
 * Turns server rows into calendar entries whose days are yyyy-MM-dd text. academicItems, examItems
 * and ptmItems make one entry per day for the calendar grid, while upcomingItems keeps a row's
 * start and end together and merges in the child's entries. Days are compared and sorted as plain
 * text, which works because the zero-padded form sorts in date order. The remaining functions
 * check, build and display the holiday form's values.
 */
#include "features/calendar/calendar_items.h"

#include "core/academic/json_read.h"
#include "core/values/month_names.h"

#include <algorithm>

namespace kavrel::calendar {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;

namespace {

// A date or date-time text as a calendar date (the date part of a moment as written).
std::optional<QDate> dateOf(const QString &text) {
  if (std::optional<QDate> d = parseIsoDate(text.trimmed())) return d;
  // The date is taken as written, with no shift to local time, unlike calendarDay below.
  if (std::optional<QDateTime> t = parseIsoDateTime(text)) return t->date();
  return std::nullopt;
}

std::optional<QString> unlessEmpty(const QString &text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Whatever is not exactly "event", a missing source included, counts as a holiday.
QString kindOf(const Json &row) { return textAt(row, "source") == u"event" ? u"event"_s : u"holiday"_s; }

QString nameOr(const Json &row, const QString &fallback) {
  QString name = textAt(row, "name");
  if (name.isEmpty()) name = textAt(row, "title");
  return name.isEmpty() ? fallback : name;
}

} // namespace

QString dayKey(const QDate &date) {
  // Month and day are padded to two digits, as in 2025-03-07; without that, text comparison would
  // put October before March.
  return QString::number(date.year()) + u'-' + u"%1"_s.arg(date.month(), 2, 10, QChar(u'0')) + u'-' +
         u"%1"_s.arg(date.day(), 2, 10, QChar(u'0'));
}

QString calendarDay(const QString &text) {
  const QString t = text.trimmed();
  // A moment may fall on another day locally: 2025-01-26T20:00:00Z is 2025-01-27 at UTC+5:30. Text
  // that does not parse as a moment falls through to the cut below.
  if (t.contains(u'T') || t.contains(u' '))
    if (std::optional<QDateTime> moment = parseIsoDateTime(t)) return dayKey(moment->toLocalTime().date());
  return t.left(10);
}

std::vector<CalendarItem> academicItems(const std::vector<Json> &rows) {
  std::vector<CalendarItem> out;
  for (const Json &row : rows) {
    const std::optional<QDate> first = dateOf(textAt(row, "date"));
    if (!first) continue;
    // A missing or unreadable end makes a one-day entry; an end before the start yields no
    // entries.
    const QDate last = dateOf(textAt(row, "end_date")).value_or(*first);
    const QString kind = kindOf(row);
    const QString label = nameOr(row, kind == u"event" ? u"Event"_s : u"Holiday"_s);
    const std::optional<QString> note = unlessEmpty(textAt(row, "description"));
    const std::optional<QString> type = unlessEmpty(textAt(row, "type"));
    int days = 0;
    // A row from 2025-10-20 to 2025-10-22 gives three entries. The cap of 62 per row keeps a
    // far-off end date from flooding the list.
    for (QDate d = *first; d <= last && days < 62; d = d.addDays(1), ++days) out.push_back({dayKey(d), kind, label, note, type});
  }
  return out;
}

std::vector<CalendarItem> examItems(const std::vector<Json> &exams) {
  std::vector<CalendarItem> out;
  for (const Json &exam : exams) {
    const QString name = textAt(exam, "name");
    const Json &papers = member(exam, "papers");
    // Dated papers replace the exam's own start date. An exam whose papers all lack a date adds
    // nothing, as the start date is used only when there are no papers.
    if (papers.is_array() && !papers.empty()) {
      for (const Json &paper : papers) {
        if (!paper.is_object()) continue;
        const QString when = textAt(paper, "paper_date");
        if (when.isEmpty()) continue;
        const QString subject = textAt(paper, "subject");
        out.push_back({calendarDay(when), u"exam"_s,
                       (subject.isEmpty() ? u"Paper"_s : subject) + u" \u2014 "_s + (name.isEmpty() ? u"Exam"_s : name),
                       std::nullopt, std::nullopt});
      }
    } else if (const QString start = textAt(exam, "start_date"); !start.isEmpty()) {
      out.push_back({calendarDay(start), u"exam"_s, name.isEmpty() ? u"Exam"_s : name, std::nullopt, std::nullopt});
    }
  }
  // Text of nothing but spaces passes the isEmpty checks above yet trims to an empty day, so such
  // entries are dropped here.
  std::erase_if(out, [](const CalendarItem &i) { return i.date.isEmpty(); });
  return out;
}

std::vector<CalendarItem> ptmItems(const std::vector<Json> &meetings) {
  std::vector<CalendarItem> out;
  for (const Json &m : meetings) {
    const QString when = textAt(m, "scheduled_at");
    if (when.isEmpty()) continue;
    const QString title = textAt(m, "title");
    out.push_back({calendarDay(when), u"ptm"_s, title.isEmpty() ? u"Parent-teacher meeting"_s : title, std::nullopt,
                   std::nullopt});
  }
  return out;
}

std::vector<UpcomingItem> upcomingItems(const std::vector<Json> &rows, const std::vector<CalendarItem> &childItems,
                                        const QString &today, const QString &filter, int limit) {
  std::vector<UpcomingItem> all;
  for (const Json &row : rows) {
    const QString date = textAt(row, "date");
    if (date.size() < 10) continue;
    const QString endText = textAt(row, "end_date");
    const QString start = date.left(10);
    all.push_back({start, endText.size() >= 10 ? endText.left(10) : start, kindOf(row), nameOr(row, u"Holiday"_s),
                   unlessEmpty(textAt(row, "type"))});
  }
  for (const CalendarItem &i : childItems) all.push_back({i.date, i.date, i.kind, i.label, i.type});
  std::vector<UpcomingItem> out;
  for (UpcomingItem &u : all)
    if (u.end >= today && (filter == u"all" || u.kind == filter)) out.push_back(std::move(u));
  // The stable sort leaves entries with the same start in order of arrival, school rows before the
  // child's. Cutting to the limit must come after it, or early entries could be lost.
  std::stable_sort(out.begin(), out.end(), [](const UpcomingItem &a, const UpcomingItem &b) { return a.start < b.start; });
  if (int(out.size()) > std::max(limit, 0)) out.resize(std::size_t(std::max(limit, 0)));
  return out;
}

std::optional<QString> holidayFormProblem(const QString &start, const QString &end, const QString &name) {
  if (name.trimmed().isEmpty()) return u"Holiday name is required."_s;
  if (start.isEmpty()) return u"A start date is required."_s;
  // Both are day keys, so text order is date order: "2025-01-09" is before "2025-01-10".
  if (!end.isEmpty() && end < start) return u"The end date cannot be before the start date."_s;
  return std::nullopt;
}

Json holidayBody(const QString &start, const QString &description, const QString &end, const QString &name,
                 const QString &type) {
  Json body = Json::object();
  body["name"] = ss(name.trimmed());
  body["date"] = ss(start);
  // An empty end means a single day and is sent as the start date.
  body["end_date"] = ss(end.isEmpty() ? start : end);
  body["type"] = ss(type);
  body["description"] = ss(description.trimmed());
  return body;
}

QString holidayDateText(const Json &value) {
  const std::optional<QDate> d = value.is_null() ? std::nullopt : dateOf(textOf(value));
  if (!d) return u"\u2014"_s;
  return u"%1 "_s.arg(d->day(), 2, 10, QChar(u'0')) + shortMonthName(d->month()) + u' ' + QString::number(d->year());
}

std::vector<Json> sortedHolidays(std::vector<Json> holidays) {
  std::stable_sort(holidays.begin(), holidays.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "date") < textAt(b, "date"); });
  return holidays;
}

} // namespace kavrel::calendar
