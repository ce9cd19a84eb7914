#pragma once
// The strip above every page of a platform administrator's shell while the service is in
// maintenance mode. It reads the public state at once, every minute, and whenever the settings
// page has saved (refresh()).
#include <QWidget>
#include <chrono>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QTimer;

namespace kavrel::superadmin {

// The process-wide notifier behind refresh().
class MaintenanceBump : public QObject {
  Q_OBJECT
public:
  static MaintenanceBump &instance();
Q_SIGNALS:
  void bumped();
};

class MaintenanceBanner : public QWidget {
  Q_OBJECT
public:
  static constexpr std::chrono::seconds pollEvery{60};
  explicit MaintenanceBanner(QWidget *parent = nullptr);

  // Every banner on screen checks at once.
  static void refresh();
  QCoro::Task<void> check();
  bool on() const { return on_; }
  QString text() const;
  QTimer *timer() const { return timer_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void apply(bool on, const QString &message);
  QTimer *timer_;
  QLabel *line_;
  bool on_ = false;
};

} // namespace kavrel::superadmin
