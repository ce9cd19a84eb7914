#pragma once
// The platform administrator's home: the service's figures, shortcuts into the console, the
// health of the backend's services, the first schools, the plan mix and what needs attention.
// It only reads.
#include "core/values/json.h"

#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::superadmin {

class PlatformDashboardScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformDashboardScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> recheck();
  bool busy() const;
  LoadingPanel *panel() const { return panel_; }

protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  QCoro::Task<Json> fetch();
  void present(const Json &data);
  void draw();

  Json overview_ = Json::object();
  Json health_ = Json::object();
  std::vector<Json> schools_;
  bool probeFailed_ = false;
  bool checking_ = false;
  bool started_ = false;
  bool fresh_ = false;
  LoadingPanel *panel_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::superadmin
