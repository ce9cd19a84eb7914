// The lesson player on a virtual clock: reading-time pauses, waiting for streamed steps,
// stopping a wait, pausing the drawing, narration fetched once per step (with the next one
// fetched ahead) and said again, and the calls that must do nothing.
#include "features/smart_board/lesson_player.h"

#include "platform/plugins.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorotimer.h>

namespace kavrel::smart_board {
namespace {

using test::settle;

// Plays until stopped; tells how often it was asked.
struct HeldAudio : AudioPlayback {
  QCoro::Task<void> play(QByteArray bytes, QString mime) override {
    played.push_back({bytes, mime});
    // Each play remembers its own number, because the counter moves on when a replay starts;
    // ending one play must not end another.
    const int mine = ++plays;
    while (!stopped.contains(mine) && !finished.contains(mine)) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }
  // Marks only the latest play. Before the first play this stores 0, a number no play ever gets.
  void stop() override { stopped.insert(plays); }
  std::vector<std::pair<QByteArray, QString>> played;
  QSet<int> stopped, finished;
  int plays = 0;
};

// Sleeping adds the asked time to the clock and returns almost at once, so tests check durations
// exactly without waiting for them. The callbacks write into this fixture, and the player holds a
// plain pointer to its audio.
struct Player : ::testing::Test {
  qint64 clock = 0; // virtual milliseconds slept
  std::vector<int> steps;
  std::vector<bool> waits;
  int drawn = 0;
  QStringList spoken;
  HeldAudio audio;

  // The one write operation gives each step something to draw, which the count of draw calls
  // relies on.
  static Json step(const QString &say) {
    return Json{{"say", say.toStdString()}, {"ops", Json::array({Json{{"kind", "write"}, {"text", "x"}}})}};
  }
  // Without a voice, fetching speech gives nothing and the step falls back to its reading time.
  // With one, the audio is the text's own bytes, so a test can tell which step is playing.
  LessonPlayer::Args args(std::shared_ptr<LessonScript> script, bool voice = false) {
    LessonPlayer::Args a;
    a.script = std::move(script);
    // Text is measured as half the font size per character, so the layout needs no real fonts.
    a.layout = std::make_shared<LessonLayout>(40, 40, [](const QString &t, double s) { return t.size() * s * 0.5; });
    a.sleep = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      clock += ms.count();
      // Still hands control to the event loop once, so a test can look at the player between two
      // sleeps.
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
    a.speak = [this, voice](QString text) -> QCoro::Task<std::optional<QByteArray>> {
      spoken << text;
      if (!voice) co_return std::nullopt;
      co_return text.toUtf8();
    };
    a.draw = [this](LessonDrawn, std::function<bool()>) -> QCoro::Task<void> {
      ++drawn;
      co_return;
    };
    a.onStep = [this](int i) { steps.push_back(i); };
    a.onWaiting = [this](bool on) { waits.push_back(on); };
    a.audio = &audio;
    return a;
  }
};

TEST_F(Player, AnEmptyLessonEndsAtOnce) {
  LessonPlayer p(args(LessonScript::fromJson(Json{{"steps", Json::array()}})));
  test::run(p.play());
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(waits.empty());
}

TEST_F(Player, SilentStepsLastTheirReadingTime) {
  struct Case {
    QString say;
    qint64 ms;
  };
  // The times fit 330 ms a word, held between 900 and 12000: ten words give 3300, forty would give
  // 13200 and are cut, and blank text gets the least.
  const Case cases[] = {{u"one two three four five six seven eight nine ten"_s, 3300},
                        {QStringList(40, u"word"_s).join(u' '), 12000},
                        {u"   "_s, 900}};
  for (const Case &c : cases) {
    clock = 0;
    spoken.clear();
    LessonPlayer p(args(LessonScript::fromJson(Json{{"steps", Json::array({step(c.say)})}})));
    test::run(p.play());
    EXPECT_EQ(clock, c.ms + 350) << c.say.left(20).toStdString(); // and the gap after the step
    // Blank text is never sent off to be spoken.
    EXPECT_EQ(spoken.isEmpty(), c.say.trimmed().isEmpty());
  }
  EXPECT_EQ(LessonPlayer::readingTime(u"a b"_s).count(), 900);
}

TEST_F(Player, WaitsForStreamedStepsAndStopEndsTheWait) {
  // The false says that more steps may still come, so the player waits after the last one instead
  // of ending.
  auto script = LessonScript::fromJson(Json{{"steps", Json::array({step(u"first"_s)})}}, false);
  LessonPlayer p(args(script));
  auto playing = p.play();
  // The tries are bounded, so a player that never waits fails the check below instead of hanging
  // the test.
  for (int i = 0; i < 200 && waits.empty(); ++i) settle(1);
  ASSERT_EQ(waits, std::vector<bool>{true});
  script->addStep(LessonStep::fromJson(step(u"second"_s)));
  for (int i = 0; i < 200 && steps.size() < 2; ++i) settle(1);
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  // A new step ends the wait, and each change is reported once: true when the wait starts, false
  // when it is over.
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));
  for (int i = 0; i < 200 && waits.size() < 3; ++i) settle(1);
  ASSERT_EQ(waits.size(), 3u); // waiting for a third step
  p.stop();
  // The script is never completed, so this returns only because stop ended the wait.
  test::run(std::move(playing));
  EXPECT_EQ(waits.back(), false);
  EXPECT_EQ(steps.size(), 2u);
}

