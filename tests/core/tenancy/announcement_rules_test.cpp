// An announcement's phase against today, its audience and subtitle, the search, and the body of
// an edit.
#include "core/tenancy/announcement_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Builds an announcement with fixed texts and a creation date of 2 March, so the tests vary just
// the dates and the audience. A missing start date makes the subtitle fall back to that creation
// day.
Announcement make(std::optional<QString> starts, std::optional<QString> ends, QString type = u"school"_s,
                  std::optional<QString> value = std::nullopt) {
  Announcement a;
  a.id = u"1"_s;
  a.title = u"Sports Day"_s;
  a.body = u"Bring your house colours"_s;
  a.createdAt = u"2026-03-02T09:00:00Z"_s;
  a.startsOn = std::move(starts);
  a.endsOn = std::move(ends);
  a.audienceType = std::move(type);
  a.audienceValue = std::move(value);
  return a;
}

} // namespace

TEST(AnnouncementRules, PhaseAndSubtitleAgainstToday) {
  // Today is handed in rather than read from the clock, so the phases stay the same whenever the
  // test runs.
  const QString today = u"2026-03-10"_s;
  struct Case {
    std::optional<QString> starts, ends;
    AnnouncementPhase phase;
    QString subtitle;
  };
  // Both ends of the range are inclusive. With today on the 10th, a start on the 10th is already
  // sent and one on the 11th is scheduled. An end on the 10th is still sent and one on the 9th has
  // ended.
  const Case cases[] = {
      {std::nullopt, std::nullopt, AnnouncementPhase::sent, u"Everyone · 2 Mar"_s}, // the day it was made
      {u"2026-03-10"_s, std::nullopt, AnnouncementPhase::sent, u"Everyone · 10 Mar"_s},
      {u"2026-03-11"_s, std::nullopt, AnnouncementPhase::scheduled, u"Everyone · goes out 11 Mar"_s},
      {std::nullopt, u"2026-03-10"_s, AnnouncementPhase::sent, u"Everyone · 2 Mar"_s}, // still out on its last day
      {std::nullopt, u"2026-03-09"_s, AnnouncementPhase::ended, u"Everyone · ended 9 Mar"_s},
  };
  for (const Case &c : cases) {
    const Announcement a = make(c.starts, c.ends);
    // The expected subtitle is printed on failure because it tells the cases apart better than the
    // phase does.
    EXPECT_EQ(announcementPhase(a, today), c.phase) << c.subtitle.toStdString();
    EXPECT_EQ(announcementSubtitle(a, today), c.subtitle);
  }
}

TEST(AnnouncementRules, AudienceLabelsAndTheChoiceAnEditOpensOn) {
  // The empty braces are unset dates. The role parent has a plural label of its own, while
  // class_teacher is simply its key made readable.
  EXPECT_EQ(announcementAudience(make({}, {}, u"role"_s, u"parent"_s)), u"Parents"_s);
  EXPECT_EQ(announcementAudience(make({}, {}, u"role"_s, u"class_teacher"_s)), u"Class teacher"_s);
  // A role audience without a value names nobody in particular, so it reads as everyone.
  EXPECT_EQ(announcementAudience(make({}, {}, u"role"_s)), u"Everyone"_s);
  // a type the table does not know reads as everyone and opens as school-wide
  const Announcement odd = make({}, {}, u"section"_s, u"7-A"_s);
  EXPECT_EQ(announcementAudience(odd), u"Everyone"_s);
  EXPECT_EQ(audienceChoiceOf(odd).label, u"School-wide"_s);
  EXPECT_EQ(audienceChoiceOf(make({}, {}, u"role"_s, u"staff"_s)).label, u"Staff"_s);
  // A value left beside the school type is ignored, so it cannot change the choice the form opens
  // on.
  EXPECT_EQ(audienceChoiceOf(make({}, {}, u"school"_s, u"x"_s)).label, u"School-wide"_s);
}

TEST(AnnouncementRules, SearchIgnoresCaseAndKeepsOrder) {
  Announcement other = make({}, {});
  other.id = u"2"_s;
  other.title = u"Fees"_s;
  other.body = u"Pay by the 10th"_s;
  const std::vector<Announcement> list{make({}, {}), other};
  // A query of blanks is trimmed to nothing and returns the whole list.
  EXPECT_EQ(searchAnnouncements(list, u"  "_s).size(), 2u);
  // The word stands in the first announcement's body and not in its title, and differs in case and
  // outer spaces.
  const auto found = searchAnnouncements(list, u" HOUSE "_s);
  // Stops the test on a wrong size, since the next line would otherwise read past the end of an
  // empty result.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, u"1"_s);
  EXPECT_TRUE(searchAnnouncements(list, u"exam"_s).empty());
}

TEST(AnnouncementRules, EditBodyKeepsSixKeysWithNulls) {
  // A blank body takes the trimmed title. The value "student" is dropped because a school-wide
  // audience has none. Unset dates stay in the body as null keys, and comparing the dumped texts
  // checks the order of the keys too.
  EXPECT_EQ(announcementEditBody(u"school"_s, u"student"_s, u"  "_s, std::nullopt, std::nullopt, u" Holiday "_s).dump(),
            Json({{"title", "Holiday"}, {"body", "Holiday"}, {"audience_type", "school"}, {"audience_value", nullptr},
                  {"starts_on", nullptr}, {"ends_on", nullptr}})
                .dump());
  // The later date is passed first and comes out as ends_on, so mind the argument order when
  // calling this. With the role type the audience value is kept.
  EXPECT_EQ(announcementEditBody(u"role"_s, u"parent"_s, u" Bring lunch "_s, u"2026-03-20"_s, u"2026-03-12"_s, u"Trip"_s)
                .dump(),
            Json({{"title", "Trip"}, {"body", "Bring lunch"}, {"audience_type", "role"}, {"audience_value", "parent"},
                  {"starts_on", "2026-03-12"}, {"ends_on", "2026-03-20"}})
                .dump());
}
