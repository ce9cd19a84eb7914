#pragma once
// The school's meeting service for online classes: which service, its API key and account,
// the meeting preferences and the redirect address it calls back. The secret the principal
// types is never stored or sent; the document keeps whether one was given and its last four.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/school_config/roles_online_logic.h"
#include "features/shell/back_handler.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kavrel {
class KvCard;
}

namespace kavrel::school_config {

class ChoiceTile;

class OnlineClassIntegrationScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  static inline const QString documentPath = QStringLiteral("/api/erp/settings/online-class-integration");

  explicit OnlineClassIntegrationScreen(QWidget *parent = nullptr);

  IntegrationForm form() const;
  QString snapshot() const;
  bool dirty() const;
  bool saving() const { return saving_; }
  const QString &provider() const { return provider_; }

  void chooseProvider(const QString &key);
  void setOption(const QString &key, bool on);
  QCoro::Task<void> save();
  void copyRedirect();
  bool handleBack() override;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> confirmLeave();
  void openClasses();
  void redraw();

  QString provider_ = QStringLiteral("zoom");
  Json options_;
  QString last4_;
  bool showSecret_ = false;
  bool shown_ = false;
  bool saving_ = false;
  QString baseline_;

  QWidget *page_;
  QWidget *kpis_;
  QList<ChoiceTile *> tiles_;
  KvCard *configCard_;
  QLineEdit *apiKey_;
  QLineEdit *secret_;
  QToolButton *eye_;
  QLineEdit *email_;
  QLabel *redirect_;
  QList<QCheckBox *> switches_;
  QLabel *status_;
  QPushButton *save_;
};

} // namespace kavrel::school_config
