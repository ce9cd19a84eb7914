#pragma once
// Sends a paper's answers one save at a time: a change made while a save is on its way waits,
// and only the newest answers go once it is back, so an older answer never lands over a newer
// one.
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::online_exams {

using Answers = QMap<QString, qint64>;

class AnswerSaver : public QObject {
  Q_OBJECT
public:
  using Send = std::function<QCoro::Task<void>(Answers)>;
  explicit AnswerSaver(Send send, QObject *parent = nullptr);

  // The whole set as it stands now; sent at once, or after the save on its way.
  void save(Answers answers);
  bool busy() const { return running_; }
  // Whether the last save that went out failed and nothing newer has gone since.
  bool lastFailed() const { return lastFailed_; }
  int sentCount() const { return sent_; }

Q_SIGNALS:
  // Nothing on its way and nothing waiting.
  void idle();

private:
  QCoro::Task<void> run();
  Send send_;
  std::optional<Answers> waiting_;
  bool running_ = false;
  bool lastFailed_ = false;
  int sent_ = 0;
};

} // namespace kavrel::online_exams
