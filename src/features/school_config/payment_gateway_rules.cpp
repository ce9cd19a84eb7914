// The plain rules of the payment gateway document.
#include "core/session/app_config.h"
#include "features/school_config/payment_gateway_screen.h"
#include "features/school_config/roles_online_logic.h"

#include <QRegularExpression>

namespace kavrel::school_config {

using namespace Qt::StringLiterals;

// The ids are what the document stores as "activeProvider". The order counts too: the screen lays
// out its tiles in it, and gatewayProvider() falls back to the first entry, so Razorpay has to
// stay in front.
const std::vector<GatewayProvider> &gatewayProviders() {
  static const std::vector<GatewayProvider> list{
      {u"razorpay"_s, u"Razorpay"_s, u"Cards, UPI, netbanking & wallets for India."_s},
      {u"stripe"_s, u"Stripe"_s, u"Global card payments with strong tooling."_s},
      {u"payu"_s, u"PayU"_s, u"Popular Indian gateway with easy onboarding."_s},
      {u"paytm"_s, u"Paytm"_s, u"UPI-first payments and wallet collections."_s},
  };
  return list;
}

// The keys match those under "methods" in the document. The screen pairs its switches with this
// list by position and writes the total 5 into a tile as text, so a method added here needs that
// text and gatewayDefaults() changed as well.
const std::vector<PaymentMethod> &paymentMethods() {
  static const std::vector<PaymentMethod> list{
      {u"upi"_s, u"UPI"_s, u"phone"_s},
      {u"card"_s, u"Credit / Debit Card"_s, u"credit-card"_s},
      {u"netbanking"_s, u"Net Banking"_s, u"bank"_s},
      {u"wallet"_s, u"Wallet"_s, u"wallet"_s},
      {u"emi"_s, u"EMI"_s, u"repeat-calendar"_s},
  };
  return list;
}

const GatewayProvider &gatewayProvider(const QString &id) {
  for (const GatewayProvider &p : gatewayProviders())
    if (p.id == id) return p;
  return gatewayProviders().front();
}

QString paymentPagesOrigin() {
  QString origin = AppConfig::siteBase();
  while (origin.endsWith(u'/')) origin.chop(1);
  return origin;
}

// What a school without a saved document sees: test mode on, no key or secret, and three of the
// five methods accepted.
Json gatewayDefaults(const QString &schoolName) {
  Json doc = Json::object();
  doc["activeProvider"] = "razorpay";
  doc["apiKey"] = "";
  doc["secretSet"] = false;
  doc["secretLast4"] = "";
  doc["merchant"] = ss(schoolName);
  doc["testMode"] = true;
  doc["autoRecon"] = true;
  doc["retryFailed"] = true;
  doc["successUrl"] = ss(paymentPagesOrigin() + u"/payments/success"_s);
  doc["failureUrl"] = ss(paymentPagesOrigin() + u"/payments/failure"_s);
  doc["methods"] = Json{{"upi", true}, {"card", true}, {"netbanking", true}, {"wallet", false}, {"emi", false}};
  return doc;
}

Json gatewayFromSaved(const Json &stored, const QString &schoolName) {
  Json doc = gatewayDefaults(schoolName);
  if (!stored.is_object() || stored.empty()) return doc;
  // A stored value replaces the default only when its type fits. An empty string fits, so a
  // cleared "successUrl" stays empty instead of going back to the default page.
  for (const char *key : {"activeProvider", "apiKey", "merchant", "successUrl", "failureUrl", "secretLast4"})
    if (const auto it = stored.find(key); it != stored.end() && it->is_string()) doc[key] = *it;
  for (const char *key : {"testMode", "autoRecon", "retryFailed", "secretSet"})
    if (const auto it = stored.find(key); it != stored.end() && it->is_boolean()) doc[key] = *it;
  // an older store may still hold the secret itself: only its last four are kept from it
  if (const auto it = stored.find("apiSecret"); it != stored.end() && it->is_string()) {
    const QString secret = qs(it->get<std::string>()).trimmed();
    if (!secret.isEmpty()) {
      doc["secretSet"] = true;
      // Last characters already on record win over those worked out from the old secret.
      if (qs(doc["secretLast4"].get<std::string>()).isEmpty()) doc["secretLast4"] = ss(lastFour(secret));
    }
  }
  // Runs after both sources of "secretLast4", so that known last characters imply a secret even
  // where the store says "secretSet" is false.
  if (!qs(doc["secretLast4"].get<std::string>()).isEmpty()) doc["secretSet"] = true;
  // Merged key by key: a stored {"wallet": true, "upi": "yes"} turns wallet on and leaves upi at
  // its default, since "yes" is no boolean.
  if (const auto it = stored.find("methods"); it != stored.end() && it->is_object())
    for (const auto &[key, on] : it->items())
      if (on.is_boolean()) doc["methods"][key] = on;
  return doc;
}

std::optional<QString> gatewayWebhook(const QString &providerId) {
  // Callers take the empty result as the sign to show the no-webhook line instead of an address.
  if (providerId != u"razorpay") return std::nullopt;
  QString base = AppConfig::apiBase();
  while (base.endsWith(u'/')) base.chop(1);
  return base + u"/api/payments/webhooks/razorpay"_s;
}

std::optional<QString> gatewayAddressProblem(const QString &label, const QString &text) {
  static const QRegularExpression web(u"^https?://\\S+$"_s);
  const QString t = text.trimmed();
  // Empty passes because both addresses are optional. The pattern allows no inner spaces and is
  // case-sensitive, so a scheme in capitals is refused.
  if (t.isEmpty() || web.match(t).hasMatch()) return std::nullopt;
  return label + u" must be a web address starting with http:// or https://"_s;
}

} // namespace kavrel::school_config
