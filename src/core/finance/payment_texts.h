#pragma once
// Payment modes, receipt numbers and the fixed texts of invoices and gateway payments.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

struct PaymentMode {
  QString value; // what the server stores
  QString label;
  std::optional<QString> refLabel; // the reference the mode needs; none for cash
  QString hint;
};

const std::vector<PaymentMode> &paymentModes();
QString paymentModeLabel(const QString &mode);
std::optional<QString> paymentReferenceError(const QString &mode, const QString &reference);

// The payment's "receipt_no", else one made from its id.
QString receiptNoOf(const Json &payment);
QString receiptNo(const QString &paymentId);

// How a receipt search reads a row: its fields joined by single spaces (so a text may run from
// one field into the next), or each field on its own.
enum class ReceiptSearch { joined, eachField };
// Whether the receipt number, `student_name`, `invoice_title` or `reference` (a missing one as
// empty text) holds the search text, trimmed and in any case; an empty search matches every row.
bool receiptMatches(const Json &row, const QString &search, ReceiptSearch how);

std::optional<QString> transactionLabel(const QString &reference);
QString onlinePaymentUnavailableText(const std::optional<Json> &reply);

struct InvoiceHeading {
  QString title;
  std::optional<QString> address;
  std::optional<QString> taxLine;
  std::optional<QString> registration;
};

InvoiceHeading invoiceHeading(const Json &schoolProfile);

} // namespace kavrel
