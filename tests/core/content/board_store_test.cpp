/*
 * Checks a store that keeps the latest JSON value in memory and puts it in a file after a delay. A
 * write starts the timer; the value then reaches the disk when the timer fires, on a flush, when
 * the application quits or when the store is destroyed. The tests use a hand-driven timer and a
 * temporary folder, so nothing waits for real time. The later tests cover access rights, damaged
 * files, a missing folder and a write that fails half-way.
 */
#include "core/content/board_store.h"

#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace kavrel;
using namespace std::chrono_literals;

namespace {

// Fires only when the test says so.
struct ManualTimer final : BoardStore::Timer {
  struct State {
    std::function<void()> run;
    std::chrono::milliseconds after{};
    int starts = 0;
  };
  // Shared because the store takes over the timer itself, while the test still has to look at the
  // callback and run it.
  std::shared_ptr<State> state = std::make_shared<State>();
  void start(std::chrono::milliseconds after, std::function<void()> run) override {
    state->after = after;
    state->run = std::move(run);
    ++state->starts;
  }
  // An empty callback is how the tests recognise a timer that is not running.
  void stop() override { state->run = nullptr; }
};

class BoardStoreTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::shared_ptr<ManualTimer::State> timer;
  std::optional<QString> folder;
  int asked = 0;

