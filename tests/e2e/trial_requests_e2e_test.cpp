// A request marked as a trial is answered as it would be and leaves nothing behind: its rows,
// its idempotency key and what it would change outside the store; so is a trial of several
// steps, each seeing the ones before it. A stand-in started without the switch refuses such a
// request.
#include "e2e/standin_fixture.h"

#include <QUrlQuery>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

struct Answer {
  int status = 0;
  Json body;
};

class TrialRequestsE2e : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(standin.port(), 0) << standin.failure().toStdString(); }

  // One request through the client's own transport, with the headers given.
  Answer send(const test::StandinProcess &to, const QByteArray &method, const QString &path, const QString &token,
              const Json &body = Json(), QList<QPair<QByteArray, QByteArray>> headers = {}) {
    auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), to.port());
    HttpRequest request;
    request.method = method;
    request.url = QUrl(u"http://127.0.0.1"_s + path);
    request.headers = std::move(headers);
    if (!token.isEmpty()) request.headers.append({QByteArray("Authorization"), "Bearer " + token.toLatin1()});
    if (!body.is_null()) {
      request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
      request.body = QByteArray::fromStdString(body.dump());
    }
    const HttpReply reply = test::run(transport->send(std::move(request)));
    return {reply.status, Json::parse(reply.body.toStdString(), nullptr, false)};
  }
  Answer trial(const QByteArray &method, const QString &path, const QString &token, const Json &body = Json(),
               const QByteArray &key = {}) {
    QList<QPair<QByteArray, QByteArray>> headers{{"X-Kavrel-Trial", "1"}};
    if (!key.isEmpty()) headers.append({QByteArray("Idempotency-Key"), key});
    return send(standin, method, path, token, body, headers);
  }

  // The school token of the demo account `role` on `to`.
  QString tokenOf(const test::StandinProcess &to, const char *role) {
    const Answer in = send(to, "POST", u"/api/auth/login"_s, {},
                           Json{{"email", ss(demoEmail(role))}, {"password", ss(demoPassword())}});
    const QString account = qs(in.body["access_token"]);
    const Json memberships = send(to, "GET", u"/api/tenancy/memberships/me"_s, account).body;
    const Json scoped = send(to, "POST", u"/api/tenancy/context/switch"_s, account,
                             Json{{"school_id", memberships["items"][0]["school_id"]}, {"role", role}})
                            .body;
    return qs(scoped["access_token"]);
  }

  Json notices(const QString &token) { return send(standin, "GET", u"/api/comm/announcements"_s, token).body; }

  test::StandinProcess standin{QStringLiteral(KAVREL_STANDIN_PATH), {u"--trials"_s}};
};

TEST_F(TrialRequestsE2e, ATrialWriteAnswersAsItWouldAndKeepsNothing) {
  const QString principal = tokenOf(standin, "principal");
  const Json before = notices(principal);
  ASSERT_FALSE(ApiClient::items(before).empty());
  const QString first = qs(ApiClient::items(before).front()["id"]);

  const Json notice{{"title", "Trial notice"}, {"body", "Nothing of this stays."}};
  const Answer made = trial("POST", u"/api/comm/announcements"_s, principal, notice, "trial-key-1");
  EXPECT_EQ(made.status, 201) << made.body.dump();
  EXPECT_EQ(made.body.value("title", Json()), Json("Trial notice"));
  const Answer edited = trial("PATCH", u"/api/comm/announcements/"_s + first, principal, Json{{"title", "Renamed"}});
  EXPECT_EQ(edited.status, 200) << edited.body.dump();
  const Answer removed = trial("DELETE", u"/api/comm/announcements/"_s + first, principal);
  EXPECT_LT(removed.status, 300) << removed.body.dump();
  EXPECT_GE(removed.status, 200);
  EXPECT_EQ(notices(principal), before);

  // the trial's key was not kept: the same key on the real write runs it, once
  const Answer real = send(standin, "POST", u"/api/comm/announcements"_s, principal, notice, {{"Idempotency-Key", "trial-key-1"}});
  EXPECT_EQ(real.status, 201);
  EXPECT_EQ(ApiClient::items(notices(principal)).size(), ApiClient::items(before).size() + 1);
}

