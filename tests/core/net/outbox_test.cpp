#include "core/net/outbox.h"
#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {
const QString kAttendance = u"/api/erp/attendance/bulk"_s;
const Json kRecords = Json{{"records", Json::array({Json{{"student_id", 7}, {"status", "present"}}})}};

// QCoro's waitFor never returns from a task that throws, so the error is caught inside.
QCoro::Task<std::optional<ApiError>> refusalOf(QCoro::Task<bool> task) {
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    co_return e;
  }
  co_return std::nullopt;
}

struct OutboxTest : ::testing::Test {
  FrozenClock clock;
  QTemporaryDir dir;
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  OutboxScope scope{u"u1"_s, u"school-1"_s, u"teacher"_s};
  std::unique_ptr<Outbox> outbox = make();

  std::unique_ptr<Outbox> make() {
    return std::make_unique<Outbox>(client, dir.path(), [this] { return scope; });
  }
  void noAnswer(const QString &path) { fake->reply("POST", path, Scripted{.fail = true}); }
  // Queues a write that gets no answer now and `later` when replayed.
  void queue(const QString &path, Scripted later = {200, "{}"}) {
    noAnswer(path);
    fake->reply("POST", path, later);
    ASSERT_FALSE(run(outbox->send(path, kRecords, u"Attendance"_s)));
  }
  Json file() const {
    QFile f(QDir(dir.path()).filePath(u"outbox.json"_s));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray b = f.readAll();
    return Json::parse(b.constData(), b.constData() + b.size());
  }
  void writeFile(const QByteArray &bytes) {
    QFile f(QDir(dir.path()).filePath(u"outbox.json"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  int posts() const { return int(fake->requests.size()); }
};
} // namespace

TEST_F(OutboxTest, RefusalIsThrownAndNothingQueued) {
  outbox->load();
  fake->reply("POST", kAttendance, 422, Json{{"detail", "Date is in the future"}});
  const auto error = run(refusalOf(outbox->send(kAttendance, kRecords, u"Attendance"_s)));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 422);
  EXPECT_EQ(error->message, u"Date is in the future"_s);
  EXPECT_TRUE(outbox->queue().isEmpty());
  // nothing on disk: no file (a start with nothing queued writes none) or an empty list
  const Json onDisk = file();
  EXPECT_TRUE(onDisk.is_null() || onDisk == Json::array()) << onDisk.dump();
}

TEST_F(OutboxTest, ServerErrorAndNoAnswerAreQueuedWithTheLabel) {
  outbox->load();
  fake->reply("POST", u"/a"_s, 503, Json{{"detail", "busy"}});
  noAnswer(u"/b"_s);
  QSignalSpy spy(outbox.get(), &Outbox::changed);
  EXPECT_FALSE(run(outbox->send(u"/a"_s, kRecords, u"Attendance · 1 June"_s)));
  EXPECT_FALSE(run(outbox->send(u"/b"_s, Json{{"data", {{"name", "Asha"}}}}, u"Students · new entry"_s)));
  EXPECT_EQ(spy.count(), 2);
  ASSERT_EQ(outbox->queue().size(), 2);
  const PendingWrite &w = outbox->queue()[0];
  EXPECT_EQ(w.method, u"POST"_s);
  EXPECT_EQ(w.path, u"/a"_s);
  EXPECT_EQ(w.body, kRecords);
  EXPECT_EQ(w.label, u"Attendance · 1 June"_s);
  EXPECT_EQ(w.attempts, 0);
  EXPECT_FALSE(w.lastError);
  EXPECT_EQ(w.queuedAt, Clock::now());
  EXPECT_EQ(w.id, QString::number(Clock::now().toMSecsSinceEpoch() * 1000));
  EXPECT_NE(outbox->queue()[1].id, w.id);

  const Json saved = file();
  ASSERT_EQ(saved.size(), 2u);
  const Json &first = saved[0];
  for (const char *key : {"id", "method", "path", "body", "label", "queuedAt", "attempts", "lastError"})
    EXPECT_TRUE(first.contains(key)) << key;
  EXPECT_TRUE(first["lastError"].is_null());
  EXPECT_EQ(first["queuedAt"], "2026-06-01T10:00:00.000");
  EXPECT_EQ(first["schoolId"], "school-1");
}

// A 2xx that is not the service's reply (a captive portal's page) is not a delivery: the write
// waits, and every attempt carries the one idempotency key made for it.
TEST_F(OutboxTest, PortalPageIsNotADelivery) {
  outbox->load();
  const QByteArray portal = "<html><body>Sign in to the Wi-Fi</body></html>";
  fake->replyText("POST", kAttendance, 200, portal);
  fake->replyText("POST", kAttendance, 200, portal);
  fake->reply("POST", kAttendance, 201, Json{{"saved", 1}});
  EXPECT_FALSE(run(outbox->send(kAttendance, kRecords, u"Attendance"_s)));
  ASSERT_EQ(outbox->waiting().size(), 1);
  run(outbox->flush());
  ASSERT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(outbox->queue()[0].attempts, 1);
  EXPECT_EQ(outbox->queue()[0].lastError, u"The server sent a reply that could not be read."_s);
  run(outbox->flush());
  EXPECT_TRUE(outbox->queue().isEmpty());
  ASSERT_EQ(posts(), 3);
  const QByteArray key = fake->requests[0].header("Idempotency-Key");
  EXPECT_EQ(key.size(), 36);
  for (const auto &r : fake->requests) EXPECT_EQ(r.header("Idempotency-Key"), key);

  // each write has its own key, kept in the file
  queue(u"/a"_s);
  queue(u"/b"_s);
  EXPECT_NE(outbox->queue()[0].key, outbox->queue()[1].key);
  EXPECT_EQ(file()[0]["idempotencyKey"], ss(outbox->queue()[0].key));
}

// A write to a path with no older write pending that fails with a refusal or is stuck holds back
// the writes behind it to the same path only; no answer or a server error ends the replay.
TEST_F(OutboxTest, AHeldWriteHoldsBackOnlyItsPath) {
  writeFile(R"([{"id":"1","method":"POST","path":"/stuck","body":{},"attempts":5,"userId":"u1","schoolId":"school-1","role":"teacher"},
                {"id":"2","method":"POST","path":"/stuck","body":{},"attempts":0,"userId":"u1","schoolId":"school-1","role":"teacher"},
                {"id":"3","method":"POST","path":"/refused","body":{},"attempts":0,"userId":"u1","schoolId":"school-1","role":"teacher"},
                {"id":"4","method":"POST","path":"/refused","body":{},"attempts":0,"userId":"u1","schoolId":"school-1","role":"teacher"},
                {"id":"5","method":"POST","path":"/free","body":{},"attempts":0,"userId":"u1","schoolId":"school-1","role":"teacher"}])");
  outbox->load();
  fake->reply("POST", u"/refused"_s, 422, Json{{"detail", "Date is in the future"}});
  fake->reply("POST", u"/free"_s, 200, Json::object());
  run(outbox->flush());
  EXPECT_EQ(fake->count("POST", u"/stuck"_s), 0);
  EXPECT_EQ(fake->count("POST", u"/refused"_s), 1);
  EXPECT_EQ(fake->count("POST", u"/free"_s), 1);
  QStringList left;
  for (const auto &w : outbox->queue()) left << w.id;
  EXPECT_EQ(left, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
  EXPECT_EQ(outbox->queue()[2].attempts, 1);
  EXPECT_EQ(outbox->queue()[3].attempts, 0);
}

TEST_F(OutboxTest, ReplayStopsAtTheFirstFailure) {
  outbox->load();
  queue(u"/one"_s);
  queue(u"/two"_s, {500, R"({"detail":"Database down"})"});
  queue(u"/three"_s);
  QSignalSpy spy(outbox.get(), &Outbox::changed);
  run(outbox->flush());

  ASSERT_EQ(outbox->queue().size(), 2);
  EXPECT_EQ(outbox->queue()[0].path, u"/two"_s);
  EXPECT_EQ(outbox->queue()[0].attempts, 1);
  EXPECT_EQ(outbox->queue()[0].lastError, u"Database down"_s);
  EXPECT_EQ(outbox->queue()[1].attempts, 0);
  EXPECT_EQ(fake->count("POST", u"/three"_s), 1); // only the first send
  EXPECT_FALSE(outbox->flushing());
  EXPECT_EQ(spy.count(), 4); // start, sent, failed, end
  EXPECT_EQ(file()[0]["attempts"], 1);
}

TEST_F(OutboxTest, StuckWriteBlocksUntilDiscarded) {
  writeFile(R"([{"id":"1","method":"POST","path":"/stuck","body":{},"label":"Old","queuedAt":"2026-05-01T09:00:00",
                 "attempts":5,"lastError":"Database down","userId":"u1","schoolId":"school-1","role":"teacher"},
                {"id":"2","method":"POST","path":"/stuck","body":{},"label":"New","queuedAt":"2026-05-01T09:01:00",
                 "attempts":0,"lastError":null,"userId":"u1","schoolId":"school-1","role":"teacher"}])");
  outbox->load();
  run(outbox->flush());
  EXPECT_EQ(posts(), 0);
  ASSERT_EQ(outbox->stuck().size(), 1);
  EXPECT_EQ(outbox->stuck()[0].id, u"1"_s);

  scope.schoolId = u"school-2"_s;
  EXPECT_FALSE(outbox->discard(u"1"_s)); // not this session's to drop
  scope.schoolId = u"school-1"_s;
  EXPECT_TRUE(outbox->discard(u"1"_s));
  EXPECT_EQ(file().size(), 1u);
  fake->reply("POST", u"/stuck"_s, 200, Json::object());
  run(outbox->flush());
  EXPECT_EQ(fake->count("POST", u"/stuck"_s), 1);
  EXPECT_TRUE(outbox->queue().isEmpty());
}

