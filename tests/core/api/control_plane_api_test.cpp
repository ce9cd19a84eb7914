/*
 * Pins the control plane client from both sides: a table of calls fixes the verb, path, query and
 * JSON body that leave for each operation, and a second test fixes how one school is picked out of
 * a list reply. Each lambda in the table gets the facade holder, builds a control plane object on
 * the holder's client and passes the resulting task through drop, so operations with different
 * results can share one table. Request checking and scripted replies come from the shared fixture.
 */
#include "facade_fixture.h"

#include "core/api/control_plane_api.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Adds one helper to the facade fixture. It returns a new object by value on each call, so nothing
// kept in a control plane object itself can carry over from one table row to the next.
class ControlPlaneApiTest : public FacadeTest {
protected:
  // The control plane is not on the holder: screens build one on the shared client.
  static ControlPlaneApi cp(KavrelApi &a) { return ControlPlaneApi(a.client); }
};
} // namespace

// A row holds a label, the call, the verb, the path with its query and, where one is expected, the
// JSON body. Rows that repeat an operation pin its optional arguments: a missing fallback model
// and an empty base address still travel as null members, while an empty or missing usage filter
// drops out of the query.
TEST_F(ControlPlaneApiTest, OperationsSendTheirRequests) {
  // Argument order is not wire order: setAiRoute(chat, m2, m1) must send m1 as primary and m2 as
  // fallback, and aiUsage takes the end date first and the start date last. Both dates are plain
  // text, so the compiler would not catch a swap. Values are escaped too: the school "a&b" has to
  // become a%26b, or its ampersand would begin a new query parameter.
  checkCalls({
      {"aiStatus", [](KavrelApi &a) { return drop(cp(a).aiStatus()); }, "GET", u"/api/cp/ai/status"_s},
      {"aiFeatures", [](KavrelApi &a) { return drop(cp(a).aiFeatures()); }, "GET", u"/api/cp/ai/features"_s},
      {"aiRoutes", [](KavrelApi &a) { return drop(cp(a).aiRoutes()); }, "GET", u"/api/cp/ai/routes"_s},
      {"setAiRoute without fallback", [](KavrelApi &a) { return drop(cp(a).setAiRoute(u"chat"_s, std::nullopt, u"m1"_s)); }, "PUT",
       u"/api/cp/ai/routes/chat"_s, j(R"({"feature":"chat","primary_model_id":"m1","fallback_model_id":null})")},
      {"setAiRoute with both", [](KavrelApi &a) { return drop(cp(a).setAiRoute(u"chat"_s, u"m2"_s, u"m1"_s)); }, "PUT",
       u"/api/cp/ai/routes/chat"_s, j(R"({"feature":"chat","primary_model_id":"m1","fallback_model_id":"m2"})")},
      {"aiModels", [](KavrelApi &a) { return drop(cp(a).aiModels()); }, "GET", u"/api/cp/ai/models"_s},
      {"addAiModel", [](KavrelApi &a) { return drop(cp(a).addAiModel(j(R"({"name":"x"})"))); }, "POST", u"/api/cp/ai/models"_s,
       j(R"({"name":"x"})")},
      {"updateAiModel", [](KavrelApi &a) { return drop(cp(a).updateAiModel(u"m1"_s, j(R"({"active":false})"))); }, "PUT",
       u"/api/cp/ai/models/m1"_s, j(R"({"active":false})")},
      {"deleteAiModel", [](KavrelApi &a) { return drop(cp(a).deleteAiModel(u"m1"_s)); }, "DELETE", u"/api/cp/ai/models/m1"_s},
      {"testAiModel", [](KavrelApi &a) { return drop(cp(a).testAiModel(u"m1"_s)); }, "POST", u"/api/cp/ai/models/m1/test"_s},
      {"aiKeys", [](KavrelApi &a) { return drop(cp(a).aiKeys()); }, "GET", u"/api/cp/ai/keys"_s},
      {"setAiKey without base address", [](KavrelApi &a) { return drop(cp(a).setAiKey(u"openai"_s, u"k"_s, u""_s)); }, "PUT",
       u"/api/cp/ai/keys/openai"_s, j(R"({"api_key":"k","base_url":null})")},
      {"setAiKey with base address",
       [](KavrelApi &a) { return drop(cp(a).setAiKey(u"local"_s, u"k"_s, u"http://127.0.0.1:8000"_s)); }, "PUT",
       u"/api/cp/ai/keys/local"_s, j(R"({"api_key":"k","base_url":"http://127.0.0.1:8000"})")},
      {"clearAiKey", [](KavrelApi &a) { return drop(cp(a).clearAiKey(u"openai"_s)); }, "DELETE", u"/api/cp/ai/keys/openai"_s},
      {"aiUsage empty", [](KavrelApi &a) { return drop(cp(a).aiUsage(u""_s, std::nullopt, u""_s)); }, "GET", u"/api/cp/ai/usage"_s},
      {"aiUsage school only", [](KavrelApi &a) { return drop(cp(a).aiUsage(u""_s, u"s 1"_s, u""_s)); }, "GET",
       u"/api/cp/ai/usage?school_id=s%201"_s},
      {"aiUsage all", [](KavrelApi &a) { return drop(cp(a).aiUsage(u"2024-04-30"_s, u"s1"_s, u"2024-04-01"_s)); }, "GET",
       u"/api/cp/ai/usage?start=2024-04-01&end=2024-04-30&school_id=s1"_s},
      {"aiRecentCalls", [](KavrelApi &a) { return drop(cp(a).aiRecentCalls()); }, "GET", u"/api/cp/ai/usage/recent"_s},
      {"aiRecentCalls empty school", [](KavrelApi &a) { return drop(cp(a).aiRecentCalls(u""_s)); }, "GET", u"/api/cp/ai/usage/recent"_s},
      {"aiRecentCalls for a school", [](KavrelApi &a) { return drop(cp(a).aiRecentCalls(u"a&b"_s)); }, "GET",
       u"/api/cp/ai/usage/recent?school_id=a%26b"_s},
      {"plans", [](KavrelApi &a) { return drop(cp(a).plans()); }, "GET", u"/api/cp/plans"_s},
      {"savePlan", [](KavrelApi &a) { return drop(cp(a).savePlan(j(R"({"code":"gold","price":10})"))); }, "PUT",
       u"/api/cp/plans/gold"_s, j(R"({"code":"gold","price":10})")},
      {"deletePlan", [](KavrelApi &a) { return drop(cp(a).deletePlan(u"gold"_s)); }, "DELETE", u"/api/cp/plans/gold"_s},
      {"modules", [](KavrelApi &a) { return drop(cp(a).modules()); }, "GET", u"/api/cp/modules"_s},
      {"school", [](KavrelApi &a) { return drop(cp(a).school(u"12"_s)); }, "GET", u"/api/cp/schools"_s},
      {"updateSchool", [](KavrelApi &a) { return drop(cp(a).updateSchool(u"12"_s, j(R"({"plan":"gold"})"))); }, "PATCH",
       u"/api/cp/schools/12"_s, j(R"({"plan":"gold"})")},
      {"syncAll", [](KavrelApi &a) { return drop(cp(a).syncAll()); }, "POST", u"/api/cp/sync"_s},
      {"deployments", [](KavrelApi &a) { return drop(cp(a).deployments()); }, "GET", u"/api/cp/deployments"_s},
      {"addDeployment", [](KavrelApi &a) { return drop(cp(a).addDeployment(j(R"({"name":"d"})"))); }, "POST",
       u"/api/cp/deployments"_s, j(R"({"name":"d"})")},
      {"updateDeployment", [](KavrelApi &a) { return drop(cp(a).updateDeployment(u"d1"_s, j(R"({"name":"e"})"))); }, "PATCH",
       u"/api/cp/deployments/d1"_s, j(R"({"name":"e"})")},
      {"rotateDeploymentKey", [](KavrelApi &a) { return drop(cp(a).rotateDeploymentKey(u"d1"_s)); }, "POST",
       u"/api/cp/deployments/d1/rotate-key"_s},
      {"syncDeployment", [](KavrelApi &a) { return drop(cp(a).syncDeployment(u"d1"_s)); }, "POST", u"/api/cp/deployments/d1/sync"_s},
      {"checkDeployment", [](KavrelApi &a) { return drop(cp(a).checkDeployment(u"d1"_s)); }, "POST", u"/api/cp/deployments/d1/check"_s},
  });
}

// The school lookup has no request of its own for one id; it reads the list and searches it.
TEST_F(ControlPlaneApiTest, SchoolIsFoundByItsIdInAnyForm) {
  // Row B has no id member and holds the number 12 under school_id, so finding it with the text
  // "12" needs both the second key and a comparison that ignores the JSON type. Row C covers the
  // plain case, text under id.
  answerAll(200, R"({"items":[{"id":"x","name":"A"},{"school_id":12,"name":"B"},{"id":"7","name":"C"}]})");
  ControlPlaneApi api_(client);
  auto found = run(api_.school(u"12"_s));
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)["name"], "B");
  found = run(api_.school(u"7"_s));
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)["name"], "C");
  // An id that no row carries gives an empty result instead of an error, which is why the lookups
  // above are asserted before they are dereferenced.
  EXPECT_FALSE(run(api_.school(u"99"_s)));
}
