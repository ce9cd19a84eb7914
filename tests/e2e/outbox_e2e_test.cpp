// Writes made while the service cannot be reached wait in "outbox.json" and reach it once,
// in order, when it answers again.
#include "core/app_state.h"
#include "e2e/standin_fixture.h"
#include "e2e/screen_waits.h"
#include "e2e/switchable_transport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {
// Lets the first `spoil` writes reach the stand-in, then loses the reply or puts a portal's
// page in its place: the write was stored, the client cannot know it.
class Spoiling : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live;
  int spoil = 0;
  bool portal = false;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool spoilt = r.method != "GET" && spoil > 0 && spoil--;
    HttpReply reply = co_await live->send(std::move(r));
    if (spoilt && !portal) throw TransportError(false);
    if (spoilt) reply = HttpReply{200, "<html><body>Sign in to the Wi-Fi</body></html>"};
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live->open(std::move(r)); }
};

} // namespace

// The app signed in as the demo principal over `net`, its outbox in a folder of its own.
struct SignedInApp {
  MemorySecureStorage storage;
  QTemporaryDir dir;
  AppState app;
  explicit SignedInApp(std::shared_ptr<HttpTransport> net) : app({std::move(net), &storage, dir.path()}) {
    app.outbox().load();
    test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
  }
};

class OutboxE2e : public StandinTest {};

TEST_F(OutboxE2e, AttendanceQueuedOfflineIsDeliveredOnceWhenTheServiceAnswers) {
  auto net = std::make_shared<Switchable>();
  net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
  net->dead = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), closedPort());
  SignedInApp signedIn(net);
  AppState &app = signedIn.app;
  QTemporaryDir &dir = signedIn.dir;
  ASSERT_EQ(app.session().stage(), SessionStage::ready);

  const Json pupil = ApiClient::items(test::run(app.client().get(u"/api/erp/students?limit=1"_s))).at(0);
  const Json mark{{"person_type", "student"}, {"person_id", pupil["id"]}, {"date", "2026-07-12"}, {"status", "absent"},
                  {"section_id", pupil["section_id"]}};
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

// A write left in the queue when the app closed goes out by itself once its user has signed in
// again on the next start, and not before.
TEST_F(OutboxE2e, TheQueueReplaysOnItsOwnAfterTheNextSignIn) {
  auto net = std::make_shared<Switchable>();
  net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
  net->dead = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), closedPort());
  const QString path = u"/api/erp/records/notices"_s;
  const QString title = u"Sports day moved"_s;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  {
    AppState first({net, &storage, dir.path()});
    first.outbox().load();
    test::run(first.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
    ASSERT_EQ(first.session().stage(), SessionStage::ready);
    net->offline = true;
    EXPECT_FALSE(test::run(first.outbox().send(path, Json{{"data", {{"title", ss(title)}}}}, title)));
    test::run(first.session().logout());
  } // the app closes with the write on disk

  net->offline = false;
  net->countedPath = path;
  net->answeredWrites = 0; // the sign-ins above were writes too
  AppState next({net, &storage, dir.path()});
  next.outbox().load();
  ASSERT_EQ(next.outbox().queue().size(), 1);
  test::run(next.session().boot());
  EXPECT_NE(next.session().stage(), SessionStage::ready);
  EXPECT_EQ(net->answeredWrites, 0) << "nothing goes out before its user is back";

  test::run(next.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
  ASSERT_EQ(next.session().stage(), SessionStage::ready);
  ASSERT_TRUE(waitUntil([&] { return net->answeredWrites >= 1 && next.outbox().queue().isEmpty(); }));
  EXPECT_EQ(net->answeredWrites, 1);
  int stored = 0;
  for (const Json &row : ApiClient::items(test::run(next.client().fresh().get(path + u"?limit=100"_s))))
    stored += row.dump().find(title.toStdString()) != std::string::npos;
  EXPECT_EQ(stored, 1);
}

// A write whose reply was lost, or replaced by a portal's page, waits in the outbox; its replay
// carries the same idempotency key, so the service stores it once.
TEST_F(OutboxE2e, ReplayAfterALostReplyIsStoredOnce) {
  for (const bool portal : {false, true}) {
    auto net = std::make_shared<Spoiling>();
    net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
    SignedInApp signedIn(net);
    AppState &app = signedIn.app;
    ASSERT_EQ(app.session().stage(), SessionStage::ready);
    const QString path = u"/api/erp/records/notices"_s;
    const QString title = portal ? u"Portal day"_s : u"Lost reply day"_s;
    const auto stored = [&] {
      int n = 0;
      for (const Json &row : ApiClient::items(test::run(app.client().fresh().get(path + u"?limit=100"_s))))
        n += row.dump().find(title.toStdString()) != std::string::npos;
      return n;
    };

    net->spoil = 2; // the first send and the first replay
    net->portal = portal;
    EXPECT_FALSE(test::run(app.outbox().send(path, Json{{"data", {{"title", ss(title)}}}}, title)));
    EXPECT_EQ(stored(), 1);
    test::run(app.outbox().flush());
    ASSERT_EQ(app.outbox().queue().size(), 1) << portal;
    EXPECT_EQ(app.outbox().queue()[0].attempts, 1);
    test::run(app.outbox().flush());
    EXPECT_TRUE(app.outbox().queue().isEmpty());
    EXPECT_EQ(stored(), 1) << portal;
  }
}

// The stand-in answers a repeated key from the same user with the first result and refuses the
// key on another path.
TEST_F(OutboxE2e, StandinHonoursIdempotencyKeys) {
  enterDemoSchool("principal");
  const Json body{{"data", {{"title", "Keyed"}}}};
  const Json first = test::run(client->writeOnce("POST", u"/api/erp/records/notices"_s, body, u"key-1"_s));
  const Json again = test::run(client->writeOnce("POST", u"/api/erp/records/notices"_s, body, u"key-1"_s));
  EXPECT_EQ(first, again);
  const Json other = test::run(client->writeOnce("POST", u"/api/erp/records/notices"_s, body, u"key-2"_s));
  EXPECT_NE(other, first);
  EXPECT_EQ(failureOf(client->writeOnce("POST", u"/api/erp/records/events"_s, body, u"key-1"_s)).status, 422);
}
