#pragma once
// A board kept on the device between runs: one JSON document in one file of the
// application-support folder, written at most once per quiet spell and always whole.
#include "core/values/json.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class BoardStore : public QObject {
  Q_OBJECT
public:
  // A one-shot timer; starting it again replaces the pending run.
  struct Timer {
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds after, std::function<void()> run) = 0;
    virtual void stop() = 0;
  };
  // The folder the file lives in; nothing when the platform has none to give.
  using Folder = std::function<std::optional<QString>()>;

  static constexpr std::chrono::milliseconds debounce{600};

  // Without a folder, the application-support folder; without a timer, a Qt timer.
  explicit BoardStore(QString fileName, Folder folder = {}, std::unique_ptr<Timer> timer = {});
  // Writes what is still pending.
  ~BoardStore() override;

  const QString &fileName() const { return fileName_; }
  // The stored document (the value still waiting to be written, if any), or null when there is
  // none or it cannot be read.
  QCoro::Task<Json> read();
  // Remembers the value and writes it once no other write has come for `debounce`.
  void write(Json value);
  // Writes the pending value now; done once the file holds it (or the write failed).
  QCoro::Task<void> flush();
  // The same, at once; false only when a pending value could not be written.
  bool flushNow();
  bool hasPending() const { return pending_.has_value(); }
  // Forgets the board: the pending value and the file (at sign-out, so the next person on this
  // computer starts with an empty board).
  void clear();

private:
  std::optional<QString> path();
  void hookQuit();

  QString fileName_;
  Folder folder_;
  std::unique_ptr<Timer> timer_;
  std::optional<QString> path_;
  std::optional<Json> pending_;
  bool quitHooked_ = false;
};

// The smart board's store, "smart-board.json"; made on first use and written out at quit.
BoardStore &boardStore();
// The AI teacher's store, "ai-teacher-board.json".
BoardStore &aiTeacherBoardStore();

} // namespace kavrel