TEST_F(Player, PausedDrawingWaitsAndResumeCarriesOn) {
  LessonPlayer p(args(LessonScript::fromJson(Json{{"steps", Json::array({step(u"a"_s), step(u"b"_s)})}})));
  // Paused before playing, so the first step is announced but held before its first draw call.
  p.pause();
  auto playing = p.play();
  for (int i = 0; i < 50; ++i) settle(1);
  EXPECT_EQ(steps, std::vector<int>{0}); // started and compiled, but held
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(clock, 0);
  p.resume();
  test::run(std::move(playing));
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  EXPECT_GT(drawn, 0);

  LessonPlayer done(args(LessonScript::fromJson(Json{{"steps", Json::array()}})));
  done.stop();
  done.pause();
  EXPECT_FALSE(done.paused()); // a stopped player does not pause
  done.resume();
}

TEST_F(Player, FetchesEachStepsAudioOnceAndAheadAndSaysItAgain) {
  LessonPlayer p(args(LessonScript::fromJson(Json{{"steps", Json::array({step(u"one"_s), step(u"two"_s)})}}), true));
  test::run(p.replayStep()); // before any step: nothing
  EXPECT_TRUE(spoken.isEmpty());
  auto playing = p.play();
  for (int i = 0; i < 200 && audio.plays < 1; ++i) settle(1);
  ASSERT_EQ(audio.plays, 1);
  EXPECT_EQ(spoken, (QStringList{u"one"_s, u"two"_s})); // the next step's audio is fetched ahead
  EXPECT_EQ(audio.played[0].second, u"audio/mpeg"_s);
  // Returns while play 2 is still held, so a replay starts the audio without waiting for its end.
  test::run(p.replayStep());
  EXPECT_EQ(audio.plays, 2);
  EXPECT_EQ(spoken.size(), 2); // from the cache
  audio.finished.insert(2); // the replay's end ends the step's narration
  for (int i = 0; i < 200 && audio.plays < 3; ++i) settle(1);
  ASSERT_EQ(audio.plays, 3);
  EXPECT_EQ(audio.played.back().first, QByteArray("two"));
  audio.finished.insert(3);
  test::run(std::move(playing));
  // Two fetches served three plays: the step fetched ahead was not asked for again when its turn
  // came.
  EXPECT_EQ(spoken.size(), 2);
}

} // namespace
} // namespace kavrel::smart_board
