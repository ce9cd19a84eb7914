// What the servers console checks before adding a server, what it sends, and how it words a
// card and each action's reply.
#include "core/tenancy/server_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(ServerRules, DraftCodesAndAddressesAreCheckedAfterTrimmingAndLowerCasing) {
  const QString codeSentence = u"The code is 2–40 lowercase letters, digits or dashes, e.g. mumbai-2."_s;
  const QString urlSentence = u"The backend address must start with http:// or https://"_s;
  struct Case {
    QString code, url;
    // Holds the exact sentence shown for a refused draft; std::nullopt means the draft is
    // accepted.
    std::optional<QString> problem;
  };
  const Case cases[] = {
      {u"  Mumbai-2 "_s, u" http://10.0.0.4:8000 "_s, std::nullopt},
      {u"ab"_s, u"https://x.in"_s, std::nullopt},
      {QString(40, u'a'), u"https://x.in"_s, std::nullopt},
      {QString(41, u'a'), u"https://x.in"_s, codeSentence},
      {u"-pune"_s, u"https://x.in"_s, codeSentence},
      {u"a"_s, u"https://x.in"_s, codeSentence},
      {u"pune_2"_s, u"https://x.in"_s, codeSentence}, // unlike plan codes
      {u"pune"_s, u"HTTPS://x.in"_s, urlSentence},
      {u"pune"_s, u"x.in"_s, urlSentence},
  };
  for (const Case &c : cases)
    EXPECT_EQ(serverDraftProblem({.code = c.code, .apiUrl = c.url}), c.problem) << c.code.toStdString();
}

TEST(ServerRules, AddBodyLowerCasesTheCodeAndSendsEmptyOptionalsAsNull) {
  // The kind arrives as the form's full label, and only its leading word is sent, in lower case. A
  // region of two spaces trims to nothing and so counts as empty, like the null portal domain.
  const Json body = serverAddBody({.code = u" Pune-2 "_s,
                                   .name = u" Pune two "_s,
                                   .kind = u"Dedicated — one school"_s,
                                   .region = u"  "_s,
                                   .apiUrl = u" http://10.0.0.4:8000 "_s,
                                   .portalDomain = QString()});
  // Comparing the serialised text tells an explicit null from an empty string or a key left out.
  EXPECT_EQ(body.dump(), Json({{"code", "pune-2"}, {"name", "Pune two"}, {"kind", "dedicated"}, {"region", nullptr},
                               {"api_url", "http://10.0.0.4:8000"}, {"portal_domain", nullptr}})
                             .dump());
  EXPECT_EQ(serverAddBody({.kind = u"Shared — several schools"_s})["kind"], "shared");
}

TEST(ServerRules, CardTextsAndReplyTexts) {
  // With only an id and a code, this row drives the fallbacks: status active, kind shared, the
  // code as title, no portal and an unreadable key.
  const Json bare{{"id", "9"}, {"code", "pune"}};
  EXPECT_EQ(serverStatus(bare), u"active"_s);
  EXPECT_EQ(serverStatusTone(u"active"_s), u"ok"_s);
  EXPECT_EQ(serverStatusTone(u"draining"_s), u"warn"_s);
  EXPECT_EQ(serverStatusTone(u"disabled"_s), u"neutral"_s);
  EXPECT_EQ(serverTitle(bare), u"pune"_s);
  EXPECT_EQ(serverSubline(bare), u"pune · shared"_s);
  // A region adds a third part; the bare row above shows that a missing one leaves no trailing
  // separator.
  EXPECT_EQ(serverSubline(Json{{"code", "rcs"}, {"kind", "dedicated"}, {"region", "kochi"}}), u"rcs · dedicated · kochi"_s);
  EXPECT_EQ(serverKeyText(bare), u"unreadable — rotate it"_s);
  EXPECT_EQ(serverKeyText(Json{{"secret_last4", "c91e"}}), u"…c91e"_s);
  // The card shows the principal's portal address without its scheme.
  EXPECT_EQ(serverPortal(Json{{"portal_urls", {{"principal", "https://app.pune.in"}}}}), u"app.pune.in"_s);
  EXPECT_EQ(serverPortal(bare), QString());

  EXPECT_EQ(checkResultText(Json{{"ok", true}}), u"The server answered."_s);
  // A failed check that gives no reason still gets a full sentence.
  EXPECT_EQ(checkResultText(Json{{"ok", false}}), u"No answer: unknown error"_s);
  EXPECT_EQ(checkResultText(Json{{"ok", false}, {"error", "refused"}}), u"No answer: refused"_s);
  // The reply carries no count of new schools, so that part reads 0.
  EXPECT_EQ(syncResultText(Json{{"schools", 3}, {"pushed", 3}}), u"3 schools · 0 new · 3 policies sent"_s);
}
