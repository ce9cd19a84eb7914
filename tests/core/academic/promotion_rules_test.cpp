/*
 * Pins how a class is placed on the school's ladder and which moves between classes that ladder
 * permits. classRung turns a name and an optional level into a pair that compareRungs orders, and
 * the step, wording and label checks work on classes placed that way. The tests share kThree, a
 * ladder of Classes 5, 6 and 7, and copy it before adding a class.
 */
#include "core/academic/promotion_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

Json cls(const char *id, const char *name, Json level = nullptr) {
  Json c = {{"id", id}, {"name", name}};
  // A class without a level gets no "level" key at all, so the rules must place it by its name.
  if (!level.is_null()) c["level"] = level;
  return c;
}

const std::vector<Json> kThree = {cls("5", "Class 5"), cls("6", "Class 6"), cls("7", "Class 7")};

} // namespace

TEST(PromotionRules, Rungs) {
  struct Case {
    const char *name;
    Json level;
    Rung rung;
  };
  // A number in the name beats the level: "Grade 12 Science" with level 3 is {12, 3}. The
  // pre-school names count only when they are the whole name, so "Nursery A" falls back to its
  // level 2.
  const Case cases[] = {{" Nursery ", nullptr, {0, 0}},
                        {"LKG", nullptr, {0, 1}},
                        {" ukg", nullptr, {0, 2}},
                        {"Class 1", nullptr, {1, 3}},
                        {"Grade 12 Science", 3, {12, 3}},
                        {"Star", nullptr, {0, 3}},
                        {"X", 10, {10, 3}},
                        {"X", " 10 ", {10, 3}},
                        {"Nursery A", 2, {2, 3}}};
  for (const auto &c : cases)
    EXPECT_EQ(classRung(qs(c.name), c.level), c.rung) << c.name;
  // The second number orders classes that share the first, which keeps UKG below an unnumbered
  // class such as "Star".
  EXPECT_LT(compareRungs({0, 2}, {0, 3}), 0);
  EXPECT_LT(compareRungs({0, 3}, {1, 3}), 0);
}

TEST(PromotionRules, Steps) {
  std::vector<Json> classes = kThree;
  classes.push_back(cls("v", "V", 5));
  EXPECT_EQ(promotionStep(kThree[0], kThree[0], classes), PromotionStep::repeat);
  // "V" with level 5 has another id but the same rung as Class 5, so moving there is a repeat.
  EXPECT_EQ(promotionStep(kThree[0], classes[3], classes), PromotionStep::repeat);
  EXPECT_EQ(promotionStep(kThree[0], kThree[1], classes), PromotionStep::promote);
  EXPECT_EQ(promotionStep(kThree[0], kThree[2], classes), PromotionStep::notAllowed);
  EXPECT_EQ(promotionStep(kThree[2], kThree[1], classes), PromotionStep::notAllowed);
  EXPECT_EQ(nextRung(kThree[2], classes), std::nullopt);
}

TEST(PromotionRules, Problems) {
  EXPECT_EQ(promotionProblem(kThree[0], kThree[1], kThree), std::nullopt);
  EXPECT_EQ(
      promotionProblem(kThree[0], kThree[2], kThree),
      u"Students of Class 5 can only move up to Class 6, the next class, or repeat Class 5. Class 7 skips a class."_s);
  EXPECT_EQ(
      promotionProblem(kThree[1], kThree[0], kThree),
      u"Students of Class 6 can't move down to Class 5. Promote them to Class 7, or keep them in Class 6."_s);
  const QString highest =
      u"Class 7 is the school's highest class, so its students can only repeat it here. Mark the "
      u"ones who have left as Graduated in Students > Bulk Update."_s;
  // From the top class even a move down gets this text, because there is no next class to suggest.
  EXPECT_EQ(promotionProblem(kThree[2], kThree[0], kThree), highest);
  EXPECT_EQ(promotionProblem(kThree[2], kThree[2], kThree), std::nullopt);

  // Two classes now share rung 6, so the sentence has to offer both.
  std::vector<Json> two = kThree;
  two.push_back(cls("vi", "VI", 6));
  EXPECT_EQ(promotionProblem(kThree[0], kThree[2], two),
            u"Students of Class 5 can only move up to Class 6 or VI, the next class, or repeat Class 5. "
            u"Class 7 skips a "
            u"class."_s);
  // Blank names are replaced by "this class" and "that class", while the levels 5 and 7 still
  // place the two classes.
  EXPECT_EQ(promotionProblem(cls("x", "  ", 5), cls("y", "", 7), kThree),
            u"Students of this class can only move up to Class 6, the next class, or repeat this class. that "
            u"class skips "
            u"a class."_s);
}

TEST(PromotionRules, TargetLabels) {
  std::vector<Json> classes = kThree;
  classes.push_back(cls("vi", "VI", 6));
  const std::vector<Json> sections = {
      {{"id", "a"}, {"class_id", "7"}, {"name", "A"}},
      {{"id", "b"}, {"class_id", "6"}, {"name", "B"}},
      {{"id", "c"}, {"class_id", "5"}, {"name", "A"}},
      {{"id", "d"}, {"class_id", "vi"}, {"name", "A"}},
      {{"id", "e"}, {"class_id", "6"}, {"name", "A"}},
      {{"id", "f"}, {"class_id", "gone"}, {"name", "A"}},
      {{"id", "g"}, {"class_id", "5"}},
  };
  // Sections of the student's own class are offered too, since repeating is allowed. Class 7 is
  // two rungs up and "gone" matches no class, so both drop out.
  EXPECT_EQ(
      promotionTargetLabels(u" Class 5 "_s, classes, sections),
      (QStringList{u"Class 5 · "_s, u"Class 5 · A"_s, u"Class 6 · A"_s, u"Class 6 · B"_s, u"VI · A"_s}));
  EXPECT_TRUE(promotionTargetLabels(u"Class 9"_s, classes, sections).isEmpty());
  EXPECT_TRUE(promotionTargetLabels(u"  "_s, classes, sections).isEmpty());
}
