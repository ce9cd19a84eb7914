#include "core/values/class_order.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

Json cls(const char *id, const char *name, Json level = nullptr) {
  Json c = {{"id", id}, {"name", name}};
  // The key is left out rather than set to null, so the class looks like one that was given no
  // level.
  if (!level.is_null()) c["level"] = level;
  return c;
}

QStringList namesClassOrder(const std::vector<Json> &rows, const char *key = "name") {
  QStringList out;
  for (const auto &r : rows)
    out << qs(r.value(key, std::string()));
  return out;
}

} // namespace

// Pre-primary names come first, matched whole after trimming and ignoring case: " nursery " leads,
// but "Nursery A" is an ordinary name. Names with neither number nor level follow, so "IX" stands
// before "Class 1". A level serves as the number only when the name has none: "VIII" with level 8
// sorts before "Class 9", while "Class 11 Science" with level 2 stays among the elevens.
TEST(ClassOrder, TeachingOrderOfMixedNames) {
  const std::vector<Json> classes = {
      cls("1", "Class 10"),
      cls("2", "Class 9"),
      cls("3", " nursery "),
      cls("4", "UKG"),
      cls("5", "LKG"),
      cls("6", "Nursery A"),
      cls("7", "Class 1"),
      cls("8", "VIII", 8),
      cls("9", "IX"),
      cls("10", "Class 11 Science", 2),
      cls("11", "Class 11 Arts", 1),
  };
  const auto ordered = classesInOrder(classes);
  EXPECT_EQ(namesClassOrder(ordered),
            (QStringList{u" nursery "_s, u"LKG"_s, u"UKG"_s, u"IX"_s, u"Nursery A"_s, u"Class 1"_s, u"VIII"_s,
                         u"Class 9"_s, u"Class 10"_s, u"Class 11 Arts"_s, u"Class 11 Science"_s}));
  EXPECT_EQ(classes[0]["name"], "Class 10"); // input untouched
}

TEST(ClassOrder, SameNumberFallsBackToLevelThenName) {
  // Both names give 5, so levels 1 and 2 decide; by text alone "Class 05" would come first.
  EXPECT_LT(compareClasses(cls("a", "Class 5", 1), cls("b", "Class 05", 2)), 0);
  EXPECT_GT(compareClasses(cls("a", "Class 5"), cls("b", "Class 05")), 0); // "Class 05" < "Class 5" as text
}

TEST(ClassOrder, LevelReading) {
  struct Case {
    Json level;
    std::optional<qint64> expected;
  };
  // A fractional number is cut to 7, but the text "7.5" is refused, as are words and booleans.
  const Case cases[] = {{Json(7), 7},
                        {Json("7"), 7},
                        {Json(" 7 "), 7},
                        {Json(7.9), 7},
                        {Json("seven"), std::nullopt},
                        {Json(nullptr), std::nullopt},
                        {Json(true), std::nullopt},
                        {Json("7.5"), std::nullopt}};
  for (const auto &c : cases)
    EXPECT_EQ(intOf(c.level), c.expected) << c.level.dump();
  // A level given as a word counts as none: the class sorts among those without a number.
  EXPECT_LT(compareClasses(cls("a", "Star", "seven"), cls("b", "Class 1")), 0);
}

TEST(ClassOrder, KeysCompareIntegersAsNumbersAndShorterFirst) {
  // Integers compare by size, so 2 comes before 10, while text compares by character, so "10"
  // comes before "2". When one key is the start of the other, the shorter goes first.
  EXPECT_LT(compareTeachingKeys({qint64(2)}, {qint64(10)}), 0);
  EXPECT_LT(compareTeachingKeys({u"10"_s}, {u"2"_s}), 0);
  EXPECT_LT(compareTeachingKeys({qint64(1)}, {qint64(1), u"A"_s}), 0);
  EXPECT_EQ(compareTeachingKeys({qint64(1), u"A"_s}, {qint64(1), u"A"_s}), 0);
  // Nine digits at most from the first run.
  EXPECT_EQ(std::get<qint64>(classTeachingKey(u"Class 1234567890"_s, nullptr)[0]), 123456789);
}

TEST(ClassOrder, SectionsFollowTheirClasses) {
  const std::vector<Json> classes = {cls("c10", "Class 10"), cls("c2", "Class 2"), cls("u", "UKG"),
                                     cls("c1", "Class 1")};
  const std::vector<Json> sections = {
      {{"class_id", "c10"}, {"name", "A"}}, {{"class_id", "c2"}, {"name", "B"}},
      {{"class_id", "c2"}, {"name", "A"}},  {{"class_id", "gone"}, {"name", "Z"}},
      {{"class_id", "c1"}, {"name", "A"}},  {{"class_id", "u"}, {"name", "A"}},
  };
  // Sections take the place of their class, then sort by name, so c2/A comes before c2/B although
  // it was given later. The section whose class is not in the list is kept and stands where a
  // class without a number would, between UKG and Class 1.
  const auto ordered = inClassOrder(sections, classes);
  QStringList got;
  for (const auto &s : ordered)
    got << qs(s["class_id"].get<std::string>()) + u'/' + qs(s["name"].get<std::string>());
  EXPECT_EQ(got, (QStringList{u"u/A"_s, u"gone/Z"_s, u"c1/A"_s, u"c2/A"_s, u"c2/B"_s, u"c10/A"_s}));
}

// A section of no class (a college's batch) is chosen under the class name it gives; two batches
// of one programme share that class, and a section of a class adds none.
TEST(ClassOrder, SectionsOfNoClassStandUnderTheClassNameTheyGive) {
  const std::vector<Json> sections = {
      {{"id", "bat-1"}, {"class_id", nullptr}, {"class_name", "BCom"}}, {{"id", "sec-a"}, {"class_id", "c1"}, {"class_name", "1"}},
      {{"id", "bat-2"}, {"class_name", "BCom"}},                        {{"id", "bat-3"}, {"class_id", ""}, {"class_name", "BSc"}},
      {{"id", "bat-4"}, {"class_id", nullptr}}};
  // A real class id is returned as it is. A null, missing or empty one is replaced by an id that
  // depends on the class name, so the two BCom batches match and BSc differs.
  EXPECT_EQ(classOfSection(sections[1]), u"c1"_s);
  EXPECT_EQ(classOfSection(sections[0]), classOfSection(sections[2]));
  EXPECT_NE(classOfSection(sections[0]), classOfSection(sections[3]));
  const std::vector<Json> named = namedClassesOf(sections);
  QStringList got;
  for (const Json &c : named) got << qs(c["name"].get<std::string>());
  // The batch that gives no class name falls under the plain "Class".
  EXPECT_EQ(got, (QStringList{u"BCom"_s, u"BSc"_s, u"Class"_s}));
  for (size_t i : {size_t(0), size_t(3), size_t(4)})
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const Json &c) { return qs(c["id"].get<std::string>()) == classOfSection(sections[i]); }))
        << sections[i].dump();
}
