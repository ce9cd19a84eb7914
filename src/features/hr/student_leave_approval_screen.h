#pragma once
// Staff decide the leave that parents ask for their children, in three tabs by state.
#include "features/common/loading_screen.h"

#include <vector>

class QTabBar;
class QVBoxLayout;

namespace kavrel::hr {

class StudentLeaveApprovalScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentLeaveApprovalScreen(QWidget *parent = nullptr);

  void showTab(int index);
  QCoro::Task<void> decide(Json row, QString state);
  std::vector<Json> of(const QString &state) const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();

  std::vector<Json> rows_;
  QString busyId_;
  QTabBar *tabs_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hr
