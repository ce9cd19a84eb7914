#pragma once
// Gives each transport route a driver login (the staff account whose phone shares the bus's
// position on a trip), sets the school's bus-near alert rule, and lists the alerts sent in the
// last seven days, which it rereads every minute.
#include "features/transport/ht_common.h"

#include <chrono>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kavrel::hostel {

class TransportDriversScreen : public HtPage {
  Q_OBJECT
public:
  explicit TransportDriversScreen(std::chrono::milliseconds alertsPeriod = std::chrono::seconds(60), QWidget *parent = nullptr);

  const Json &reply() const { return reply_; }
  const std::vector<Json> &sent() const { return sent_; }
  bool alertsOn() const;
  QLineEdit *nearField() const { return near_; }
  QCheckBox *alertsSwitch() const { return switch_; }
  QPushButton *saveRuleButton() const { return saveRule_; }
  QTimer *alertsTimer() const { return timer_; }

  QCoro::Task<void> loadAlerts();
  QCoro::Task<void> assign(QString routeId, std::optional<QString> staffId);
  QCoro::Task<void> saveRule();

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> readAlerts(ApiClient *client);
  void draw();
  void drawSent();
  QWidget *routeBox(const Json &route, const std::vector<Json> &staff);

  Json reply_ = Json::object();
  std::vector<Json> sent_;
  std::optional<QString> sentError_;
  bool assigning_ = false, savingRule_ = false;
  QTimer *timer_;
  QCheckBox *switch_;
  QLineEdit *near_;
  QPushButton *saveRule_;
  QVBoxLayout *routes_;
  QVBoxLayout *sentBox_;
};

} // namespace kavrel::hostel
