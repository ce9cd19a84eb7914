// The codes a school keys its records by stay one row's each: a second course, programme, branch,
// department, subject, concession, salary or finance head, product, category, unit or vehicle of a
// code already held is refused 409 with a sentence and nothing is added; the row that holds it may
// keep it, and a blank code keys nothing.
#include "core/values/field_read.h"
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class KeyedCodesE2e : public StandinTest {
protected:
  // The refusal of `task`, or 0 with an empty sentence when it went through.
  template <typename T> std::pair<int, QString> refusalOf(QCoro::Task<T> task) {
    try {
      test::run(std::move(task));
      return {0, {}};
    } catch (const ApiError &e) {
      return {e.status, e.message};
    }
  }
  // The demo college's principal, in the college.
  void enterCollege() {
    client->setToken(qs(login(demoEmail("college"), demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    ASSERT_EQ(memberships.size(), 1u);
    client->setToken(qs(test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                 Json{{"school_id", memberships[0]["school_id"]}},
                                                 client->token()))["access_token"]));
  }
  size_t count(const QString &path) {
    const Json reply = test::run(client->fresh().get(path));
    return reply.is_array() ? reply.size() : ApiClient::items(reply).size();
  }
};

TEST_F(KeyedCodesE2e, ACollegeCodeHeldAlreadyIsRefused) {
  enterCollege();
  const QString courses = u"/api/erp/college/courses?programme_id=prg-bcom"_s;
  const size_t before = count(courses);
  // BC101 Financial Accounting is B.Com's, in semester 1; typed in lower case it is the same code
  const Json course{{"programme_id", "prg-bcom"},
                    {"semester_no", 1},
                    {"code", "bc101"},
                    {"title", "Financial Accounting II"},
                    {"credits", 4}};
  EXPECT_EQ(refusalOf(client->post(u"/api/erp/college/courses"_s, course)),
            std::pair(409, u"BC101 is already a course of this programme."_s));
  Json later = course;
  later["semester_no"] = 3;
  EXPECT_EQ(refusalOf(client->post(u"/api/erp/college/courses"_s, later)).first, 409)
      << "whichever semester holds it";
  EXPECT_EQ(count(courses), before);

  // a course keeps its own code when saved, and takes no other's
  Json own = course;
  own["code"] = "BC101";
  own["title"] = "Financial Accounting";
  EXPECT_EQ(refusalOf(client->put(u"/api/erp/college/courses/crs-bc101"_s, own)).first, 0);
  std::vector<Json> rows;
  for (const Json &c : test::run(client->fresh().get(courses)))
    if (textOf(c["id"]) != u"crs-bc101"_s) rows.push_back(c);
  ASSERT_FALSE(rows.empty());
  own["code"] = rows.front()["code"];
  EXPECT_EQ(refusalOf(client->put(u"/api/erp/college/courses/crs-bc101"_s, own)).first, 409);

  const std::vector<Json> programmes =
      ApiClient::items(Json{{"items", test::run(client->get(u"/api/erp/college/programmes"_s))}});
  ASSERT_GE(programmes.size(), 2u);
  struct Case {
    const char *what;
    QString path;
    Json body;
  };
  const Case cases[] = {
      {"programme", u"/api/erp/college/programmes"_s,
       Json{{"name", "Commerce Again"},
            {"code", programmes[0]["code"]},
            {"duration_years", 3},
            {"total_semesters", 6}}},
      {"department", u"/api/erp/college/departments"_s, Json{{"name", "Commerce Again"}, {"code", "com"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusalOf(client->post(c.path, c.body)).first, 409);
  }
  // a branch code is one branch's of its programme
  const QString branches = u"/api/erp/college/programmes/"_s + textOf(programmes[0]["id"]) + u"/branches"_s;
  const Json branch{{"name", "Taxation"}, {"code", "TAX"}};
  EXPECT_EQ(refusalOf(client->post(branches, branch)).first, 0);
  EXPECT_EQ(refusalOf(client->post(branches, branch)),
            std::pair(409, u"TAX is already the code of another branch of this programme."_s));
}

TEST_F(KeyedCodesE2e, ASchoolCodeHeldAlreadyIsRefused) {
  enterDemoSchool("principal");
  const Json subject = ApiClient::items(test::run(client->get(u"/api/erp/subjects?limit=1"_s))).at(0);
  const QString classId = textOf(subject["class_id"]);
  // another class may name a subject by the same code; the same class may not
  EXPECT_EQ(refusalOf(client->post(
                          u"/api/erp/subjects"_s,
                          Json{{"name", "Accounts"}, {"code", subject["code"]}, {"class_id", ss(classId)}}))
                .first,
            409);
  EXPECT_EQ(refusalOf(client->post(u"/api/erp/subjects"_s,
                                   Json{{"name", "Yoga"}, {"code", "YOG"}, {"class_id", ss(classId)}}))
                .first,
            0);
  EXPECT_EQ(refusalOf(client->post(u"/api/erp/subjects"_s,
                                   Json{{"name", "Yoga"}, {"code", "yog"}, {"class_id", ss(classId)}}))
                .first,
            409);

  const Json concession{{"name", "Merit"},
                        {"code", "MERIT9"},
                        {"kind", "scholarship"},
                        {"value_type", "percent"},
                        {"value", 10}};
  EXPECT_EQ(refusalOf(client->post(u"/api/payments/fee-concessions"_s, concession)).first, 0);
  EXPECT_EQ(refusalOf(client->post(u"/api/payments/fee-concessions"_s, concession)).first, 409);

  // the office's coded rows: one of a code each, a blank code as often as wanted, and a row keeps its own
  const std::pair<const char *, const char *> kinds[] = {
      {"hr-salary-head", "code"}, {"fin-head", "code"}, {"inv-product", "code"},         {"inv-store-product", "code"},
      {"inv-category", "code"},   {"inv-unit", "code"}, {"transport-vehicle", "number"}};
  for (const auto &[kind, key] : kinds) {
    SCOPED_TRACE(kind);
    const QString list = u"/api/erp/records/"_s + QString::fromLatin1(kind);
    const Json made = test::run(client->post(list, Json{{"data", {{"name", "Sweep"}, {key, "ZZ9"}}}}));
    EXPECT_EQ(refusalOf(client->post(list, Json{{"data", {{"name", "Again"}, {key, " zz9 "}}}})),
              std::pair(409, QString(u"zz9 is already the "_s + QString::fromLatin1(key) + u" of another entry here."_s)));
    const Json other = test::run(client->post(list, Json{{"data", {{"name", "Other"}, {key, ""}}}}));
    EXPECT_EQ(refusalOf(client->post(list, Json{{"data", {{"name", "Other too"}, {key, ""}}}})).first, 0);
    EXPECT_EQ(refusalOf(client->patch(list + u'/' + textOf(other["id"]), Json{{"data", {{key, "ZZ9"}}}})).first, 409);
    EXPECT_EQ(
        refusalOf(client->patch(list + u'/' + textOf(made["id"]), Json{{"data", {{"name", "Renamed"}}}}))
            .first,
        0);
  }
}

} // namespace
