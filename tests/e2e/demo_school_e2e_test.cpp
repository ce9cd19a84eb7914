// The stand-in's demo school as the screens will read it: its size, its calendar, a year of
// registers, and a family's own parent account.
#include "standin_fixture.h"

namespace kavrel {
namespace {

using test::run;

// Reads the seeded school through the API and checks its counts, dates and links between records.
// The first two tests enter the school in a role before using the helpers, which read through the
// fixture's client; the last one logs in by itself and sets the token on that client.
class DemoSchoolE2e : public e2e::StandinTest {
protected:
  // The count comes from the reply's meta, not its rows, so callers can pass limit=1. A reply
  // without meta has nothing to dereference here.
  qint64 total(const QString &path) { return ApiClient::meta(run(client->get(path)))->total; }
  // Appends its own query, so the path must not already hold one. It reads a single page of at
  // most 100 rows.
  std::vector<Json> all(const QString &path) { return ApiClient::items(run(client->get(path + u"?limit=100"_s))); }
};

TEST_F(DemoSchoolE2e, ClassesStaffAndCalendar) {
  enterDemoSchool("principal");
  EXPECT_EQ(total(u"/api/erp/classes?limit=1"_s), 12);
  const qint64 sections = total(u"/api/erp/sections?limit=1"_s);
  EXPECT_GE(sections, 24);
  EXPECT_LE(sections, 36);

  const auto staff = all(u"/api/erp/staff"_s);
  ASSERT_EQ(staff.size(), 40u);
  for (const Json &member : staff) EXPECT_FALSE(qs(member["designation"]).isEmpty()) << member.dump();
  EXPECT_EQ(staff[0]["designation"], "Principal");

  const auto years = all(u"/api/erp/academic-years"_s);
  ASSERT_EQ(years.size(), 1u);
  const auto terms = all(u"/api/erp/records/academic-term"_s);
  ASSERT_EQ(terms.size(), 2u);
  for (const Json &term : terms) EXPECT_EQ(term["data"]["yearId"], years[0]["id"]);
  EXPECT_EQ(terms[0]["data"]["range"], "1 Apr 2026 – 30 Sep 2026");
  const auto holidays = all(u"/api/erp/records/academic-holiday"_s);
  ASSERT_GE(holidays.size(), 10u);
  EXPECT_TRUE(std::any_of(holidays.begin(), holidays.end(), [](const Json &h) {
    // Compares the whole object, so an extra key in the record's data fails too.
    return h["data"] == Json{{"name", "Independence Day"}, {"type", "National Holiday"}, {"date", "15 Aug 2026"}};
  }));
}

TEST_F(DemoSchoolE2e, EverySchoolDayHasAFullRegisterAndHolidaysNone) {
  // Runs from 18 August 2026 on, when the latest date checked below, 16 August, is already past.
  if (QDate::currentDate() <= QDate(2026, 8, 17)) GTEST_SKIP() << "the seeded registers end yesterday";
  enterDemoSchool("teacher");
  const qint64 sections = total(u"/api/erp/sections?limit=1"_s);
  // eighteen in each section
  const Json day = run(client->get(u"/api/erp/attendance?date=2026-07-01&person_type=student&limit=100"_s));
  // The total covers every match, though the page holds at most 100 rows: 24 sections would give
  // 432.
  EXPECT_EQ(ApiClient::meta(day)->total, sections * 18);
  EXPECT_EQ(total(u"/api/erp/attendance?date=2026-07-01&person_type=staff&limit=1"_s), 40);
  int present = 0;
  // Each comparison adds 1 or 0, so this counts the present marks on that one page.
  for (const Json &mark : ApiClient::items(day)) present += mark["status"] == "present";
  EXPECT_GT(present, 75); // most of the first hundred are in
  // Independence Day, the summer vacation and a Sunday
  for (const char *closed : {"2026-08-15", "2026-06-01", "2026-08-16"})
    EXPECT_EQ(total(u"/api/erp/attendance?date="_s + QString::fromLatin1(closed) + u"&person_type=student&limit=1"_s), 0)
        << closed;
}

TEST_F(DemoSchoolE2e, AFamilySignsInWithItsIdNumberAndTheParentPassword) {
  const Json pair = run(client->post(u"/api/auth/login-by-id"_s, Json{{"school_code", "kavreldemo"},
                                                                        {"user_id", "G002"},
                                                                        {"password", ss(e2e::demoPassword())}}));
  // The membership and account reads below depend on this token.
  client->setToken(qs(pair["access_token"]));
  const auto mine = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["role"], "parent");
  EXPECT_TRUE(qs(run(client->get(u"/api/auth/me"_s))["email"]).endsWith(u"@families.demo.kavrel.example"_s));
}

} // namespace
} // namespace kavrel
