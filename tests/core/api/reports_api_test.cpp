/*
 * Pins the requests that the report calls send, as a table of a call with its HTTP method, its
 * path and query, and its JSON body where one is expected. The second test scripts a reply instead
 * and checks what the caller gets back.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class ReportsApiTest : public FacadeTest {};
} // namespace

TEST_F(ReportsApiTest, OperationsSendTheirRequests) {
  // Leaving out the filters leaves the key out of the body, while an empty object still goes out
  // as "filters":{}, so the two must stay distinct. The limit=20 of the audit trail comes from the
  // client, as the call passes no argument.
  checkCalls({
      {"catalog", [](KavrelApi &a) { return drop(a.reports.catalog()); }, "GET", u"/api/reports/catalog"_s},
      {"run without filters", [](KavrelApi &a) { return drop(a.reports.run(u"fees"_s)); }, "POST", u"/api/reports/generate"_s,
       j(R"({"reportKey":"fees"})")},
      {"run with filters", [](KavrelApi &a) { return drop(a.reports.run(u"fees"_s, j(R"({"class":"5"})"))); }, "POST",
       u"/api/reports/generate"_s, j(R"({"reportKey":"fees","filters":{"class":"5"}})")},
      {"export with empty filters", [](KavrelApi &a) { return drop(a.reports.exportReport(u"fees"_s, Json::object(), u"csv"_s)); },
       "POST", u"/api/reports/export"_s, j(R"({"reportKey":"fees","format":"csv","filters":{}})")},
      {"templates", [](KavrelApi &a) { return drop(a.reports.templates()); }, "GET", u"/api/reports/templates"_s},
      {"saveTemplate", [](KavrelApi &a) { return drop(a.reports.saveTemplate(j(R"({"name":"t"})"))); }, "POST",
       u"/api/reports/templates"_s, j(R"({"name":"t"})")},
      {"deleteTemplate", [](KavrelApi &a) { return drop(a.reports.deleteTemplate(u"t1"_s)); }, "DELETE", u"/api/reports/templates/t1"_s},
      {"schedules", [](KavrelApi &a) { return drop(a.reports.schedules()); }, "GET", u"/api/reports/schedules"_s},
      {"createSchedule at the singular path", [](KavrelApi &a) { return drop(a.reports.createSchedule(j(R"({"cron":"daily"})"))); },
       "POST", u"/api/reports/schedule"_s, j(R"({"cron":"daily"})")},
      {"deleteSchedule", [](KavrelApi &a) { return drop(a.reports.deleteSchedule(u"s1"_s)); }, "DELETE", u"/api/reports/schedules/s1"_s},
      {"runScheduleNow", [](KavrelApi &a) { return drop(a.reports.runScheduleNow(u"s1"_s)); }, "POST",
       u"/api/reports/schedules/s1/run"_s, j("{}")},
      {"auditTrail", [](KavrelApi &a) { return drop(a.reports.auditTrail()); }, "GET", u"/api/reports/audit?limit=20"_s},
  });
}

TEST_F(ReportsApiTest, AuditTrailKeepsAtMostTwentyRows) {
  // The scripted server ignores limit=20 and sends 25 rows, so getting 20 back shows that the
  // client cuts the list itself.
  Json rows = Json::array();
  for (int i = 0; i < 25; ++i) rows.push_back({{"id", i}});
  fake->reply("GET", u"/api/reports/audit?limit=20"_s, 200, rows);
  EXPECT_EQ(run(api.reports.auditTrail()).size(), 20u);
}