  void SetUp() override { folder = dir.path(); }
  // The state is picked up before the timer is moved into the store. The folder is looked up
  // through the fixture at each call, so a test can change it later, and the store must not
  // outlive the fixture.
  std::unique_ptr<BoardStore> store() {
    auto t = std::make_unique<ManualTimer>();
    timer = t->state;
    return std::make_unique<BoardStore>(u"smart-board.json"_s, [this] { ++asked; return folder; }, std::move(t));
  }
  QString filePath() const { return dir.filePath(u"smart-board.json"_s); }
  QByteArray fileBytes() const {
    QFile f(filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void putFile(const QByteArray &bytes) const {
    QFile f(filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void fire() const {
    ASSERT_TRUE(timer->run);
    // The callback is taken out before it runs, so the timer already counts as idle, and a start
    // made during the run is not wiped afterwards.
    auto run = std::exchange(timer->run, nullptr);
    run();
  }
};

} // namespace

TEST_F(BoardStoreTest, ABurstOfWritesWritesTheLastValueOnce) {
  auto s = store();
  s->write(Json{{"n", 1}});
  s->write(Json{{"n", 2}});
  s->write(Json{{"n", 3}});
  EXPECT_EQ(timer->after, 600ms);
  // Every write starts the wait anew, so three writes mean three starts but a single file write.
  EXPECT_EQ(timer->starts, 3);
  EXPECT_FALSE(QFile::exists(filePath()));
  fire();
  EXPECT_EQ(fileBytes(), QByteArray(R"({"n":3})"));
  EXPECT_EQ(test::run(s->read()), (Json{{"n", 3}}));
}

TEST_F(BoardStoreTest, FlushWritesAtOnceAndCancelsTheTimer) {
  auto s = store();
  // Flushing with nothing pending must not create a file.
  test::run(s->flush());
  EXPECT_FALSE(QFile::exists(filePath()));
  s->write(Json{{"pages", Json::array()}});
  test::run(s->flush());
  EXPECT_EQ(fileBytes(), QByteArray(R"({"pages":[]})"));
  EXPECT_FALSE(timer->run);
  EXPECT_FALSE(s->hasPending());
}

// A board is one person's: only its owner may read it, in a folder only its owner may list.
TEST_F(BoardStoreTest, TheFileIsTheOwnersOnlyAndClearForgetsIt) {
  constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // The folder is first opened to group and others. A temporary folder is private from the start
  // on Unix, so without this the check below would pass even if the store did nothing.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
  auto s = store();
  s->write(Json{{"n", 1}});
  test::run(s->flush());
  ASSERT_TRUE(QFile::exists(filePath()));
  // Qt also reports the rights of the current user as separate flags. The mask leaves those out of
  // the comparison.
  EXPECT_EQ(QFile::permissions(filePath()) & (owner | others), owner);
  EXPECT_EQ(QFile::permissions(dir.path()) & others, QFileDevice::Permissions());

  // A value is left waiting on purpose: clear has to drop it and stop the timer, or it would bring
  // the file back.
  s->write(Json{{"n", 2}});
  s->clear();
  EXPECT_FALSE(s->hasPending());
  EXPECT_FALSE(timer->run);
  EXPECT_FALSE(QFile::exists(filePath()));
  EXPECT_TRUE(test::run(s->read()).is_null());
}

// A screen reopened before the wait is over reads what it last wrote, not the older file.
TEST_F(BoardStoreTest, AReadDuringTheWaitGivesThePendingValue) {
  auto s = store();
  s->write(Json{{"n", 1}});
  test::run(s->flush());
  s->write(Json{{"n", 2}});
  EXPECT_EQ(test::run(s->read()), (Json{{"n", 2}}));
  EXPECT_EQ(fileBytes(), QByteArray(R"({"n":1})"));
  EXPECT_TRUE(s->hasPending()); // reading does not take the write's place
  fire();
  EXPECT_EQ(fileBytes(), QByteArray(R"({"n":2})"));
}

TEST_F(BoardStoreTest, UnreadableFilesReadAsNothing) {
  auto s = store();
  EXPECT_TRUE(test::run(s->read()).is_null());
  // An empty file, cut-off JSON and plain text all read as null, just like a missing file.
  for (const QByteArray &bad : {QByteArray(), QByteArray("{\"pages\":"), QByteArray("not json")}) {
    putFile(bad);
    EXPECT_TRUE(test::run(s->read()).is_null()) << bad.constData();
  }
}

TEST_F(BoardStoreTest, WithoutAFolderNothingIsKeptAndTheFolderIsAskedAgain) {
  folder.reset();
  auto s = store();
  EXPECT_TRUE(test::run(s->read()).is_null());
  s->write(Json{{"n", 1}});
  EXPECT_FALSE(s->flushNow());
  // The value is dropped when there is nowhere to put it, so {"n":1} does not turn up once a
  // folder exists.
  EXPECT_FALSE(s->hasPending());
  folder = dir.path();
  s->write(Json{{"n", 2}});
  EXPECT_TRUE(s->flushNow());
  EXPECT_EQ(fileBytes(), QByteArray(R"({"n":2})"));
  // A failed lookup is not remembered, so the folder is asked for again until one is found.
  EXPECT_EQ(asked, 3);
  test::run(s->read());
  EXPECT_EQ(asked, 3); // found once, kept
}

TEST_F(BoardStoreTest, PendingChangesAreWrittenAtQuitAndOnClose) {
  {
    auto s = store();
    s->write(Json{{"n", 1}});
    // The direct connection runs the handlers before the call returns, so the file can be checked
    // on the next line. The second write is left for the destructor at the end of the block.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(fileBytes(), QByteArray(R"({"n":1})"));
    s->write(Json{{"n", 2}});
  }
  EXPECT_EQ(fileBytes(), QByteArray(R"({"n":2})"));
}

#ifdef Q_OS_LINUX
// A write cut off half-way (here by the file size limit) leaves the board written before it whole.
TEST_F(BoardStoreTest, AnInterruptedWriteLeavesTheOldFileWhole) {
  auto s = store();
  s->write(Json{{"n", 1}});
  ASSERT_TRUE(s->flushNow());
  const QByteArray before = fileBytes();

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process. Ignored, it lets the oversized write fail with an
  // error the store can report.
  auto *previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without special rights. The 64 KiB
  // text is well above these 4096 bytes.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  s->write(Json{{"text", std::string(64 * 1024, 'x')}});
  const bool written = s->flushNow();
  // The limit is lifted before any check, so that it cannot cut off output written by the test run
  // itself.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(fileBytes(), before);
  // No half-written temporary file may stay beside the board.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"smart-board.json"_s});
}
#endif
