// Every write route of the stand-in, read from its own route table, sent bodies of the wrong
// shape: each request gets an answer that is not a failure of the server, and the service is
// still there for the next user.
#include "standin_fixture.h"

#include <QProcess>
#include <QTcpSocket>

namespace kavrel {
namespace {

using test::run;

struct Route {
  QByteArray method;
  QString path;
};

// The write routes, with a placeholder in every captured segment.
std::vector<Route> writeRoutes() {
  QProcess dump;
  dump.start(QString::fromLatin1(KAVREL_STANDIN_PATH), {u"--routes"_s});
  if (!dump.waitForFinished(60'000) || dump.exitCode() != 0) return {};
  const Json table = Json::parse(dump.readAllStandardOutput().toStdString(), nullptr, false);
  std::vector<Route> out;
  if (!table.is_array()) return out;
  for (const Json &r : table) {
    const QByteArray method = QByteArray::fromStdString(r.value("method", ""));
    if (method == "GET") continue;
    out.push_back({method, qs(r.value("pattern", Json(""))).replace(u"{}"_s, u"x1"_s)});
  }
  return out;
}

// The members the handlers read most, each given one wrong value at a time.
const char *const kMembers[] = {
    "status", "title", "name", "section_id", "reason", "student_id", "amount", "code", "role", "topic", "due_date",
    "class_id", "first_name", "body", "end_date", "description", "notes", "mode", "subject_id", "is_active", "email",
    "staff_id", "profile", "active", "batch_id", "filters", "kind", "scheduled_at", "pages", "academic_year_id",
    "category", "file_name", "start_date", "last_name", "period_no", "rows", "note", "recipients", "reference",
    "dry_run", "value", "phone", "designation", "roll_no", "lines", "full_name", "date", "teacher_id",
    "visible_to_students", "course_id", "components", "semester_no", "branch_id", "student_ids", "points", "feedback",
    "content", "grade", "class_teacher_id", "raw", "cost", "attendance", "transfer", "question", "conversation_id",
    "image", "method", "password", "gender", "date_of_birth", "month", "installments", "data", "level", "entries",
    "programme_id", "held_on", "answers", "result_status", "from_date", "to_date", "narration", "bank_ref", "items",
    "attachments", "fare", "stops", "stage", "records", "invoice_id", "payment_id", "component_id", "frequency",
    "school_id", "admission_no", "employee_no", "user_id", "language", "day_of_week", "start_time", "end_time",
    "year", "prorate", "minimum", "enforce", "commit", "marks", "max_marks", "ids", "type", "url", "message", "text"};

std::vector<std::pair<std::string, Json>> fuzzBodies() {
  std::vector<std::pair<std::string, Json>> out{
      {"{}", Json::object()}, {"{\"a\":1}", Json{{"a", 1}}}, {"[]", Json::array()}, {"\"x\"", "x"}, {"5", 5}};
  const std::pair<const char *, Json> wrong[] = {
      {"numbers", 7}, {"texts", "x"}, {"nulls", nullptr}, {"objects", Json{{"a", Json{{"b", 1}}}}}, {"lists", Json{1, "x"}}, {"trues", true}};
  for (const auto &[label, value] : wrong) {
    Json body = Json::object();
    for (const char *m : kMembers) body[m] = value;
    out.emplace_back(std::string("every member ") + label, body);
  }
  return out;
}

class BodyFuzzE2e : public e2e::StandinTest {
protected:
  // The status of one request sent as it stands, or 0 when no answer came.
  int send(const QByteArray &method, const QString &path, const QByteArray &body, const QString &token) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return 0;
    socket.write(method + ' ' + QUrl(path).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                 "Authorization: Bearer " + token.toLatin1() + "\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(30'000)) reply += socket.readAll();
    const QList<QByteArray> status = reply.left(reply.indexOf("\r\n")).split(' ');
    return status.size() >= 2 ? status[1].toInt() : 0;
  }

  // Sends every body to every write route; a route that gets no answer or a server failure is named.
  void fuzz(const std::vector<Route> &routes) {
    const QString token = client->token().value_or(QString());
    const auto bodies = fuzzBodies();
    for (const Route &r : routes)
      for (const auto &[label, body] : bodies) {
        const int status = send(r.method, r.path, QByteArray::fromStdString(body.dump()), token);
        ASSERT_NE(status, 0) << "the stand-in stopped at " << r.method.constData() << ' ' << r.path.toStdString()
                             << " with " << label;
        EXPECT_LT(status, 500) << r.method.constData() << ' ' << r.path.toStdString() << " with " << label;
      }
    EXPECT_EQ(send("GET", u"/health"_s, {}, token), 200);
  }
};

TEST_F(BodyFuzzE2e, EveryWriteRouteAnswersBadBodiesAsAPrincipal) {
  const std::vector<Route> routes = writeRoutes();
  ASSERT_GT(routes.size(), 300u) << "the route table could not be read";
  enterDemoSchool("principal");
  // the month alone, without its prorate flag, once stopped the service for everyone
  EXPECT_EQ(send("POST", u"/api/payments/hostel-billing"_s, R"({"month":"2027-01"})", *client->token()), 400);
  fuzz(routes);
}

// The platform administrator's token holds no school: the platform console's writes are reached.
TEST_F(BodyFuzzE2e, EveryWriteRouteAnswersBadBodiesAsThePlatformAdministrator) {
  const std::vector<Route> routes = writeRoutes();
  ASSERT_GT(routes.size(), 300u) << "the route table could not be read";
  client->setToken(qs(login(e2e::demoEmail("superadmin"), e2e::demoPassword())["access_token"]));
  fuzz(routes);
}

// A parent never reaches the billing, whatever the body.
TEST_F(BodyFuzzE2e, TheHostelBillingBodyGetsAnAnswerFromEveryRole) {
  for (const char *role : {"parent", "principal"}) {
    SCOPED_TRACE(role);
    enterDemoSchool(role);
    const int status = send("POST", u"/api/payments/hostel-billing"_s, R"({"month":"2027-01"})", *client->token());
    EXPECT_GE(status, 400);
    EXPECT_LT(status, 500);
  }
  EXPECT_EQ(send("GET", u"/health"_s, {}, {}), 200);
}

} // namespace
} // namespace kavrel
