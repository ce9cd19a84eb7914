// The designation and employee documents: the entries read from what is stored, fresh ids at
// save time, and every key and entry the screen does not edit written back.
#include "core/access/designation_docs.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(DesignationDocs, ListsFromEitherShape) {
  // The 7 is not an object, so one of the two elements remains.
  EXPECT_EQ(designationList(Json{{"designations", {Json{{"id", 1}}, 7}}})->size(), 1u);
  EXPECT_EQ(designationList(Json::array({Json{{"id", 1}}, Json{{"id", 2}}}))->size(), 2u);
  // A document without a list gives no value, which callers can tell from a list that is empty.
  EXPECT_FALSE(designationList(Json{{"other", 1}}));
  EXPECT_FALSE(designationList(Json("x")));
}

TEST(DesignationDocs, FreshIdsNeverRepeatAndOtherKeysStay) {
  EXPECT_EQ(nextDesignationId({}), 1);
  // The largest number is 4.7 and the next id is 5. The text "9" does not take part, or the result
  // would be 10.
  EXPECT_EQ(nextDesignationId({Json{{"id", 4.7}}, Json{{"id", "9"}}, Json::object()}), 5);
  const std::vector<Json> entries{Json{{"id", 3}, {"name", "A"}}, Json{{"id", "x"}, {"name", "B"}},
                                  Json{{"name", "C"}, {"extra", true}}};
  // The highest number in use is 3, so the text id "x" is replaced by 4 and the entry without an
  // id gets 5, in list order.
  const Json doc = designationDoc(Json{{"note", "kept"}, {"designations", Json::array()}}, entries);
  EXPECT_EQ(doc["note"], "kept");
  ASSERT_EQ(doc["designations"].size(), 3u);
  EXPECT_EQ(doc["designations"][1]["id"], 4);
  EXPECT_EQ(doc["designations"][2]["id"], 5);
  EXPECT_EQ(doc["designations"][2]["extra"], true);
  // An array as the stored document still yields an object, and no entries are written as an empty
  // array, not as null.
  EXPECT_EQ(designationDoc(Json::array(), {})["designations"], Json::array());
}

TEST(DesignationDocs, AnEmployeeEntryGoesFirstAndOthersStayWhole) {
  // The first employee has the number 5 as its id while the calls below pass the text "5"; both
  // have to mean the same person.
  const Json stored{{"version", 2},
                    {"employees", {Json{{"id", 5}, {"name", "Old"}, {"granted", {"a"}}}, Json{{"id", "9"}, {"name", "Other"}, {"note", "x"}}}}};
  const Json saved = employeeDoc(stored, u"5"_s, u"Asha"_s, QStringList{u"t::/a"_s});
  EXPECT_EQ(saved["version"], 2);
  ASSERT_EQ(saved["employees"].size(), 2u);
  // The old entry is replaced outright: new name, new grants, and the id now stored as text.
  EXPECT_EQ(saved["employees"][0], (Json{{"id", "5"}, {"name", "Asha"}, {"granted", {"t::/a"}}}));
  EXPECT_EQ(saved["employees"][1]["note"], "x");
  // With nullopt for the grants the person's entry is removed, so one of the two employees is
  // left.
  const Json reset = employeeDoc(stored, u"5"_s, u"Asha"_s, std::nullopt);
  ASSERT_EQ(reset["employees"].size(), 1u);
  EXPECT_EQ(reset["employees"][0]["id"], "9");
}
