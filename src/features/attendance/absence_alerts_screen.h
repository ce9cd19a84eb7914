#pragma once
// The school's absence alerts: the alert rules (a record list) and the absence alerts the
// server sent to families, read from its communication log.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/loading_screen.h"

#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kavrel::attendance {

// "Sent", "Partly sent", ... or the value as sent; and whether it is drawn green, red or grey.
struct DeliveryState {
  QString label;
  KvTone tone;
};
DeliveryState deliveryState(const QString &providerStatus);

// The rows of the log that are absence alerts, in the order received.
std::vector<Json> absenceAlerts(const std::vector<Json> &outbound);

class SentAlerts : public LoadingScreen {
  Q_OBJECT
public:
  explicit SentAlerts(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  QLabel *countLine() const { return count_; }
  QWidget *list() const { return list_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  std::vector<Json> rows_;
  QLabel *count_;
  QWidget *list_;
  QVBoxLayout *listColumn_;
};

class AttendanceNotificationsScreen : public QWidget {
  Q_OBJECT
public:
  explicit AttendanceNotificationsScreen(QWidget *parent = nullptr);
  void showTab(int index);
  QTabBar *tabs() const { return tabs_; }
  QWidget *page(int index) const { return pages_[size_t(index)]; }

private:
  QTabBar *tabs_;
  QStackedWidget *stack_;
  std::array<QWidget *, 2> pages_{};
};

} // namespace kavrel::attendance
