/*
 * Maps a notification to a route, an age, a length verdict and a badge text, with no state beyond
 * one constant table. For a route, the role is reduced to a table key, the kind picks a row and
 * the role's column gives the path or nothing. The current time is passed in, so an age can be
 * worked out for a chosen moment.
 */
#include "features/home/notification_rules.h"

#include "features/common/messages_unread.h"

#include "features/home/home_bits.h"

#include <QHash>

namespace kavrel::home {

using namespace Qt::StringLiterals;

namespace {

// An unlisted or empty role is read as a teacher. "superadmin" has no column but passes through,
// so that notificationHref can turn it away instead of taking it for a teacher.
QString tableKey(const QString &role) {
  if (role == u"principal" || role == u"student" || role == u"parent" || role == u"superadmin") return role;
  return u"teacher"_s;
}

// nullptr marks a kind that opens nothing for that role. The rows below fill these fields by
// position, so the order here must not change.
struct Targets {
  const char16_t *principal, *teacher, *student, *parent;
};

const QHash<QString, Targets> &targets() {
  static const QHash<QString, Targets> t{
      {u"assignment"_s, {u"/homework/manage", u"/assignments", u"/assignments", u"/assignments"}},
      {u"homework"_s, {u"/homework/manage", u"/assignments", u"/assignments", u"/assignments"}},
      {u"announcement"_s, {u"/notices", u"/announcements", u"/announcements", u"/announcements"}},
      {u"notice"_s, {u"/notices", u"/announcements", u"/announcements", u"/announcements"}},
      {u"fee"_s, {u"/accounting", nullptr, u"/fees", u"/fees"}},
      {u"fees"_s, {u"/accounting", nullptr, u"/fees", u"/fees"}},
      {u"payment"_s, {u"/accounting", nullptr, u"/fees", u"/fees"}},
      {u"message"_s, {nullptr, u"/messages", u"/messages", u"/messages"}},
      {u"attendance"_s, {u"/attendance", u"/attendance", u"/attendance", u"/attendance"}},
      {u"ptm"_s, {u"/ptm-feedback", u"/meetings", nullptr, u"/meetings"}},
      {u"meeting"_s, {u"/ptm-feedback", u"/meetings", u"/meetings", u"/meetings"}},
      {u"feedback"_s, {u"/teacher-feedback", nullptr, nullptr, nullptr}},
      {u"leave"_s, {u"/leave", u"/leave", nullptr, u"/leave-requests"}},
      {u"grade"_s, {nullptr, u"/gradebook", u"/grades", u"/grades"}},
      {u"result"_s, {nullptr, u"/gradebook", u"/grades", u"/grades"}},
      {u"exam"_s, {u"/exams", u"/exams", u"/online-exams", u"/exams"}},
      {u"timetable"_s, {nullptr, u"/timetable", u"/timetable", u"/timetable"}},
      {u"holiday"_s, {nullptr, u"/holidays", u"/holidays", nullptr}},
      {u"holiday_reminder"_s, {nullptr, u"/holidays", u"/holidays", nullptr}},
      {u"diary"_s, {nullptr, nullptr, u"/diary", u"/diary"}},
      {u"newsletter"_s, {nullptr, u"/newsletters", u"/newsletters", u"/newsletters"}},
      {u"message_report"_s, {u"/message-reports", nullptr, nullptr, nullptr}},
      // rung to the college's grievance committee, whose members are staff
      {u"grievance"_s, {nullptr, u"/college/grievances", nullptr, nullptr}},
  };
  return t;
}


} // namespace

std::optional<QString> notificationHref(const QString &role, const QString &kind) {
  const QString key = tableKey(role);
  if (key == u"superadmin") return std::nullopt;
  const auto it = targets().constFind(kind);
  if (it == targets().cend()) return std::nullopt;
  // Teacher is the last arm because tableKey has folded the remaining roles into it. For "fee" a
  // student gets /fees, while a teacher meets nullptr and gets no link.
  const char16_t *href = key == u"principal" ? it->principal
                         : key == u"student" ? it->student
                         : key == u"parent"  ? it->parent
                                             : it->teacher;
  if (!href) return std::nullopt;
  return QString::fromUtf16(href);
}

// Lengths are in UTF-16 units and the limits themselves are still short: a body of 140 is not
// long, one of 141 is.
bool notificationIsLong(const Json &n) { return textAt(n, "body").size() > 140 || textAt(n, "title").size() > 70; }

// Divisions drop the remainder: 5400 seconds are 90 minutes, past the first limit, and read "1h
// ago". Under a minute, or a time later than `now`, reads "1m ago". From seven full days on the
// local date is given without padding, as 5/3/2024.
QString notificationAge(const QString &createdAt, const QDateTime &now) {
  const std::optional<QDateTime> at = parseIsoDateTime(createdAt);
  if (!at) return {};
  const QDateTime local = at->toLocalTime();
  const qint64 seconds = local.secsTo(now);
  const qint64 minutes = seconds / 60, hours = seconds / 3600, days = seconds / 86400;
  if (minutes < 60) return QString::number(std::max<qint64>(1, minutes)) + u"m ago"_s;
  if (hours < 24) return QString::number(hours) + u"h ago"_s;
  if (days < 7) return QString::number(days) + u"d ago"_s;
  const QDate d = local.date();
  return QString::number(d.day()) + u'/' + QString::number(d.month()) + u'/' + QString::number(d.year());
}

// Negative counts get no badge either.
std::optional<QString> badgeText(qint64 count) {
  if (count < 1) return std::nullopt;
  return unreadBadgeLabel(count);
}

} // namespace kavrel::home