TEST_F(OutboxTest, DeleteIsRefusedOnReplay) {
  writeFile(R"([{"id":"1","method":"DELETE","path":"/api/erp/students/4","body":null,"attempts":0,
                 "userId":"u1","schoolId":"school-1","role":"teacher"}])");
  outbox->load();
  run(outbox->flush());
  EXPECT_EQ(posts(), 0);
  ASSERT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(outbox->queue()[0].attempts, 1);
  EXPECT_EQ(outbox->queue()[0].lastError, u"Outbox does not replay DELETE"_s);
  EXPECT_EQ(outbox->queue()[0].label, u"/api/erp/students/4"_s); // no label: the path
  EXPECT_EQ(outbox->queue()[0].queuedAt, Clock::now());           // no time: when loaded
}

TEST_F(OutboxTest, SurvivesARestartAndStaysWithItsSchool) {
  outbox->load();
  queue(kAttendance);
  const PendingWrite before = outbox->queue()[0];

  outbox = make();
  outbox->load();
  ASSERT_EQ(outbox->queue().size(), 1);
  const PendingWrite &after = outbox->queue()[0];
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.path, before.path);
  EXPECT_EQ(after.body, before.body);
  EXPECT_EQ(after.label, before.label);
  EXPECT_EQ(after.queuedAt, before.queuedAt);
  EXPECT_EQ(after.scope, before.scope);

  // Someone else signed in: the write is not theirs to send.
  for (auto other : {OutboxScope{u"u1"_s, u"school-2"_s, u"teacher"_s}, OutboxScope{u"u2"_s, u"school-1"_s, u"teacher"_s},
                     OutboxScope{u"u1"_s, u"school-1"_s, u"principal"_s}, OutboxScope{}}) {
    scope = other;
    run(outbox->flush());
    EXPECT_TRUE(outbox->waiting().isEmpty());
  }
  EXPECT_EQ(fake->count("POST", kAttendance), 1);
  EXPECT_EQ(outbox->queue().size(), 1);

  scope = before.scope;
  ASSERT_EQ(outbox->waiting().size(), 1);
  run(outbox->flush());
  EXPECT_EQ(fake->count("POST", kAttendance), 2);
  EXPECT_TRUE(outbox->queue().isEmpty());
}

