#pragma once
// The driver's own page: each route the signed-in staff member drives, its bus, riders and
// stops (reversed on a drop trip), and the trip actions. The position itself comes from the
// staff portal's driver page kept open in the phone's browser, which this page links to.
#include "features/common/loading_screen.h"

#include <QHash>
#include <vector>

class QVBoxLayout;

namespace kavrel::transport {

// True when the last report came on the running trip: both times read and it is not earlier.
bool reportOnTrip(const Json &last, const Json &trip);
// "Pickup trip running since 30 Dec, 7:05 AM" in India time.
QString tripSince(const Json &trip);

class DriverRouteScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DriverRouteScreen(QWidget *parent = nullptr);

  const std::vector<Json> &routes() const { return routes_; }
  QString busyRoute() const { return busyRoute_; }
  QString tripError(const QString &routeId) const { return tripErrors_.value(routeId); }

  QCoro::Task<void> start(Json route, QString direction);
  QCoro::Task<void> end(Json route, Json trip);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void draw();
  QWidget *routeCard(const Json &route);
  QCoro::Task<void> tripAction(QString routeId, QString path, Json body, QString fallback, bool ending);

  std::vector<Json> routes_;
  QString busyRoute_;
  QHash<QString, QString> tripErrors_;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
