#pragma once
// The principal's HR console: the staff overview, the queue of leave waiting on a decision and
// this month's payroll, one tab each. A tab is built afresh each time it is shown.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QWidget>
#include <vector>

class QStackedLayout;
class QTabBar;
class QVBoxLayout;

namespace kavrel::hr {

class HrConsoleScreen : public QWidget {
  Q_OBJECT
public:
  explicit HrConsoleScreen(QWidget *parent = nullptr);
  QTabBar *tabs() const { return tabs_; }
  QWidget *currentTab() const { return current_; }
  void showTab(int index);

private:
  QTabBar *tabs_;
  QVBoxLayout *body_;
  QWidget *current_ = nullptr;
};

// The "Leave" tab: the pending staff leave requests with Approve and Reject.
class LeaveQueue : public LoadingScreen {
  Q_OBJECT
public:
  explicit LeaveQueue(QWidget *parent = nullptr);
  QCoro::Task<void> decide(LeaveRequest request, QString status);
  bool acting() const { return acting_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  void setActing(bool on);

  std::vector<LeaveRequest> rows_;
  bool acting_ = false;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hr
