#pragma once
// The office's decisions on staff leave: the requests in three tabs by status, approve or
// reject the pending ones, delete any.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <vector>

class QTabBar;
class QVBoxLayout;

namespace kavrel::hr {

class ApproveLeaveScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ApproveLeaveScreen(QWidget *parent = nullptr);

  void showTab(int index);
  QCoro::Task<void> decide(LeaveRequest request, QString status);
  QCoro::Task<void> remove(LeaveRequest request);
  bool acting() const { return acting_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  std::vector<LeaveRequest> rowsFor(const QString &status) const;
  void draw();
  void setActing(bool on);

  std::vector<LeaveRequest> requests_;
  bool acting_ = false;
  QTabBar *tabs_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

// The staff leave requests the office reads, as plain rows for the load screen.
Json leaveRows(const std::vector<LeaveRequest> &requests);
std::vector<LeaveRequest> leaveRequestsOf(const Json &rows);

} // namespace kavrel::hr
