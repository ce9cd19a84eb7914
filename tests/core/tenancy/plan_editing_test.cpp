// A plan's editing: the checks before a save in their order, the body it sends, and the module
// and feature choices.
#include "core/tenancy/plan_editing.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// A form that passes the checks, so a case that changes one field shows the message for that field
// alone. The fields not set here keep their defaults.
PlanFormTexts good() {
  return {.code = u"gold"_s, .name = u"Gold"_s, .price = u"1499"_s, .currency = u"INR"_s};
}

TEST(PlanEditing, FirstProblemInTheFormsOrder) {
  const QString code = u"The code is 2–16 lowercase letters, digits, dashes or underscores."_s;
  const QString price = u"The price is a number of zero or more."_s;
  const QString currency = u"The currency is a three-letter code, e.g. INR."_s;
  const QString whole = u"Allowances and free chats are whole numbers of zero or more."_s;
  struct Case {
    std::function<void(PlanFormTexts &)> change;
    QString problem;
  };
  // The code cases sit just outside the rule: one letter, seventeen letters, and a leading dash.
  // "Infinity" can be read as a floating-point number, so it needs refusing apart from plain
  // words. The name " G " is long enough until it is trimmed.
  const Case cases[] = {
      {[](PlanFormTexts &f) { f.code = u"g"_s; }, code},
      {[](PlanFormTexts &f) { f.code = u"abcdefghijklmnopq"_s; }, code},
      {[](PlanFormTexts &f) { f.code = u"-gold"_s; }, code},
      {[](PlanFormTexts &f) { f.price = u"-1"_s; }, price},
      {[](PlanFormTexts &f) { f.price = u"twelve"_s; }, price},
      {[](PlanFormTexts &f) { f.price = u"Infinity"_s; }, price},
      {[](PlanFormTexts &f) { f.currency = u"us"_s; }, currency},
      {[](PlanFormTexts &f) { f.currency = u"rupee"_s; }, currency},
      {[](PlanFormTexts &f) { f.tokens = u"1.5"_s; }, whole},
      {[](PlanFormTexts &f) { f.userTokens = u"-3"_s; }, whole},
      {[](PlanFormTexts &f) { f.trialChats = u"101"_s; }, u"Free chats can be at most 100."_s},
      {[](PlanFormTexts &f) { f.name = u" G "_s; }, u"The name needs at least two characters."_s},
      // two faults: the earlier check speaks
      {[](PlanFormTexts &f) { f.name = u"G"_s, f.currency = u"X"_s; }, currency},
  };
  for (const Case &c : cases) {
    // Each case starts from a fresh form, so one change does not leak into the next.
    PlanFormTexts f = good();
    c.change(f);
    // Without a stored plan the working map holds a new plan's defaults, which leaves the form as
    // the source of the fault.
    const PlanSave s = planSaveBody(planWorkingMap(std::nullopt), f);
    EXPECT_EQ(s.problem.value_or(u"none"_s), c.problem) << f.code.toStdString() << " " << f.price.toStdString();
  }
}

TEST(PlanEditing, BodyNormalisesTheFormAndKeepsUnknownKeys) {
  // The price is typed in rupees and sent in paise, rounded to the nearest one: 1499.5 gives
  // 149950, and 1499.999 gives 149999.9 and so 150000. An empty price is free, not an error.
  const std::pair<QString, qint64> prices[] = {{u""_s, 0}, {u"1499.5"_s, 149950}, {u"1499.999"_s, 150000}, {u" 20 "_s, 2000}};
  for (const auto &[typed, paise] : prices) {
    PlanFormTexts f = good();
    f.price = typed;
    EXPECT_EQ(planSaveBody(planWorkingMap(std::nullopt), f).body["price_monthly"], paise) << typed.toStdString();
  }
  // Mixes what needs normalising: outer spaces, capitals in the code, a small-letter currency and
  // a blank description. 100 free chats is the highest number allowed.
  PlanFormTexts f{.code = u"  Gold-Plan "_s, .name = u" Gold "_s, .description = u"  "_s, .price = u"5"_s,
                  .currency = u"usd"_s, .trialChats = u"100"_s, .modules = QStringList{}, .features = {u"tutor"_s}};
  // Starts from a stored plan with a key the form does not know. The old code has to give way to
  // the typed one, while active, schools and colour have no field here and must survive the save.
  const Json working = planWorkingMap(Json{{"code", "old"}, {"colour", "red"}, {"schools", 3}, {"active", false}});
  const PlanSave s = planSaveBody(working, f);
  // The body is worth comparing only when no check has stopped the save.
  ASSERT_FALSE(s.problem);
  // The dumped text fixes the order of the keys as well as their values, with the unknown colour
  // last. The empty module list stays an empty list, the blank description becomes null, and the
  // missing sort gets its default of 10.
  EXPECT_EQ(s.body.dump(), R"({"code":"gold-plan","name":"Gold","description":null,"price_monthly":500,"currency":"USD",)"
                           R"("modules":[],"ai_enabled":true,"ai_features":["tutor"],"ai_monthly_tokens":0,)"
                           R"("ai_user_monthly_tokens":0,"ai_trial_chats":100,"active":false,"sort":10,"schools":3,)"
                           R"("colour":"red"})");
  // a new plan left on every module sends null
  EXPECT_TRUE(planSaveBody(planWorkingMap(std::nullopt), good()).body["modules"].is_null());
}

