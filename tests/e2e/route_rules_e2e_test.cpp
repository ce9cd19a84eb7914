// Who reaches which route of the stand-in: every route its router holds, read from its own table,
// is called as the demo school's principal, accountant, teacher, student and parent, and each
// answer is held against one allow-list, so a route without a rule of its own, or a new route
// nobody placed, fails here. A principal of another school, given the demo school's ids, gets
// none of its records back.
#include "e2e/standin_fixture.h"

#include <QProcess>
#include <QTcpSocket>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

// Who of the demo school the router lets through to a route's handler: P the principal, A the
// accountant (granted the fee office and the books), T a teacher, S a student, G a parent; "" none
// of them. The first entry whose pattern fits a route ("METHOD /path", "*" for any run of
// characters) places it. Handlers refuse further (a platform desk, a paper only a student sits).
struct Reach {
  const char *who;
  std::vector<const char *> routes;
};

const Reach allowList[] = {
    // the platform's roll of a school's people, for a token without a school
    {"", {"DELETE /api/erp/students/{}", "DELETE /api/erp/staff/{}", "PUT /api/cp/plans/{}", "DELETE /api/cp/plans/{}"}},
    // the school's members console is the principal's
    {"P", {"POST /api/tenancy/schools/me/members"}},
    // signing in, the school picker and the platform's routes: their handlers decide
    {"PATSG", {"* /api/auth/*", "GET /health", "GET /maths-10", "GET /app/site-preview*", "GET /api/erp/site/media/{}",
               "* /api/tenancy/*", "* /api/cp/*", "* /api/content/library/*", "GET /api/ai/provider", "GET /api/analytics/platform"}},
    // a member of staff's own
    {"PAT", {"* /api/erp/staff/me", "GET /api/erp/teaching-assignments/mine", "GET /api/erp/attendance/staff/mine",
             "* /api/erp/hr/leave/mine", "GET /api/erp/hr/payroll/payslips/mine", "GET /api/erp/college/examiners/mine",
             "GET /api/erp/college/teaching/mine", "GET /api/erp/transport/driver/me"}},
    // a family's and a pupil's own, and what every member of the school reads
    {"PATSG", {"* /api/erp/guardians/me*", "GET /api/erp/students/me/*", "* /api/erp/*/mine", "* /api/erp/*/mine/*",
               "GET */child/{}", "GET */child/{}/*", "GET /api/lms/my-grades", "GET /api/lms/results/by-student/{}",
               "GET /api/erp/students/{}", "GET /api/erp/students/{}/enrollments", "GET /api/erp/students/{}/portfolio",
               "GET /api/erp/students/{}/documents", "GET /api/erp/students/{}/guardians", "GET /api/erp/student-documents/{}/file",
               "GET /api/erp/student-records", "* /api/erp/preferences/{}", "* /api/erp/records/*",
               "GET /api/erp/academic-calendar", "GET /api/erp/holidays", "GET /api/erp/school-hours", "GET /api/erp/newsletters",
               "GET /api/erp/classes", "GET /api/erp/sections", "GET /api/erp/online-classes", "GET /api/comm/announcements",
               "GET /api/erp/settings/general", "GET /api/erp/settings/print_header_footer", "GET /api/erp/settings/virtual_zoom_links",
               "* /api/comm/notifications*", "* /api/comm/contacts", "* /api/comm/conversations*", "* /api/comm/messages/*",
               "POST /api/comm/teacher-feedback", "GET /api/comm/teacher-feedback/mine", "POST /api/erp/ptm/meetings/request", "GET /api/erp/lib/catalogue",
               "GET /api/lms/courses*", "* /api/lms/assignments/{}/submissions", "POST /api/erp/homework/{}/submissions",
               "GET /api/erp/course-materials/{}/file", "GET /api/erp/online-exams/{}/take", "POST /api/erp/online-exams/{}/attempts",
               "* /api/erp/online-exams/attempts/*", "* /api/ai/assistant/*", "* /api/ai/tutor/*", "* /api/tutoring/*",
               "GET /api/payments/invoices/me", "GET /api/payments/invoices/{}/document", "GET /api/payments/invoices/{}/payments",
               "GET /api/payments/receipts/{}/document", "GET /api/payments/online-status", "POST /api/payments/invoices/{}/create-order",
               "POST /api/payments/invoices/{}/verify", "POST /api/erp/college/grievances", "GET /api/erp/college/grievances/{}",
               "POST /api/erp/college/grievances/{}/reply", "POST /api/erp/college/grievances/{}/accept",
               "POST /api/erp/college/grievances/{}/appeal", "POST /api/erp/college/placement/drives/{}/apply",
               "POST /api/erp/college/placement/drives/{}/withdraw", "* /api/erp/college/*/me", "GET /api/erp/hostel/menu",
               "GET /api/erp/hostel/passes", "POST /api/erp/hostel/passes", "POST /api/erp/hostel/passes/{}/cancel",
               "GET /api/erp/hostel/complaints", "POST /api/erp/hostel/complaints"}},
    // staff routes among the office's
    {"PAT", {"GET /api/payments/fee-estimate", "POST /api/erp/site/media", "GET /api/erp/transport/assignments",
             "GET /api/erp/document-templates/{}/versions", "POST /api/erp/transport/routes/{}/ping"}},
    // the fee office and the books: the principal, and office staff granted them
    {"PA", {"* /api/payments/*", "* /api/erp/ledger*", "* /api/erp/budget*", "* /api/erp/capex*", "GET /api/analytics/finance",
            "PUT /api/erp/settings/upi_settings", "PUT /api/erp/settings/advance_discount", "PUT /api/erp/settings/gst_settings",
            "PUT /api/erp/settings/payment_gateway_config", "PUT /api/erp/settings/fee_setup_config",
            "PUT /api/erp/settings/finance_budgets"}},
    // the rest of the principal's office: HR and pay, admissions, the website, the settings, the
    // members console, the hostel's, transport's and library's desks
    {"P", {"* /api/erp/hr/*", "POST /api/erp/staff", "PATCH /api/erp/staff/{}", "PUT /api/erp/settings/*", "PUT /api/erp/library/{}",
           "* /api/erp/site/*", "* /api/ai/site/*", "* /api/erp/admission*", "* /api/erp/apaar*", "* /api/erp/migration/*",
           "GET /api/erp/student-documents/register", "POST /api/erp/houses", "* /api/erp/houses/{}", "PUT /api/erp/numbering/{}",
           "POST /api/erp/document-templates", "* /api/erp/document-templates/{}*", "POST /api/erp/lib/books", "* /api/erp/lib/books/{}",
           "POST /api/erp/lib/issue", "POST /api/erp/lib/return/{}", "POST /api/erp/hostel/*", "PUT /api/erp/hostel/*",
           "PATCH /api/erp/hostel/*", "POST /api/erp/transport/routes", "* /api/erp/transport/routes/{}",
           "PUT /api/erp/transport/routes/{}/driver", "* /api/erp/transport/assignments*", "PATCH /api/erp/transport/requests/{}",
           "* /api/erp/parent-logins*"}},
    // the school's staff: teachers and the office
    {"PAT", {"* /api/erp/*", "* /api/lms/*", "* /api/comm/*", "* /api/ai/*", "* /api/analytics/*", "* /api/reports/*"}},
};

