#pragma once
// The app bar's bell: the unread count, read when shown, every 45 seconds, when the app comes
// back to the foreground and on every change of notifications; pressing it opens the list.
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::home {

class NotificationBell : public QToolButton {
  Q_OBJECT
public:
  // Starts a repeating tick every `ms` milliseconds owned by `owner`; tests put their own.
  using TimerFactory = std::function<void(QObject *owner, int ms, std::function<void()> tick)>;
  static TimerFactory &timerFactory();
  static constexpr int pollMs = 45'000;

  explicit NotificationBell(QWidget *parent = nullptr);
  qint64 count() const { return count_; }
  std::optional<QString> badge() const;
  QCoro::Task<void> refresh();
  int reads() const { return reads_; }

protected:
  void showEvent(QShowEvent *) override;
  void paintEvent(QPaintEvent *) override;

private:
  QCoro::Task<void> press();

  qint64 count_ = 0;
  int reads_ = 0;
  bool started_ = false;
};

} // namespace kavrel::home
