// The website assistant's session on a scripted service: opening and resuming, the stream's
// reconnection waits, what each event changes, requests refused, and nothing after close.
#include "core/site/site_agent.h"
#include "support/client_fixture.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace kavrel::site {
namespace {

using namespace std::chrono_literals;
using test::run;
using test::Scripted;
using test::settle;

const QString kOpen = u"/api/ai/site/session"_s;
// Carries the id S1 that opens() hands out by default, so the scripted stream answers only when
// the agent puts the id from its opening reply into the address.
const QString kStream = u"/api/ai/site/session/S1/stream"_s;

// The body comes whole and then the stream ends, so even a 200 brings the agent back to its wait,
// where the tests step in.
Scripted stream(int status, QByteArray body = {}) { return Scripted{.status = status, .body = std::move(body)}; }

// The agent is built on the api of the ClientFixture base, which exists before it, and its
// callback writes to refreshed, so that list is declared first and outlives the agent.
struct Agent : ::testing::Test, test::ClientFixture {
  QStringList refreshed;
  SiteAgent agent{api, [this](QString p) { refreshed << p; }};
  std::vector<std::chrono::milliseconds> waits;
  int notices = 0;
  // After this many waits the test closes the agent, which ends the loop.
  size_t closeAfter = 1;
  void SetUp() override {
    api.setToken(u"acc"_s);
    QObject::connect(&agent, &SiteAgent::changed, [this] { ++notices; });
    // Replaces the real delay with one that records the length asked for and returns at once, so
    // no test sleeps.
    agent.setWait([this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      waits.push_back(ms);
      // The wait is recorded before the close, so the one that closes is counted too: closeAfter =
      // 6 gives six entries in waits.
      if (waits.size() >= closeAfter) agent.close();
      co_return;
    });
  }
  void opens(const Json &reply = Json{{"session_id", "S1"}}) { fake->reply("POST", kOpen, 200, reply); }
};

TEST_F(Agent, AStreamThatKeepsFailingWaitsLongerEachTimeAndOneThatOpenedStartsAgain) {
  opens();
  fake->reply("GET", kStream, Scripted{.fail = true});
  closeAfter = 6;
  run(agent.start());
  // The wait doubles after each failure but is capped at 15 s: 8 s is followed by 15 s and not 16
  // s, and it stays there.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 15s, 15s}));
  EXPECT_FALSE(agent.error()); // drops are never shown as errors
  HttpRequest r;
  // Leaves the last GET in r, so the headers are checked on a reconnection and not just on the
  // first attempt.
  for (const HttpRequest &q : fake->requests)
    if (q.method == "GET") r = q;
  EXPECT_EQ(r.header("Accept"), "text/event-stream");
  EXPECT_EQ(r.header("Authorization"), "Bearer acc");
}

TEST_F(Agent, AStreamThatOpenedIsRetriedAfterASecondAndReadyComesThroughIt) {
  opens();
  fake->reply("GET", kStream, Scripted{.fail = true});
  fake->reply("GET", kStream, Scripted{.fail = true});
  fake->reply("GET", kStream, stream(200, "event: ready\ndata: {}\n\n"));
  closeAfter = 3;
  run(agent.start());
  // Two failures wait 1 s and 2 s. The third attempt opens, so when its stream ends the next wait
  // is 1 s again and not 4 s.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 1s}));
  // Readiness outlasts the stream that brought it: that stream has ended and the agent is closed
  // by now.
  EXPECT_TRUE(agent.ready());
}

TEST_F(Agent, A404EndsListeningWithItsSentenceAndA401RenewsQuietly) {
  opens();
  fake->reply("GET", kStream, stream(401));
  fake->reply("GET", kStream, stream(404));
  fake->reply("POST", u"/api/ai/site/session/S1/keepalive"_s, 200, Json::object());
  // Two and not one: the single wait after the 401 must not close the agent, or the 404 would
  // never be asked for. The loop then has to end by itself.
  closeAfter = 2;
  run(agent.start());
  EXPECT_EQ(agent.error(), u"The assistant's session has closed. Open the editor again."_s);
  EXPECT_EQ(fake->count("POST", u"/api/ai/site/session/S1/keepalive"_s), 1);
  EXPECT_EQ(waits.size(), 1u); // after the 401 only
}

TEST_F(Agent, AResumedSessionWorksAtOnceAndNeverStartsABuild) {
  opens(Json{{"session_id", "S1"}, {"resumed", true}});
  fake->reply("GET", kStream, stream(200, "event: ready\ndata: {}\n\nevent: done\ndata: {}\n\n"));
  bool idleAndReady = false;
  // Takes the place of the fixture's wait, so closeAfter has no part here and this one must close
  // the agent itself to end the loop.
  agent.setWait([&](std::chrono::milliseconds) -> QCoro::Task<void> {
    // ready, idle after "done" and still open: the resumed session still starts no build
    idleAndReady = agent.ready() && !agent.working() && !agent.closed();
    run(agent.startBuild(Json::object()));
    agent.close();
    co_return;
  });
  auto opening = agent.start();
  settle();
  EXPECT_TRUE(agent.resumed());
  run(std::move(opening));
  EXPECT_TRUE(idleAndReady);
  // startBuild() ran while the agent was ready, idle and open, so being resumed is what kept the
  // request from going out.
  EXPECT_EQ(fake->count("POST", u"/api/ai/site/session/S1/build"_s), 0);
}

TEST_F(Agent, OpeningWithoutASessionSaysWhyAndAnOpeningClosedMeanwhileLetsItGo) {
  // The service answers 200 here, so the missing session_id is what marks the failure, and the
  // reply's own sentence becomes the error.
  opens(Json{{"error", "The assistant is busy."}});
  run(agent.start());
  EXPECT_EQ(agent.error(), u"The assistant is busy."_s);

  SiteAgent other(api, {});
  fake->reply("POST", kOpen, 200, Json{{"session_id", "S2"}});
  fake->reply("DELETE", u"/api/ai/site/session/S2"_s, 200, Json::object());
  int told = 0;
  QObject::connect(&other, &SiteAgent::changed, [&] { ++told; });
  auto opening = other.start();
  // At this point no id is known that could be deleted. S2 arrives with the reply after the close,
  // and the agent must then delete it, or the session would stay open on the service.
  other.close();
  run(std::move(opening));
  // Gives a DELETE that the opening task does not itself wait for the time to go out before it is
  // counted.
  settle();
  EXPECT_EQ(fake->count("DELETE", u"/api/ai/site/session/S2"_s), 1);
  EXPECT_FALSE(other.error());
  EXPECT_EQ(told, 0);
}

TEST_F(Agent, EventsBuildTheConversationAndTheRun) {
  // handle() is called directly, with no session opened. The tool arrives before any text and
  // makes the assistant entry that both deltas then fill, hence one message.
  agent.handle(u"acting"_s, Json{{"tool", "write_page"}});
  agent.handle(u"delta"_s, Json{{"text", "Hello"}});
  agent.handle(u"delta"_s, Json{{"text", " there"}});
  ASSERT_EQ(agent.messages().size(), 1u);
  EXPECT_EQ(agent.messages()[0], (ChatMsg{u"assistant"_s, u"Hello there"_s, {u"write_page"_s}}));

  agent.handle(u"import_step"_s, Json{{"title", "About"}}); // no run yet: only its note
  EXPECT_FALSE(agent.run());
  agent.handle(u"import_started"_s, Json{{"url", "old.in"}});
  EXPECT_EQ(agent.messages().back(), (ChatMsg{u"note"_s, u"Reading your current website"_s, {}}));
  agent.handle(u"delta"_s, Json{{"text", "New"}}); // after a note: a new entry
  // The four are the first reply, the notes of import_step and import_started, and the new reply.
  // Text never joins an entry across a note.
  ASSERT_EQ(agent.messages().size(), 4u);
  EXPECT_EQ(agent.messages()[1].text, u"Building About"_s);
  EXPECT_EQ(agent.messages()[3], (ChatMsg{u"assistant"_s, u"New"_s, {}}));
  // The note empties the run's url but does not end the run, so building() stays true.
  agent.handle(u"import_note"_s, Json{{"message", "The old site could not be read."}});
  EXPECT_TRUE(agent.run()->url.isEmpty());
  EXPECT_TRUE(agent.building());
  // The keepalive timer exists only around a build: import_done below removes it, and
  // keepaliveTimer() is null again.
  EXPECT_TRUE(agent.keepaliveTimer() && agent.keepaliveTimer()->isActive());
  EXPECT_EQ(agent.keepaliveTimer()->intervalAsDuration(), 300s);

  agent.handle(u"error"_s, Json{{"message", "Oops"}});
  EXPECT_EQ(agent.error(), u"Oops"_s);
  // With no message in the event a fixed sentence stands in, and it replaces the earlier "Oops".
  agent.handle(u"import_error"_s, Json::object());
  EXPECT_EQ(agent.error(), u"The build could not be started."_s);

  const int before = notices;
  agent.handle(u"refresh"_s, Json{{"path", "about"}});
  EXPECT_EQ(refreshed, QStringList{u"about"_s});
  EXPECT_EQ(notices, before); // tells no listener

  agent.handle(u"import_done"_s, Json{{"ok", true}, {"built", 4}});
  EXPECT_FALSE(agent.building());
  EXPECT_FALSE(agent.keepaliveTimer());
}

TEST_F(Agent, RequestsAreRefusedWithTheirReasonAndBlanksSendNothing) {
  opens();
  fake->reply("GET", kStream, stream(200, "event: ready\ndata: {}\n\n"));
  fake->reply("POST", u"/api/ai/site/session/S1/message"_s, 200, Json{{"accepted", false}});
  fake->reply("POST", u"/api/ai/site/session/S1/build"_s, 200, Json{{"accepted", false}, {"reason", "No credit left."}});
  QStringList errors;
  // while the session is open, between two reads of the stream
  agent.setWait([&](std::chrono::milliseconds) -> QCoro::Task<void> {
    run(agent.send(u"   "_s, {}));
    run(agent.send(u" Add a gallery "_s, u"about"_s));
    errors << agent.error().value_or(QString());
    // A refused message leaves the agent idle, yet the user's entry stays in the conversation with
    // its blanks trimmed.
    EXPECT_FALSE(agent.working());
    EXPECT_EQ(agent.messages().back(), (ChatMsg{u"user"_s, u"Add a gallery"_s, {}}));
    run(agent.startBuild(Json::object()));
    errors << agent.error().value_or(QString());
    agent.close();
    co_return;
  });
  run(agent.start());
  // The first refusal carried no reason and gets the fixed sentence; the second shows the
  // service's own.
  EXPECT_EQ(errors, (QStringList{u"The assistant did not accept that."_s, u"No credit left."_s}));
  const auto messages = [&] {
    QList<HttpRequest> out;
    for (const HttpRequest &r : fake->requests)
      if (test::FakeTransport::pathOf(r) == u"/api/ai/site/session/S1/message") out << r;
    return out;
  }();
  ASSERT_EQ(messages.size(), 1); // the blank one sent nothing
  EXPECT_EQ(test::FakeTransport::bodyOf(messages[0]), (Json{{"message", "Add a gallery"}, {"context", {{"page", "about"}}}}));
}

TEST_F(Agent, AfterCloseTheRestOfAChunkIsDroppedAndNoListenerIsTold) {
  opens();
  SiteAgent *self = &agent;
  fake->reply("GET", kStream, stream(200, "event: ready\ndata: {}\n\nevent: delta\ndata: {\"text\":\"late\"}\n\n"));
  // The fixture's listener was connected first and Qt calls direct connections in that order, so
  // the notice for ready is counted before this one closes the agent.
  QObject::connect(&agent, &SiteAgent::changed, [self] {
    if (self->ready()) self->close();
  });
  run(agent.start());
  EXPECT_TRUE(agent.closed());
  EXPECT_TRUE(agent.messages().empty());
  // The one notice is for ready. Neither the opening, the close nor the delta behind it in the
  // same chunk adds another.
  EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace kavrel::site
