/*
 * Checks how lesson scripts and figures are read from loose JSON and how a script still being
 * received is brought to its end. The read tests give fromJson wrong types, empty strings and
 * missing keys, and expect defaults rather than failures. The stream test passes false to get an
 * unfinished script, adds a step, then calls finish, after which waiting for a step that never
 * came yields false.
 */
#include "core/content/lesson_script.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(LessonScriptRead, DefaultsOfAnEmptyObject) {
  auto s = LessonScript::fromJson(Json::object());
  EXPECT_EQ(s->title(), u"Lesson"_s);
  EXPECT_TRUE(s->steps().empty());
  EXPECT_EQ(s->checkQuestion(), u""_s);
  EXPECT_FALSE(s->conversationId());
  EXPECT_EQ(s->language(), u"en"_s);
  EXPECT_TRUE(s->complete());
  EXPECT_TRUE(LessonScript::fromJson(Json::parse(R"({"steps":{"say":"x"}})"))->steps().empty());
}

TEST(LessonScriptRead, StepsAndOpsAreLenient) {
  auto s = LessonScript::fromJson(Json::parse(
      R"({"steps":[5,{"say":"Hi","ops":[{"kind":"write","color":"","target":""},{"color":3,"figure":"no"}]}]})"));
  ASSERT_EQ(s->steps().size(), 2u);
  EXPECT_EQ(s->steps()[0].say, u""_s);
  const LessonOp &op = s->steps()[1].ops[0];
  EXPECT_EQ(op.color, u"ink"_s);
  EXPECT_EQ(op.target, u"none"_s);
  EXPECT_EQ(op.style, u"underline"_s);
  EXPECT_EQ(s->steps()[1].ops[1].color, u"ink"_s);
  EXPECT_FALSE(s->steps()[1].ops[1].figure);
}

TEST(LessonScriptRead, FigureRangesAreWidened) {
  struct Case { const char *fig; double lo, hi; };
  // Equal or reversed bounds become five either side of xmin: 4 and 1 give -1 to 9. A bound sent
  // as text is ignored, leaving -10 to 10.
  const Case cases[] = {{R"({"xmin":3,"xmax":3})", -2, 8}, {R"({"xmin":4,"xmax":1})", -1, 9}, {R"({"xmin":"3"})", -10, 10}};
  for (const auto &c : cases) {
    const LessonFigure f = LessonFigure::fromJson(Json::parse(c.fig));
    EXPECT_EQ(f.xmin, c.lo) << c.fig;
    EXPECT_EQ(f.xmax, c.hi) << c.fig;
  }
  EXPECT_FALSE(LessonFigure::fromJson(Json::parse(R"({"axes":"true"})")).axes);
  EXPECT_EQ(lessonColour(u"Blue"_s), u"#1e1e1e"_s);
  EXPECT_EQ(lessonColour(u"blue"_s), u"#0A55EB"_s);
}

TEST(LessonScriptStream, FinishAndWaiting) {
  auto s = LessonScript::fromJson(Json::parse(R"({"title":"T","check_question":"Q","conversation_id":"c"})"), false);
  s->addStep(LessonStep::fromJson(Json::parse(R"({"say":"one"})")));
  EXPECT_TRUE(test::run(s->stepReady(0)));
  // The empty title and the unset fields must not wipe what was read earlier.
  s->finish({.title = u""_s, .error = u"cut"_s});
  EXPECT_EQ(s->title(), u"T"_s);
  EXPECT_EQ(s->checkQuestion(), u"Q"_s);
  EXPECT_EQ(s->conversationId(), u"c"_s);
  EXPECT_EQ(s->error(), u"cut"_s);
  EXPECT_FALSE(test::run(s->stepReady(5)));
}
