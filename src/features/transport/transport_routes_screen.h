#pragma once
// The office's routes and who rides them: a card per route with its bus, driver, stops, fare
// and riders; from a card the office sees and unassigns the route's students or deletes it.
#include "features/common/loading_screen.h"

#include <vector>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::transport {

// The transport set the office screens read; the record lists are soft (empty on failure).
struct TransportData {
  std::vector<Json> routes, assignments, vehicles;
};

class TransportRoutesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TransportRoutesScreen(QWidget *parent = nullptr);

  const TransportData &data() const { return data_; }
  QCoro::Task<void> deleteRoute(Json route);
  QCoro::Task<void> unassign(Json assignment);
  void showStudents(const Json &route);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void draw();
  // Runs one change; true on success. The set is reloaded after it.
  QCoro::Task<bool> write(std::function<QCoro::Task<Json>(ApiClient &)> action, QString done);
  void newRoute();
  QWidget *routeCard(const Json &route);

  TransportData data_;
  std::shared_ptr<TransportData> fetched_ = std::make_shared<TransportData>();
  bool acting_ = false;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
