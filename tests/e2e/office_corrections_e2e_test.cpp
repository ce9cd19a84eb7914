// The offices' smaller writes keep what they say, on one stand-in: a leave type never allows fewer
// than 0 days; a concession's decision keeps its note apart from the award's reason; a staff
// name corrected reaches the loans list and the login's greeting; a fee item bills every active
// student of the roll, a college's without a login too, and names apart those it does not bill.
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class OfficeCorrectionsE2e : public StandinTest {
protected:
  // The school-scoped token of a demo account, by its e-mail's first part.
  QString tokenOf(const char *who, const char *role) {
    client->setToken(qs(login(demoEmail(who), demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->fresh().get(u"/api/tenancy/memberships/me"_s)));
    EXPECT_FALSE(memberships.empty());
    if (memberships.empty()) return {};
    return qs(test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                       Json{{"school_id", memberships[0]["school_id"]}, {"role", role}}, client->token()))["access_token"]);
  }
  ApiClient &as(const QString &token) {
    client->setToken(token);
    return client->fresh();
  }
};

TEST_F(OfficeCorrectionsE2e, TheOfficesSmallerWritesKeepWhatTheySay) {
  const QString principal = tokenOf("principal", "principal"), teacher = tokenOf("teacher", "teacher");

  // ---- a leave type of fewer than 0 days is refused, and the document stays as it was
  const Json types = test::run(as(principal).get(u"/api/erp/settings/leave_types"_s))["value"];
  Json negative = types;
  negative["types"].push_back(Json{{"code", "study"}, {"name", "Study Leave"}, {"default_days", -3}, {"enabled", true}});
  const ApiError refused = failureOf(as(principal).put(u"/api/erp/settings/leave_types"_s, Json{{"value", negative}}));
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.message, u"Days per year cannot be less than 0 (Study Leave)."_s);
  EXPECT_EQ(test::run(as(principal).get(u"/api/erp/settings/leave_types"_s))["value"], types);
  negative["types"].back()["default_days"] = "-1";
  EXPECT_EQ(failureOf(as(principal).put(u"/api/erp/settings/leave_types"_s, Json{{"value", negative}})).status, 422);
  negative["types"].back()["default_days"] = 0;
  EXPECT_EQ(test::run(as(principal).put(u"/api/erp/settings/leave_types"_s, Json{{"value", negative}}))["value"]["types"].size(),
            types["types"].size() + 1);

  // ---- a decision's note is its own: the award keeps its reason in both reads
  QSet<QString> holding;
  for (const Json &a : ApiClient::items(test::run(as(principal).get(u"/api/payments/student-concessions?limit=500"_s))))
    holding.insert(qs(a["student_id"]));
  QString pupil;
  for (const Json &st : ApiClient::items(test::run(as(principal).get(u"/api/erp/students?limit=100"_s))))
    if (pupil.isEmpty() && !holding.contains(qs(st["id"]))) pupil = qs(st["id"]);
  ASSERT_FALSE(pupil.isEmpty());
  QString sibling;
  for (const Json &t : test::run(as(principal).get(u"/api/payments/fee-concessions"_s)))
    if (t["name"] == "Sibling Concession") sibling = qs(t["id"]);
  ASSERT_FALSE(sibling.isEmpty());
  const Json award = test::run(as(principal).post(u"/api/payments/student-concessions"_s,
                                                  Json{{"student_id", ss(pupil)}, {"concession_id", ss(sibling)}, {"reason", "Elder sister in Class 8"}}));
  ASSERT_EQ(award["status"], "pending");
  const Json decided = test::run(as(principal).patch(u"/api/payments/student-concessions/"_s + qs(award["id"]),
                                                     Json{{"status", "approved"}, {"reason", "Checked on the sister's roll"}}));
  EXPECT_EQ(decided["reason"], "Elder sister in Class 8");
  EXPECT_EQ(decided["decision_note"], "Checked on the sister's roll");
  const auto readBack = [&](const Json &rows) {
    for (const Json &a : rows)
      if (a["id"] == award["id"]) return a;
    return Json();
  };
  for (const Json &read : {readBack(ApiClient::items(test::run(as(principal).get(u"/api/payments/student-concessions?limit=500"_s)))),
                           readBack(test::run(as(principal).get(u"/api/payments/students/"_s + pupil + u"/concessions"_s)))}) {
    EXPECT_EQ(read["reason"], "Elder sister in Class 8");
    EXPECT_EQ(read["decision_note"], "Checked on the sister's roll");
  }
  // a decision without a note clears none of the reason
  EXPECT_EQ(test::run(as(principal).patch(u"/api/payments/student-concessions/"_s + qs(award["id"]), Json{{"status", "withdrawn"}}))["reason"],
            "Elder sister in Class 8");

  // ---- a name corrected reaches the loans list and the login's own name
  const Json mine = test::run(as(teacher).get(u"/api/erp/staff/me"_s));
  const QString staffId = qs(mine["id"]);
  const Json loan = test::run(as(principal).post(u"/api/erp/hr/loans"_s, Json{{"staff_id", ss(staffId)}, {"amount", 12000}, {"installments", 6}}));
  const QString oldName = qs(loan["staff_name"]);
  test::run(as(principal).patch(u"/api/erp/staff/"_s + staffId, Json{{"first_name", "Meenakshi"}, {"last_name", "Iyer-Rao"}}));
  int named = 0;
  for (const Json &l : ApiClient::items(test::run(as(principal).get(u"/api/erp/hr/loans?limit=100"_s))))
    if (l["id"] == loan["id"]) named += l["staff_name"] == "Meenakshi Iyer-Rao";
  EXPECT_EQ(named, 1) << oldName.toStdString();
  EXPECT_EQ(test::run(as(teacher).get(u"/api/auth/me"_s))["full_name"], "Meenakshi Iyer-Rao");
  // a change of the phone alone leaves the login's name as it is
  test::run(as(principal).patch(u"/api/erp/staff/"_s + staffId, Json{{"phone", "9800000001"}}));
  EXPECT_EQ(test::run(as(teacher).get(u"/api/auth/me"_s))["full_name"], "Meenakshi Iyer-Rao");

  // ---- a fee item bills the active students; one who left, or is on no roll, is not billed and not "already billed"
  const std::vector<Json> pupils = ApiClient::items(test::run(as(principal).get(u"/api/erp/students?limit=3"_s)));
  ASSERT_GE(pupils.size(), 2u);
  test::run(as(principal).del(u"/api/erp/students/"_s + qs(pupils[1]["id"])));
  const Json item = test::run(as(principal).post(u"/api/payments/fee-items"_s, Json{{"name", "Field trip"}, {"amount", 600}}));
  const QString assign = u"/api/payments/fee-items/"_s + qs(item["id"]) + u"/assign"_s;
  const Json everyone{{"students", Json::array({Json{{"student_id", pupils[0]["id"]}}, Json{{"student_id", pupils[1]["id"]}},
                                                Json{{"student_id", "no-such-pupil"}}})}};
  EXPECT_EQ(test::run(as(principal).post(assign, everyone)), (Json{{"created", 1}, {"skipped", 0}, {"not_billed", 2}}));
  EXPECT_EQ(test::run(as(principal).post(assign, everyone)), (Json{{"created", 0}, {"skipped", 1}, {"not_billed", 2}}));
  int billed = 0;
  for (const Json &inv : ApiClient::items(test::run(as(principal).get(u"/api/payments/invoices?limit=100&student_id="_s + qs(pupils[1]["id"])))))
    billed += inv["title"] == "Field trip";
  EXPECT_EQ(billed, 0);

  // at the college every student of the roll is billed, whether or not they sign in
  const QString college = tokenOf("college", "principal");
  const std::vector<Json> roll = ApiClient::items(test::run(as(college).get(u"/api/erp/students?limit=100"_s)));
  ASSERT_GE(roll.size(), 2u);
  Json students = Json::array();
  int active = 0, withoutLogin = 0;
  for (const Json &st : roll) {
    students.push_back(Json{{"student_id", st["id"]}});
    active += !st.contains("status") || st["status"].is_null() || st["status"] == "active";
    withoutLogin += !st["user_id"].is_string();
  }
  EXPECT_GT(withoutLogin, 0);
  const Json collegeItem = test::run(as(college).post(u"/api/payments/fee-items"_s, Json{{"name", "Library fine — lost book"}, {"amount", 250}}));
  const Json made = test::run(as(college).post(u"/api/payments/fee-items/"_s + qs(collegeItem["id"]) + u"/assign"_s, Json{{"students", students}}));
  EXPECT_EQ(made["created"], active);
  EXPECT_EQ(made["skipped"], 0);
  EXPECT_EQ(made["not_billed"], qint64(roll.size()) - active);
}

} // namespace
