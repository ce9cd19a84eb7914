// The diary's pure rules: reply shaping, the teacher's classes, clashes, the session and child
// filters, and the texts.
#include "core/messaging/daily_diary.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Only a bare array counts as a list here: an object that wraps its rows in "items" gives none.
// Elements that are not objects are dropped and the rest keep their order, so of the four elements
// only ids 1 and 2 remain, and id 2 moves up to index 1.
TEST(DailyDiary, RepliesAreListsOfMapsAndWritesAreMaps) {
  EXPECT_TRUE(diaryMaps(Json{{"items", Json::array({Json{{"id", 1}}})}}).empty());
  const auto rows = diaryMaps(Json::array({3, Json{{"id", 1}}, "x", Json{{"id", 2}}}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["id"], 2);
  EXPECT_EQ(diaryMap(Json::array()), Json::object());
  // A reply that is not an object has no "delivered" count, so the sentence falls back to 0. The
  // flag picks the wording: false for a first save, true for an update.
  EXPECT_EQ(diarySavedMessage(Json::array(), false), u"Daily diary saved and sent to 0 students and parents"_s);
  EXPECT_EQ(diarySavedMessage(Json{{"delivered", 42}}, true), u"Diary updated and sent again to 42 students and parents"_s);
}

TEST(DailyDiary, TeacherClassesFollowTheSectionsOrderAndNeedTaughtSections) {
  const std::vector<Json> classes{Json{{"id", 6}, {"name", "Class 6"}}, Json{{"id", 7}, {"name", "Class 7"}}};
  const std::vector<Json> sections{Json{{"id", "s7a"}, {"class_id", 7}}, Json{{"id", "s6a"}, {"class_id", 6}},
                                   Json{{"id", "s7b"}, {"class_id", 7}}, Json{{"id", "s9"}, {"class_id", 9}},
                                   Json{{"id", "s6b"}, {"class_id", 6}}};
  // The order comes from the sections, not the classes: s7a is listed first, so Class 7 leads
  // although Class 6 comes first in the class list. s7b joins the group that s7a opened. Class 9
  // is missing from the class list, yet its taught section s9 is kept under the plain name
  // "Class".
  const auto out = teacherDiaryClasses(classes, sections, {u"s7a"_s, u"s6a"_s, u"s7b"_s, u"s9"_s});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, u"Class 7"_s);
  EXPECT_EQ(out[0].sections.size(), 2u);
  EXPECT_EQ(out[1].name, u"Class 6"_s);
  EXPECT_EQ(out[1].sections.size(), 1u); // s6b is not taught
  EXPECT_EQ(out[2].name, u"Class"_s);
  EXPECT_TRUE(teacherDiaryClasses(classes, sections, {}).empty());
}

TEST(DailyDiary, ClashesSkipTheEntryBeingEdited) {
  const std::vector<Json> entries{Json{{"id", 5}, {"section_id", "s1"}, {"date", "2026-12-30"}},
                                  Json{{"id", 6}, {"section_id", "s2"}, {"date", "2026-12-30"}}};
  EXPECT_EQ(diaryOnFile(entries, u"2026-12-30"_s, std::nullopt, u"s1"_s).value()["id"], 5);
  // The entry's id is the number 5 and the excluded id is the text "5", so the two are compared as
  // text. Without the exclusion, saving an edited entry would clash with itself.
  EXPECT_FALSE(diaryOnFile(entries, u"2026-12-30"_s, u"5"_s, u"s1"_s));
  // An empty date or an empty section never clashes, so a half-filled form finds nothing.
  EXPECT_FALSE(diaryOnFile(entries, {}, std::nullopt, u"s1"_s));
  EXPECT_FALSE(diaryOnFile(entries, u"2026-12-30"_s, std::nullopt, {}));
  EXPECT_FALSE(diaryOnFile(entries, u"2026-12-30T00:00"_s, std::nullopt, u"s1"_s)); // no date parsing

  EXPECT_EQ(existingDiaryId(ApiError(409, u"exists"_s, Json{{"existing_id", "e9"}})), u"e9"_s);
  // The id is taken only from a 409 reply and only when it is text: the number 9 gives nothing,
  // and neither does a 422 that carries a proper id.
  EXPECT_FALSE(existingDiaryId(ApiError(409, u"exists"_s, Json{{"existing_id", 9}})));
  EXPECT_FALSE(existingDiaryId(ApiError(422, u"bad"_s, Json{{"existing_id", "e9"}})));
}

TEST(DailyDiary, SessionAndChildFilters) {
  const std::vector<Json> entries{Json{{"id", 1}, {"session", "2026-27"}, {"student_id", "c1"}},
                                  Json{{"id", 2}, {"session", "2025-26"}, {"student_id", 7}}, Json{{"id", 3}}};
  EXPECT_EQ(diaryInSession(entries, u"2026-27"_s).size(), 2u); // the entry without a session too
  EXPECT_EQ(diaryInSession(entries, std::nullopt).size(), 3u);
  // Child ids are compared as text, so the number 7 matches "7". Unlike the session filter, this
  // one leaves out an entry that lacks the field; with no child given, all three entries stay.
  EXPECT_EQ(diaryForChild(entries, u"7"_s).size(), 1u);
  EXPECT_EQ(diaryForChild(entries, std::nullopt).size(), 3u);
}

TEST(DailyDiary, Texts) {
  // A date with a time after it is shortened to its day. Text that is not a zero-padded
  // year-month-day date comes back unchanged, so the reader still sees what was stored.
  for (const auto &[in, out] : std::vector<std::pair<QString, QString>>{{u"2026-01-05"_s, u"Mon, 05 Jan 2026"_s},
                                                                        {u"2026-01-05T09:30:00Z"_s, u"Mon, 05 Jan 2026"_s},
                                                                        {u"05/01/2026"_s, u"05/01/2026"_s},
                                                                        {u"2026-1-5"_s, u"2026-1-5"_s}})
    EXPECT_EQ(fmtDiaryDate(in), out) << in.toStdString();
  EXPECT_EQ(diaryByline(Json{{"author", "Ms Rao"}, {"updated_at", "2026-12-30T10:00:00Z"}}), u"By Ms Rao · Updated"_s);
  EXPECT_EQ(diaryByline(Json{{"author", nullptr}}), QString());
}

} // namespace
} // namespace kavrel
