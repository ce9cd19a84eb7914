#include "core/academic/school_hours.h"

#include "core/values/clock.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr qint64 kQuarter = 900;
constexpr qint64 kMaxQuarters = 56; // 14 hours

int minuteOf(const QDateTime &wall) { return wall.time().hour() * 60 + wall.time().minute(); }

} // namespace

SchoolHours::SchoolHours(int start, int end, QString timezone, std::chrono::seconds offset) {
  if (start >= 0 && end < kMinutesPerDay && start < end) {
    start_ = start;
    end_ = end;
  }
  timezone = timezone.trimmed();
  if (!timezone.isEmpty()) timezone_ = timezone;
  const qint64 secs = offset.count();
  if (secs % kQuarter == 0 && std::llabs(secs / kQuarter) <= kMaxQuarters) offset_ = offset;
}

SchoolHours SchoolHours::fromJson(const Json &report, const QDateTime &deviceNow) {
  auto member = [&](const char *key) -> Json {
    if (!report.is_object()) return nullptr;
    auto it = report.find(key);
    return it == report.end() ? Json(nullptr) : *it;
  };
  int start = defaultStart, end = defaultEnd;
  const auto s = parseDayMinute(member("start"));
  const auto e = parseDayMinute(member("end"));
  if (s && e && *s < *e) {
    start = *s;
    end = *e;
  }

  std::chrono::seconds offset = defaultOffset;
  const Json todayValue = member("today");
  const auto today =
      todayValue.is_string() ? parseIsoDate(qs(todayValue.get<std::string>()).trimmed()) : std::nullopt;
  const auto now = parseDayMinute(member("now"));
  if (today && now && deviceNow.isValid()) {
    const QDateTime serverWall = QDateTime(*today, QTime(0, 0), Qt::UTC).addSecs(qint64(*now) * 60);
    const qint64 diff = deviceNow.toUTC().msecsTo(serverWall) / 1000; // truncated towards zero
    const qint64 quarters = qint64(std::round(double(diff) / double(kQuarter)));
    if (std::llabs(quarters) <= kMaxQuarters) offset = std::chrono::seconds(quarters * kQuarter);
  }

  const Json tz = member("timezone");
  const QString timezone = tz.is_null() ? QString() : textOf(tz).trimmed();
  return SchoolHours(start, end, timezone, offset);
}

QDateTime SchoolHours::clock(std::optional<QDateTime> instant) const {
  const QDateTime at = instant ? *instant : Clock::now();
  return at.toUTC().addSecs(offset_.count());
}

QDate SchoolHours::today() const { return clock().date(); }

bool SchoolHours::dayOver() const { return minuteOf(clock()) >= end_; }

QString SchoolHours::text() const { return clockText(start_) + u" to "_s + clockText(end_); }

QDate SchoolHours::firstStartDay() const {
  const QDateTime wall = clock();
  return minuteOf(wall) >= end_ ? wall.date().addDays(1) : wall.date();
}

std::optional<QString> SchoolHours::firstDayProblem(const QDate &day) const {
  const QDateTime wall = clock();
  const QDate today = wall.date();
  if (day < today) return u"Leave cannot start on a past date. Pick today or a later date."_s;
  if (day == today && minuteOf(wall) >= end_)
    return u"The school day ended at "_s + clockText(end_) +
           u", so leave can no longer start today. Pick tomorrow or a later date."_s;
  return std::nullopt;
}

QDateTime SchoolHours::instantOf(const QDateTime &wall) const {
  const QTime t(wall.time().hour(), wall.time().minute());
  return QDateTime(wall.date(), t, Qt::UTC).addSecs(-offset_.count());
}

int SchoolHours::latestStart(int minutes) const { return std::max(0, end_ - minutes); }

QString SchoolHours::meetingHint(int minutes) const {
  return u"School hours are "_s + text() + u". A "_s + QString::number(minutes) +
         u"-minute meeting starts by "_s + clockText(latestStart(minutes)) + u"."_s;
}

std::optional<QString> SchoolHours::meetingTimeProblem(int startMinute, int minutes) const {
  if (startMinute >= start_ && startMinute + minutes <= end_) return std::nullopt;
  return u"Meetings are held during school hours, "_s + text() + u". Choose a time from "_s +
         clockText(start_) + u" that ends by "_s + clockText(end_) + u"."_s;
}

int SchoolHours::defaultMeetingTime(int minutes) const {
  constexpr int tenAm = 600;
  const int latest = latestStart(minutes);
  if (latest < start_ || start_ > tenAm) return start_;
  return std::min(tenAm, latest);
}

QDate SchoolHours::firstMeetingDay(int minutes) const {
  const QDateTime wall = clock();
  const int earliest = std::max(start_, minuteOf(wall) + 1);
  return latestStart(minutes) < earliest ? wall.date().addDays(1) : wall.date();
}

std::optional<int> parseDayMinute(const QString &text) {
  static const QRegularExpression re(u"^([0-9]{1,2}):([0-9]{2})"_s);
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const int hour = m.captured(1).toInt();
  const int minute = m.captured(2).toInt();
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

std::optional<int> parseDayMinute(const Json &value) {
  return parseDayMinute(value.is_null() ? QString() : textOf(value));
}

QString clockText(int minuteOfDay) {
  const int hour = minuteOfDay / 60;
  const int minute = minuteOfDay % 60;
  return QString::number((hour + 11) % 12 + 1) + u':' + QString::number(minute).rightJustified(2, u'0') +
         u' ' + (hour < 12 ? u"AM"_s : u"PM"_s);
}

QDate atOrAfter(const std::optional<QDate> &day, const QDate &floor) {
  if (!day || !day->isValid() || *day < floor) return floor;
  return *day;
}

} // namespace kavrel
