#pragma once
// One settings document described by its form: read, shown field by field, checked and written
// back whole, merged into what is stored. A document that could not be read is never saved
// over: the screen shows the failure and offers to read it again.
#include "core/records/settings_forms.h"
#include "features/common/loading_screen.h"
#include "features/shell/back_handler.h"

#include <QMap>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::settings {

class SettingsFormScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  explicit SettingsFormScreen(SettingsForm form, QWidget *parent = nullptr);
  const Json &values() const { return values_; }
  bool dirty() const { return dirty_; }
  void set(const QString &key, Json value);
  QCoro::Task<void> save();
  // Back with unsaved changes asks first.
  bool handleBack() override;
  QCoro::Task<void> confirmLeave();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Loaded {
    Json document;
    QMap<QString, QStringList> options;
    std::optional<QString> schoolName;
  };
  void build();
  void syncBar();
  void refreshPreview();

  SettingsForm form_;
  std::shared_ptr<Loaded> loaded_ = std::make_shared<Loaded>();
  Json values_ = Json::object();
  QMap<QString, QStringList> options_;
  bool dirty_ = false;
  bool saving_ = false;
  bool ready_ = false;
  bool leaving_ = false;
  QVBoxLayout *sections_;
  QVBoxLayout *preview_ = nullptr;
  QLabel *status_;
  QPushButton *saveButton_;
};

} // namespace kavrel::settings
