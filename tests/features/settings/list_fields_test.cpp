// The stages and tags inputs: what each action reports, and the tag box as a user types in it.
#include "features/settings/list_fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::settings;
using namespace Qt::StringLiterals;

namespace {

TEST(StagesField, ListActions) {
  const Json stages = Json::parse(R"([{"id":2,"label":"Applied","icon":"Inbox"},{"id":7,"label":"Interview","enabled":false}])");
  const Json added = stagesAdded(stages);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[2]["id"], 8); // the next after the highest
  EXPECT_EQ(added[2]["label"], "New stage");
  EXPECT_EQ(stages.size(), 2u); // the given list stays as it was

  const Json renamed = stagesSet(stages, 0, Json{{"label", "Enquired"}});
  EXPECT_EQ(renamed[0].dump(), R"({"id":2,"label":"Enquired","icon":"Inbox"})"); // a member keeps its place
  EXPECT_EQ(stagesSet(stages, 0, Json{{"enabled", false}})[0].dump(), R"({"id":2,"label":"Applied","icon":"Inbox","enabled":false})");

  EXPECT_EQ(stagesMoved(stages, 1, -1)[0]["id"], 7);
  EXPECT_EQ(stagesMoved(stages, 0, -1), stages); // past an end nothing moves
  EXPECT_EQ(stagesMoved(stages, 1, 1), stages);
  EXPECT_EQ(stagesDeleted(stages, 0).dump(), R"([{"id":7,"label":"Interview","enabled":false}])");
}

TEST(TagsField, AddingAndRemoving) {
  const Json tags = Json::parse(R"(["Sports","Music","Sports"])");
  EXPECT_FALSE(tagsAdded(tags, u"  music "_s)); // any case: dropped
  EXPECT_FALSE(tagsAdded(tags, u"   "_s));
  EXPECT_EQ(tagsAdded(tags, u" Art "_s)->back(), "Art");
  EXPECT_EQ(tagsRemoved(tags, u"Sports"_s).dump(), R"(["Music"])"); // every copy

  Json reported;
  TagsField field(u"Interests"_s, u"Add a tag"_s, Json::parse(R"(["Music"])"), [&](Json v) { reported = std::move(v); });
  field.input()->setText(u"MUSIC"_s);
  field.add();
  EXPECT_TRUE(reported.is_null());
  EXPECT_TRUE(field.input()->text().isEmpty()); // the typed text is cleared all the same
  field.input()->setText(u"Drama"_s);
  field.add();
  EXPECT_EQ(reported.dump(), R"(["Music","Drama"])");
}

TEST(StagesField, AStageWithoutEnabledShowsOn) {
  StagesField field(u"Workflow"_s, {u"Inbox"_s, u"Checklist"_s}, Json::parse(R"([{"id":1,"label":"A"},{"id":2,"label":"B","enabled":false}])"),
                    [](Json) {});
  const auto boxes = field.findChildren<QCheckBox *>(u"stageOn"_s);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[0]->isChecked());
  EXPECT_FALSE(boxes[1]->isChecked());
  EXPECT_TRUE(field.findChild<QLineEdit *>(u"stage/2/1"_s));
}

} // namespace
