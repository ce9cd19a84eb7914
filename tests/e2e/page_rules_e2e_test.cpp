// Who may change what, by the page whose screen sends the request: a teacher is refused the
// offices' records, the certificate register and the school's set-up, each
// with a real row of the demo school that reads the same afterwards, while the principal still
// changes them. The owners of the closed schools are refused their school's rename and members.
#include "core/values/field_read.h"
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

// Each role gets its own client from member(), so teacher and principal tokens are held side by
// side and a request can go out as either without swapping the token on the fixture's shared
// client.
class PageRulesE2e : public StandinTest {
protected:
  // A client of its own, scoped to the demo school as `role`.
  std::unique_ptr<ApiClient> member(const char *role) {
    auto out = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    // The login token goes on the client first because both the membership list and the switch
    // below are requested with it.
    out->setToken(qs(run(out->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail(role))}, {"password", ss(demoPassword())}}))["access_token"]));
    const auto memberships = ApiClient::items(run(out->get(u"/api/tenancy/memberships/me"_s)));
    // An ASSERT cannot be used in a function that returns a value, so the count is only an EXPECT
    // here; with an empty list, at(0) below throws instead.
    EXPECT_EQ(memberships.size(), 1u);
    // The login token is passed to the switch explicitly, and the token in the reply then replaces
    // it, so what the caller gets acts in that one school under that one role.
    out->setToken(qs(run(out->postAs(u"/api/tenancy/context/switch"_s,
                                     Json{{"school_id", memberships.at(0)["school_id"]}, {"role", role}}, out->token()))["access_token"]));
    return out;
  }
};

// The id of the first row that `wanted` accepts, or of the first row at all when no filter is
// given. No match gives an empty string, which callers must check before building a path from it.
QString firstId(ApiClient &c, const QString &list, const std::function<bool(const Json &)> &wanted = {}) {
  for (const Json &row : ApiClient::items(run(c.get(list))))
    if (!wanted || wanted(row)) return textOf(row["id"]);
  return {};
}

// The row of `list` whose id is `id`, or null.
Json rowOf(ApiClient &c, const QString &list, const QString &id) {
  for (const Json &row : ApiClient::items(run(c.get(list))))
    if (textOf(row["id"]) == id) return row;
  return Json();
}

