// The tutor directory and booking: the search across fields, exact subject filter, the row
// line and rate, review stars, the booking request's defaults and what stops it.
#include "features/ai_assist/tutor_rules.h"
#include "features/ai_assist/tutor_screens.h"
#include "features/common/common_fixture.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::ai_assist {
namespace {

using test::settle;

// The extra JSON is parsed first and the name and subjects are written over it, so a display_name
// or subjects key in extra would be replaced. Subjects start as an explicit empty array, so a
// tutor without subjects still carries the key.
Json tutor(const char *name, std::initializer_list<const char *> subjects, const char *extra = "{}") {
  Json t = Json::parse(extra);
  t["display_name"] = name;
  t["subjects"] = Json::array();
  for (const char *s : subjects) t["subjects"].push_back(s);
  return t;
}

TEST(TutorDirectory, SearchAndSubjectFilter) {
  const std::vector<Json> all{tutor("Kavya Menon", {"Maths", "physics"}, R"({"headline":"Board prep","city":"Kochi"})"),
                              tutor("Arjun", {"English"}), tutor("Nobody", {})};
  // The first choice is the empty one that stands for no filter. The tutor without subjects adds
  // nothing to the list.
  EXPECT_EQ(subjectFilterChoices(all), (QStringList{QString(), u"English"_s, u"Maths"_s, u"physics"_s}));
  // A query of blanks counts as no query, so the tutor with neither subjects nor city is found
  // too.
  EXPECT_EQ(visibleTutors(all, u"   "_s, {}).size(), 3u);
  // the joined text has single blanks between the fields
  EXPECT_EQ(visibleTutors(all, u"PREP KOCHI"_s, {}).size(), 1u);
  // This query runs from the end of the city into the first subject, so together with the one
  // above it pins the order of the joined text: headline, city, subjects.
  EXPECT_EQ(visibleTutors(all, u"kochi maths"_s, {}).size(), 1u);
  // Unlike the search, the filter compares the subject exactly: another case or a leading blank
  // finds nobody.
  EXPECT_TRUE(visibleTutors(all, {}, u"maths"_s).empty());
  EXPECT_TRUE(visibleTutors(all, {}, u" Maths"_s).empty());
  EXPECT_EQ(visibleTutors(all, {}, u"Maths"_s).size(), 1u);
}

TEST(TutorDirectory, RowLineRateAndFacts) {
  // Experience sent as text is read as a number, and the row rounds 2.5 up to 3. A rating count of
  // 0 hides the average, even though 4.8 is given.
  EXPECT_EQ(tutorLine(tutor("A", {"Maths"}, R"({"experience_years":"2.5","rating_count":0,"rating_avg":4.8})")), u"Maths · 3 yrs"_s);
  // With a count but no average, the average reads as 0.0.
  EXPECT_EQ(tutorLine(tutor("A", {}, R"({"rating_count":3})")), u"0.0 ★"_s);
  EXPECT_EQ(tutorLine(tutor("A", {})), QString());
  // Zero, negative, missing and unreadable rates share one wording. 1499.5 is rounded to whole
  // rupees, and 150000 is grouped the Indian way, as 1,50,000.
  const std::pair<const char *, const char *> rates[] = {
      {R"({"hourly_rate":0})", "On request"},     {R"({"hourly_rate":-5})", "On request"}, {R"({})", "On request"},
      {R"({"hourly_rate":"lots"})", "On request"}, {R"({"hourly_rate":1499.5})", "₹1,500/hr"}, {R"({"hourly_rate":"150000"})", "₹1,50,000/hr"}};
  for (const auto &[json, shown] : rates) EXPECT_EQ(tutorRateFigure(Json::parse(json)), QString::fromUtf8(shown)) << json;
  // The facts keep 2.5 years as it is, where the row line rounds it. The unreadable count is taken
  // as no ratings, so the average of 5 is not shown.
  const QStringList facts = tutorFacts(Json::parse(R"({"mode":"in_person","experience_years":2.5,"rating_count":"x","rating_avg":5})"));
  EXPECT_EQ(facts, (QStringList{u"Rate on request"_s, u"In person"_s, u"2.5 yrs experience"_s, u"Not rated yet"_s}));
  // 4.25 is an exact tie in binary, so 4.3 needs halves to round up; rounding to even would give
  // 4.2.
  EXPECT_TRUE(tutorFacts(Json::parse(R"({"rating_count":12,"rating_avg":4.25})")).contains(u"★ 4.3 (12)"_s));
}

TEST(TutorReviews, StarsRoundedAndClamped) {
  // Ratings are rounded to the nearest whole star with halves going up, then held between 0 and 5.
  // A number sent as text counts, and other text gives no stars.
  const std::pair<Json, int> cases[] = {{Json(7), 5}, {Json(-1), 0}, {Json(4.6), 5}, {Json(4.4), 4}, {Json("4.5"), 5}, {Json("good"), 0}};
  for (const auto &[rating, stars] : cases)
    EXPECT_EQ(reviewStars(Json{{"rating", rating}}).size(), stars) << rating.dump();
}

TEST(TutorBooking, BodyDefaultsAndOptionalKeys) {
  // Half past eleven at night shows that the default is the next calendar day at 16:00, whatever
  // the time is now.
  const QDateTime now(QDate(2026, 3, 14), QTime(23, 30));
  EXPECT_EQ(defaultBookingTime(now), QDateTime(QDate(2026, 3, 15), QTime(16, 0)));
  // Hybrid describes a tutor, not a session, so the booking starts as online.
  EXPECT_EQ(startingMode(Json{{"mode", "hybrid"}}), u"online"_s);
  EXPECT_EQ(startingMode(Json{{"mode", "in_person"}}), u"in_person"_s);
  // The 42 seconds are there to be dropped: the body below expects 16:00:00.
  const QDateTime when(QDate(2026, 3, 15), QTime(16, 0, 42));
  const Json body = bookingBody({u"t1"_s, u"Maths"_s, when, 60, u"hybrid"_s, std::nullopt, u"   "_s});
  // Comparing the whole dump also proves that the missing student and the blank notes leave no key
  // behind. The expected time is converted from local 16:00 to UTC here, so the test holds in
  // whatever time zone it runs.
  EXPECT_EQ(body.dump(), Json({{"tutor_profile_id", "t1"}, {"subject", "Maths"},
                               {"scheduled_at", ss(QDateTime(when.date(), QTime(16, 0)).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.000'Z'"_s))},
                               {"duration_mins", 60}, {"mode", "online"}})
                             .dump());
  const Json full = bookingBody({u"t1"_s, u"Maths"_s, when, 45, u"in_person"_s, u"st9"_s, u" Chapter 4 "_s});
  EXPECT_EQ(full["student_id"], "st9");
  EXPECT_EQ(full["notes"], "Chapter 4");
}

// The clock stands still at 10:00 on 14 March 2026, so whether a chosen time is past does not
// depend on the day the tests run.
struct Booking : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  test::FrozenClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
  void SetUp() override {
    fakes = test::installFakePlugins();
    sw.signIn(1, "student");
  }
  void TearDown() override { Plugins::resetForTest(); }
};

// A chosen subject that the tutors of the new mode do not teach is let go, so rows show again.
TEST_F(Booking, ASubjectTheNewModeLacksIsClearedOnReload) {
  const auto list = [](std::initializer_list<Json> rows) {
    return Json{{"items", Json(std::vector<Json>(rows))}, {"meta", {{"pages", 1}}}};
  };
  sw.fake->reply("GET", u"/api/tutoring/profiles?limit=100&offset=0"_s, 200,
                 list({tutor("Kavya", {"Maths"}, R"({"id":"t1","mode":"online"})"), tutor("Arjun", {"Physics"}, R"({"id":"t2","mode":"hybrid"})")}));
  // The fake answers by full address, so this list is served once the screen asks again with the
  // mode in its query.
  sw.fake->reply("GET", u"/api/tutoring/profiles?mode=hybrid&limit=100&offset=0"_s, 200,
                 list({tutor("Arjun", {"Physics"}, R"({"id":"t2","mode":"hybrid"})")}));
  auto *screen = new FindTutorScreen(&sw.window);
  sw.window.show();
  screen->show();
  for (int i = 0; i < 200 && screen->visible().size() != 2; ++i) settle(2);
  ASSERT_EQ(screen->visible().size(), 2u);
  // The subject narrows the rows already loaded, so the result can be checked without waiting; the
  // mode below needs a new request.
  screen->setSubject(u"Maths"_s);
  ASSERT_EQ(screen->visible().size(), 1u);
  screen->setMode(u"hybrid"_s);
  for (int i = 0; i < 200 && screen->busy(); ++i) settle(2);
  ASSERT_EQ(screen->visible().size(), 1u);
  // There was one row before the reload as well, Kavya's, so the name is what proves that the list
  // is new and the subject was let go.
  EXPECT_EQ(screen->visible().front()["display_name"], "Arjun");
}

TEST_F(Booking, TypedSubjectAndFutureTimeGateTheSend) {
  // A tutor without listed subjects makes the sheet take a typed one.
  auto *sheet = new BookSessionSheet(tutor("Farah", {}, R"({"id":"t7","mode":"in_person"})"), &sw.window);
  sheet->show();
  auto *send = sheet->findChild<QPushButton *>(u"sendRequest"_s);
  EXPECT_FALSE(send->isEnabled());
  auto *typed = sheet->findChild<QLineEdit *>(u"typedSubject"_s);
  typed->setText(u"  "_s);
  // setText does not emit textEdited, which Qt keeps for the user's own typing, so the test emits
  // it by hand.
  Q_EMIT typed->textEdited(typed->text());
  EXPECT_FALSE(send->isEnabled());
  typed->setText(u" Chemistry "_s);
  Q_EMIT typed->textEdited(typed->text());
  EXPECT_TRUE(send->isEnabled());
  EXPECT_EQ(sheet->subjectValue(), u"Chemistry"_s);
  EXPECT_EQ(sheet->mode(), u"in_person"_s);
  auto *note = sheet->findChild<QLabel *>(u"modeNote"_s);
  EXPECT_FALSE(note->isVisibleTo(sheet));
  sheet->setMode(u"online"_s);
  EXPECT_TRUE(note->isVisibleTo(sheet));
  EXPECT_EQ(note->text(), u"This tutor lists In person sessions — they may decline another mode."_s);
  // One hour before the frozen clock, so the time is past although the date is today.
  sheet->setWhen(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
  EXPECT_TRUE(sheet->findChild<QLabel *>(u"pastTime"_s)->isVisibleTo(sheet));
  EXPECT_FALSE(send->isEnabled());
  // Calling send directly goes round the disabled button, so the method itself has to refuse and
  // post nothing.
  test::run(sheet->send());
  EXPECT_EQ(sw.fake->count("POST", u"/api/tutoring/bookings"_s), 0);
}

TEST_F(Booking, SendsWithoutTheStudentWhenItsProfileFailsAndShowsTheReply) {
  // The student's profile is an extra for the booking: when reading it fails, the request still
  // goes out, without student_id.
  sw.fake->reply("GET", u"/api/erp/students/me/profile"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("POST", u"/api/tutoring/bookings"_s, 201, Json{{"id", "b1"}});
  auto *sheet = new BookSessionSheet(tutor("Kavya", {"Maths", "Physics"}, R"({"id":"t1","mode":"online"})"), &sw.window);
  sheet->show();
  test::run(sheet->send());
  Json sent;
  for (const HttpRequest &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/tutoring/bookings") sent = test::FakeTransport::bodyOf(r);
  // Nothing was chosen on the sheet, so these are its defaults: the tutor's first subject and 60
  // minutes.
  EXPECT_EQ(sent["subject"], "Maths");
  EXPECT_EQ(sent["duration_mins"], 60);
  EXPECT_FALSE(sent.contains("student_id"));
  ASSERT_TRUE(sheet->reply());
  auto *done = sheet->findChild<QPushButton *>(u"bookDone"_s);
  ASSERT_TRUE(done && done->isVisibleTo(sheet));
  // Hidden labels are skipped, so the text counts only if it is really on show.
  QStringList shown;
  for (QLabel *l : sheet->findChildren<QLabel *>())
    if (l->isVisibleTo(sheet)) shown << l->text();
  EXPECT_TRUE(shown.contains(u"Maths ·  · 60 min"_s)) << shown.join(u" | "_s).toStdString();
}

} // namespace
} // namespace kavrel::ai_assist
