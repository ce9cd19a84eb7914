// How the atlas judges a trial of several steps: a step that must be refused and went through, a
// link that handed a password, a read-back sign-in refused, a row that could not be readied, a
// refusal without the sentence it must say, a read-back holding what was refused are faults; what
// each may answer otherwise is none; an answer that is not step by step is one.
#include "trials.h"

#include <gtest/gtest.h>

namespace kavrel::atlas {
namespace {

using namespace Qt::StringLiterals;
using Must = TrialStep::Must;

TEST(HeldTrials, EachStepIsJudgedByWhatItMustAnswer) {
  const struct {
    Must must;
    int status;
    Json body;
    bool fault;
    const char *text = "";
  } cases[] = {
      {Must::refused, 409, Json{{"detail", "no"}}, false},
      {Must::refused, 403, Json::object(), false},
      {Must::refused, 201, Json{{"password", "x"}}, true},
      {Must::refused, 200, Json{{"ok", true}}, true},
      {Must::handsNothing, 201, Json{{"existed", true}}, false},
      {Must::handsNothing, 201, Json{{"temp_password", nullptr}}, false},
      {Must::handsNothing, 409, Json{{"password", "x"}}, false},
      {Must::handsNothing, 201, Json{{"temp_password", "Secret123"}}, true},
      {Must::signsIn, 200, Json::object(), false},
      {Must::signsIn, 401, Json::object(), true},
      {Must::sets, 200, Json::object(), false},
      {Must::sets, 422, Json::object(), true},
      {Must::anything, 200, Json{{"password", "x"}}, false},
      // a link of a login made elsewhere goes through and hands nothing
      {Must::links, 201, Json{{"id", "m1"}, {"temp_password", nullptr}}, false},
      {Must::links, 201, Json{{"id", "m1"}, {"temp_password", "Secret123"}}, true},
      {Must::links, 409, Json::object(), true},
      // a refusal says whose the login is, in the service's sentence
      {Must::refusedSaying, 409, Json{{"detail", "This e-mail is a login that Demo made, so only Demo sets it"}}, false,
       "Demo made"},
      {Must::refusedSaying, 409, Json{{"detail", "This e-mail also signs in to another school"}}, true, "Demo made"},
      {Must::refusedSaying, 200, Json{{"password", "x"}}, true, "Demo made"},
      // a read-back holds nothing of what was refused
      {Must::readsWithout, 200, Json{{"items", Json::array({Json{{"title", "Fee \u2014 Term 3"}}})}}, true, "Fee \u2014 Term 3"},
      {Must::readsWithout, 200, Json{{"items", Json::array({Json{{"title", "Admission Fee"}}})}}, false, "Fee \u2014 Term 3"},
      {Must::readsWithout, 403, Json::object(), true, "Fee \u2014 Term 3"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body.dump() + " " + std::to_string(c.status));
    const std::vector<TrialStep> steps{
        {c.must, u"a step"_s, Json{{"method", "POST"}, {"path", "/api/x"}}, QString::fromUtf8(c.text)}};
    const QStringList faults = trialFaults(steps, Json{{"steps", Json::array({Json{{"status", c.status}, {"body", c.body}}})}});
    EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << faults.join(u'\n').toStdString();
    if (c.fault) EXPECT_TRUE(faults.value(0).startsWith(u"a step (POST /api/x)"_s)) << faults.value(0).toStdString();
  }
  // no answer, or one that is not step by step, is a fault of its own
  const std::vector<TrialStep> two{{Must::refused, u"one"_s, Json::object()}, {Must::refused, u"two"_s, Json::object()}};
  EXPECT_EQ(trialFaults(two, Json()).size(), 1);
  EXPECT_EQ(trialFaults(two, Json{{"steps", Json::array({Json{{"status", 403}}})}}).size(), 1);
}

} // namespace
} // namespace kavrel::atlas
