/*
 * Checks how a form is found by its href and how the helpers around it treat values: the message
 * for missing fields, a field's starting value, the merge used for a submit and the options read
 * from a row. JSON goes straight into the helpers and no request is made.
 */
#include "core/forms/entity_form.h"
#include "core/forms/staff_forms.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

TEST(EntityFormTable, LookupAndFieldsInOrder) {
  EXPECT_EQ(entityFormFor(u"/nowhere"_s), nullptr);
  const EntityForm *add = entityFormFor(u"/staff/add"_s);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->title, u"Add Employee"_s);
  EXPECT_EQ(add->fields().front().key, u"photoUrl"_s);
  EXPECT_EQ(add->fields().back().key, u"password"_s);
  EXPECT_TRUE(hasEntityForm(u"/admissions/new"_s));
  // the two enquiry forms share a callback; only the pipeline form asks for the stage
  auto hasStage = [](const EntityForm *f) {
    for (const auto &field : f->fields())
      if (field.key == u"stage") return true;
    return false;
  };
  EXPECT_FALSE(hasStage(entityFormFor(u"/admissions/enquiry"_s)));
  EXPECT_TRUE(hasStage(entityFormFor(u"/admissions/new"_s)));
}

TEST(EntityFormTable, MissingFieldsAndStartingValues) {
  const EntityForm &add = *entityFormFor(u"/staff/add"_s);
  // Three spaces count as missing, while a false enableLogin is an answer and is not reported.
  Json values{{"fullName", "   "},       {"phone", "9876543210"},    {"email", "a@b.in"},
              {"department", "Science"}, {"designation", "Teacher"}, {"joiningDate", "2025-01-01"},
              {"enableLogin", false}};
  // One gap gets its own sentence; once the email is emptied too, the message becomes a list.
  EXPECT_EQ(missingFieldsMessage(add, values), u"Name is required."_s);
  values["email"] = "";
  EXPECT_EQ(missingFieldsMessage(add, values), u"Still needed: Name, Email."_s);

  const EntityForm &edit = *entityFormFor(u"/staff/edit"_s);
  // A stored null counts as no value, so the field falls back to "Monthly".
  for (const auto &f : edit.fields())
    if (f.key == u"payFrequency") EXPECT_EQ(startingValue(f, Json{{"payFrequency", nullptr}}, {}), "Monthly");
  // Edited values win over the stored ones, and stored keys the edit lacks, here _id, survive.
  const Json merged = submitValues(Json{{"_id", 4}, {"fullName", "Old"}}, Json{{"fullName", "New"}});
  EXPECT_EQ(merged, Json({{"_id", 4}, {"fullName", "New"}}));
  // Plain strings and objects with a name both give an option; the blank entry is dropped.
  EXPECT_EQ(initialOptions(Json{{"_stops", Json::array({"A", Json{{"name", "B"}}, " "})}}, u"_stops"_s),
            (QStringList{u"A"_s, u"B"_s}));
}

} // namespace
} // namespace kavrel
