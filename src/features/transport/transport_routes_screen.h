#pragma once
// The office's routes and who rides them: a card per route with its bus, driver, stops, fare
// and riders; from a card the office sees and unassigns the route's students or deletes it.
#include "features/transport/transport_office.h"

#include <vector>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::transport {

class TransportRoutesScreen : public TransportOfficeScreen {
  Q_OBJECT
public:
  explicit TransportRoutesScreen(QWidget *parent = nullptr);

  QCoro::Task<void> deleteRoute(Json route);
  QCoro::Task<void> unassign(Json assignment);
  void showStudents(const Json &route);
  // The assign sheet for the route; the set is reloaded after a student was put on it.
  QCoro::Task<void> assignStudent(Json route);

protected:
  void draw() override;

private:
  void newRoute();
  QWidget *routeCard(const Json &route);

  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
