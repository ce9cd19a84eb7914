// The notification configuration document: defaults over what is stored, the alert time's
// reading and writing, and the checks before a save.
#include "features/settings/notification_config.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using kavrel::test::J;

// Checks the functions behind the notification configuration without any screen. Hydration lays
// stored values over a full set of defaults and yields a document of fixed shape, which the check
// before a save then accepts or refuses with a sentence. The alert time has its own parser and
// formatter, tested with the hours around noon and midnight.
TEST(NotificationConfig, StoredValuesWinOnlyWhenUsable) {
  const Json doc = hydrateNotificationConfig(J(R"({
    "attendanceOutMinutes": 60, "regStartText": "", "demandRemarks2": "", "feeSmsDetail": "yes",
    "singlePageReceipt": true, "absentTime": "02:00 PM", "somethingElse": 1,
    "notifications": [{"name": "Student Absent Notification", "sms": true, "note": "kept"},
                      {"name": "Retired Notification", "sms": true}, "junk"]})"));
  // A stored number comes out as text, 60 as "60", the form in which the check before a save is
  // given the minutes.
  EXPECT_EQ(doc["attendanceOutMinutes"], "60");
  // An empty start text falls back to the default, while the empty remark below stays empty, so
  // blank is a real value for some keys only.
  EXPECT_EQ(doc["regStartText"], "2324001");
  EXPECT_EQ(doc["demandRemarks2"], "");
  EXPECT_EQ(doc["feeSmsDetail"], false);
  EXPECT_EQ(doc["singlePageReceipt"], true);
  EXPECT_EQ(doc["absentTime"], "02:00 PM");
  EXPECT_FALSE(doc.contains("somethingElse"));
  const Json &rows = doc["notifications"];
  // The count is that of the defaults, whatever is stored: of the three stored entries one is
  // merged by its name, and the unknown name and the plain string are dropped.
  ASSERT_EQ(rows.size(), 17u);
  // Stored sms wins, the other channels are filled from the defaults, and the extra note survives
  // inside a row, although an unknown key at the top level does not.
  EXPECT_EQ(rows[10], J(R"({"name": "Student Absent Notification", "sms": true, "email": false, "app": true,
                            "whatsapp": false, "note": "kept"})"));
  for (const Json &r : rows) EXPECT_NE(r["name"], "Retired Notification");
  // the keys go out in their fixed order
  std::vector<std::string> keys;
  // This order is not alphabetical, so it holds only while Json keeps members in the order they
  // were inserted.
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"absentTime", "feeSmsDetail", "regStartText", "demandRemarks1", "demandRemarks2",
                                            "singlePageReceipt", "studentDobRemove", "attendanceSmsSkip",
                                            "attendanceOutMinutes", "notifications"}));
  EXPECT_EQ(hydrateNotificationConfig(std::nullopt)["notifications"][0]["whatsapp"], true);
}

TEST(NotificationConfig, AlertTimes) {
  // A case with no time is a text the parser must refuse: hours run from 1 to 12 and need AM or
  // PM, so 0:10 AM, 13:10 PM and a bare 15:10 all fail. Twelve is the special hour, 0 with AM and
  // 12 with PM.
  struct Case {
    QString text;
    std::optional<QTime> time;
  } cases[] = {{u"3:10 pm"_s, QTime(15, 10)}, {u" 03:10 PM "_s, QTime(15, 10)}, {u"12:05 AM"_s, QTime(0, 5)},
               {u"12:05 PM"_s, QTime(12, 5)},  {u"11:59AM"_s, QTime(11, 59)},     {u"15:10"_s, std::nullopt},
               {u"13:10 PM"_s, std::nullopt},  {u"0:10 AM"_s, std::nullopt},      {u"3:60 PM"_s, std::nullopt}};
  for (const Case &c : cases) EXPECT_EQ(parseAlertTime(c.text), c.time) << c.text.toStdString();
  EXPECT_EQ(formatAlertTime(QTime(0, 5)), u"12:05 AM"_s);
  // The hour is written with two digits, so "3:10 pm" read and written again becomes "03:10 PM".
  EXPECT_EQ(formatAlertTime(QTime(15, 10)), u"03:10 PM"_s);
}

TEST(NotificationConfig, ChecksBeforeASave) {
  Json doc = hydrateNotificationConfig(std::nullopt);
  EXPECT_EQ(notificationConfigProblem(doc), std::nullopt);
  // Each call changes one key in a fresh copy of the valid defaults, so a reported problem can
  // come only from that key.
  const auto with = [&](const char *key, const char *value) {
    Json d = doc;
    d[key] = value;
    return notificationConfigProblem(d);
  };
  EXPECT_EQ(with("absentTime", "15:10"), u"Pick the time the absent alert is sent."_s);
  EXPECT_EQ(with("absentTime", ""), u"Pick the time the absent alert is sent."_s);
  // Spaces around the number are accepted, and 5 and 240 themselves are within the range.
  EXPECT_EQ(with("attendanceOutMinutes", " 5 "), std::nullopt);
  EXPECT_EQ(with("attendanceOutMinutes", "240"), std::nullopt);
  // 4 and 241 lie just outside the limits; the others are empty, fractional or no number.
  for (const char *bad : {"4", "241", "", "6.5", "abc"})
    EXPECT_EQ(with("attendanceOutMinutes", bad), u"The attendance-out delay is a whole number of minutes from 5 to 240."_s) << bad;
}

} // namespace
} // namespace kavrel::settings