TEST(PlanEditing, FirstTextsOfTheForm) {
  // Paise become a plain number without symbol or grouping, so the text can go back through the
  // price check. Needless zeros are dropped: 149950 gives 1499.5.
  EXPECT_EQ(planPriceField(Json{{"price_monthly", 149900}}), u"1499"_s);
  EXPECT_EQ(planPriceField(Json{{"price_monthly", 149950}}), u"1499.5"_s);
  EXPECT_EQ(planPriceField(Json{{"price_monthly", "abc"}}), u""_s);
  // No list means every module, which is not the same as an empty list. A missing key and a null
  // both have to keep that meaning when the form opens.
  EXPECT_FALSE(planModuleKeys(Json::object()));
  EXPECT_FALSE(planModuleKeys(Json{{"modules", nullptr}}));
  // A key sent as a number is turned into text, so it can be compared with the chosen keys.
  EXPECT_EQ(planModuleKeys(Json{{"modules", {"a", 2}}}), (QStringList{u"a"_s, u"2"_s}));
  // For features there is no such special case: null is simply no feature.
  EXPECT_TRUE(planFeatureKeys(Json{{"ai_features", nullptr}}).isEmpty());
}

TEST(PlanEditing, GroupsAndToggles) {
  // The van comes after another category, so grouping has to gather by category and not by
  // neighbours. One module lacks a category and one has an empty one.
  const std::vector<Json> catalogue{{{"key", "bus"}, {"category", "ops"}}, {{"key", "lib"}},
                                    {{"key", "van"}, {"category", "ops"}}, {{"key", "mess"}, {"category", ""}}};
  const std::vector<ModuleGroup> groups = moduleGroups(catalogue);
  // The missing and the empty category share one group. Checking the count first protects the
  // indexing below.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].category, u"ops"_s);
  EXPECT_EQ(keysOf(groups[0].modules), (QStringList{u"bus"_s, u"van"_s}));
  EXPECT_EQ(keysOf(groups[1].modules), (QStringList{u"lib"_s, u"mess"_s}));

  QStringList chosen{u"van"_s};
  EXPECT_EQ(groupTick(groups[0], chosen), GroupTick::some);
  // The van keeps its place and the bus is added behind it, so nothing is ticked twice.
  toggleGroup(chosen, groups[0]); // a mixed group ticks the rest
  EXPECT_EQ(chosen, (QStringList{u"van"_s, u"bus"_s}));
  EXPECT_EQ(groupTick(groups[0], chosen), GroupTick::all);
  // A fully ticked group is cleared by the same call, so the toggle depends on the group's state
  // at that moment.
  toggleGroup(chosen, groups[0]);
  EXPECT_TRUE(chosen.isEmpty());
  // A new key goes to the end, so the list keeps the order of ticking rather than the catalogue's.
  toggleKey(chosen, u"lib"_s);
  toggleKey(chosen, u"bus"_s);
  EXPECT_EQ(chosen, (QStringList{u"lib"_s, u"bus"_s}));
  toggleKey(chosen, u"lib"_s);
  EXPECT_EQ(chosen, (QStringList{u"bus"_s}));
}

} // namespace
} // namespace kavrel
