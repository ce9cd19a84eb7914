// Server days and months as a user reads them.
#include "core/values/month_names.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(MonthNames, ServerDaysAndMonthsAreWrittenInWords) {
  // The day is taken as written, with no zone shift: 18:30 UTC on 31 December is already 1 January
  // in India, yet 31 Dec is shown. After the ten characters a "T" or a space may follow, but not
  // more digits.
  const std::pair<QString, QString> days[] = {
      {u"2026-04-05"_s, u"5 Apr 2026"_s},
      {u"2026-12-31T18:30:00Z"_s, u"31 Dec 2026"_s},
      {u"2026-12-31 09:00"_s, u"31 Dec 2026"_s},
      {u"2026-02-30"_s, u"2026-02-30"_s}, // no such day: shown as sent
      {u"2026-04-0512"_s, u"2026-04-0512"_s},
      {u""_s, u""_s},
      {u"soon"_s, u"soon"_s},
  };
  for (const auto &[sent, shown] : days) EXPECT_EQ(shownDay(sent), shown) << sent.toStdString();
  // A full day is accepted as a month too. A month out of range or with one digit comes back as
  // sent.
  const std::pair<QString, QString> months[] = {
      {u"2026-12"_s, u"Dec 2026"_s}, {u"2026-04-01"_s, u"Apr 2026"_s}, {u"2026-13"_s, u"2026-13"_s},
      {u"2026-27"_s, u"2026-27"_s},  {u"this month"_s, u"this month"_s}, {u"2026-1"_s, u"2026-1"_s},
  };
  for (const auto &[sent, shown] : months) EXPECT_EQ(shownMonth(sent), shown) << sent.toStdString();
  // the day as the server wrote it
  EXPECT_EQ(isoDayText(u"2026-04-05T10:30:00Z"_s), u"2026-04-05"_s);
  EXPECT_EQ(isoDayText(u"2026-04-05"_s), u"2026-04-05"_s);
  EXPECT_EQ(isoDayText(u""_s), u""_s);
}
