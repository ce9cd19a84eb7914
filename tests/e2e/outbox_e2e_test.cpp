// Writes made while the service cannot be reached wait in "outbox.json" and reach it once,
// in order, when it answers again.
#include "core/app_state.h"
#include "e2e/standin_fixture.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {
// Sends to the live stand-in or to a port where nothing listens.
class Switchable : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live, dead;
  bool offline = false;
  QCoro::Task<HttpReply> send(HttpRequest r) override { return (offline ? dead : live)->send(std::move(r)); }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override {
    return (offline ? dead : live)->open(std::move(r));
  }
};

quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}
} // namespace

class OutboxE2e : public StandinTest {};

TEST_F(OutboxE2e, AttendanceQueuedOfflineIsDeliveredOnceWhenTheServiceAnswers) {
  auto net = std::make_shared<Switchable>();
  net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
  net->dead = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), closedPort());
  MemorySecureStorage storage;
  QTemporaryDir dir;
  AppState app({net, &storage, dir.path()});
  app.outbox().load();
  test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
  ASSERT_EQ(app.session().stage(), SessionStage::ready);

  const Json sections = test::run(app.client().get(u"/api/erp/sections?limit=100&offset=0"_s));
  const Json mark{{"person_type", "student"}, {"person_id", "stu-7"}, {"date", "2026-07-12"}, {"status", "absent"},
                  {"section_id", ApiClient::items(sections)[0]["id"]}};
  const Json body{{"records", Json::array({mark})}};

  net->offline = true;
  EXPECT_FALSE(test::run(app.outbox().send(u"/api/erp/attendance/bulk"_s, body, u"Attendance 12 Jul"_s)));
  QFile file(dir.filePath(u"outbox.json"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("/api/erp/attendance/bulk"));
  file.close();

  net->offline = false;
  test::run(app.outbox().flush());
  EXPECT_TRUE(app.outbox().queue().isEmpty());
  test::run(app.outbox().flush()); // nothing left to send twice
  const auto marks = ApiClient::items(
      test::run(app.client().get(u"/api/erp/attendance?date=2026-07-12&person_type=student"_s)));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]["status"], "absent");
}
