#pragma once
// Plays one AI lesson: step by step it has the layout compile the step, hands the items to the
// screen's drawing callback and narrates the spoken text alongside (speech audio, or a silent
// pause as long as reading it takes). It waits for steps still streaming in, fetches the next
// step's audio ahead (each step's audio at most once), and pauses, resumes, stops for good and
// says a step again.
#include "core/content/lesson_layout.h"
#include "core/content/lesson_script.h"

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class AudioPlayback;
}

namespace kavrel::smart_board {

using namespace std::chrono_literals;

class LessonPlayer : public QObject {
  Q_OBJECT
public:
  using Speak = std::function<QCoro::Task<std::optional<QByteArray>>(QString text)>;
  using Draw = std::function<QCoro::Task<void>(LessonDrawn item, std::function<bool()> stopped)>;
  using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  struct Args {
    std::shared_ptr<LessonScript> script;
    std::shared_ptr<LessonLayout> layout; // kept while the player lives
    Speak speak;
    Draw draw;
    std::function<void(int)> onStep;
    std::function<void(bool)> onWaiting;
    Sleep sleep = {};               // a real timer when none
    AudioPlayback *audio = nullptr; // the platform's when none
  };

  explicit LessonPlayer(Args args, QObject *parent = nullptr);

  QCoro::Task<void> play();
  void pause();
  void resume();
  void stop();
  QCoro::Task<void> dispose();
  QCoro::Task<void> replayStep();

  bool paused() const { return paused_; }
  bool stopped() const { return stopped_; }
  int current() const { return current_; }
  // Words x 330 ms, within 900 ms .. 12 s.
  static std::chrono::milliseconds readingTime(const QString &say);

Q_SIGNALS:
  // Something a wait may be looking for changed: resumed, stopped, audio arrived or ended.
  void wake();

private:
  struct Audio {
    bool done = false;
    std::optional<QByteArray> bytes;
  };
  QCoro::Task<bool> arrived(int i);
  std::shared_ptr<Audio> audioFor(int i);
  QCoro::Task<void> fetch(std::shared_ptr<Audio> entry, QString text);
  QCoro::Task<std::optional<QByteArray>> audioOf(int i);
  QCoro::Task<void> narrate(int i, std::optional<QByteArray> bytes);
  QCoro::Task<void> drawAll(std::vector<LessonDrawn> items);
  QCoro::Task<void> readingPause(QString say);
  QCoro::Task<void> whilePaused();
  void startAudio(QByteArray bytes);
  QCoro::Task<void> runAudio(QByteArray bytes, int token);
  AudioPlayback *output();

  Args args_;
  bool stopped_ = false;
  bool paused_ = false;
  int current_ = -1;
  std::map<int, std::shared_ptr<Audio>> audioCache_;
  // the narration under way: which playback counts and whether it has ended
  int audioToken_ = 0;
  bool audioDone_ = true;
  std::optional<QByteArray> narrating_; // bytes of the step being narrated, replayed on resume
  bool restartOnResume_ = false;
};

} // namespace kavrel::smart_board
