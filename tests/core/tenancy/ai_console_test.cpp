// What the AI console reads from the control plane: prices, key lines, test answers, the
// choices and picks of a feature's route, and the usage figures' labels.
#include "core/tenancy/ai_console.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

TEST(AiConsole, PricesReadAsTheConsoleShowsThem) {
  struct Case {
    Json value;
    const char16_t *shown, *field;
  };
  // The shown text keeps at least one decimal and turns zero or anything unreadable into a dash.
  // The field text is meant for typing, so it drops needless decimals and falls back to "0". Text
  // is trimmed and parsed, but a boolean does not pass as the number 1.
  const Case cases[] = {
      {Json(3), u"3.0", u"3"},       {Json(0.15), u"0.15", u"0.15"}, {Json("2.5"), u"2.5", u"2.5"},
      {Json(12.0), u"12.0", u"12"},  {Json(0), u"—", u"0"},         {Json(), u"—", u"0"},
      {Json("abc"), u"—", u"0"},     {Json(true), u"—", u"0"},      {Json(" 4 "), u"4.0", u"4"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(aiPriceShown(c.value), QString::fromUtf16(c.shown)) << c.value.dump();
    EXPECT_EQ(aiPriceField(c.value), QString::fromUtf16(c.field)) << c.value.dump();
  }
  // A missing output price counts like a zero one, so an enabled model with neither price above
  // zero is flagged.
  EXPECT_TRUE(aiModelUnpriced(Json{{"enabled", true}, {"input_price_per_m", 0}}));
  EXPECT_FALSE(aiModelUnpriced(Json{{"enabled", false}}));
  EXPECT_FALSE(aiModelUnpriced(Json{{"enabled", "true"}})); // only true counts
  // One price above zero is enough, even when it arrives as text.
  EXPECT_FALSE(aiModelUnpriced(Json{{"enabled", true}, {"output_price_per_m", "0.4"}}));
}

TEST(AiConsole, KeysShowOnlyTheirLastFourAndTestsReadTheirReply) {
  // The source decides the words in brackets: console reads as saved here, env as the server's
  // environment.
  EXPECT_EQ(aiKeyLine(Json{{"configured", true}, {"last4", "k3Xa"}, {"source", "console"}}), u"Set …k3Xa (saved here)"_s);
  EXPECT_EQ(aiKeyLine(Json{{"configured", true}, {"last4", "9QxT"}, {"source", "env"}}),
            u"Set …9QxT (from the server's environment)"_s);
  // a server that sends a whole key still shows four characters of it
  EXPECT_EQ(aiKeyLine(Json{{"configured", true}, {"last4", "sk-live-abcdWXYZ"}, {"source", "console"}}),
            u"Set …WXYZ (saved here)"_s);
  // Only a real boolean true means configured, so the text "yes" gives no key line even though
  // last4 is filled.
  EXPECT_EQ(aiKeyLine(Json{{"configured", "yes"}, {"last4", "k3Xa"}}), u"No key"_s);
  EXPECT_EQ(aiProviderName(u"gemini"_s), u"Google Gemini"_s);
  // A provider the table does not know is shown by its own key, so a new one still has a name.
  EXPECT_EQ(aiProviderName(u"mistral"_s), u"mistral"_s);

  EXPECT_EQ(aiTestLine(Json{{"ok", true}, {"latency_ms", 412}}), u"Answered in 412 ms"_s);
  // A successful test without a latency keeps the sentence and puts a question mark in the
  // number's place.
  EXPECT_EQ(aiTestLine(Json{{"ok", true}}), u"Answered in ? ms"_s);
  EXPECT_EQ(aiTestLine(Json{{"ok", false}}), u"Failed: no answer"_s);
  // The text "true" is not success, so the reply is read as a failure and its error is shown.
  // Without an error the line says there was no answer.
  EXPECT_EQ(aiTestLine(Json{{"ok", "true"}, {"error", "quota"}}), u"Failed: quota"_s);

  const AiStatusWords ready = aiStatusWords(Json{{"ready", true}, {"default_model", "gpt-4o"}});
  EXPECT_TRUE(ready.ok);
  EXPECT_EQ(ready.title, u"AI is ready — default model gpt-4o."_s);
  EXPECT_TRUE(ready.message.isEmpty());
  // With no reason in the reply the title ends in "unknown", and the unset cell secret supplies
  // the message below it.
  const AiStatusWords down = aiStatusWords(Json{{"ready", false}, {"cell_secret_set", false}});
  EXPECT_EQ(down.title, u"AI is not ready: unknown"_s);
  EXPECT_TRUE(down.message.startsWith(u"This server has no CELL_SECRET"_s));
}

TEST(AiConsole, RouteChoicesAndPicks) {
  // The ids mix a number and texts on purpose: 1 has to come out as "1" to match the ids stored in
  // a route. The middle model is switched off and must not be offered.
  const std::vector<Json> models{Json{{"id", 1}, {"label", "Mini"}, {"enabled", true}},
                                 Json{{"id", "m2"}, {"label", "Old"}, {"enabled", false}},
                                 Json{{"id", "m3"}, {"label", "Flash"}, {"enabled", true}}};
  // The default route has nothing to inherit from, so its choices begin with a real model. Another
  // feature gets "Same as default" in front, carried by an empty id.
  EXPECT_EQ(aiPrimaryChoices(models, u"default"_s), (std::vector<AiChoice>{{u"1"_s, u"Mini"_s}, {u"m3"_s, u"Flash"_s}}));
  EXPECT_EQ(aiPrimaryChoices(models, u"quiz"_s).front(), (AiChoice{QString(), u"Same as default"_s}));
  // The model already chosen as primary, here m3, is left out of its own fallback list.
  EXPECT_EQ(aiFallbackChoices(models, u"m3"_s), (std::vector<AiChoice>{{QString(), u"No fallback"_s}, {u"1"_s, u"Mini"_s}}));
  // a route to a switched-off model says so
  EXPECT_EQ(aiRouteShown(u"m2"_s, aiOfferedLabel(models, u"m2"_s), u"Same as default"_s), u"A model no longer offered"_s);
  // No stored id means nothing was picked, so the caller's placeholder is shown. That differs from
  // a stored id whose model is switched off.
  EXPECT_EQ(aiRouteShown(std::nullopt, QString(), u"Pick a model"_s), u"Pick a model"_s);
  EXPECT_EQ(aiRouteShown(u"1"_s, aiOfferedLabel(models, u"1"_s), u"x"_s), u"Mini"_s);

  const Json row{{"feature", "quiz"}, {"primary_model_id", "1"}, {"fallback_model_id", "m3"}};
  EXPECT_EQ(aiPickPrimary(row, QString()), (AiRoutePick{})); // back to the default drops the fallback too
  // The pick holds the primary first and the fallback second. Choosing a real primary carries the
  // row's fallback over untouched.
  EXPECT_EQ(aiPickPrimary(row, u"m3"_s), (AiRoutePick{u"m3"_s, u"m3"_s}));
  // An empty id clears the fallback and keeps the primary from the row.
  EXPECT_EQ(aiPickFallback(row, QString()), (AiRoutePick{u"1"_s, std::nullopt}));
  // A fallback can be picked while the primary is null, and the null stays unset instead of
  // becoming an empty id.
  EXPECT_EQ(aiPickFallback(Json{{"primary_model_id", nullptr}}, u"1"_s), (AiRoutePick{std::nullopt, u"1"_s}));
}

TEST(AiConsole, UsageFiguresAndLabels) {
  EXPECT_EQ(usageNumber(Json("120")), 120);
  EXPECT_EQ(usageNumber(Json("lots")), 0);
  // Token counts come as numbers or as text, and both have to take part in the scale.
  const std::vector<Json> rows{Json{{"tokens", 0}}, Json{{"tokens", "500"}}, Json{{"tokens", 1000}}};
  // The scale is the largest count in the rows, 1000 here, so the 500 row gets a share of 0.5.
  const double scale = usageScale(rows);
  EXPECT_EQ(scale, 1000);
  // The third argument is the smallest share returned, which lifts a row of zero tokens to 0.02.
  EXPECT_DOUBLE_EQ(usageShare(rows[0], scale, 0.02), 0.02);
  EXPECT_DOUBLE_EQ(usageShare(rows[1], scale, 0), 0.5);
  // With nothing used the scale is 1, so working out a share does not divide by zero.
  EXPECT_EQ(usageScale({Json{{"tokens", 0}}}), 1);

  EXPECT_EQ(aiFeatureName(Json("grading")), u"Assignment check"_s);
  // An unknown feature shows its own key, and a null one shows a dash.
  EXPECT_EQ(aiFeatureName(Json("voice")), u"voice"_s);
  EXPECT_EQ(aiFeatureName(Json()), u"—"_s);
  const Json person{{"key", "u1"}, {"email", "a@b.in"}, {"role", "teacher"}, {"school", "Hill View"}};
  EXPECT_EQ(usagePersonLabel(person), u"a@b.in"_s);
  // The flag swaps the school for the e-mail in the second line, which suits a list where the
  // school is already known.
  EXPECT_EQ(usagePersonSecond(person, false), u"Teacher · Hill View"_s);
  EXPECT_EQ(usagePersonSecond(person, true), u"Teacher · a@b.in"_s);
  EXPECT_EQ(usagePersonLabel(Json::object()), u"—"_s);

  // The latency is rounded to whole milliseconds, so 812.6 reads 813. For a status other than ok,
  // the status itself becomes the text.
  EXPECT_EQ(callPill(Json{{"status", "ok"}, {"latency_ms", 812.6}}).text, u"813 ms"_s);
  // A refusal is a warning, while a timeout below gets the danger tone.
  EXPECT_EQ(callPill(Json{{"status", "refused"}}).tone, u"warn"_s);
  const CallPill failed = callPill(Json{{"status", "timeout"}});
  EXPECT_EQ(failed.text, u"timeout"_s);
  EXPECT_EQ(failed.tone, u"danger"_s);
  EXPECT_EQ(callTitle(Json{{"role", ""}}), u"—"_s);
  // A missing moment reads "never" and another missing value holds its place with a dash, so the
  // parts keep their positions.
  EXPECT_EQ(callLine(Json{{"feature", "quiz"}, {"tokens", 1500}}), u"never · Quiz builder · — · 1.5K tokens"_s);
  // The cost is in millionths of a dollar: 40000 / 1000000 gives $0.04. The call count is accepted
  // as text.
  EXPECT_EQ(usageDayTip(Json{{"key", "2026-12-03"}, {"tokens", 1500}, {"calls", "12"}, {"cost_micros", 40000}}),
            u"2026-12-03: 1.5K tokens, 12 calls, $0.04"_s);
}

} // namespace
} // namespace kavrel