TEST_F(TrialRequestsE2e, ARefusedTrialAnswersItsRefusal) {
  const QString student = tokenOf(standin, "student");
  const Json notice{{"title", "Not mine to post"}, {"body", "x"}};
  const Answer tried = trial("POST", u"/api/comm/announcements"_s, student, notice);
  const Answer real = send(standin, "POST", u"/api/comm/announcements"_s, student, notice);
  EXPECT_EQ(tried.status, 403);
  EXPECT_EQ(tried.status, real.status);
  EXPECT_EQ(tried.body, real.body);
  // a bad body is answered as it would be too
  const QString principal = tokenOf(standin, "principal");
  const Answer bad = trial("POST", u"/api/comm/announcements"_s, principal, Json{{"title", 5}});
  EXPECT_EQ(bad.status, send(standin, "POST", u"/api/comm/announcements"_s, principal, Json{{"title", 5}}).status);
  EXPECT_GE(bad.status, 400);
}

TEST_F(TrialRequestsE2e, WhatATrialWouldChangeOutsideTheStoreStaysUndone) {
  const QString principal = tokenOf(standin, "principal");
  // a preview token lives in memory: the trial's opens nothing
  const Answer token = trial("POST", u"/api/erp/site/preview-token"_s, principal, Json::object());
  ASSERT_EQ(token.status, 200) << token.body.dump();
  EXPECT_EQ(send(standin, "GET", u"/app/site-preview?preview="_s + qs(token.body["token"]), {}).status, 404);
  // an assistant session lives in memory with its held stream: the trial's is not there
  const Answer session = trial("POST", u"/api/ai/site/session"_s, principal, Json::object());
  ASSERT_EQ(session.status, 200) << session.body.dump();
  const QString id = qs(session.body["session_id"]);
  EXPECT_EQ(send(standin, "POST", u"/api/ai/site/session/"_s + id + u"/keepalive"_s, principal, Json::object()).status, 404);
  // a real session closed as a trial stays open
  const Answer real = send(standin, "POST", u"/api/ai/site/session"_s, principal, Json::object());
  ASSERT_EQ(real.status, 200);
  const QString kept = qs(real.body["session_id"]);
  EXPECT_EQ(trial("DELETE", u"/api/ai/site/session/"_s + kept, principal).status, 200);
  EXPECT_EQ(send(standin, "POST", u"/api/ai/site/session/"_s + kept + u"/keepalive"_s, principal, Json::object()).status, 200);
}

// What a trial makes is its maker's to take back: homework a member with no staff record sets
// passes the row rule of its removal, so a walk of trials would see a maker left with a row it
// cannot touch.
TEST_F(TrialRequestsE2e, WhatATrialMakesIsItsMakersToRemove) {
  const QString principal = tokenOf(standin, "principal");
  const Json school = send(standin, "GET", u"/api/tenancy/memberships/me"_s, principal).body["items"][0]["school_id"];
  const Answer added = send(standin, "POST", u"/api/tenancy/schools/"_s + qs(school) + u"/rbac/members"_s, principal,
                            Json{{"email", "trial.maker@demo.kavrel.example"}, {"full_name", "Trial Maker"},
                                 {"role", "staff"}, {"status", "active"}, {"send_invite", true}});
  ASSERT_EQ(added.status, 201) << added.body.dump();
  const Answer in = send(standin, "POST", u"/api/auth/login"_s, {},
                         Json{{"email", "trial.maker@demo.kavrel.example"}, {"password", added.body["temp_password"]}});
  const QString member = qs(send(standin, "POST", u"/api/tenancy/context/switch"_s, qs(in.body["access_token"]),
                                 Json{{"school_id", school}, {"role", "staff"}})
                                .body["access_token"]);
  ASSERT_FALSE(member.isEmpty());
  const Json section = send(standin, "GET", u"/api/erp/sections?limit=1"_s, principal).body["items"][0]["id"];

  const Answer homework = trial("POST", u"/api/erp/homework"_s, member,
                                Json{{"section_id", section}, {"title", "Trial sums"}, {"task_type", "homework"},
                                     {"publish_status", "published"}, {"max_marks", 20}});
  EXPECT_EQ(homework.status, 201) << homework.body.dump();
  EXPECT_TRUE(homework.body.contains("id"));
}