TEST_F(OutboxTest, ReplayStopsWhenTheSessionChanges) {
  outbox->load();
  queue(u"/one"_s);
  queue(u"/two"_s);
  QObject::connect(outbox.get(), &Outbox::changed, outbox.get(), [this] {
    if (outbox->queue().size() == 1) scope.schoolId = u"school-2"_s;
  });
  run(outbox->flush());
  EXPECT_EQ(fake->count("POST", u"/two"_s), 1); // the original send only
  EXPECT_EQ(outbox->queue().size(), 1);
}

TEST_F(OutboxTest, WritesQueuedBeforeLoadingAreKeptBehindTheFile) {
  writeFile(R"([{"id":"1","method":"POST","path":"/old","body":{"n":1},"label":"Old","queuedAt":"2026-05-01T09:00:00.5",
                 "attempts":2.7,"lastError":"timeout","userId":"u1","schoolId":"school-1","role":"teacher"}])");
  queue(u"/new"_s);
  EXPECT_EQ(file().size(), 1u); // the file is not overwritten before it has been read
  outbox->load();
  ASSERT_EQ(outbox->queue().size(), 2);
  EXPECT_EQ(outbox->queue()[0].path, u"/old"_s);
  EXPECT_EQ(outbox->queue()[0].attempts, 2);
  EXPECT_EQ(outbox->queue()[0].queuedAt, QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0, 500)));
  EXPECT_EQ(outbox->queue()[1].path, u"/new"_s);
  EXPECT_EQ(file().size(), 2u);
  EXPECT_EQ(file()[1]["path"], "/new");
}

