/*
 * Declares a loading screen whose public coroutines each ask the user, then write and reload
 * through one private helper.
 */
#pragma once
// The school's holidays and exam breaks: listed, added, edited and deleted as generic records.
#include "features/common/loading_screen.h"
#include "features/setup/academic_year_logic.h"

#include <functional>

class QVBoxLayout;
class QLabel;

namespace kavrel {
struct RecordModuleConfig;
class ApiClient;
} // namespace kavrel

namespace kavrel::setup {

class HolidaysScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit HolidaysScreen(QWidget *parent = nullptr);
  // The reference stays valid, but its elements are replaced by the next load.
  const std::vector<AyHoliday> &holidays() const { return holidays_; }

  QCoro::Task<void> add();
  QCoro::Task<void> edit(AyHoliday holiday);
  QCoro::Task<void> remove(AyHoliday holiday);
  static RecordModuleConfig holidayForm();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  // Runs the request, then reports success and reloads, or reports the failure.
  QCoro::Task<void> write(std::function<QCoro::Task<Json>(ApiClient &)> request, QString success);
  void redraw();

  std::vector<AyHoliday> holidays_;
  // Set when the first fetch starts, not when it succeeds.
  bool loadedOnce_ = false;
  QLabel *count_ = nullptr;
  QWidget *list_ = nullptr;
};

} // namespace kavrel::setup
