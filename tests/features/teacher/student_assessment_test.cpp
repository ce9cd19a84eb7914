// Student ratings: the bands, lines and chips, and the editor on a scripted service.
#include "features/teacher/scripted_teacher.h"
#include "features/teacher/student_assessment_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kavrel::teacher {
namespace {

using test::settle;

TEST(RatingRules, BandsChipsAndLines) {
  EXPECT_EQ(ratingBand(Json(8)).label, u"Excellent");
  EXPECT_EQ(ratingBand(Json(6)).label, u"Good");
  EXPECT_EQ(ratingBand(Json(4)).label, u"Needs support");
  EXPECT_EQ(ratingBand(Json(3.9)).label, u"At risk");
  EXPECT_EQ(ratingBand(Json()).label, u"Not rated");
  // The chip writes a whole number out of five, with the half rounded up: 2.5 reads "3 / 5". The
  // same 2.5 is a warning while 2.4 is danger, a number sent as text counts as that number, and
  // text that is no number gives a dash instead of a zero.
  EXPECT_EQ(overallChip(Json{{"overall", 2.5}}).text, u"3 / 5");
  EXPECT_EQ(overallChip(Json{{"overall", 2.5}}).tone, KvTone::warn);
  EXPECT_EQ(overallChip(Json{{"overall", "3.5"}}).tone, KvTone::ok);
  EXPECT_EQ(overallChip(Json{{"overall", 2.4}}).tone, KvTone::danger);
  EXPECT_EQ(overallChip(Json{{"overall", "x"}}).text, u"—");
  // The names follow the order of the array, and just the first keeps its capital.
  EXPECT_EQ(ratedLine(Json{{"by_category", Json::array({Json{{"category", "academics"}}, Json{{"category", "behaviour"}}})}}),
            u"Academics · behaviour");
  EXPECT_EQ(ratedLine(Json::object()), u"Not rated yet");
  // With the id "9" two rows match: the one flagged as mine and the one whose numeric 9 equals the
  // text "9". Without an id the flag alone decides, so one row is left.
  const std::vector<Json> given{Json{{"is_mine", true}}, Json{{"rated_by", 9}}, Json{{"rated_by", "3"}}};
  EXPECT_EQ(ratingsBy(given, u"9"_s).size(), 2u);
  EXPECT_EQ(ratingsBy(given, std::nullopt).size(), 1u);
}

// The replies are filled before the base SetUp because that one signs in through the same handler.
// The handler looks a path up at each request, so a test can add or remove a reply while the
// screen is open.
struct Ratings : ScriptedTeacher {
  void SetUp() override {
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 8"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/student-ratings/section/s8"_s, Json{{"items", Json::array({Json{{"student_id", "p1"}, {"student_name", "Diya"}}})}}},
    };
    ScriptedTeacher::SetUp();
  }
};

// the sections fail to load first (they are not scripted); a pull-down reads them again before the ratings
TEST_F(Ratings, AFailedStartLoadsTheClassesAgain) {
  auto *w = shown(new StudentAssessmentScreen);
  settle(40);
  ASSERT_TRUE(w->error());
  EXPECT_EQ(*w->error(), u"Could not load your classes."_s);
  replies.insert(u"/api/erp/sections"_s,
                 Json{{"items", Json::array({Json{{"id", "s8"}, {"class_id", "c1"}, {"name", "A"}, {"class_teacher_id", "7"}}})}});
  auto *retry = w->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), u"Pull down to try again"_s);
  // One click has to carry the whole chain: the sections load, s8 is picked, and its ratings give
  // the single row.
  retry->click();
  settle(40);
  EXPECT_FALSE(w->error());
  EXPECT_EQ(w->sectionId(), std::optional<QString>(u"s8"_s));
  ASSERT_EQ(w->rows().size(), 1u);

  // a class whose ratings fail names that step
  replies.remove(u"/api/erp/student-ratings/section/s8"_s);
  w->refreshButton()->click(); // past the GET cache
  settle(40);
  EXPECT_EQ(w->error(), std::optional<QString>(u"Couldn't load this class's ratings."_s));
}

struct RatingEditor : ScriptedTeacher {
  std::vector<Json> puts;
  void SetUp() override {
    replies = {{u"/api/erp/student-ratings"_s,
                Json{{"student_name", "Diya Kumar"},
                     {"year_score", 7},
                     {"by_category", Json::array({Json{{"category", "sports"}, {"average_10", 8}}})},
                     {"ratings", Json::array({Json{{"term", "Term 1"}, {"category", "sports"}, {"rating", 4}, {"remark", "Fast"}, {"is_mine", true}},
                                              Json{{"term", "Term 1"}, {"category", "academics"}, {"rating", 2}, {"is_mine", false}},
                                              Json{{"term", "Term 2"}, {"category", "behaviour"}, {"rating", "3"}}})}}}};
    ScriptedTeacher::SetUp();
    // Set after the base SetUp, so the sign-in is over before this hook exists. Returning nullopt
    // hands any method other than PUT on to the sign-in fake.
    write = [this](const HttpRequest &r) -> std::optional<test::Scripted> {
      if (r.method != "PUT") return std::nullopt;
      puts.push_back(Json::parse(r.body.toStdString()));
      return test::Scripted{200, R"({"saved":1})"};
    };
  }
};

TEST_F(RatingEditor, SeedsTheTermsOwnRatingsAndSendsOnlyRatedCategories) {
  auto *w = shown(new StudentRatingEditor(u"s1"_s, u"Diya"_s));
  ASSERT_FALSE(w->busy());
  EXPECT_EQ(w->rating(1), 4); // sports, mine
  EXPECT_EQ(w->rating(0), 0); // another teacher's academics is not seeded
  EXPECT_EQ(w->remarkField(1)->text(), u"Fast");
  // Changing the term seeds every category afresh: the 4 for sports belongs to Term 1, so sports
  // drops to 0 here, and the "3" stored as text is read as 3.
  w->setTerm(u"Term 2"_s);
  EXPECT_EQ(w->rating(3), 3); // is_mine missing does not skip
  EXPECT_EQ(w->rating(1), 0);
  w->tapStar(3, 3); // tapping the same star clears it
  EXPECT_EQ(w->rating(3), 0);
  EXPECT_FALSE(w->saveButton()->isEnabled());
  w->tapStar(1, 5);
  w->remarkField(1)->setText(u"  Sprinter  "_s);
  w->remarkField(2)->setText(u"   "_s);
  w->tapStar(2, 2);
  ASSERT_TRUE(w->saveButton()->isEnabled());
  w->saveButton()->click();
  settle(40);
  ASSERT_EQ(puts.size(), 1u);
  // The index is the category's place: 1 is sports and 2 is co_curricular. Behaviour was cleared
  // to 0 and is left out. Remarks are trimmed, and one of spaces alone goes out as null. Comparing
  // the dumped text pins the key order too.
  EXPECT_EQ(puts[0].dump(), R"({"ratings":[{"student_id":"s1","category":"sports","rating":5,"term":"Term 2","remark":"Sprinter"},)"
                            R"({"student_id":"s1","category":"co_curricular","rating":2,"term":"Term 2","remark":null}]})");
  EXPECT_EQ(lastSnack(), u"Assessment saved — the child and their parents can see it");
}

} // namespace
} // namespace kavrel::teacher
