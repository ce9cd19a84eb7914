#pragma once
// The platform's "System Settings": the maintenance switch with its message, saved with a check
// that nobody saved in between; the AI provider's state, read-only; and what is not set here.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::superadmin {

class PlatformSettingsScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformSettingsScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> save();
  QCoro::Task<void> loadProvider();
  bool dirty() const;
  bool busy() const;
  const Json &working() const { return working_; }
  LoadingPanel *panel() const { return panel_; }

protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  QCoro::Task<Json> fetch();
  void seed(const Json &row);
  void refreshState();
  void drawAi();
  QString savedAt() const;

  std::optional<Json> stored_;
  Json working_ = Json::object();
  bool saving_ = false;
  bool started_ = false;
  bool fresh_ = false;
  std::optional<Json> provider_, status_;
  bool providerFailed_ = false, statusFailed_ = false, checking_ = true;
  LoadingPanel *panel_;
  QLineEdit *banner_;
  QCheckBox *enabled_, *allowSuperadmin_;
  QPushButton *apply_;
  QLabel *state_;
  QVBoxLayout *ai_;
};

} // namespace kavrel::superadmin
