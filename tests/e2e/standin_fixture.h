#pragma once
// One stand-in per test, and a client that reaches it through the real network transport.
#include "core/net/api_client.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"
#include "support/standin_process.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavrel::e2e {

inline QString demoEmail(const char *role) { return QString::fromLatin1(role) + u"@demo.kavrel.example"_s; }
inline QString demoPassword() { return QString::fromLatin1(test::StandinProcess::demoPassword); }

// A store in a file, made before the stand-in that keeps it (a base listed before the test's).
struct StoreFile {
  QTemporaryDir dir;
  QString store() const { return dir.filePath(u"store.sqlite"_s); }
};

class StandinTest : public ::testing::Test {
protected:
  StandinTest() = default;
  // A stand-in given `extra` options of its own (a store in a file, trials).
  explicit StandinTest(const QStringList &extra) : standin{QStringLiteral(KAVREL_STANDIN_PATH), extra} {}

  void SetUp() override {
    ASSERT_NE(standin.port(), 0) << standin.failure().toStdString();
    client = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  }
  void TearDown() override { standin.stop(); }

  Json login(const QString &email, const QString &password) {
    return test::run(client->post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(password)}}));
  }

  // Signs in as the demo account of `role` and takes its school-scoped token.
  void enterDemoSchool(const char *role) {
    client->setToken(qs(login(demoEmail(role), demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_EQ(memberships.size(), 1u);
    const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                 Json{{"school_id", memberships[0]["school_id"]}, {"role", role}},
                                                 client->token()));
    client->setToken(qs(scoped["access_token"]));
  }

  // The client as the demo account of `role`, signed in once a test and its token kept after.
  ApiClient &asDemo(const char *role) {
    const QString key = QLatin1String(role);
    if (!demoTokens_.contains(key)) {
      enterDemoSchool(role);
      demoTokens_.insert(key, *client->token());
    }
    client->setToken(demoTokens_.value(key));
    return *client;
  }

  // The stand-in's own tables, as it prints them: --routes or --kinds.
  static Json tableOf(const QString &option) {
    QProcess table;
    table.start(QStringLiteral(KAVREL_STANDIN_PATH), {option, u"--db"_s, u":memory:"_s});
    if (!table.waitForFinished(90'000)) return Json::array();
    return Json::parse(table.readAllStandardOutput().toStdString(), nullptr, false);
  }

  // Runs `task` and hands back the ApiError it fails with.
  template <typename T> static ApiError failureOf(QCoro::Task<T> task) {
    try {
      test::run(std::move(task));
    } catch (const ApiError &e) {
      return e;
    }
    ADD_FAILURE() << "the call did not fail";
    return ApiError(-1, {});
  }

  test::StandinProcess standin{QStringLiteral(KAVREL_STANDIN_PATH)};
  std::unique_ptr<ApiClient> client;

private:
  QHash<QString, QString> demoTokens_;
};

// The demo teacher's and the principal's school tokens, the teacher's staff and user ids, and
// lists read as either.
class TeacherAndPrincipalTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    enterDemoSchool("teacher");
    teacher = *client->token();
    teacherStaff = qs(test::run(client->fresh().get(u"/api/erp/staff/me"_s))["id"]);
    teacherUser = qs(test::run(client->fresh().get(u"/api/auth/me"_s))["id"]);
    enterDemoSchool("principal");
    principal = *client->token();
  }

  std::vector<Json> listAs(const QString &token, const QString &path) {
    client->setToken(token);
    return ApiClient::items(test::run(client->fresh().get(path)));
  }

  // The school's sections by their label ("Class 1-A"), as the principal reads them.
  QHash<QString, QString> sectionsByLabel() {
    QHash<QString, QString> classNames, out;
    for (const Json &c : listAs(principal, u"/api/erp/classes"_s))
      classNames.insert(qs(c["id"]), qs(c["name"]));
    for (const Json &s : listAs(principal, u"/api/erp/sections?limit=200"_s))
      out.insert(classNames.value(qs(s["class_id"])) + u'-' + qs(s["name"]), qs(s["id"]));
    return out;
  }

  QString teacher, principal, teacherStaff, teacherUser;
};

} // namespace kavrel::e2e