TEST_F(PageRulesE2e, ATeacherIsRefusedTheOfficesPagesAndThePrincipalIsNot) {
  const auto principal = member("principal");
  const auto teacher = member("teacher");
  ApiClient &p = *principal;
  const auto record = [&](const char *kind) -> QString {
    const QString list = u"/api/erp/records/"_s + QLatin1String(kind) + u"?limit=100"_s;
    // With no row of that kind the path ends in a slash, for example
    // "/api/erp/records/admission/", which the check before the cases looks for.
    return u"/api/erp/records/"_s + QLatin1String(kind) + u'/' + firstId(p, list);
  };
  // A creation has no row to read beforehand, so its case compares the length of the list:
  // unchanged after the refusal, different after the principal's post.
  const auto count = [&](const QString &list) { return Json(ApiClient::items(run(p.get(list))).size()); };

  struct Case {
    QByteArray method;
    QString path;
    Json body;
    std::function<Json()> seen; // what the principal reads of the row, before and after
  };
  const QString admission = record("admission"), payment = record("admission-payment"),
                lateFee = record("pay-late-fee-rule"), salaryHead = record("hr-salary-head");
  // Only an issued certificate will do, since the principal's revoke has to change the row. The
  // current year is picked below for the same reason: its case sets is_current to false.
  const QString certificate = firstId(p, u"/api/erp/certificates?limit=100"_s,
                                      [](const Json &c) { return textOf(c["status"]) == u"issued"_s; });
  const QString subject = firstId(p, u"/api/erp/subjects"_s);
  const QString year = firstId(p, u"/api/erp/academic-years"_s, [](const Json &y) { return y.value("is_current", false) == true; });
  for (const QString &id : {admission, payment, lateFee, salaryHead, certificate, subject, year})
    ASSERT_FALSE(id.isEmpty() || id.endsWith(u'/')) << id.toStdString();
  // a row the principal has deleted reads as nothing
  const auto one = [&](const QString &path) {
    // The path is copied into the returned lambda because that lambda runs long after this call's
    // argument is gone; the client is held by reference and outlives the cases.
    return [&p, path] {
      try {
        return run(p.get(path));
      } catch (const ApiError &) {
        return Json();
      }
    };
  };
  // Every change must differ from what the demo row already holds, or the final comparison fails
  // even though the principal's request succeeded.
  const std::vector<Case> cases{
      {"PATCH", admission, Json{{"data", {{"status", "rejected"}}}}, one(admission)},
      {"DELETE", payment, Json(), one(payment)},
      {"PATCH", lateFee, Json{{"data", {{"amount", 5000}}}}, one(lateFee)},
      {"DELETE", salaryHead, Json(), one(salaryHead)},
      {"POST", u"/api/erp/records/fin-expense"_s, Json{{"data", {{"amount", 99999}, {"head", "Sundry"}, {"date", "2026-06-15"}}}},
       [&] { return count(u"/api/erp/records/fin-expense?limit=100"_s); }},
      {"POST", u"/api/erp/certificates/"_s + certificate + u"/revoke"_s, Json{{"reason", "Issued in error"}},
       [&] { return rowOf(p, u"/api/erp/certificates?limit=100"_s, certificate); }},
      {"DELETE", u"/api/erp/subjects/"_s + subject, Json(), [&] { return rowOf(p, u"/api/erp/subjects"_s, subject); }},
      {"PATCH", u"/api/erp/academic-years/"_s + year, Json{{"is_current", false}},
       [&] { return rowOf(p, u"/api/erp/academic-years"_s, year); }},
      {"POST", u"/api/erp/classes"_s, Json{{"name", "Class 13"}}, [&] { return count(u"/api/erp/classes"_s); }},
      {"POST", u"/api/erp/holidays"_s, Json{{"name", "Founders' Day"}, {"date", "2027-02-02"}},
       [&] { return count(u"/api/erp/holidays"_s); }},
  };
  // Returns the call's task, so the same case can go to failureOf for the teacher and to run for
  // the principal. A DELETE ignores the body, and any method other than DELETE or PATCH is posted.
  const auto send = [](ApiClient &c, const Case &k) {
    if (k.method == "DELETE") return c.del(k.path);
    if (k.method == "PATCH") return c.patch(k.path, k.body);
    return c.post(k.path, k.body);
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.method.toStdString() + ' ' + k.path.toStdString());
    // One reading serves both comparisons: equal after the teacher's refusal, which shows that the
    // 403 came without a write, and different after the principal's identical request.
    const Json before = k.seen();
    const ApiError refused = failureOf(send(*teacher, k));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(k.seen(), before);
    // the principal's own page
    EXPECT_NO_THROW(run(send(p, k)));
    EXPECT_NE(k.seen(), before);
  }

  // a kind the table does not name is no one's
  EXPECT_EQ(failureOf(p.post(u"/api/erp/records/anything-else"_s, Json{{"data", {{"a", 1}}}})).status, 403);
  // Reading is refused like writing, even for the principal, and with 403 rather than an empty
  // list.
  EXPECT_EQ(failureOf(p.get(u"/api/erp/records/anything-else"_s)).status, 403);
}

TEST_F(PageRulesE2e, TheClosedSchoolsOwnersAreRefusedTheirSchoolsRenameAndMembers) {
  struct Case {
    const char16_t *email, *sentence;
  };
  const Case cases[] = {
      {u"admin@riverside.example", u"This school is suspended. Nobody can sign in to it until the platform reactivates it."},
      {u"owner@oldtown.example", u"This school is archived. Its people can no longer sign in to it."}};
  for (const Case &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.email).toStdString());
    // This is the plain login token, with no switch into the school as member() does.
    client->setToken(qs(login(QString::fromUtf16(c.email), demoPassword())["access_token"]));
    // the memberships still list the school with its standing
    const auto mine = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_EQ(mine.size(), 1u);
    const QString school = textOf(mine[0]["school_id"]);
    const Json before = run(client->get(u"/api/tenancy/schools/"_s + school));
    // All three requests are sent while the list is being built, before the first status is
    // checked, so a failed expectation on one does not keep the others from being tried.
    for (const ApiError &refused :
         {failureOf(client->patch(u"/api/tenancy/schools/"_s + school, Json{{"name", "Renamed While Closed"}})),
          failureOf(client->get(u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s)),
          failureOf(client->post(u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                                 Json{{"email", "new.teacher@closed.example"}, {"full_name", "New Teacher"}, {"role", "teacher"}}))}) {
      // The status is 423, not the 403 a teacher gets above, so the refusal is told apart from one
      // over a missing role, and the message must match the sentence word for word.
      EXPECT_EQ(refused.status, 423);
      EXPECT_EQ(refused.message, QString::fromUtf16(c.sentence));
    }
    // The school itself stays readable while closed, so comparing the whole reply would show a
    // rename that went through despite the refusal.
    EXPECT_EQ(run(client->get(u"/api/tenancy/schools/"_s + school)), before);
  }
}

} // namespace
