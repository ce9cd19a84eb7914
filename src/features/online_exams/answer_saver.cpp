/*
 * save() overwrites a single waiting slot and starts run() when no loop is active; run() empties
 * that slot until nothing is left, then emits idle().
 */
#include "features/online_exams/answer_saver.h"

#include <QPointer>

namespace kavrel::online_exams {

AnswerSaver::AnswerSaver(Send send, QObject *parent) : QObject(parent), send_(std::move(send)) {}

void AnswerSaver::save(Answers answers) {
  waiting_ = std::move(answers);
  if (!running_) run();
}

QCoro::Task<void> AnswerSaver::run() {
  running_ = true;
  QPointer self(this);
  while (self && self->waiting_) {
    Answers next = std::move(*self->waiting_);
    self->waiting_.reset();
    ++self->sent_;
    bool failed = false;
    try {
      auto sending = self->send_(std::move(next));
      co_await std::move(sending);
    } catch (...) {
      failed = true; // the next change and the hand-in carry the whole set again
    }
    // The object may be deleted during the send, so no member is touched before this check.
    if (!self) co_return;
    self->lastFailed_ = failed;
  }
  if (!self) co_return;
  // Cleared before idle(), so a slot that calls save() starts a new loop.
  running_ = false;
  Q_EMIT idle();
}

} // namespace kavrel::online_exams
