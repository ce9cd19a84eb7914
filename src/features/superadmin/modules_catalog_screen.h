#pragma once
// The optional ERP modules a plan can include, and which plans include each.
#include "core/values/json.h"

#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::superadmin {

class ModulesCatalogScreen : public QWidget {
  Q_OBJECT
public:
  explicit ModulesCatalogScreen(QWidget *parent = nullptr);
  QCoro::Task<void> load(bool fresh = false);
  bool busy() const;
  LoadingPanel *panel() const { return panel_; }
  void openPlans();

protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  QCoro::Task<Json> fetch();
  void present(const Json &data);

  bool started_ = false;
  bool fresh_ = false;
  LoadingPanel *panel_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::superadmin
