#pragma once
// The office page that puts a route's stops in order: pick a route, add stoppages from the
// school's list with an optional pickup time, move or remove them, and save the sequence.
#include "features/transport/transport_office.h"
#include "features/transport/transport_rules.h"

class QVBoxLayout;

namespace kavrel::transport {

// The `data.name` of each stoppage record, trimmed, empty ones dropped, in load order.
QStringList stoppageNames(const std::vector<Json> &records);

class AssignStoppageScreen : public TransportOfficeScreen {
  Q_OBJECT
public:
  explicit AssignStoppageScreen(QWidget *parent = nullptr);

  void selectRoute(const QString &routeId);
  void chooseStoppage(const QString &name);
  void chooseTime(const QString &time);
  void addStop();
  void move(int index, int by);
  void removeAt(int index);
  QCoro::Task<void> pickTime();
  QCoro::Task<void> save();

  const std::vector<RouteStop> &stops() const { return stops_; }
  const std::optional<QString> &problem() const { return problem_; }
  QString chosenTime() const { return time_; }

protected:
  void loaded() override;
  void draw() override;

private:
  const Json *route() const;

  QString routeId_, stoppage_, time_;
  std::vector<RouteStop> stops_;
  std::optional<QString> problem_;
  bool saving_ = false;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
