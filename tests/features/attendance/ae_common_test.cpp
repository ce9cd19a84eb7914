// The kit of the period, subject and exam-result screens.
#include "attendance_fixture.h"
#include "core/net/api_error.h"
#include "features/attendance/ae_common.h"
#include "features/common/kv_picker.h"

#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

TEST(AeKit, DaysNumbersAndErrors) {
  EXPECT_EQ(isoDay(QDate(2025, 3, 5)), u"2025-03-05"_s);
  // The year is not padded, so 987 keeps three digits here, while ymd gives "0987-11-09" for the
  // same day.
  EXPECT_EQ(isoDay(QDate(987, 11, 9)), u"987-11-09"_s);
  EXPECT_EQ(fmtNum(Json(12.0)), u"12"_s);
  EXPECT_EQ(fmtNum(Json(7)), u"7"_s);
  EXPECT_EQ(fmtNum(Json(82.5)), u"82.5"_s);
  // Fractions are not cut for display: 200 / 3 comes out with sixteen significant digits.
  EXPECT_EQ(fmtNum(Json(200.0 / 3.0)), u"66.66666666666667"_s);
  EXPECT_EQ(fmtNum(std::nullopt), u"—"_s);
  EXPECT_EQ(fmtNum(std::nullopt, QString()), QString());
  EXPECT_EQ(fmtNum(Json("A+")), u"A+"_s);
  EXPECT_EQ(fmtPct(std::nullopt), u"—"_s);
  EXPECT_EQ(fmtPct(Json(0)), u"0%"_s);
  EXPECT_EQ(fmtPct(Json(75.0)), u"75%"_s);
  // The message of an ApiError reaches the user as it is; another exception such as "bad cast" is
  // replaced by the caller's fallback.
  EXPECT_EQ(errorText(std::make_exception_ptr(ApiError(404, u"Not found."_s)), u"Oops"_s), u"Not found."_s);
  EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("bad cast")), u"Oops"_s), u"Oops"_s);
}

TEST(AeKit, SectionAndExamChoices) {
  SchoolWindow sw;
  sw.signIn();
  // No scripted class has the id "gone", so this fourth section stays in the list and its label
  // gets a dash for the class.
  sw.sections.push_back({{"id", "lost"}, {"class_id", "gone"}, {"name", "Z"}});
  const auto sections = kavrel::test::run(sectionChoices(sw.session.api));
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0].label, u"Class 5 - A"_s);
  EXPECT_EQ(sections[3], (Choice{u"lost"_s, u"— - Z"_s}));

  // Expected order is newest start date first: e1 in September, then e4 and e2 on the same July
  // day, where "Annual" sorts before "Unit 1". The bare "2025" of e3 comes last and is too short
  // to give its label a month.
  sw.exams = Json::array({{{"id", "e1"}, {"name", "Half-yearly"}, {"section_id", "s5a"}, {"start_date", "2025-09-15"},
                           {"marks_status", "scheduled"}, {"result_status", "upcoming"}},
                          {{"id", "e2"}, {"name", "Unit 1"}, {"class_id", "c6"}, {"start_date", "2025-07-01"}},
                          {{"id", "e3"}, {"name", "Quiz"}, {"section_id", "lost"}, {"start_date", "2025"}},
                          {{"id", "e4"}, {"name", "Annual"}, {"class_id", "c5"}, {"start_date", "2025-07-01"}}});
  auto all = kavrel::test::run(examPickerChoices(sw.session.api, false));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].label, u"Half-yearly · Class 5 - A · 2025-09"_s);
  EXPECT_EQ(all[1].id, u"e4"_s); // the same day: by label
  EXPECT_EQ(all[2].label, u"Unit 1 · Class 6 · 2025-07"_s);
  EXPECT_EQ(all[3].label, u"Quiz ·  - Z"_s); // the class of a lost section is empty here
  // With true the list is one shorter; e1 is the only exam here that carries marks_status and
  // result_status.
  EXPECT_EQ(kavrel::test::run(examPickerChoices(sw.session.api, true)).size(), 3u);
}

TEST(AeKit, TheExamPickerLoadsOnceAndSaysWhenThereAreNone) {
  SchoolWindow sw;
  sw.signIn();
  std::optional<Json> picked;
  // sw.exams is left unset, so the exam list is answered with a 500.
  auto *field = sw.show(new ExamPickerField(std::nullopt, [&](QString, std::optional<Json> exam) { picked = exam; }, false));
  kavrel::test::settle(100);
  // An engaged but empty optional means the load is over, which is what lets the field show its
  // "No exams yet" text.
  ASSERT_TRUE(field->choices());
  EXPECT_TRUE(field->choices()->empty()); // the read failed
  EXPECT_FALSE(field->picker()->isPickable());
  EXPECT_EQ(field->picker()->shownText(), u"No exams yet"_s);
}

} // namespace
} // namespace kavrel::attendance
