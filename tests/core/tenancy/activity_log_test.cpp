// The audit trail's figures, search, row texts and CSV lines.
#include "core/tenancy/activity_log.h"

#include <gtest/gtest.h>
#include <time.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Holds the process in Indian time for as long as the object lives, so the machine's own zone
// cannot change a result. The destructor leaves TZ unset, so a later test that depends on a zone
// has to set its own.
struct IndiaTime {
  IndiaTime() {
    qputenv("TZ", "Asia/Kolkata");
    // The C library keeps the zone it last read, so a changed TZ takes hold through this call.
    tzset();
  }
  ~IndiaTime() {
    qunsetenv("TZ");
    tzset();
  }
};

} // namespace

TEST(ActivityLog, FiguresCountTodayInLocalTimeAndSkipMissingActors) {
  // Stands before the first call that needs local time and lives to the end of the test, which
  // also covers the platformStamp checks.
  IndiaTime india;
  const std::vector<Json> events{
      // 20:00 UTC on the 9th is 01:30 on the 10th in India
      {{"action", "auth.login"}, {"actor_email", "a@x.in"}, {"created_at", "2026-12-09T20:00:00Z"}},
      {{"action", "auth.logout"}, {"actor_email", "a@x.in"}, {"created_at", "2026-12-10T05:00:00.123Z"}},
      {{"action", "school.update"}, {"actor_email", nullptr}, {"created_at", "2026-12-08T05:00:00Z"}},
      {{"action", "member.grant"}, {"actor_email", "b@x.in"}, {"created_at", "not a time"}},
      {{"actor_email", "b@x.in"}},
  };
  // India is 5:30 ahead, so the first two rows fall at 01:30 and 10:30 on the 10th and make today
  // 2. The unreadable and the missing time still count as events. The areas are auth, school,
  // member and the empty one.
  const ActivityStats stats = activityStats(events, QDate(2026, 12, 10));
  EXPECT_EQ(stats, (ActivityStats{.events = 5, .today = 2, .actors = 2, .areas = 4})); // "" is an area
  EXPECT_EQ(activityStats({}, QDate(2026, 12, 10)), ActivityStats{});
  EXPECT_EQ(platformStamp(u"2026-12-09T20:00:00Z"_s), u"10 Dec, 01:30"_s);
  EXPECT_EQ(platformStamp(u"yesterday"_s), QString());
}

TEST(ActivityLog, SearchAndRowTexts) {
  const Json event{{"action", "platform_setting.update"}, {"actor_email", "Admin@Kavrel.in"},
                   {"target_type", "school"}, {"target_id", "1234567890abc"}};
  // The query is trimmed and compared without case, against action, actor and target type in turn.
  // An empty query matches.
  for (const char *q : {"  ADMIN@kavrel ", "SETTING", "schoo", ""}) EXPECT_TRUE(activityMatches(event, QString::fromUtf8(q))) << q;
  EXPECT_FALSE(activityMatches(event, u"12345"_s)); // the id is not searched
  // A null action must not turn into the searchable word "null".
  EXPECT_FALSE(activityMatches(Json{{"action", nullptr}}, u"null"_s));

  struct Case {
    Json event;
    const char16_t *subtitle;
  };
  // The id is cut to its first eight characters, a missing actor reads as system, and a missing
  // type leaves the id alone without a stray space.
  const Case cases[] = {
      {event, u"Admin@Kavrel.in · school 12345678"},
      {{{"target_type", "user"}, {"target_id", "abcdefgh"}}, u"system · user abcdefgh"},
      {{{"actor_email", "a@x.in"}, {"target_id", "42"}}, u"a@x.in · 42"},
      {Json::object(), u"system"},
  };
  for (const Case &c : cases) EXPECT_EQ(activitySubtitle(c.event), QString::fromUtf16(c.subtitle));
  // The area is the part of the action before the dot.
  EXPECT_EQ(activityArea(event), u"platform_setting"_s);
}

TEST(ActivityLog, CsvRowKeepsTextsAsReceivedAndTheDetailAsJson) {
  const Json event{{"created_at", "2026-12-10T05:00:00Z"}, {"action", "member.grant"}, {"target_type", "membership"},
                   {"target_id", "1234567890abc"}, {"detail", {{"role", "principal"}, {"school", "A, B"}}}};
  // Unlike the subtitle, the export keeps the whole id and the timestamp unformatted. The missing
  // actor still takes its cell, so later columns do not shift.
  EXPECT_EQ(activityCsvRow(event),
            (QStringList{u"2026-12-10T05:00:00Z"_s, u"member.grant"_s, QString(), u"membership"_s, u"1234567890abc"_s,
                         u"{\"role\":\"principal\",\"school\":\"A, B\"}"_s}));
  // A null detail gives an empty cell, not the word null, while a plain string keeps its JSON
  // quotes.
  EXPECT_EQ(activityCsvRow(Json{{"detail", nullptr}}), QStringList(6, QString()));
  EXPECT_EQ(activityCsvRow(Json{{"detail", "plain"}}).last(), u"\"plain\""_s);
}
