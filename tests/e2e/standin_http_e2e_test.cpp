// How the stand-in reads requests at the HTTP level: which hosts it answers and how it reads a query.
#include "standin_fixture.h"

#include <QTcpSocket>

namespace kavrel {
namespace {

using test::run;

class StandinHttpE2e : public e2e::StandinTest {
protected:
  // The status line of a bare request with the given Host header.
  QByteArray statusFor(const QByteArray &host) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return "no connection";
    socket.write("GET /health HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(5000)) reply += socket.readAll();
    return reply.left(reply.indexOf("\r\n"));
  }
};

// A page that rebinds a name of its own to 127.0.0.1 reaches the port, but not the service.
TEST_F(StandinHttpE2e, AnswersOnlyRequestsAddressedToThisMachine) {
  const QByteArray port = QByteArray::number(standin.port());
  for (const QByteArray &host : QByteArrayList{"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST", "[::1]:" + port,
                                               "127.0.0.2"})
    EXPECT_TRUE(statusFor(host).contains(" 200")) << host.constData();
  for (const QByteArray &host :
       QByteArrayList{"rebound.example:" + port, "127.0.0.1.rebound.example", "127.example", "kavrel.example"})
    EXPECT_TRUE(statusFor(host).contains(" 421")) << host.constData();
  EXPECT_FALSE(statusFor("[::1").contains(" 200"));
}

// As a web server reads a query: "+" is a blank and "%2B" a plus.
TEST_F(StandinHttpE2e, APlusInAQueryIsABlank) {
  enterDemoSchool("principal");
  const auto all = ApiClient::items(run(client->get(u"/api/erp/students?limit=1"_s)));
  ASSERT_EQ(all.size(), 1u);
  const QString first = qs(all[0]["first_name"]), last = qs(all[0]["last_name"]);
  ASSERT_FALSE(last.isEmpty());
  const QString plus = QString::fromLatin1(QUrl::toPercentEncoding(first)) + u'+' +
                       QString::fromLatin1(QUrl::toPercentEncoding(last));
  const auto found = ApiClient::items(run(client->get(u"/api/erp/students?limit=5&q="_s + plus)));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0]["id"], all[0]["id"]);
  EXPECT_TRUE(ApiClient::items(run(client->get(u"/api/erp/students?limit=5&q="_s + first + u"%2B"_s + last))).empty());
}

} // namespace
} // namespace kavrel

namespace kavrel {
namespace {

class StandinStudentReadsE2e : public e2e::StandinTest {
protected:
  // The first student of the school that is not `except`.
  QString anotherStudent(const QStringList &except) {
    enterDemoSchool("principal");
    for (const Json &row : ApiClient::items(test::run(client->get(u"/api/erp/students?limit=20"_s))))
      if (!except.contains(qs(row["id"]))) return qs(row["id"]);
    return {};
  }
  QStringList readable(const QString &student) {
    QStringList out;
    for (const QString &path : {u"/api/erp/students/%1"_s, u"/api/erp/students/%1/portfolio"_s,
                                u"/api/erp/students/%1/enrollments"_s, u"/api/erp/students/%1/guardians"_s,
                                u"/api/erp/students/%1/documents"_s, u"/api/lms/results/by-student/%1"_s}) {
      try {
        test::run(client->get(path.arg(student)));
        out << path;
      } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 404) << path.toStdString();
      }
    }
    return out;
  }
};

// As the real service does: a student reads their own record, a guardian their children, staff
// any student of their school.
TEST_F(StandinStudentReadsE2e, AStudentsRecordsAreReadOnlyByThemTheirGuardiansAndStaff) {
  enterDemoSchool("student");
  const QString own = qs(test::run(client->get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  ASSERT_FALSE(own.isEmpty());
  enterDemoSchool("parent");
  QStringList children;
  for (const Json &c : ApiClient::items(test::run(client->get(u"/api/erp/guardians/me/children"_s)))) children << qs(c["id"]);
  ASSERT_FALSE(children.isEmpty());
  const QString other = anotherStudent(children + QStringList{own});
  ASSERT_FALSE(other.isEmpty());

  EXPECT_EQ(readable(other).size(), 6) << "staff read any student of the school";
  enterDemoSchool("student");
  EXPECT_EQ(readable(own).size(), 6);
  EXPECT_TRUE(readable(other).isEmpty());
  enterDemoSchool("parent");
  EXPECT_EQ(readable(children[0]).size(), 6);
  EXPECT_TRUE(readable(other).isEmpty());
}

} // namespace
} // namespace kavrel
