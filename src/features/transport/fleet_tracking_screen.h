#pragma once
// The office's live view of every bus: the fleet's figures, a card per route with its status,
// driver, last position and, on demand, our drawing of its stops with the bus on it; a student
// view of every rider with their bus's status; and a position recorded by hand.
#include "features/common/loading_screen.h"

#include <QTimer>
#include <chrono>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kavrel {
class PlatformSearch;
class PlatformSegments;
} // namespace kavrel

namespace kavrel::transport {

class FleetTrackingScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FleetTrackingScreen(std::chrono::milliseconds period = std::chrono::seconds(30), QWidget *parent = nullptr);

  const std::vector<Json> &entries() const { return entries_; }
  const std::optional<std::vector<Json>> &riders() const { return riders_; }
  QString openRoute() const { return openRoute_; }
  int view() const { return view_; }
  QTimer &refreshTimer() { return timer_; }

  // What a tick of the timer runs: no progress, and a failure changes nothing on screen.
  QCoro::Task<void> quietLoad();
  void selectView(int view);
  void setSearch(const QString &text);
  void toggleRoute(const QString &routeId);
  void ping(const Json &entry);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> readRiders();
  void store(const Json &data);
  void draw();
  void drawStudents();
  QWidget *busCard(const Json &entry);

  std::vector<Json> entries_;
  std::optional<std::vector<Json>> riders_;
  int view_ = 0;
  QString search_;
  QString openRoute_;
  QTimer timer_;
  QVBoxLayout *figures_ = nullptr;
  PlatformSegments *segments_ = nullptr;
  PlatformSearch *searchBox_ = nullptr;
  QLabel *count_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