TEST_F(TrialRequestsE2e, WithoutTheSwitchATrialIsRefusedAndNothingRuns) {
  test::StandinProcess plain(QStringLiteral(KAVREL_STANDIN_PATH));
  ASSERT_NE(plain.port(), 0) << plain.failure().toStdString();
  const QString principal = tokenOf(plain, "principal");
  const Json before = send(plain, "GET", u"/api/comm/announcements"_s, principal).body;
  const Answer refused = send(plain, "POST", u"/api/comm/announcements"_s, principal,
                              Json{{"title", "Would stay"}, {"body", "x"}}, {{"X-Kavrel-Trial", "1"}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(send(plain, "GET", u"/api/comm/announcements"_s, principal).body, before);
  // and with it, only "1" marks a trial
  EXPECT_EQ(send(standin, "GET", u"/api/comm/announcements"_s, tokenOf(standin, "principal"), Json(), {{"X-Kavrel-Trial", "yes"}}).status,
            400);
}

// Steps of one trial see what the steps before them wrote, and name what they answered; then all
// of it is undone, a sign-in and a new password included.
TEST_F(TrialRequestsE2e, ATrialsStepsSeeEachOtherAndAllOfThemAreUndone) {
  const QString principal = tokenOf(standin, "principal");
  const Json before = notices(principal);
  const Json steps{
      {"steps",
       Json::array({Json{{"method", "POST"}, {"path", "/api/comm/announcements"}, {"token", ss(principal)},
                         {"body", {{"title", "Trial notice"}, {"body", "Nothing of this stays."}}}},
                    Json{{"method", "PATCH"}, {"path", "/api/comm/announcements/{{0.id}}"}, {"token", ss(principal)},
                         {"body", {{"title", "Renamed {{0.title}}"}}}},
                    Json{{"method", "POST"}, {"path", "/api/auth/login"},
                         {"body", {{"email", ss(demoEmail("teacher"))}, {"password", ss(demoPassword())}}}},
                    Json{{"method", "POST"}, {"path", "/api/auth/change-password"}, {"token", "{{2.access_token}}"},
                         {"body", {{"current_password", ss(demoPassword())}, {"new_password", "Trial-Password-1"}}}},
                    Json{{"method", "GET"}, {"path", "/api/auth/me"}, {"token", "{{2.access_token}}"}},
                    // a key deeper in a reply: the school of the first membership listed
                    Json{{"method", "GET"}, {"path", "/api/tenancy/memberships/me"}, {"token", "{{2.access_token}}"}},
                    Json{{"method", "POST"}, {"path", "/api/tenancy/context/switch"}, {"token", "{{2.access_token}}"},
                         {"body", {{"school_id", "{{5.items.0.school_id}}"}}}},
                    Json{{"method", "GET"}, {"path", "/api/comm/announcements?limit=5"}, {"token", "{{9.none}}"}},
                    Json{{"method", "GET"}, {"path", "/api/auth/me"}, {"token", "{{5.items.9.school_id}}"}}})}};
  const Answer tried = trial("POST", u"/trials"_s, {}, steps);
  ASSERT_EQ(tried.status, 200) << tried.body.dump();
  const Json &answers = tried.body["steps"];
  ASSERT_EQ(answers.size(), 9u);
  EXPECT_EQ(answers[0]["status"], 201);
  EXPECT_EQ(answers[1]["status"], 200) << answers[1].dump();
  EXPECT_EQ(answers[1]["body"].value("title", Json()), Json("Renamed Trial notice"));
  EXPECT_EQ(answers[2]["status"], 200);
  EXPECT_EQ(answers[3]["status"], 200) << answers[3].dump();
  EXPECT_EQ(answers[4]["body"].value("email", Json()), Json(ss(demoEmail("teacher"))));
  EXPECT_EQ(answers[6]["status"], 200) << answers[6].dump();
  EXPECT_EQ(answers[6]["body"].value("school_id", Json()), answers[5]["body"]["items"][0]["school_id"]);
  EXPECT_EQ(answers[7]["status"], 401) << "a step answered nothing names no token";
  EXPECT_EQ(answers[8]["status"], 401) << "an entry past the list's end is nothing";
  // nothing stayed: the notice, the sign-in, the new password
  EXPECT_EQ(notices(principal), before);
  const Answer signIn = send(standin, "POST", u"/api/auth/login"_s, {},
                             Json{{"email", ss(demoEmail("teacher"))}, {"password", ss(demoPassword())}});
  EXPECT_EQ(signIn.status, 200);
  EXPECT_EQ(send(standin, "GET", u"/api/auth/me"_s, qs(answers[2]["body"]["access_token"])).status, 401);
  // the steps are sent as a trial, to a stand-in that takes them
  EXPECT_EQ(send(standin, "POST", u"/trials"_s, principal, steps).status, 404);
  EXPECT_EQ(trial("POST", u"/trials"_s, {}, Json{{"steps", "none"}}).status, 422);
}

} // namespace
