// The ages of announcements and the dates of newsletters as the families' pages write them.
#include "core/messaging/newsletters.h"
#include "features/messages/notice_board_screen.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::messages;
using namespace Qt::StringLiterals;

namespace {

// The text is in UTC and ends in Z, so a case built from the local now names the same instant in
// any time zone.
QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

TEST(NoticeBoard, AgesOfAnnouncements) {
  // At 10:00, three hours back is 07:00 the same day and thirty hours back is 04:00 on the 29th,
  // so those two cases fall clearly on today and yesterday.
  const QDateTime now(QDate(2026, 12, 30), QTime(10, 0));
  const struct {
    QString created;
    QString age;
    bool thisWeek;
  } cases[] = {
      {iso(now.addSecs(-3 * 3600)), u"Today"_s, true},
      {iso(now.addDays(2)), u"Today"_s, true}, // dated later than now
      {iso(now.addSecs(-30 * 3600)), u"Yesterday"_s, true},
      {iso(now.addDays(-3)), u"3d ago"_s, true},
      {u"2026-12-22"_s, u"22 Dec"_s, false},
      {u"soon"_s, QString(), false},
      {QString(), QString(), false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(noticeAge(c.created, now), c.age) << c.created.toStdString();
    // Text that is no date has to give at least 7 days, or it would count as this week's; a date
    // later than now has to stay below 7.
    EXPECT_EQ(noticeAgeDays(c.created, now) < 7, c.thisWeek) << c.created.toStdString();
  }
}

TEST(Newsletters, DayOfANewsletter) {
  const QString created = iso(QDateTime(QDate(2026, 5, 9), QTime(12, 0)));
  const struct {
    Json newsletter;
    QString day;
  } cases[] = {
      {Json{{"publish_date", "2026-04-07"}, {"created_at", created.toStdString()}}, u"07 Apr 2026"_s},
      {Json{{"publish_date", nullptr}, {"created_at", created.toStdString()}}, u"09 May 2026"_s},
      {Json{{"created_at", created.toStdString()}}, u"09 May 2026"_s},
      {Json::object(), QString()},
      {Json{{"publish_date", "null"}}, QString()},
      {Json{{"publish_date", "next week"}}, u"next week"_s},
  };
  // A publish date wins over created_at, a null or absent one falls back to it, and text that is
  // no date is shown as received.
  for (const auto &c : cases) EXPECT_EQ(newsletterDay(c.newsletter), c.day) << c.newsletter.dump();
}

} // namespace
