#pragma once
// The family's bus page: for every linked child, where the bus is now and how far from the
// child's stop, the route drawn with its stops, the vehicle, driver and attendant, the stops,
// the fare and whether it is paid, and the child's requests to the office with a way to ask.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace kavrel::transport {

struct FamilyTransport {
  std::vector<Json> children, requests;
  std::vector<Invoice> invoices;
  std::map<QString, Json> buses; // child id → the last bus reading (null when none)
};

class ParentTransportScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentTransportScreen(std::chrono::milliseconds period = std::chrono::seconds(30), QWidget *parent = nullptr);

  const FamilyTransport &data() const { return data_; }
  QTimer &refreshTimer() { return timer_; }
  // What a tick runs: only the bus readings, without the progress indicator.
  QCoro::Task<void> loadBuses();
  // Opens the request sheet for a child; the page reloads when a request was sent.
  QCoro::Task<void> ask(Json child, QStringList stops);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *childCard(const Json &child);
  QWidget *requestBlock(const Json &child, const QStringList &offered);

  FamilyTransport data_;
  std::shared_ptr<FamilyTransport> fetched_ = std::make_shared<FamilyTransport>();
  QTimer timer_;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
