/*
 * Turns an order into a self-contained HTML page, and the text that page posts back into a result.
 * checkoutOptions picks the order's fields, scriptSafeJson makes them fit for a script element,
 * and checkoutPage wraps them with the gateway's script. A reply should pass checkoutMessageKnown
 * before checkoutResultOf, which accepts any text. The script address and the navigation rule both
 * start from checkoutOrigin, so one build setting moves them together.
 */
#include "features/fees/razorpay_checkout_io.h"

#include "core/session/app_config.h"

#include <algorithm>

#ifndef KAVREL_CHECKOUT_ORIGIN
#define KAVREL_CHECKOUT_ORIGIN "https://checkout.razorpay.com"
#endif

namespace kavrel::fees {

// The match is exact and case-sensitive: "UPI" is recognised, "upi" is not.
std::optional<QString> razorpayMethodFor(const Json &preference) {
  if (!preference.is_string()) return std::nullopt;
  const QString p = qs(preference.get<std::string>());
  if (p == u"UPI") return u"upi"_s;
  if (p == u"Card") return u"card"_s;
  if (p == u"Net Banking") return u"netbanking"_s;
  return std::nullopt;
}

std::optional<QString> preferredMethodOf(const Json &document) {
  if (!document.is_object()) return std::nullopt;
  // The flat dotted key wins over the nested object; if it is present with an unknown value the
  // answer is none, with no second look at the nested one.
  if (auto it = document.find("billing.preferredMethod"); it != document.end()) return razorpayMethodFor(*it);
  if (auto billing = document.find("billing"); billing != document.end() && billing->is_object())
    if (auto it = billing->find("preferredMethod"); it != billing->end()) return razorpayMethodFor(*it);
  return std::nullopt;
}

QUrl checkoutOrigin() { return QUrl(QString::fromLatin1(KAVREL_CHECKOUT_ORIGIN)); }

QUrl checkoutScript() {
  QUrl u = checkoutOrigin();
  u.setPath(u"/v1/checkout.js"_s);
  return u;
}

Json checkoutOptions(const Json &order, const std::optional<QString> &name, const std::optional<QString> &email,
                     const std::optional<QString> &method) {
  // A field the order lacks becomes JSON null and its key stays in the options.
  auto at = [&](const char *key) { return order.is_object() && order.contains(key) ? order.at(key) : Json(); };
  Json prefill{{"name", ss(name.value_or(QString()))}, {"email", ss(email.value_or(QString()))}};
  if (method) prefill["method"] = ss(*method);
  return Json{{"key", at("key_id")},           {"amount", at("amount")},     {"currency", at("currency")},
              {"name", at("name")},            {"description", at("description")}, {"order_id", at("order_id")},
              {"prefill", prefill},            {"theme", {{"color", "#0A55EB"}}}};
}

QString scriptSafeJson(const Json &value) {
  QString text = qs(value.dump());
  text.replace(u'<', u"\\u003c"_s);
  text.replace(QChar(0x2028), u"\\u2028"_s);
  text.replace(QChar(0x2029), u"\\u2029"_s);
  return text;
}

// The two callbacks are added in script because JSON cannot carry functions. Pay must match the
// channel name CheckoutPage registers, and opening waits for the load event so that the gateway's
// script has run and Razorpay exists.
QString checkoutPage(const Json &options) {
  return u"<!DOCTYPE html><html><head>"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
         "<script src=\""_s +
         checkoutScript().toString(QUrl::FullyEncoded).toHtmlEscaped() +
         u"\"></script></head>"
         "<body style=\"font-family:sans-serif;text-align:center;padding-top:40px;color:#555\">"
         "Opening the payment gateway…"
         "<script>"
         "var options = "_s +
         scriptSafeJson(options) +
         u";"
         "options.handler = function (response) { Pay.postMessage(JSON.stringify(response)); };"
         "options.modal = { ondismiss: function () { Pay.postMessage('dismissed'); } };"
         "window.addEventListener('load', function () { new Razorpay(options).open(); });"
         "</script></body></html>"_s;
}

std::optional<CheckoutResult> checkoutResultOf(const QString &message) {
  if (message == u"dismissed") return std::nullopt;
  Json reply = Json::object();
  try {
    reply = parseJson(message.toStdString());
  } catch (const std::exception &) {
    reply = Json::object(); // an unreadable response verifies nothing: the server refuses it
  }
  // A missing or non-string field reads as empty, so the result is present even when its three
  // texts are blank.
  auto text = [&](const char *key) {
    return reply.is_object() && reply.contains(key) && reply.at(key).is_string() ? qs(reply.at(key).get<std::string>())
                                                                                : QString();
  };
  return CheckoutResult{text("razorpay_order_id"), text("razorpay_payment_id"), text("razorpay_signature")};
}

bool checkoutMessageKnown(const QString &message) {
  if (message == u"dismissed") return true;
  const std::optional<Json> reply = tryParseJson(message.toStdString());
  return reply && reply->is_object();
}

bool checkoutMayOpen(const QUrl &url) {
  if (url.scheme() == u"about" || url.scheme() == u"data") return url.scheme() == u"about";
  if (url.scheme() != u"https") return false;
  const QString host = url.host().toLower();
  const QString gateway = checkoutOrigin().host().toLower();
  // The leading dot matters: "api.razorpay.com" passes while "notrazorpay.com" does not.
  if (host == gateway || host == u"razorpay.com" || host.endsWith(u".razorpay.com"_s)) return true;
  const QUrl site(AppConfig::siteBase());
  // The empty-host test keeps a URL without a host from matching a site base that has none either.
  return !site.host().isEmpty() && host == site.host().toLower();
}

std::vector<Invoice> familyOrder(std::vector<Invoice> invoices) {
  // The sort is stable, so invoices that tie on both keys keep their incoming order.
  std::stable_sort(invoices.begin(), invoices.end(), [](const Invoice &a, const Invoice &b) {
    if (a.isPayable() != b.isPayable()) return a.isPayable();
    return a.dueDate.value_or(QString()) < b.dueDate.value_or(QString());
  });
  return invoices;
}

} // namespace kavrel::fees
