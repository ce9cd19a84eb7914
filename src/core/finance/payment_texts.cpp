/*
 * Holds the list of payment modes and builds the wording shown around payments: reference checks,
 * receipt numbers, receipt search, gateway messages and the invoice heading. The mode list drives
 * both the labels and the check for a required reference, so a mode added there is covered by
 * both. Receipt search goes through receiptNoOf(), so it also finds numbers that were made from a
 * payment's id rather than stored.
 */
#include "core/finance/payment_texts.h"
#include "core/values/field_read.h"

namespace kavrel {

namespace {

// A member as text; missing and null give the empty text.
std::optional<QString> present(const QString &text) {
  // Turning empty text into no value lets invoiceHeading() test a field for presence with a plain
  // `if`.
  if (text.isEmpty()) return std::nullopt;
  return text;
}

} // namespace

const std::vector<PaymentMode> &paymentModes() {
  static const std::vector<PaymentMode> modes = {
      {u"cash"_s, u"Cash"_s, std::nullopt, u"e.g. counter slip no."_s},
      {u"cheque"_s, u"Cheque"_s, u"Cheque No. / Bank"_s, u"e.g. 123456 · SBI"_s},
      {u"upi"_s, u"UPI / Online"_s, u"Transaction ID (UTR)"_s, u"e.g. 4152XXXXXX9021"_s},
      {u"card"_s, u"Card"_s, u"Card (last 4) / Approval code"_s, u"e.g. **** 4321 · A1B2C3"_s},
      {u"bank"_s, u"Bank Transfer"_s, u"Bank Reference / UTR"_s, u"e.g. NEFT UTR"_s},
  };
  return modes;
}

QString paymentModeLabel(const QString &mode) {
  for (const PaymentMode &m : paymentModes())
    if (m.value == mode) return m.label;
  // "online" is not in the list, yet payments may carry it, so it gets its label here; other
  // unlisted modes are shown as they are.
  if (mode == u"online") return u"Online"_s;
  return mode;
}

// Gives a text only for a listed mode that needs a reference and has a blank one: "upi" with "  "
// gives "Transaction ID (UTR) is required for UPI / Online". Cash and unlisted modes pass.
std::optional<QString> paymentReferenceError(const QString &mode, const QString &reference) {
  for (const PaymentMode &m : paymentModes()) {
    if (m.value != mode) continue;
    if (!m.refLabel || !reference.trimmed().isEmpty()) return std::nullopt;
    return *m.refLabel + u" is required for "_s + m.label;
  }
  return std::nullopt;
}

QString receiptNoOf(const Json &payment) {
  const QString no = fieldText(payment, "receipt_no");
  if (!no.isEmpty()) return no;
  return receiptNo(fieldText(payment, "id"));
}

// Uses the first eight characters of the id: "a1b2c3d4-55" gives "RCP/A1B2C3D4". A shorter id is
// used whole.
QString receiptNo(const QString &paymentId) { return u"RCP/"_s + paymentId.left(8).toUpper(); }

bool receiptMatches(const Json &row, const QString &search, ReceiptSearch how) {
  const QString needle = search.trimmed().toLower();
  if (needle.isEmpty()) return true;
  const QStringList fields{receiptNoOf(row), fieldText(row, "student_name"), fieldText(row, "invoice_title"),
                           fieldText(row, "reference")};
  // With student "Asha" and invoice "Term 1", the search "asha term" is found here, but not when
  // each field is tested on its own.
  if (how == ReceiptSearch::joined) return fields.join(u' ').toLower().contains(needle);
  for (const QString &f : fields)
    if (f.toLower().contains(needle)) return true;
  return false;
}

std::optional<QString> transactionLabel(const QString &reference) {
  const QString ref = reference.trimmed();
  if (ref.isEmpty()) return std::nullopt;
  // The prefix is matched with its case, after blanks around the reference are trimmed.
  if (ref.startsWith(u"sim_"_s)) return u"Demo payment (no money moved)"_s;
  return ref;
}

QString onlinePaymentUnavailableText(const std::optional<Json> &reply) {
  const QString message = reply ? fieldText(*reply, "message").trimmed() : QString();
  if (!message.isEmpty()) return message;
  return u"Online payment isn't set up for this school yet. Please pay at the school office; the receipt "
         u"will appear here once it is recorded."_s;
}

// The title falls back from the name to the legal name, then to empty text. The tax and
// registration lines appear only with a GSTIN, and the state code only with a state, as in "GSTIN
// … · Kerala (32)".
InvoiceHeading invoiceHeading(const Json &school) {
  const auto read = [&](const char *key) { return present(fieldText(school, key).trimmed()); };
  const auto name = read("name"), legal = read("legal_name"), gstin = read("gstin"), state = read("state"),
             code = read("state_code"), address = read("address");
  InvoiceHeading h;
  h.title = name ? *name : legal.value_or(QString());
  h.address = address;
  if (gstin) {
    QString tax = u"GSTIN "_s + *gstin;
    if (state) {
      tax += u" · "_s + *state;
      if (code) tax += u" ("_s + *code + u')';
    }
    h.taxLine = tax;
    if (legal && legal != name) h.registration = u"Registered as "_s + *legal;
  }
  return h;
}

} // namespace kavrel
