#pragma once
// The demo school's figures for the home pages, worked out from the seeded rows: roll and staff
// counts, fees billed and collected, exam averages, today's attendance and the early-warning scan.
#include "service/routes.h"

namespace kavrel::standin::home {

// The home tables (notifications, notices, audit trail, exams, homework, leave), seeded once.
void ensureHomeData(Db &db);

// Which notices a reader's list holds: the office's board every one of the school's; anyone else
// those displayed to them (the school, or their own role) while they run, and those they posted.
struct NoticeReach {
  QString where = QStringLiteral("1"); // on home_notices, beside its school
  QVariantList binds;
};
NoticeReach noticeReach(Service &s, const Claims &who);
// Rings the reader's bell, once each, for the posted notices now displayed to them (a notice that
// starts next week rings when it starts). Run as their notifications or unread count are read.
void ringDisplayedNotices(Service &s, const Claims &who);

Json overview(Db &db, const QString &school, const NoticeReach &notices = {});
Json finance(Db &db, const QString &school);
Json academic(Db &db, const QString &school);
Json earlyWarning(Db &db, const QString &school, qint64 limit);
// Whole-year attendance percentage of every student, by student id.
QHash<QString, double> attendanceShares(Db &db, const QString &school);

} // namespace kavrel::standin::home
