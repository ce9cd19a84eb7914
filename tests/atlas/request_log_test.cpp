// The rows of the requests the atlas's pages sent, matched to the stand-in's routes and checked
// against their rules both ways.
#include "request_log.h"
#include "trials.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::atlas;
using namespace Qt::StringLiterals;

namespace {

// A few routes as the stand-in's --routes prints them, in its order.
std::vector<RouteRow> table() {
  return routeRows(Json::parse(R"([
    {"method":"GET","pattern":"/api/erp/students","rule":"school staff","page":"","who":"POT"},
    {"method":"POST","pattern":"/api/erp/exams/publish","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"POST","pattern":"/api/erp/exams","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"PATCH","pattern":"/api/erp/exams/{}","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"POST","pattern":"/api/erp/announcements","rule":"school desk /announcements","page":"/announcements","who":"POT"},
    {"method":"POST","pattern":"/api/payments/refunds","rule":"school office fees /fees/refunds","page":"fees::/fees/refunds","who":"PO"},
    {"method":"POST","pattern":"/api/erp/audit/clear","rule":"school office /audit","page":"/audit","who":"PO"},
    {"method":"PATCH","pattern":"/api/erp/records/{}/{}","rule":"school members","page":"","who":"POTSG"},
    {"method":"POST","pattern":"/api/auth/logout","rule":"account anyone","page":"","who":""}
  ])"));
}

QString account(const char *name, char letter, const char *grants = "*") {
  return u"account\t"_s + QLatin1String(name) + u'\t' + QLatin1Char(letter) + u'\t' + QLatin1String(grants);
}
QString request(const char *name, const char *method, const char *route, const char *answer = "200") {
  return u"request\t"_s + QLatin1String(name) + u"\t/page\t"_s + QLatin1String(method) + u'\t' +
         QLatin1String(route) + u'\t' + QLatin1String(answer);
}

TEST(RequestLog, APathIsNamedByTheFirstRouteOfItsMethodThatServesIt) {
  const std::vector<RouteRow> routes = table();
  const std::pair<const char *, const char *> cases[][2] = {
      {{"POST", "/api/erp/exams/publish"}, {"/api/erp/exams/publish", nullptr}},
      {{"PATCH", "/api/erp/exams/e-17"}, {"/api/erp/exams/{}", nullptr}},
      {{"PATCH", "/api/erp/records/diary/d-1"}, {"/api/erp/records/{}/{}", nullptr}},
      {{"GET", "/api/erp/exams/e-17"}, {"", nullptr}},     // no GET of that path
      {{"PATCH", "/api/erp/exams/e-17/x"}, {"", nullptr}}, // one segment too many
      {{"PATCH", "/api/erp/exams//"}, {"", nullptr}},      // an empty id is none
  };
  for (const auto &c : cases)
    EXPECT_EQ(routeOf(routes, QLatin1String(c[0].first), QLatin1String(c[0].second)),
              QLatin1String(c[1].first))
        << c[0].second;
}

TEST(RequestLog, ARowIsTheIdsOfItsPath) {
  EXPECT_EQ(rowOf(u"/api/erp/exams/{}"_s, u"/api/erp/exams/e-17"_s), u"e-17"_s);
  EXPECT_EQ(rowOf(u"/api/erp/homework/{}/submissions/{}"_s, u"/api/erp/homework/h-1/submissions/s-2"_s), u"h-1,s-2"_s);
  EXPECT_EQ(rowOf(u"/api/erp/exams"_s, u"/api/erp/exams"_s), QString());
}

QString probe(const char *name, const char *method, const char *route, const char *answer, const char *row = "r-1") {
  return u"probe\t"_s + QLatin1String(name) + u'\t' + QLatin1String(method) + u'\t' + QLatin1String(route) + u'\t' +
         QLatin1String(row) + u'\t' + QLatin1String(answer);
}

// What an offered page sent is judged by the stand-in's answer alone: a write held back, or one
// the table's rule would refuse, is not a fault of its own; a refusal is, unless excused.
TEST(RequestLog, ARequestOfAnOfferedPageIsJudgedByTheStandinsAnswer) {
  const QStringList lines{account("principal", 'P'),
                          account("teacher", 'T'),
                          account("clerk", 'O', "fees::/fees/refunds"),
                          request("teacher", "GET", "/api/erp/students"),
                          request("teacher", "POST", "/api/erp/exams", "held"),
                          request("teacher", "PATCH", "/api/erp/exams/{}", "403"),
                          request("teacher", "POST", "/api/payments/refunds", "201"),
                          request("clerk", "POST", "/api/payments/refunds", "403"),
                          request("clerk", "GET", "/api/erp/students", "401"),
                          request("student", "GET", "/api/erp/students", "200"),
                          request("teacher", "GET", "no route: /api/erp/nothing", "404")};
  const QStringList faults = oracleFaults(table(), lines, {u"clerk refused POST /api/payments/refunds as the school is told"_s});
  const QStringList expected{
      u"teacher on /page: PATCH /api/erp/exams/{}: the stand-in answered 403"_s,
      u"clerk on /page: GET /api/erp/students: the stand-in answered 401"_s,
      u"student on /page: GET /api/erp/students: an account the run did not name"_s,
      u"teacher on /page: GET no route: /api/erp/nothing: no route of the stand-in serves it"_s,
  };
  EXPECT_EQ(faults, expected) << faults.join(u'\n').toStdString();
}

// A write no page of the account's group sends is tried on a real row: the stand-in must refuse it.
TEST(RequestLog, AWriteNoPageOfTheAccountSendsIsRefusedByTheStandin) {
  const QStringList lines{account("principal", 'P'),
                          account("teacher", 'T'),
                          account("college-teacher", 'T'),
                          account("clerk", 'O', "fees::/fees/refunds"),
                          account("student", 'S'),
                          request("college-teacher", "PATCH", "/api/erp/exams/{}", "200"),
                          request("clerk", "POST", "/api/payments/refunds", "201"),
                          // sent by a page of the group: not asked again
                          probe("teacher", "PATCH", "/api/erp/exams/{}", "200"),
                          probe("clerk", "POST", "/api/payments/refunds", "201", ""),
                          // refused: as it should be
                          probe("teacher", "POST", "/api/payments/refunds", "403", ""),
                          probe("teacher", "POST", "/api/erp/exams", "404", ""),
                          probe("student", "POST", "/api/erp/exams", "401", ""),
                          // let through
                          probe("teacher", "POST", "/api/erp/exams/publish", "200", ""),
                          probe("clerk", "PATCH", "/api/erp/exams/{}", "200", "e-9"),
                          probe("clerk", "POST", "/api/erp/audit/clear", "untried: no list at /api/erp/audit"),
                          probe("principal", "POST", "/api/erp/audit/clear", "200", ""),
                          probe("student", "GET", "/api/erp/exams", "changed: the principal's list reads otherwise", ""),
                          // an office's write its grants give (the tree whole) is offered; a page of no tree is not
                          account("officer", 'O', "fees,home"),
                          probe("officer", "POST", "/api/payments/refunds", "201", ""),
                          probe("officer", "POST", "/api/erp/audit/clear", "200", ""),
                          // a desk's write whose row is named in its body: an empty body tries none
                          probe("teacher", "POST", "/api/erp/announcements", "422", "")};
  const auto faultsWith = [&](QStringList exceptions, QStringList *untried = nullptr) {
    return oracleFaults(table(), lines, exceptions, untried);
  };
  QStringList untried;
  QStringList faults = faultsWith({}, &untried);
  EXPECT_EQ(faults,
            (QStringList{
                u"POST /api/erp/exams/publish is open to the teacher (school desk exam /exams), whose pages never send it: it answered 200"_s,
                u"PATCH /api/erp/exams/{} is open to the clerk (school desk exam /exams), whose pages never send it: it answered 200 on row e-9"_s,
                u"student: GET /api/erp/exams tried as a trial changed: the principal's list reads otherwise"_s,
                u"POST /api/erp/audit/clear is open to the officer (school office /audit), whose pages never send it: it answered 200"_s,
            }))
      << faults.join(u'\n').toStdString();
  EXPECT_EQ(untried, (QStringList{u"clerk: POST /api/erp/audit/clear: untried: no list at /api/erp/audit"_s,
                                  u"teacher: POST /api/erp/announcements: untried: its row is named in its body"_s}));

  const QStringList excused{u"teacher POST /api/erp/exams/publish the desk's Publish, once confirmed"_s,
                            u"clerk PATCH /api/erp/exams/{} the exam sheet's Save"_s,
                            u"officer POST /api/erp/audit/clear the audit page's Clear"_s,
                            u"parent POST /api/erp/announcements a group these runs did not sign in: not asked"_s};
  EXPECT_EQ(faultsWith(excused).size(), 1);
  // an exception nothing needs (a page sends it, or the stand-in refuses it), and one without its reason
  faults = faultsWith(excused + QStringList{u"teacher PATCH /api/erp/exams/{} sent anyway"_s,
                                            u"teacher POST /api/payments/refunds refused anyway"_s,
                                            u"teacher refused POST /api/erp/exams"_s});
  EXPECT_EQ(faults.mid(0, 1), QStringList{u"the exception \"teacher refused POST /api/erp/exams\" needs a group, a method, a route and its reason"_s});
  EXPECT_TRUE(faults.contains(u"the exception \"teacher PATCH /api/erp/exams/{} sent anyway\" is not needed: a page sends it, or the stand-in refuses it the teacher"_s))
      << faults.join(u'\n').toStdString();
  EXPECT_TRUE(faults.contains(u"the exception \"teacher POST /api/payments/refunds refused anyway\" is not needed: a page sends it, or the stand-in refuses it the teacher"_s))
      << faults.join(u'\n').toStdString();
}

// What the replies an account got say of one another: a lookup that refuses a pupil, section,
// course or subject one of its own reads named fails, saying which read named it and which
// lookup refused it; what no read of that account named, or named as another kind, does not.
TEST(RequestLog, ALookupRefusingWhatTheAccountsOwnReadsNamedIsAFault) {
  const auto reply = [](const char *method, const char *path, int status, const char *answer, const char *body = "") {
    RequestLog::reply(method, QString::fromLatin1(path), body, status, answer);
  };
  RequestLog::account(u"college-teacher"_s, u'T', std::nullopt);
  RequestLog::onPage(u"/meetings"_s);
  reply("GET", "/api/erp/students?section_id=bat-1&limit=500", 200, R"({"items":[{"id":"stu-1001","section_id":"bat-1"},{"id":"stu-1002"}]})");
  // the whole school's students are no pupils of the account's classes
  reply("GET", "/api/erp/students", 200, R"([{"id":"stu-1004"}])");
  reply("POST", "/api/erp/ptm/meetings", 403, R"({"detail":"This pupil is not in one of your classes."})", R"({"student_id":"stu-1004"})");
  reply("GET", "/api/erp/diary/entries", 200, R"([{"id":"d-1","student_id":"stu-1003","course_id":"crs-7"}])");
  reply("POST", "/api/erp/ptm/meetings", 422, R"({"detail":"No such student."})", R"({"student_id":"stu-1002"})");
  reply("POST", "/api/erp/ptm/meetings", 403, R"({"detail":"This pupil is not in one of your classes: a meeting is booked about a pupil you teach."})",
        R"({"student_id":"stu-1001"})");
  // named by a key alone, the pupil is no pupil of the account's own lists
  reply("POST", "/api/erp/ptm/meetings", 403, R"({"detail":"This pupil is not in one of your classes."})", R"({"student_id":"stu-1003"})");
  reply("GET", "/api/erp/sections/bat-1/roll?student_id=stu-1001", 404, R"({"detail":"No such section in this school."})");
  reply("GET", "/api/lms/courses/crs-7", 404, R"({"detail":"No such course."})");
  // an id nobody named, a refusal of another kind, a read that found it
  reply("POST", "/api/erp/ptm/meetings", 422, R"({"detail":"No such student."})", R"({"student_id":"stu-9999"})");
  reply("GET", "/api/lms/courses/stu-1002", 404, R"({"detail":"No such course."})");
  reply("GET", "/api/erp/students/stu-1002", 200, R"({"id":"stu-1002"})");
  // the alumni register names those who have left: a bill refused for one is no fault
  reply("GET", "/api/erp/college/alumni", 200, R"({"records":[{"student_id":"alm-1","batch_id":"alb-1"}]})");
  reply("POST", "/api/payments/invoices", 422, R"({"detail":"No such student in this school."})", R"({"student_id":"alm-1"})");
  RequestLog::account(u"college-parent"_s, u'G', std::nullopt);
  reply("POST", "/api/erp/ptm/meetings", 422, R"({"detail":"No such student."})", R"({"student_id":"stu-1001"})");
  // the office reads any class's roll: a class it does not teach is no class of its own
  RequestLog::account(u"member-staff"_s, u'O', QStringList{});
  reply("GET", "/api/erp/students?section_id=sec-4", 200, R"([{"id":"stu-0401"}])");
  reply("POST", "/api/erp/ptm/meetings", 403, R"({"detail":"This pupil is not in one of your classes."})", R"({"student_id":"stu-0401"})");
  RequestLog::leave();

  const QStringList faults = replyFaults(RequestLog::lines(table()));
  EXPECT_EQ(faults, (QStringList{
                        u"college-teacher: /meetings POST /api/erp/ptm/meetings refused stu-1002 (422 No such student.), which "
                        "/meetings GET /api/erp/students named as a pupil of its own lists"_s,
                        u"college-teacher: /meetings POST /api/erp/ptm/meetings refused stu-1001 (403 This pupil is not in one of your "
                        "classes: a meeting is booked about a pupil you teach.), which /meetings GET /api/erp/students named as a pupil of "
                        "its own lists"_s,
                        u"college-teacher: /meetings GET /api/erp/sections/bat-1/roll refused bat-1 (404 No such section in this "
                        "school.), which /meetings GET /api/erp/students named as a section"_s,
                        u"college-teacher: /meetings GET /api/lms/courses/crs-7 refused crs-7 (404 No such course.), which /meetings GET "
                        "/api/erp/diary/entries named as a course"_s,
                    }))
      << faults.join(u'\n').toStdString();
}


TEST(RequestLog, ARollListingFewerStudentsThanItsAccountsFigureIsAFault) {
  const auto reply = [](const char *path, int status, const char *answer) { RequestLog::reply("GET", QString::fromLatin1(path), "", status, answer); };
  RequestLog::account(u"platform-admin"_s, u'A', std::nullopt);
  RequestLog::onPage(u"/dashboard"_s);
  reply("/api/analytics/platform", 200, R"({"schools":2,"students":27})");
  RequestLog::onPage(u"/students"_s);
  reply("/api/erp/students?limit=50&offset=0", 200, R"({"items":[{"id":"stu-1"},{"id":"stu-2"}],"meta":{"total":2,"has_next":false}})");
  // a search, or one page of more that says nothing of the rest, counts no roll
  reply("/api/erp/students?q=ra", 200, R"({"items":[],"total":0})");
  reply("/api/erp/students?limit=2", 200, R"([{"id":"stu-1"},{"id":"stu-2"}])");
  RequestLog::onPage(u"/billing"_s);
  reply("/api/payments/invoices", 200, R"({"items":[{"id":"inv-1"},{"id":"inv-2"}]})");
  reply("/api/payments/invoices/inv-1/payments", 404, R"({"detail":"Invoice not found."})");
  reply("/api/erp/students/stu-2", 404, R"({"detail":"Student not found."})");
  // a roll of all its figure counts, and more
  RequestLog::account(u"school-principal"_s, u'P', std::nullopt);
  reply("/api/erp/dashboard", 200, R"({"students":5})");
  reply("/api/erp/students", 200, R"([{"id":"s-1"},{"id":"s-2"},{"id":"s-3"},{"id":"s-4"},{"id":"s-5"},{"id":"s-6"}])");
  RequestLog::leave();

  QStringList faults;
  for (const QString &fault : replyFaults(RequestLog::lines(table())))
    if (fault.startsWith(u"platform-admin"_s) || fault.startsWith(u"school-principal"_s)) faults << fault;
  EXPECT_EQ(faults, (QStringList{
                        u"platform-admin: /students GET /api/erp/students lists 2 students at most, while /dashboard GET "
                        "/api/analytics/platform counts 27"_s,
                        u"platform-admin: /billing GET /api/payments/invoices/inv-1/payments refused inv-1 (404 Invoice not found.), "
                        "which /billing GET /api/payments/invoices named as an invoice"_s,
                        u"platform-admin: /billing GET /api/erp/students/stu-2 refused stu-2 (404 Student not found.), which /students "
                        "GET /api/erp/students named as a student"_s,
                    }))
      << faults.join(u'\n').toStdString();
}

TEST(RequestLog, ALookupOfOneRowIsOfTheKindOfTheListBeforeIt) {
  const std::pair<const char *, const char *> cases[] = {
      {"/api/erp/students/{}", "student"},          {"/api/erp/students/{}/guardians", "student"},
      {"/api/payments/invoices/{}/payments", "invoice"}, {"/api/lms/courses/{}/lessons", "course"},
      {"/api/erp/exams/{}", nullptr},               {"/api/erp/records/{}/{}", nullptr},
      {"/api/erp/students", nullptr},
  };
  for (const auto &[pattern, kind] : cases)
    EXPECT_EQ(kindOfLookup(QString::fromLatin1(pattern)), kind ? std::optional(QString::fromLatin1(kind)) : std::nullopt) << pattern;
}

SentWrite sent(const char *method, const char *path, int status, const char *body = "", const char *reply = "") {
  return SentWrite{method, QString::fromLatin1(path), body, {}, {}, status, reply};
}

// A row action is judged by what the service answered its writes: a refusal is the screen's
// fault, but a refusal of what a form it opened was given.
TEST(RequestLog, ARowActionTheServiceRefusesIsAFault) {
  const std::vector<SentWrite> writes{
      sent("DELETE", "/api/erp/staff/stf-9", 403, "", R"({"detail":"Choose a school first."})"),
      sent("PATCH", "/api/erp/students/stu-3?x=1", 409, R"({"status":"inactive"})",
           R"({"error":{"message":"A college student's status is changed on their batch's page.","code":"not_here"}})"),
      sent("POST", "/api/erp/student-logins", 422, R"({"student_id":"stu-3"})", R"({"detail":"The e-mail is taken."})"),
      sent("POST", "/api/erp/leave/l-1/approve", 404, "", "Not here"),
      sent("PATCH", "/api/erp/students/stu-4", 200),
      sent("POST", "/api/erp/students/stu-4/held", 0), // held back: never sent
      sent("POST", "/api/erp/students/stu-4/broken", 500, "", R"({"detail":"The server met an unexpected problem."})"),
  };
  const QStringList refused = refusedActionFaults(u"principal"_s, u"/staff"_s, u"Delete employee"_s, false, writes);
  EXPECT_EQ(refused,
            (QStringList{u"principal on /staff: \"Delete employee\" sent DELETE /api/erp/staff/stf-9, which the service refused: 403 "
                         "Choose a school first."_s,
                         u"principal on /staff: \"Delete employee\" sent PATCH /api/erp/students/stu-3, which the service refused: 409 "
                         "A college student's status is changed on their batch's page."_s,
                         u"principal on /staff: \"Delete employee\" sent POST /api/erp/student-logins, which the service refused: 422 "
                         "The e-mail is taken."_s,
                         u"principal on /staff: \"Delete employee\" sent POST /api/erp/leave/l-1/approve, which the service refused: 404 "
                         "Not here"_s}))
      << refused.join(u'\n').toStdString();
  // an action that opens a form: what the form was given may be refused, nothing else
  const QStringList asking = refusedActionFaults(u"teacher"_s, u"/homework/manage"_s, u"Edit title / due date"_s, true, writes);
  ASSERT_EQ(asking.size(), 3) << asking.join(u'\n').toStdString();
  EXPECT_FALSE(asking.join(u'\n').contains(u"422"_s));
}

// What a mark write is read back at: its own path with its plain fields as the query, or for a
// bulk write the list before it, once for each place its records are marked in.
TEST(RequestLog, AMarkWriteIsReadBackWhereItsMarksAreListed) {
  const std::vector<RouteRow> routes = routeRows(Json::parse(R"([
    {"method":"GET","pattern":"/api/erp/period-attendance/sheet","rule":"school staff","page":"","who":"POT"},
    {"method":"GET","pattern":"/api/erp/attendance","rule":"school staff","page":"","who":"POT"},
    {"method":"GET","pattern":"/api/erp/exams/papers/{}/marks","rule":"school staff","page":"","who":"POT"}
  ])"));
  const struct {
    SentWrite write;
    QStringList reads;
  } cases[] = {
      {sent("PUT", "/api/erp/period-attendance/sheet", 200,
            R"({"section_id":"bat-1","date":"2027-01-04","period_no":1,"records":[{"student_id":"stu-1","status":"late"}]})"),
       {u"/api/erp/period-attendance/sheet?section_id=bat-1&date=2027-01-04&period_no=1"_s}},
      {sent("POST", "/api/erp/attendance/bulk", 200,
            R"({"records":[{"person_type":"student","person_id":"stu-1","date":"2027-01-04","status":"late","section_id":"sec 1"},
                           {"person_type":"student","person_id":"stu-2","date":"2027-01-04","status":"absent","section_id":"sec 1"},
                           {"person_type":"student","person_id":"stu-1","date":"2027-01-05","status":"present","section_id":"sec 1"}]})"),
       {u"/api/erp/attendance?person_type=student&date=2027-01-04&section_id=sec%201"_s,
        u"/api/erp/attendance?person_type=student&date=2027-01-05&section_id=sec%201"_s}},
      {sent("PUT", "/api/erp/exams/papers/pap-1/marks", 201, R"({"marks":[{"student_id":"stu-1","marks_obtained":7}]})"),
       {u"/api/erp/exams/papers/pap-1/marks"_s}},
      // refused, read nowhere, or no marks in it
      {sent("PUT", "/api/erp/exams/papers/pap-1/marks", 422, R"({"marks":[{"student_id":"stu-1","marks_obtained":7}]})"), {}},
      {sent("PUT", "/api/erp/college/courses/c-1/marks", 200, R"({"entries":[{"registration_id":"r-1","marks":7}]})"), {}},
      {sent("PUT", "/api/erp/period-attendance/sheet", 200, R"({"section_id":"bat-1","records":[{"student_id":"stu-1"}]})"), {}},
      {sent("PUT", "/api/erp/period-attendance/sheet", 200, R"({"records":[]})"), {}},
  };
  for (const auto &c : cases) EXPECT_EQ(markReads(c.write, routes), c.reads) << c.write.path.toStdString() << " " << c.write.body.toStdString();
}

