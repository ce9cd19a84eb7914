#pragma once
// The platform administrator's home: the service's figures, shortcuts into the console, the
// health of the backend's services, the first schools, the plan mix and what needs attention.
// It only reads.
#include "core/values/json.h"
#include "features/superadmin/platform_kit.h"

#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel::superadmin {

class PlatformDashboardScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit PlatformDashboardScreen(QWidget *parent = nullptr);

  QCoro::Task<void> recheck();

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void draw();

  Json overview_ = Json::object();
  Json health_ = Json::object();
  std::vector<Json> schools_;
  bool probeFailed_ = false;
  bool checking_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::superadmin
