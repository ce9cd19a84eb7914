#pragma once
// Waiting for a signal of an object whose owner may go first. The wait resumes from the event
// loop when `source` emits its end signal. When `owner` is destroyed first, the cut action runs
// (a reply is aborted) and the waiting coroutine resumes at once, inside that destruction, so it
// ends and frees its frame even when no event loop turns again; a source deleted under the wait
// ends it too.
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class OwnedWait {
public:
  // `done` is the source's end signal; `ready` says that it has already come. Queued by default,
  // as an end signal is usually awaited: the code after the wait never runs inside the source's
  // own signal (a timer's, already sent from the loop, may resume directly).
  template <typename Source, typename Signal>
  OwnedWait(Source *source, Signal done, const QObject *owner, std::function<void()> onCut = {}, bool ready = false,
            Qt::ConnectionType type = Qt::QueuedConnection)
      : source_(source), owner_(owner), ready_(ready || !source), onCut_(std::move(onCut)) {
    if (source) listen_ = [source, done, type](const std::shared_ptr<State> &state) {
      return QObject::connect(source, done, source, [state] { state->resume(); }, type);
    };
  }
  bool await_ready() const noexcept { return ready_; }
  void await_suspend(std::coroutine_handle<> waiting);
  // false when the wait was cut: the owner went away or the source was deleted
  bool await_resume() const noexcept { return !state_ || !state_->cut; }

private:
  struct State {
    std::coroutine_handle<> waiting;
    bool resumed = false;
    bool cut = false;
    std::vector<QMetaObject::Connection> links;
    void resume();
  };
  QPointer<QObject> source_;
  QPointer<const QObject> owner_;
  bool ready_;
  std::function<void()> onCut_;
  std::function<QMetaObject::Connection(const std::shared_ptr<State> &)> listen_;
  std::shared_ptr<State> state_;
};

inline void OwnedWait::State::resume() {
  if (resumed) return;
  resumed = true;
  for (const auto &link : links) QObject::disconnect(link);
  links.clear();
  waiting.resume();
}

inline void OwnedWait::await_suspend(std::coroutine_handle<> waiting) {
  state_ = std::make_shared<State>();
  state_->waiting = waiting;
  QObject *source = source_.data();
  state_->links.push_back(listen_(state_));
  state_->links.push_back(QObject::connect(source, &QObject::destroyed, [state = state_] {
    state->cut = true;
    state->resume();
  }));
  if (const QObject *owner = owner_.data()) {
    state_->links.push_back(QObject::connect(owner, &QObject::destroyed, source, [state = state_, cut = onCut_] {
      state->cut = true;
      for (const auto &link : state->links) QObject::disconnect(link);
      if (cut) cut();
      state->resume();
    }));
  }
}

// Waiting for a network reply: cut by its owner, the reply is aborted.
class ReplyEnd : public OwnedWait {
public:
  ReplyEnd(QNetworkReply *reply, const QObject *owner)
      : OwnedWait(reply, &QNetworkReply::finished, owner, [r = QPointer<QNetworkReply>(reply)] {
          if (r) r->abort();
        }, !reply || reply->isFinished()) {}
};

// A pause that ends early, as false, when `owner` is destroyed during it (the screen that waits
// went away), so its frame is freed then.
inline QCoro::Task<bool> pauseFor(std::chrono::milliseconds time, const QObject *owner) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(time);
  const bool reached = co_await OwnedWait(&timer, &QTimer::timeout, owner, {}, false, Qt::DirectConnection);
  co_return reached;
}

} // namespace kavrel
