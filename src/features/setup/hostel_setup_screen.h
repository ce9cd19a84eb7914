#pragma once
// The hostel set-up page: an overview of how full each block is, from the room register, with
// the occupancy report and export, before the record tabs of blocks, room types, meal plans,
// wardens and rules.
#include "features/common/loading_screen.h"
#include "features/setup/hostel_inventory_logic.h"

namespace kavrel::setup {

class HostelOverview : public LoadingScreen {
  Q_OBJECT
public:
  explicit HostelOverview(QWidget *parent = nullptr);
  const std::vector<HostelBlock> &blocks() const { return blocks_; }
  int wardens() const { return wardens_; }
  void report();
  QCoro::Task<void> exportBlocks();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  std::vector<HostelBlock> blocks_;
  int wardens_ = 0;
  bool loadedOnce_ = false;
  QWidget *list_ = nullptr;
};

// The whole page for "/setup/hostel".
QWidget *newHostelSetupScreen();

} // namespace kavrel::setup
