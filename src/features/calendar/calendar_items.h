#pragma once
// The family calendar's items: the school's holidays and events, a child's exam days and the
// guardian's meetings, each keyed by day; the "coming up" entries; and the holiday form's check
// and body. Plain functions over the replies, no requests.
#include "core/values/json.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace kavrel::calendar {

struct CalendarItem {
  QString date; // day key
  QString kind; // "holiday", "event", "exam" or "ptm"
  QString label;
  std::optional<QString> note;
  std::optional<QString> type;
  bool operator==(const CalendarItem &) const = default;
};

struct UpcomingItem {
  QString start, end; // day keys
  QString kind;
  QString label;
  std::optional<QString> type;
  bool operator==(const UpcomingItem &) const = default;
};

// yyyy-MM-dd of the date's own fields.
QString dayKey(const QDate &date);
// The day of a server date or date-time text: a moment in the device's local time, else the
// first ten characters.
QString calendarDay(const QString &text);

std::vector<CalendarItem> academicItems(const std::vector<Json> &rows);
std::vector<CalendarItem> examItems(const std::vector<Json> &exams);
std::vector<CalendarItem> ptmItems(const std::vector<Json> &meetings);
// Entries that end today or later, of the filter's kind ("all" for every kind), earliest start
// first, at most `limit`.
std::vector<UpcomingItem> upcomingItems(const std::vector<Json> &rows, const std::vector<CalendarItem> &childItems,
                                        const QString &today, const QString &filter, int limit);

// ---- the holiday list and its form ----

inline const QStringList holidayTypes{QStringLiteral("Public Holiday"), QStringLiteral("Restricted"),
                                      QStringLiteral("School Function"), QStringLiteral("Vacation")};

std::optional<QString> holidayFormProblem(const QString &start, const QString &end, const QString &name);
Json holidayBody(const QString &start, const QString &description, const QString &end, const QString &name,
                 const QString &type);
// "26 Jan 2025", or "—" for a value that is no date.
QString holidayDateText(const Json &value);
// The holidays sorted by their date text, a missing date first.
std::vector<Json> sortedHolidays(std::vector<Json> holidays);

} // namespace kavrel::calendar
