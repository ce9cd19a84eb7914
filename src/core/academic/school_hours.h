#pragma once
// The school's day and clock. Rules that depend on "today" or "now" follow the school's wall
// clock, never the device's: the offset comes from the backend's own reading of its clock.
#include "core/values/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace kavrel {

class SchoolHours {
public:
  static constexpr int defaultStart = 510; // 8:30 AM
  static constexpr int defaultEnd = 870;   // 2:30 PM
  static constexpr std::chrono::seconds defaultOffset{19800};
  static inline const QString defaultTimezone = u"Asia/Kolkata"_s;

  // The default hours. An invalid day (start not before end, outside the day) falls back to the
  // default day; an offset beyond 14 hours or not in quarter hours to the default offset.
  SchoolHours() = default;
  SchoolHours(int start, int end, QString timezone, std::chrono::seconds offset);

  // Reads the reply of the school-hours read against the device's instant `deviceNow`.
  static SchoolHours fromJson(const Json &report, const QDateTime &deviceNow);

  bool operator==(const SchoolHours &) const = default;

  int start() const { return start_; }
  int end() const { return end_; }
  const QString &timezone() const { return timezone_; }
  std::chrono::seconds offset() const { return offset_; }

  // The school's wall-clock reading at `instant` (now when none): a zoneless value, carried in
  // a UTC QDateTime, to be compared only with other wall-clock values.
  QDateTime clock(std::optional<QDateTime> instant = std::nullopt) const;
  QDate today() const;
  bool dayOver() const;
  QString text() const;
  QDate firstStartDay() const;
  std::optional<QString> firstDayProblem(const QDate &day) const;
  QDateTime instantOf(const QDateTime &wall) const;

  QString meetingHint(int minutes) const;
  std::optional<QString> meetingTimeProblem(int startMinute, int minutes) const;
  int defaultMeetingTime(int minutes) const;
  QDate firstMeetingDay(int minutes) const;

private:
  int latestStart(int minutes) const;

  int start_ = defaultStart;
  int end_ = defaultEnd;
  QString timezone_ = defaultTimezone;
  std::chrono::seconds offset_ = defaultOffset;
};

// "H:MM" or "HH:MM" at the start of the trimmed text (anything after the minutes ignored).
std::optional<int> parseDayMinute(const Json &value);
std::optional<int> parseDayMinute(const QString &text);

// 12-hour time: 510 -> "8:30 AM", 720 -> "12:00 PM".
QString clockText(int minuteOfDay);

// The date unless it is missing or before the floor, else the floor.
QDate atOrAfter(const std::optional<QDate> &day, const QDate &floor);

} // namespace kavrel