// The router's own refusals: no token, a token without a school, or the route's role rule.
bool refusedByRule(const Json &body) {
  static const QStringList sentences{u"Not authenticated."_s, u"The access token is invalid or has expired."_s,
                                     u"Choose a school first."_s, u"Only the school's staff may see or change this."_s,
                                     u"Only the principal may see or change this."_s, u"Only the principal and the office staff given "_s};
  const QString detail = body.is_object() && body.contains("detail") && body["detail"].is_string() ? qs(body["detail"]) : QString();
  return std::any_of(sentences.cbegin(), sentences.cend(), [&](const QString &s) { return detail.startsWith(s); });
}

// "*" stands for any run of characters, however long.
bool fits(QStringView pattern, QStringView text) {
  const qsizetype star = pattern.indexOf(u'*');
  if (star < 0) return pattern == text;
  if (!text.startsWith(pattern.left(star))) return false;
  const QStringView rest = pattern.mid(star + 1);
  for (qsizetype at = star; at <= text.size(); ++at)
    if (fits(rest, text.mid(at))) return true;
  return false;
}

std::optional<QString> allowedFor(const QString &route) {
  for (const Reach &entry : allowList)
    for (const char *pattern : entry.routes)
      if (fits(QString::fromLatin1(pattern), route)) return QString::fromLatin1(entry.who);
  return std::nullopt;
}

struct Answer {
  int status = 0;
  QByteArray body;
};

