#pragma once
// What the online payment road computes without any screen: the checkout method of a stored
// preference, the checkout options and the page that runs the gateway's checkout, what the
// page reports back, where it may navigate, and the family's invoices in the order shown.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QUrl>
#include <optional>
#include <vector>

namespace kavrel::fees {

struct CheckoutResult {
  QString orderId;
  QString paymentId;
  QString signature;
};

// "UPI" -> "upi", "Card" -> "card", "Net Banking" -> "netbanking"; anything else none.
std::optional<QString> razorpayMethodFor(const Json &preference);
// The method stored under "billing.preferredMethod" of the "parent-portal" document.
std::optional<QString> preferredMethodOf(const Json &document);

// The gateway's checkout origin (a build setting) and the script the page loads from it.
QUrl checkoutOrigin();
QUrl checkoutScript();

Json checkoutOptions(const Json &order, const std::optional<QString> &name, const std::optional<QString> &email,
                     const std::optional<QString> &method);
// JSON that cannot end a script element: "<" and the two line separators are escaped.
QString scriptSafeJson(const Json &value);
QString checkoutPage(const Json &options);
// "dismissed" is none; any other message is the gateway's response.
std::optional<CheckoutResult> checkoutResultOf(const QString &message);
// "dismissed" or a JSON object; anything else leaves the checkout open.
bool checkoutMessageKnown(const QString &message);
// Only the gateway's hosts and the school's own site.
bool checkoutMayOpen(const QUrl &url);

// Payable first, then by due date as text (none first).
std::vector<Invoice> familyOrder(std::vector<Invoice> invoices);

} // namespace kavrel::fees