TEST_F(OutboxTest, UnreadableFileIsKeptAsideAndReported) {
  writeFile("[{\"id\":\"1\",\"path\":\"/good\"},\"junk\",{\"method\":\"POST\"}]");
  QSignalSpy spy(outbox.get(), &Outbox::changed);
  outbox->load();
  ASSERT_TRUE(outbox->problem());
  EXPECT_TRUE(outbox->problem()->startsWith(u"Saved changes could not be read; they were kept in "_s))
      << outbox->problem()->toStdString();
  ASSERT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(outbox->queue()[0].path, u"/good"_s);
  const QStringList aside = QDir(dir.path()).entryList({u"outbox-unreadable-*.json"_s});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(QDir(dir.path()).filePath(aside[0]));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll().contains("junk"));
  EXPECT_TRUE(outbox->problem()->contains(aside[0]));
  EXPECT_EQ(file().size(), 1u);
  spy.clear();
  outbox->acknowledgeProblem(); // shown once: gone when seen
  EXPECT_FALSE(outbox->problem());
  EXPECT_EQ(spy.count(), 1);

  outbox = make();
  writeFile("{ not json");
  queue(u"/meanwhile"_s);
  outbox->load();
  ASSERT_TRUE(outbox->problem());
  EXPECT_EQ(QDir(dir.path()).entryList({u"outbox-unreadable-*.json"_s}).size(), 2);
  EXPECT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(file()[0]["path"], "/meanwhile");
}

// A later write to a queued path waits behind the older one, and the replay starts at once: when
// the network answers, both go in order without a tap on the banner.
TEST_F(OutboxTest, NewWriteToAQueuedPathWaitsBehindItAndStartsTheReplay) {
  outbox->load();
  queue(kAttendance);
  EXPECT_FALSE(run(outbox->send(kAttendance, Json{{"records", Json::array()}}, u"Attendance again"_s)));
  settle();
  EXPECT_TRUE(outbox->queue().isEmpty());
  ASSERT_EQ(posts(), 3);
  EXPECT_EQ(FakeTransport::bodyOf(fake->requests[1]), kRecords); // the older write first
  EXPECT_EQ(FakeTransport::bodyOf(fake->requests[2]), (Json{{"records", Json::array()}}));

  // a write to another path that goes through starts the replay of those waiting
  queue(u"/waiting"_s);
  fake->reply("POST", u"/other"_s, 200, Json::object());
  EXPECT_TRUE(run(outbox->send(u"/other"_s, kRecords, u"Other"_s)));
  settle();
  EXPECT_EQ(fake->count("POST", u"/waiting"_s), 2);
  EXPECT_TRUE(outbox->queue().isEmpty());
}

