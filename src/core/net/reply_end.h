#pragma once
// Waiting for a network reply whose owner may go first. The wait resumes from the event loop
// when the reply finishes. When `owner` is destroyed first, the reply is aborted and the waiting
// coroutine resumes at once, inside that destruction, so it ends and frees its frame even when
// no event loop turns again; a reply deleted under the wait (its manager went away) ends it too.
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <vector>

namespace kavrel {

class ReplyEnd {
public:
  ReplyEnd(QNetworkReply *reply, const QObject *owner) : reply_(reply), owner_(owner) {}
  bool await_ready() const noexcept { return !reply_ || reply_->isFinished(); }
  void await_suspend(std::coroutine_handle<> waiting);
  // false when the wait was cut: the owner went away or the reply was deleted
  bool await_resume() const noexcept { return !state_ || !state_->cut; }

private:
  struct State {
    std::coroutine_handle<> waiting;
    bool resumed = false;
    bool cut = false;
    std::vector<QMetaObject::Connection> links;
    void resume();
  };
  QPointer<QNetworkReply> reply_;
  QPointer<const QObject> owner_;
  std::shared_ptr<State> state_;
};

inline void ReplyEnd::State::resume() {
  if (resumed) return;
  resumed = true;
  for (const auto &link : links) QObject::disconnect(link);
  links.clear();
  waiting.resume();
}

inline void ReplyEnd::await_suspend(std::coroutine_handle<> waiting) {
  state_ = std::make_shared<State>();
  state_->waiting = waiting;
  QNetworkReply *reply = reply_.data();
  // queued, as a finished signal is usually awaited: the code after the wait never runs inside
  // the reply's own signal
  state_->links.push_back(QObject::connect(
      reply, &QNetworkReply::finished, reply, [state = state_] { state->resume(); }, Qt::QueuedConnection));
  state_->links.push_back(QObject::connect(reply, &QObject::destroyed, [state = state_] {
    state->cut = true;
    state->resume();
  }));
  if (const QObject *owner = owner_.data()) {
    state_->links.push_back(QObject::connect(owner, &QObject::destroyed, reply, [state = state_, reply] {
      state->cut = true;
      for (const auto &link : state->links) QObject::disconnect(link);
      reply->abort();
      state->resume();
    }));
  }
}

} // namespace kavrel
