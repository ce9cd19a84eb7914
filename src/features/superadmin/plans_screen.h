#pragma once
// The service's subscription plans: each one's price, the ERP modules it includes and the AI it
// carries.
#include "core/values/json.h"
#include "features/superadmin/platform_kit.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::superadmin {

class PlansScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit PlansScreen(QWidget *parent = nullptr);
  // The plan editor for `plan` (a new plan without one); its message is shown, then the list reads again.
  QCoro::Task<void> edit(std::optional<Json> plan);

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QWidget *planCard(const Json &plan);

  std::vector<Json> plans_, catalogue_, features_;
  std::optional<QString> catalogueError_;
  QWidget *add_ = nullptr;
  QVBoxLayout *rows_ = nullptr;
};

} // namespace kavrel::superadmin