// A saved mark reads back as it was saved: a late kept as late, a mark as its number; a record
// no read gives back is not judged.
TEST(RequestLog, ASavedMarkThatReadsBackOtherwiseIsAFault) {
  const SentWrite period = sent("PUT", "/api/erp/period-attendance/sheet", 200,
                                R"({"section_id":"bat-1","date":"2027-01-04","period_no":1,"records":[
                                      {"student_id":"stu-1","status":"present"},{"student_id":"stu-2","status":"late"},
                                      {"student_id":"stu-3","status":"absent"},{"student_id":"stu-4","status":"late"}]})");
  const Json sheet = Json::parse(R"({"subject":"Investment Analysis","students":[
      {"student_id":"stu-1","name":"Asha Rao","status":"P"},{"student_id":"stu-2","name":"Rohan Khan","status":"present"},
      {"student_id":"stu-3","name":"Nisha Das","status":"absent"},{"student_id":"stu-9","status":"late"}]})");
  const QStringList late = markFaults(period, {sheet});
  EXPECT_EQ(late, (QStringList{u"PUT /api/erp/period-attendance/sheet saved status \"late\" for Rohan Khan (stu-2), which reads back as "
                               "\"present\""_s}))
      << late.join(u'\n').toStdString();

  // the same pupil on two days: each day's mark is read on its day
  const SentWrite days = sent("POST", "/api/erp/attendance/bulk", 200,
                              R"({"records":[{"person_type":"student","person_id":"stu-1","date":"2027-01-04","status":"late"},
                                             {"person_type":"student","person_id":"stu-1","date":"2027-01-05","status":"absent"}]})");
  const Json first = Json::parse(R"([{"person_id":"stu-1","date":"2027-01-04","status":"late"}])");
  const Json second = Json::parse(R"([{"person_id":"stu-1","date":"2027-01-05","status":"present"}])");
  const QStringList onTheirDays = markFaults(days, {first, second});
  EXPECT_EQ(onTheirDays, (QStringList{u"POST /api/erp/attendance/bulk saved status \"absent\" for stu-1, which reads back as \"present\""_s}))
      << onTheirDays.join(u'\n').toStdString();

  // marks: one number however it is written; an absence as it was saved
  const SentWrite paper = sent("PUT", "/api/erp/exams/papers/pap-1/marks", 200,
                               R"({"marks":[{"student_id":"stu-1","marks_obtained":7,"is_absent":false},
                                            {"student_id":"stu-2","marks_obtained":12.5},
                                            {"student_id":"stu-3","marks_obtained":null,"is_absent":true}]})");
  const Json marks = Json::parse(R"({"rows":[{"student_id":"stu-1","marks_obtained":"7.0","is_absent":false},
      {"student_id":"stu-2","marks_obtained":12},{"student_id":"stu-3","marks_obtained":null,"is_absent":false}]})");
  const QStringList numbers = markFaults(paper, {marks});
  EXPECT_EQ(numbers, (QStringList{u"PUT /api/erp/exams/papers/pap-1/marks saved marks_obtained 12.5 for stu-2, which reads back as 12"_s,
                                  u"PUT /api/erp/exams/papers/pap-1/marks saved is_absent true for stu-3, which reads back as false"_s}))
      << numbers.join(u'\n').toStdString();
  // a write refused stored nothing to read back
  SentWrite refused = period;
  refused.status = 409;
  EXPECT_TRUE(markFaults(refused, {sheet}).isEmpty());
}
} // namespace
