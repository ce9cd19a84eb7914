#pragma once
// The optional ERP modules a plan can include, and which plans include each.
#include "core/values/json.h"
#include "features/superadmin/platform_kit.h"

#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::superadmin {

class ModulesCatalogScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit ModulesCatalogScreen(QWidget *parent = nullptr);
  void openPlans();

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::superadmin
