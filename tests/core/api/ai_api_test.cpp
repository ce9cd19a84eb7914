/*
 * Checks what the AI calls put on the wire and how their replies are read. The table passed to
 * checkCalls pairs each call with its method, path and, where one is given, JSON body. The
 * remaining tests script a reply with answerAll and take the result through run, or the error
 * through failure. Reading has three grades of strictness: AiQuota::tryParse throws on wrong
 * types, ask drops an unusable quota but insists on its answer, and quota turns bad replies into
 * an empty result.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class AiApiTest : public FacadeTest {};
} // namespace

TEST_F(AiApiTest, OperationsSendTheirRequests) {
  // An absent conversation id leaves its key out of the body: tutorAsk with std::nullopt sends
  // just the question, while "c1" adds conversation_id.
  checkCalls({
      {"provider", [](KavrelApi &a) { return drop(a.ai.provider()); }, "GET", u"/api/ai/provider"_s},
      {"ask new", [](KavrelApi &a) { return drop(a.ai.ask(u"teacher"_s, u"Why?"_s)); }, "POST", u"/api/ai/assistant/ask"_s,
       j(R"({"question":"Why?","persona":"teacher"})")},
      {"ask on", [](KavrelApi &a) { return drop(a.ai.ask(u"teacher"_s, u"Why?"_s, u"c1"_s)); }, "POST", u"/api/ai/assistant/ask"_s,
       j(R"({"question":"Why?","persona":"teacher","conversation_id":"c1"})")},
      {"quota", [](KavrelApi &a) { return drop(a.ai.quota(u"teacher"_s)); }, "GET", u"/api/ai/assistant/quota?persona=teacher"_s},
      {"upgradeLead with empty e-mail and school",
       [](KavrelApi &a) {
         // The fields are filled by position: intent, name, phone, persona, e-mail, school. The
         // last two are empty here, so their keys must be missing from the body, not sent as "".
         return drop(a.ai.upgradeLead({u"more"_s, u"Asha"_s, u"98"_s, u"parent"_s, u""_s, u""_s}));
       },
       "POST", u"/api/ai/assistant/lead"_s, j(R"({"intent":"more","name":"Asha","phone":"98","persona":"parent"})")},
      {"upgradeLead full",
       [](KavrelApi &a) {
         return drop(a.ai.upgradeLead({u"more"_s, u"Asha"_s, u"98"_s, u"parent"_s, u"a@x.in"_s, u"DPS"_s}));
       },
       "POST", u"/api/ai/assistant/lead"_s,
       j(R"({"intent":"more","name":"Asha","phone":"98","persona":"parent","email":"a@x.in","school_name":"DPS"})")},
      {"tutorAsk", [](KavrelApi &a) { return drop(a.ai.tutorAsk(std::nullopt, u"2+2"_s)); }, "POST", u"/api/ai/tutor/ask"_s,
       j(R"({"question":"2+2"})")},
      {"tutorAsk on", [](KavrelApi &a) { return drop(a.ai.tutorAsk(u"c1"_s, u"2+2"_s)); }, "POST", u"/api/ai/tutor/ask"_s,
       j(R"({"question":"2+2","conversation_id":"c1"})")},
      {"tutorConversations", [](KavrelApi &a) { return drop(a.ai.tutorConversations()); }, "GET", u"/api/ai/tutor/conversations?limit=100"_s},
      {"openSiteSession", [](KavrelApi &a) { return drop(a.ai.openSiteSession()); }, "POST", u"/api/ai/site/session"_s, j("{}")},
      {"siteBuild", [](KavrelApi &a) { return drop(a.ai.siteBuild(u"s1"_s, j(R"({"pages":[]})"))); }, "POST",
       u"/api/ai/site/session/s1/build"_s, j(R"({"pages":[]})")},
      {"siteMessage", [](KavrelApi &a) { return drop(a.ai.siteMessage(u"s1"_s, u"hi"_s, j(R"({"page":"home"})"))); }, "POST",
       u"/api/ai/site/session/s1/message"_s, j(R"({"message":"hi","context":{"page":"home"}})")},
      {"siteKeepalive", [](KavrelApi &a) { return drop(a.ai.siteKeepalive(u"s1"_s)); }, "POST", u"/api/ai/site/session/s1/keepalive"_s},
      {"siteStop", [](KavrelApi &a) { return drop(a.ai.siteStop(u"s1"_s)); }, "POST", u"/api/ai/site/session/s1/stop"_s},
      {"siteClose", [](KavrelApi &a) { return drop(a.ai.siteClose(u"s1"_s)); }, "DELETE", u"/api/ai/site/session/s1"_s},
  });
}

TEST(AiQuotaParse, NeedsAnObjectWithALimit) {
  // A null limit or a non-object means "no quota" and gives an empty result. A limit of the wrong
  // type, further down, throws instead.
  EXPECT_FALSE(AiQuota::tryParse(Json::parse(R"({"limit":null})")));
  EXPECT_FALSE(AiQuota::tryParse(Json::parse(R"([20])")));
  auto q = AiQuota::tryParse(Json::parse(R"({"limit":20})"));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->limit, 20);
  // Fields missing from the reply read as 0 or false, so a quota with just a limit shows nothing
  // remaining.
  EXPECT_EQ(q->remaining, 0);
  EXPECT_FALSE(q->locked);
  EXPECT_FALSE(q->unlimited);
  // The text "20" is not converted to a number, and 1 does not pass for true.
  EXPECT_THROW(AiQuota::tryParse(Json::parse(R"({"limit":"20"})")), ApiError);
  EXPECT_THROW(AiQuota::tryParse(Json::parse(R"({"limit":20,"locked":1})")), ApiError);
}

TEST_F(AiApiTest, AskReadsTheAnswer) {
  answerAll(200, R"({"answer":"Because.","quota":{"limit":10,"remaining":4}})");
  const AssistantAnswer a = run(api.ai.ask(u"student"_s, u"Why?"_s));
  EXPECT_EQ(a.answer, u"Because."_s);
  EXPECT_EQ(a.conversationId, u""_s);
  ASSERT_TRUE(a.quota);
  EXPECT_EQ(a.quota->remaining, 4);

  // Text in place of the quota object costs the caller the quota, not the answer.
  answerAll(200, R"({"answer":"x","conversation_id":"c9","quota":"none"})");
  const AssistantAnswer b = run(api.ai.ask(u"student"_s, u"Why?"_s));
  EXPECT_EQ(b.conversationId, u"c9"_s);
  EXPECT_FALSE(b.quota);

  // The HTTP call succeeded and the answer has the wrong type, so the error carries the reply's
  // own status, 200.
  answerAll(200, R"({"answer":7})");
  EXPECT_EQ(failure(api.ai.ask(u"student"_s, u"Why?"_s)).status, 200);
}

TEST_F(AiApiTest, QuotaNeverFails) {
  // The first reply has a text limit, which makes tryParse throw; quota must absorb that too.
  const char *replies[] = {R"({"limit":"x"})", R"([1])", R"("text")"};
  for (const char *r : replies) {
    answerAll(200, r);
    EXPECT_FALSE(run(api.ai.quota(u"teacher"_s))) << r;
  }
  answerAll(500, R"({"detail":"down"})");
  EXPECT_FALSE(run(api.ai.quota(u"teacher"_s)));
  // A good reply still gets through, so the empty results above come from the replies themselves.
  answerAll(200, R"({"limit":5,"unlimited":true})");
  auto q = run(api.ai.quota(u"teacher"_s));
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->unlimited);
}
