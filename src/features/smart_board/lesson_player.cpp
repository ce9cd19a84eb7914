/*
 * Runs a lesson as one coroutine loop, in which each step waits for its arrival, then for its
 * audio, and is then narrated and drawn side by side. The waits on player state share a single
 * signal, wake, which carries no reason, so each one loops and checks its own condition again.
 * Pause, resume and stop only change flags, control the audio output and, where a wait may now
 * end, emit wake. Code after a co_await checks a QPointer before touching members, as the player
 * may be deleted while it is suspended.
 */
#include "features/smart_board/lesson_player.h"

#include "platform/plugins.h"

#include <QPointer>
#include <QRegularExpression>
#include <qcoro6/qcoro/qcorosignal.h>
#include <qcoro6/qcoro/qcorotimer.h>
#include <utility>

namespace kavrel::smart_board {

namespace {

QCoro::Task<void> realSleep(std::chrono::milliseconds ms) { co_await QCoro::sleepFor(ms); }

} // namespace

LessonPlayer::LessonPlayer(Args args, QObject *parent) : QObject(parent), args_(std::move(args)) {
  // Filled in once here, so later code can call sleep without checking it.
  if (!args_.sleep) args_.sleep = realSleep;
  // a step streaming in (or the stream ending) wakes the arrival wait
  if (args_.script) connect(args_.script.get(), &LessonScript::changed, this, &LessonPlayer::wake);
}

std::chrono::milliseconds LessonPlayer::readingTime(const QString &say) {
  static const QRegularExpression space(u"\\s+"_s);
  const qsizetype words = say.split(space, Qt::SkipEmptyParts).size();
  // Ten words give 3300 ms; two words would give 660 and are raised to 900; forty would give 13200
  // and are cut to 12000. Empty text gives 900.
  return std::chrono::milliseconds(std::clamp<qint64>(qint64(words) * 330, 900, 12000));
}

AudioPlayback *LessonPlayer::output() { return args_.audio ? args_.audio : Plugins::audio(); }

QCoro::Task<void> LessonPlayer::play() {
  QPointer self(this);
  for (int i = 0; !stopped_; ++i) {
    auto arrivedCall = arrived(i);
    const bool there = co_await std::move(arrivedCall);
    if (!self || !there) break;
    current_ = i;
    if (args_.onStep) args_.onStep(i);
    std::vector<LessonDrawn> items = args_.layout ? args_.layout->compile(args_.script->steps()[size_t(i)]) : std::vector<LessonDrawn>{};
    auto audioOfCall = audioOf(i);
    std::optional<QByteArray> bytes = co_await std::move(audioOfCall);
    if (!self) co_return;
    // Starts the next step's fetch while this one plays; the result is left in the cache, where
    // audioOf() finds it. A step that has not streamed in yet is fetched when its turn comes.
    if (size_t(i + 1) < args_.script->steps().size() && !stopped_) audioFor(i + 1);
    if (stopped_) break;
    // Both tasks start running when they are called, so speech and drawing overlap, and awaiting
    // them in turn ends with the slower one. With 4 s of speech and 6 s of drawing the step lasts
    // 6 s.
    auto narration = narrate(i, std::move(bytes));
    auto drawing = drawAll(std::move(items));
    co_await std::move(narration);
    co_await std::move(drawing);
    if (!self) co_return;
    auto whilePausedCall = whilePaused();
    co_await std::move(whilePausedCall);
    if (!self) co_return;
    if (!stopped_) co_await args_.sleep(350ms);
    if (!self) co_return;
  }
}

// Gives true once step i exists and false when the script is complete without it, or when the
// player is stopped or deleted during the wait. onWaiting is called only if there really is
// something to wait for.
QCoro::Task<bool> LessonPlayer::arrived(int i) {
  if (size_t(i) < args_.script->steps().size()) co_return true;
  if (args_.script->complete()) co_return false;
  QPointer self(this);
  if (args_.onWaiting) args_.onWaiting(true);
  while (self && !stopped_ && size_t(i) >= args_.script->steps().size() && !args_.script->complete())
    co_await qCoro(this, &LessonPlayer::wake);
  if (!self) co_return false;
  if (args_.onWaiting) args_.onWaiting(false);
  co_return !stopped_ && size_t(i) < args_.script->steps().size();
}

std::shared_ptr<LessonPlayer::Audio> LessonPlayer::audioFor(int i) {
  if (i < 0 || size_t(i) >= args_.script->steps().size()) return nullptr;
  auto it = audioCache_.find(i);
  if (it != audioCache_.end()) return it->second;
  auto entry = std::make_shared<Audio>();
  // The entry is cached before its fetch ends, so a second caller shares the pending request
  // instead of sending another.
  audioCache_[i] = entry;
  const QString text = args_.script->steps()[size_t(i)].say.trimmed();
  // A step with nothing to say, or a player without speech, is done at once with no bytes, which
  // narrate() turns into a reading pause.
  if (text.isEmpty() || !args_.speak) entry->done = true;
  else fetch(entry, text);
  return entry;
}

QCoro::Task<void> LessonPlayer::fetch(std::shared_ptr<Audio> entry, QString text) {
  QPointer self(this);
  std::optional<QByteArray> got;
  try {
    auto speakCall = args_.speak(text);
    got = co_await std::move(speakCall);
  } catch (...) {
  }
  // A failed fetch and empty audio both become "no bytes". That result is cached as well, so the
  // step is not requested again.
  entry->bytes = got && !got->isEmpty() ? got : std::nullopt;
  // done has to be set before wake, because the waiting loops look at it as soon as they are
  // woken. The shared entry can be written even if the player has gone.
  entry->done = true;
  if (self) Q_EMIT self->wake();
}

QCoro::Task<std::optional<QByteArray>> LessonPlayer::audioOf(int i) {
  const std::shared_ptr<Audio> entry = audioFor(i);
  if (!entry) co_return std::nullopt;
  QPointer self(this);
  while (self && !entry->done) co_await qCoro(this, &LessonPlayer::wake);
  co_return std::as_const(entry->bytes); // a copy: the entry is kept for the next play
}

QCoro::Task<void> LessonPlayer::narrate(int, std::optional<QByteArray> bytes) {
  QPointer self(this);
  if (!bytes) {
    auto readingPauseCall = readingPause(args_.script->steps()[size_t(current_)].say);
    co_await std::move(readingPauseCall);
    co_return;
  }
  // Waits out a pause first, so that no voice starts while the lesson is held.
  auto whilePausedCall = whilePaused();
  co_await std::move(whilePausedCall);
  if (!self || stopped_) co_return;
  narrating_ = bytes;
  startAudio(*bytes);
  while (self && !stopped_ && (!audioDone_ || restartOnResume_)) co_await qCoro(this, &LessonPlayer::wake);
  if (self) narrating_.reset();
}

void LessonPlayer::startAudio(QByteArray bytes) {
  if (!audioDone_)
    if (AudioPlayback *audio = output()) audio->stop(); // one voice at a time
  // The new number makes any earlier playback stale. If playback 1 is cut off by playback 2, the
  // end of 1 no longer matches the token and cannot mark 2 as finished.
  const int token = ++audioToken_;
  audioDone_ = false;
  runAudio(std::move(bytes), token);
}

QCoro::Task<void> LessonPlayer::runAudio(QByteArray bytes, int token) {
  QPointer self(this);
  AudioPlayback *audio = output();
  // With no output, or when playing fails, the audio counts as ended, so the lesson moves on and
  // does not hang.
  if (audio) {
    try {
      auto playCall = audio->play(std::move(bytes), u"audio/mpeg"_s);
      co_await std::move(playCall);
    } catch (...) {
    }
  }
  if (!self || token != audioToken_) co_return; // a replay or a pause took over
  audioDone_ = true;
  Q_EMIT wake();
}

QCoro::Task<void> LessonPlayer::drawAll(std::vector<LessonDrawn> items) {
  QPointer self(this);
  for (LessonDrawn &item : items) {
    auto whilePausedCall = whilePaused();
    co_await std::move(whilePausedCall);
    if (!self || stopped_) co_return;
    if (!args_.draw) continue;
    // The callback can poll this to break off in the middle of an item; it also reports true once
    // the player is deleted.
    auto drawCall = args_.draw(std::move(item), [self] { return !self || self->stopped_; });
    co_await std::move(drawCall);
    if (!self) co_return;
  }
}

QCoro::Task<void> LessonPlayer::readingPause(QString say) {
  QPointer self(this);
  const std::chrono::milliseconds total = readingTime(say);
  std::chrono::milliseconds elapsed{0};
  while (elapsed < total) {
    if (!self || stopped_) co_return;
    auto whilePausedCall = whilePaused();
    co_await std::move(whilePausedCall);
    if (!self || stopped_) co_return;
    // Sleeping in short slices lets a pause or stop take effect within about 100 ms. Only slept
    // slices are counted, so time spent paused does not shorten the reading time.
    co_await args_.sleep(100ms);
    elapsed += 100ms;
  }
}

QCoro::Task<void> LessonPlayer::whilePaused() {
  QPointer self(this);
  while (self && paused_ && !stopped_) co_await qCoro(this, &LessonPlayer::wake);
}

void LessonPlayer::pause() {
  if (paused_ || stopped_) return;
  paused_ = true;
  // the platform's output cannot hold a playback: stop it and say the step again on resume
  if (narrating_ && !audioDone_) {
    restartOnResume_ = true;
    // Makes the stopped playback stale before its end is reported, so narrate() keeps waiting for
    // the restart instead of treating the step as spoken.
    ++audioToken_;
    if (AudioPlayback *audio = output()) audio->stop();
  }
}

void LessonPlayer::resume() {
  if (!paused_) return;
  paused_ = false;
  if (restartOnResume_ && narrating_ && !stopped_) startAudio(*narrating_);
  restartOnResume_ = false;
  Q_EMIT wake();
}

void LessonPlayer::stop() {
  if (stopped_) return;
  // Final: nothing sets this back to false, so a later play() ends without playing a step.
  stopped_ = true;
  restartOnResume_ = false;
  if (!audioDone_)
    if (AudioPlayback *audio = output()) audio->stop();
  Q_EMIT wake();
}

QCoro::Task<void> LessonPlayer::dispose() {
  stop();
  co_return;
}

QCoro::Task<void> LessonPlayer::replayStep() {
  // Before the first step there is nothing to repeat. A step without audio is not repeated either,
  // as there are no bytes to start.
  if (current_ < 0) co_return;
  QPointer self(this);
  auto audioOfCall = audioOf(current_);
  std::optional<QByteArray> bytes = co_await std::move(audioOfCall);
  if (!self || !bytes || stopped_) co_return;
  startAudio(*bytes);
}

} // namespace kavrel::smart_board