class RouteRulesE2e : public StandinTest {
protected:
  // The router's own table: {method, pattern, rule} for every route, in the order they answer.
  static Json routeTable() {
    QProcess table;
    table.start(QStringLiteral(KAVREL_STANDIN_PATH), {u"--routes"_s, u"--db"_s, u":memory:"_s});
    if (!table.waitForFinished(90'000)) return Json::array();
    return Json::parse(table.readAllStandardOutput().toStdString(), nullptr, false);
  }

  // One request on a connection of its own. A stream held open is answered by its status alone.
  Answer call(const QByteArray &method, const QString &path, const QString &token, const QByteArray &body = {}) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    QByteArray head = method + ' ' + QUrl::toPercentEncoding(path, "/?=&") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    if (!body.isEmpty()) head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(head + "\r\n" + body);
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(30'000)) reply += socket.readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0) return {};
    const QByteArray headers = reply.left(split).toLower();
    Answer answer{reply.mid(9, 3).toInt(), reply.mid(split + 4)};
    if (headers.contains("text/event-stream")) return answer;
    qsizetype length = -1;
    if (const qsizetype at = headers.indexOf("content-length:"); at >= 0)
      length = headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    while ((length < 0 || answer.body.size() < length) && socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(30'000))
      answer.body += socket.readAll();
    answer.body += socket.readAll();
    return answer;
  }

  // A school-scoped token of `email`, in its first school.
  QString schoolToken(const QString &email) {
    client->setToken(qs(login(email, demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
    if (memberships.empty()) return {};
    const Json scoped = run(client->postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", memberships[0]["school_id"]}},
                                           client->token()));
    return qs(scoped["access_token"]);
  }
};

TEST_F(RouteRulesE2e, EveryRouteAnswersOnlyTheRolesItsRuleLetsIn) {
  const Json table = routeTable();
  ASSERT_TRUE(table.is_array() && table.size() > 500) << "the stand-in gave no route table";

  const QString principal = schoolToken(demoEmail("principal"));
  ASSERT_FALSE(principal.isEmpty());
  // the accountants' designation is given the fee office and the books
  client->setToken(principal);
  run(client->put(u"/api/erp/settings/designation_privileges"_s,
                  Json{{"value", {{"designations", Json::array({Json{{"id", 8}, {"name", "Accountant"}, {"type", "Others"},
                                                                     {"granted", {"home", "fees", "payments"}}}})}}}}));
  const std::map<char, QString> tokens{{'P', principal},
                                       {'A', schoolToken(demoEmail("accountant"))},
                                       {'T', schoolToken(demoEmail("teacher"))},
                                       {'S', schoolToken(demoEmail("student"))},
                                       {'G', schoolToken(demoEmail("parent"))}};
  for (const auto &[role, token] : tokens) ASSERT_FALSE(token.isEmpty()) << role;

  QStringList unplaced, wrong, notObjects;
  for (const Json &route : table) {
    const QByteArray method = QByteArray::fromStdString(route["method"].get<std::string>());
    const QString pattern = qs(route["pattern"]);
    const QString name = QString::fromLatin1(method) + u' ' + pattern;
    const std::optional<QString> who = allowedFor(name);
    if (!who) {
      unplaced << name;
      continue;
    }
    // no record of the school carries this id: the rule answers before any record is looked up
    QString path = pattern;
    path.replace(u"{}"_s, u"sweep-none"_s);
    for (const auto &[role, token] : tokens) {
      const Answer a = call(method, path, token, method == "GET" ? QByteArray() : QByteArray("{}"));
      ASSERT_NE(a.status, 0) << name.toStdString() << " as " << role << ": the stand-in stopped answering";
      const bool refused = a.status == 401 || (a.status == 403 && refusedByRule(Json::parse(a.body.toStdString(), nullptr, false)));
      if (refused == who->contains(QLatin1Char(role)))
        wrong << name + u" as "_s + QLatin1Char(role) + u": "_s + QString::number(a.status) + u' ' + QString::fromUtf8(a.body.left(160));
    }
    // a write's body is an object (or, where the route takes one, a list), before any handler
    if (method != "GET")
      for (const QByteArray &body : {QByteArray("[]"), QByteArray("7"), QByteArray("\"text\"")}) {
        const int status = call(method, path, principal, body).status;
        const bool list = qs(route["rule"]).endsWith(u" list"_s) && body == "[]";
        if ((status == 400) == list) notObjects << name + u" with "_s + QString::fromLatin1(body) + u": "_s + QString::number(status);
      }
  }
  EXPECT_TRUE(unplaced.isEmpty()) << "routes the allow-list does not place:\n" << unplaced.join(u'\n').toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " answers the allow-list does not expect:\n" << wrong.join(u'\n').toStdString();
  EXPECT_TRUE(notObjects.isEmpty()) << notObjects.join(u'\n').toStdString();
}

// A principal of another school, handed the demo school's own ids in every route's "{}", gets none
// of its records back.
TEST_F(RouteRulesE2e, AnotherSchoolsTokenGetsNoneOfTheDemoSchoolsRecords) {
  const Json table = routeTable();
  ASSERT_TRUE(table.is_array() && table.size() > 500);
  const QString principal = schoolToken(demoEmail("principal"));
  const QString other = schoolToken(u"owner@greenvalley.example"_s);
  ASSERT_FALSE(principal.isEmpty());
  ASSERT_FALSE(other.isEmpty());

  // the first id of what the principal lists at a path
  std::map<QString, QString> firstIds;
  const auto firstId = [&](const QString &path) -> QString {
    if (const auto it = firstIds.find(path); it != firstIds.end()) return it->second;
    const Answer a = call("GET", path, principal);
    const Json body = a.status == 200 ? Json::parse(a.body.toStdString(), nullptr, false) : Json();
    const Json items = body.is_array() ? body : body.is_object() ? body.value("items", Json()) : Json();
    QString id;
    // a generated id; the seeded short ones ("drv-1") recur in every school
    if (items.is_array() && !items.empty() && items[0].is_object() && items[0].contains("id") && items[0]["id"].is_string() &&
        items[0]["id"].get<std::string>().size() >= 32)
      id = qs(items[0]["id"]);
    return firstIds[path] = id;
  };
  QStringList handedBack;
  for (const Json &route : table) {
    const QByteArray method = QByteArray::fromStdString(route["method"].get<std::string>());
    const QString pattern = qs(route["pattern"]);
    if (!pattern.contains(u"{}"_s)) continue;
    QStringList segments = pattern.split(u'/'), ids;
    for (qsizetype i = 0; i < segments.size(); ++i) {
      if (segments[i] != u"{}"_s) continue;
      const QString id = firstId(segments.mid(0, i).join(u'/'));
      if (id.isEmpty()) break;
      segments[i] = id;
      ids << id;
    }
    if (ids.isEmpty() || segments.contains(u"{}"_s)) continue;
    const Answer a = call(method, segments.join(u'/'), other, method == "GET" ? QByteArray() : QByteArray("{}"));
    if (a.status >= 200 && a.status < 300)
      for (const QString &id : ids)
        if (a.body.contains(id.toUtf8())) handedBack << QString::fromLatin1(method) + u' ' + segments.join(u'/') + u": "_s +
                                                               QString::fromUtf8(a.body.left(160));
  }
  EXPECT_GT(firstIds.size(), 50u);
  EXPECT_TRUE(handedBack.isEmpty()) << handedBack.join(u'\n').toStdString();
}

// A suspension holds at once: a token issued before it is refused on the next request, and the
// school's people are let in again once it is lifted.
TEST_F(RouteRulesE2e, ASuspendedSchoolsEarlierTokensAreRefused) {
  const QString teacher = schoolToken(demoEmail("teacher"));
  const QString principal = schoolToken(demoEmail("principal"));
  ASSERT_EQ(call("GET", u"/api/erp/students"_s, teacher).status, 200);
  ApiClient platform(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  platform.setToken(qs(run(platform.post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("superadmin"))},
                                                                      {"password", ss(demoPassword())}}))["access_token"]));
  QString demo;
  for (const Json &school : ApiClient::items(run(platform.get(u"/api/tenancy/schools"_s))))
    if (qs(school["slug"]) == u"kavreldemo"_s) demo = qs(school["id"]);
  ASSERT_FALSE(demo.isEmpty());

  const std::pair<const char *, const char *> closings[] = {
      {"suspended", "This school is suspended. Nobody can sign in to it until the platform reactivates it."},
      {"archived", "This school is archived. Its people can no longer sign in to it."}};
  for (const auto &[status, sentence] : closings) {
    run(platform.patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", status}}));
    for (const QString &token : {teacher, principal})
      for (const auto &[method, path] : {std::pair{QByteArray("GET"), u"/api/erp/students"_s},
                                         std::pair{QByteArray("GET"), u"/api/erp/records/message"_s},
                                         std::pair{QByteArray("POST"), u"/api/erp/diary"_s}}) {
        const Answer a = call(method, path, token, method == "GET" ? QByteArray() : QByteArray("{}"));
        EXPECT_EQ(a.status, 423) << status << ' ' << path.toStdString();
        EXPECT_EQ(Json::parse(a.body.toStdString(), nullptr, false).value("detail", Json()), sentence) << path.toStdString();
      }
  }
  run(platform.patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}}));
  EXPECT_EQ(call("GET", u"/api/erp/students"_s, teacher).status, 200);
}

} // namespace
