#pragma once
// The school's payment gateway details, kept for the server in the "payment_gateway_config"
// settings document: provider, API key, merchant, switches, the payment pages and the methods
// offered. The API secret is write-only: it is sent when typed, and the screen only ever shows
// that one is stored and its last four characters; leaving the field empty keeps it.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QList>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel {
class KvCard;
}

namespace kavrel::school_config {

class ChoiceTile;

struct GatewayProvider {
  QString id;
  QString name;
  QString desc;
};
const std::vector<GatewayProvider> &gatewayProviders();

struct PaymentMethod {
  QString key;
  QString label;
  QString icon;
};
const std::vector<PaymentMethod> &paymentMethods();

// The provider of the id; Razorpay lends its record to an id that names none.
const GatewayProvider &gatewayProvider(const QString &id);
// The web application's address, where the default payment pages live.
QString paymentPagesOrigin();
Json gatewayDefaults(const QString &schoolName);
// The document the screen shows: the defaults with every stored value of the right type over
// them. A stored secret is never part of it: only "secretSet" and "secretLast4" are, taken from
// the store, or worked out from a secret an older store still holds in the clear.
Json gatewayFromSaved(const Json &stored, const QString &schoolName);
// Where the provider's events are received, or nothing for a provider the server has none for.
std::optional<QString> gatewayWebhook(const QString &providerId);
// The sentence for an address that is neither empty nor a web address.
std::optional<QString> gatewayAddressProblem(const QString &label, const QString &text);

class PaymentGatewayScreen : public LoadingScreen {
  Q_OBJECT
public:
  static inline const QString documentPath = QStringLiteral("/api/erp/settings/payment_gateway_config");

  explicit PaymentGatewayScreen(QWidget *parent = nullptr);

  // The keys the screen writes, in order; "apiSecret" only when a secret is typed.
  Json value() const;
  QString snapshot() const;
  bool dirty() const;
  bool configured() const;
  bool saving() const { return saving_; }
  const QString &provider() const { return provider_; }
  const QString &secretLast4() const { return last4_; }

  void chooseProvider(const QString &id);
  QCoro::Task<void> save();
  void copyWebhook();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();
  QString schoolName() const;
  QString typedSecret() const;

  QString provider_ = QStringLiteral("razorpay");
  bool testMode_ = true;
  bool autoRecon_ = true;
  bool retryFailed_ = true;
  Json methods_ = Json::object();
  QString last4_;
  bool secretOnRecord_ = false;
  bool shown_ = false;
  bool saving_ = false;
  QString baseline_;

  QPushButton *barSave_;
  QWidget *page_;
  QLabel *intro_;
  QWidget *kpis_;
  QList<ChoiceTile *> tiles_;
  KvCard *configCard_;
  QLineEdit *apiKey_;
  QLineEdit *secret_;
  QLabel *secretLine_;
  QLineEdit *merchant_;
  QLineEdit *success_;
  QLineEdit *failure_;
  QWidget *webhookRow_;
  QLabel *webhook_;
  QLabel *noWebhook_;
  QCheckBox *testSwitch_;
  QCheckBox *reconSwitch_;
  QCheckBox *retrySwitch_;
  QWidget *sandboxNote_;
  QList<QCheckBox *> methodSwitches_;
  QPushButton *save_;
};

} // namespace kavrel::school_config