// Answered 401 while someone else signs in, the write stays queued for its owner: neither thrown
// away as a refusal nor counted as a failed attempt.
TEST_F(OutboxTest, UnauthorisedWhileTheUserChangesWaitsForItsOwner) {
  outbox->load();
  const OutboxScope owner = scope;
  fake->handler = [this](const HttpRequest &) {
    scope = OutboxScope{u"u2"_s, u"school-1"_s, u"teacher"_s};
    return Scripted{401, "{}"};
  };
  EXPECT_FALSE(run(outbox->send(kAttendance, kRecords, u"Attendance"_s)));
  ASSERT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(outbox->queue()[0].scope, owner);
  EXPECT_TRUE(outbox->waiting().isEmpty());

  scope = owner;
  run(outbox->flush());
  EXPECT_EQ(posts(), 2);
  ASSERT_EQ(outbox->queue().size(), 1);
  EXPECT_EQ(outbox->queue()[0].attempts, 0);
}

// A save that fails keeps the good file as it was and tells the caller the write was not kept;
// nothing is reported waiting that a restart would not find.
TEST_F(OutboxTest, FailedSaveKeepsTheFileAndRefusesTheWrite) {
  outbox->load();
  queue(u"/first"_s);
  const Json before = file();
  struct Case {
    const char *name;
    std::function<void()> spoil, mend;
  };
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const QString target = QDir(dir.path()).filePath(u"outbox.json"_s);
  const Case cases[] = {
      {"file too large",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = old;
         small.rlim_cur = 1024;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &old); }},
      {"cannot be replaced",
       [&] {
         QFile::rename(target, target + u".keep"_s);
         QDir().mkdir(target);
       },
       [&] {
         QDir().rmdir(target);
         QFile::rename(target + u".keep"_s, target);
       }},
  };
  for (const Case &c : cases) {
    noAnswer(u"/second"_s);
    c.spoil();
    const auto error = run(refusalOf(outbox->send(u"/second"_s, Json{{"text", std::string(4000, 'x')}}, u"Big"_s)));
    c.mend();
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->message, Outbox::notKept) << c.name;
    EXPECT_EQ(outbox->queue().size(), 1) << c.name;
    EXPECT_EQ(file(), before) << c.name;
    EXPECT_EQ(QDir(dir.path()).entryList({u"outbox.json.*"_s}, QDir::Files | QDir::Hidden), QStringList()) << c.name;
  }
}

// The queue holds pupils' data: the folder and file are the user's only. A temporary file left
// by a run that ended mid-save is removed at start.
TEST_F(OutboxTest, FileIsPrivateAndLeftoversAreRemoved) {
  const QString folder = QDir(dir.path()).filePath(u"data"_s);
  // a folder that was there before, open to everyone, is closed too
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
  outbox = std::make_unique<Outbox>(client, folder, [this] { return scope; });
  outbox->load();
  queue(kAttendance);
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(folder) & others, 0);
  EXPECT_EQ(QFile::permissions(QDir(folder).filePath(u"outbox.json"_s)) & others, 0);
  EXPECT_EQ(QFile::permissions(QDir(folder).filePath(u"outbox.json"_s)) & QFileDevice::ExeOwner, 0);

  QFile leftover(QDir(folder).filePath(u"outbox.json.Ab12Cd"_s));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  outbox = std::make_unique<Outbox>(client, folder, [this] { return scope; });
  outbox->load();
  EXPECT_FALSE(leftover.exists());
  EXPECT_EQ(outbox->queue().size(), 1);
}

// A start that changes nothing leaves the file as it is (no write and sync on every start);
// one that fills in what an entry lacked stores it.
TEST_F(OutboxTest, LoadRewritesTheFileOnlyWhenItsQueueChanged) {
  outbox->load();
  queue(kAttendance);
  const QByteArray spaced = QByteArray::fromStdString(file().dump(2));
  writeFile(spaced);
  outbox = make();
  outbox->load();
  QFile f(QDir(dir.path()).filePath(u"outbox.json"_s));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), spaced);
  ASSERT_EQ(outbox->queue().size(), 1);

  writeFile(R"([{"id":"7","method":"POST","path":"/old","body":{},"label":"Old","attempts":0}])");
  outbox = make();
  outbox->load();
  ASSERT_EQ(outbox->queue().size(), 1);
  const Json stored = file();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(QString::fromStdString(stored[0].value("idempotencyKey", std::string())), outbox->queue()[0].key);
  EXPECT_FALSE(outbox->queue()[0].key.isEmpty());
}
