// Online fee payment as the gateway's back end plays it: the online status, payment orders and
// their verification. With a gateway key and secret in the environment
// (KAVREL_STANDIN_GATEWAY_KEY_ID, KAVREL_STANDIN_GATEWAY_SECRET) orders are the gateway's and a
// payment is verified by its signature; without them the school settles a simulated payment.
#include "fees/fee_store.h"
#include "service/routes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// An unset variable and one holding only spaces both come back empty, which is the test
// gatewayConfigured relies on.
QString env(const char *name) { return QString::fromLocal8Bit(qgetenv(name)).trimmed(); }

// Both values are needed; a key without its secret counts as not configured. The environment is
// read afresh at each call, so the answer is not fixed when the routes are added.
bool gatewayConfigured() {
  return !env("KAVREL_STANDIN_GATEWAY_KEY_ID").isEmpty() && !env("KAVREL_STANDIN_GATEWAY_SECRET").isEmpty();
}

QString stampFeeOnline() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Safe to repeat, as an existing table is left alone. The amount is whole paise. An order starts
// as 'created' through the column default, since createOrder's INSERT names no status, and verify
// accepts an order in that state only.
void ensureOrders(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS payment_orders (
      order_id TEXT PRIMARY KEY, school_id TEXT NOT NULL, invoice_id TEXT NOT NULL, user_id TEXT NOT NULL,
      amount INTEGER NOT NULL, provider TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'created', created_at TEXT NOT NULL))"_s);
}

// Payment is reported as available in both modes; only the provider differs.
Reply onlineStatus(Service &, const Request &) {
  return {200, Json{{"available", true},
                    {"provider", gatewayConfigured() ? "razorpay" : "simulated"},
                    {"message", ""}}};
}

Reply createOrder(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QString invoiceId = r.params[0];
  requireFamilysOwnInvoice(s.db, r.who(), invoiceId);
  // a college's semester invoice is paid online as a school's invoice is
  const std::optional<FeeInvoice> inv = feeInvoice(s.db, school, invoiceId);
  if (!inv) fail(404, u"Invoice not found."_s);
  // In paise: a bill of 500000 with 200000 paid leaves 300000 due, which is 3,000 rupees.
  const qint64 due = inv->amount - inv->paid;
  // The test on the amount stands beside the one on the status, so a bill with a zero or negative
  // remainder is refused whatever its status says.
  if (inv->cancelled() || inv->status == u"paid" || due <= 0)
    invalid(409, u"This invoice has nothing left to pay."_s, u"nothing_due"_s);
  const QString provider = gatewayConfigured() ? u"razorpay"_s : u"simulated"_s;
  const QString orderId = u"order_"_s + newId().remove(u'-').left(14);
  ensureOrders(s.db);
  // The amount and provider are fixed here. verify reads both from this row, so the client's
  // request cannot set them, and a change of the gateway settings does not alter how an open order
  // is checked.
  s.db.run(u"INSERT INTO payment_orders (order_id, school_id, invoice_id, user_id, amount, provider, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
           {orderId, school, invoiceId, r.who().userId, due, provider, stampFeeOnline()});
  const QString schoolName = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString();
  Json order{{"order_id", str(orderId)}, {"provider", str(provider)},
             {"key_id", str(provider == u"razorpay" ? env("KAVREL_STANDIN_GATEWAY_KEY_ID") : QString())},
             {"amount", due}, // in paise, as the gateway counts
             {"currency", "INR"},  {"name", str(schoolName)}, {"description", str(inv->title)}};
  return {201, order};
}

Reply verify(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QString invoiceId = r.params[0];
  requireFamilysOwnInvoice(s.db, r.who(), invoiceId);
  const Json &body = requiredObject(r.body);
  const QString orderId = requiredText(body, "order_id");
  const QString paymentId = requiredText(body, "payment_id");
  const auto signature = optionalText(body, "signature");
  ensureOrders(s.db);
  // Checking the order, taking the payment and marking the order paid belong in one transaction: a
  // payment kept while its order stayed 'created' would let the same order be settled again.
  return s.db.atomically([&]() -> Reply {
    QSqlQuery o = s.db.run(u"SELECT amount, provider, status FROM payment_orders WHERE order_id = ? AND school_id = ? AND invoice_id = ?"_s,
                           {orderId, school, invoiceId});
    if (!o.next()) invalid(422, u"No such payment order for this invoice."_s, u"unknown_order"_s);
    if (o.value(2).toString() != u"created") invalid(409, u"This payment order has been settled already."_s, u"order_settled"_s);
    const qint64 amount = o.value(0).toLongLong();
    const QString provider = o.value(1).toString();
    if (provider == u"simulated") {
      // A simulated payment's id follows from its order: order_ab12 is settled only by
      // sim_order_ab12.
      if (paymentId != u"sim_"_s + orderId) invalid(422, u"The payment could not be verified."_s, u"verification_failed"_s);
    } else {
      // The signature is the HMAC-SHA256 of the order id, a bar and the payment id, keyed with the
      // secret. toHex gives lowercase digits and the comparison is exact, so uppercase hex is
      // refused.
      const QByteArray expected =
          QMessageAuthenticationCode::hash((orderId + u'|' + paymentId).toUtf8(),
                                           env("KAVREL_STANDIN_GATEWAY_SECRET").toUtf8(), QCryptographicHash::Sha256)
              .toHex();
      if (!signature || signature->toUtf8() != expected)
        invalid(422, u"The payment could not be verified."_s, u"verification_failed"_s);
    }
    // Read again because the invoice may have been paid or cancelled since the order was created.
    const std::optional<FeeInvoice> inv = feeInvoice(s.db, school, invoiceId);
    if (!inv) fail(404, u"Invoice not found."_s);
    if (inv->cancelled()) invalid(409, u"This invoice is cancelled."_s, u"invoice_cancelled"_s);
    // Takes no more than is still owed: with an order for 300000 and only 200000 now remaining,
    // 200000 is recorded.
    const qint64 take = std::min(amount, std::max<qint64>(0, inv->amount - inv->paid));
    if (take <= 0) invalid(409, u"This invoice has nothing left to pay."_s, u"nothing_due"_s);
    const FeePayment paid = takeFeePayment(s.db, school, r.who(), invoiceId, take, u"upi"_s, paymentId);
    s.db.run(u"UPDATE payment_orders SET status = 'paid' WHERE order_id = ?"_s, {orderId});
    // Here the amount goes out through rupeesJson, while createOrder's reply gives plain paise.
    return {200, Json{{"id", str(paid.id)},
                      {"amount", rupeesJson(paid.amount)},
                      {"method", "upi"},
                      {"reference", str(paymentId)},
                      {"status", "success"},
                      {"receipt_no", str(paid.receiptNo)}}};
  });
}

} // namespace

void addOnlinePaymentRoutes(Router &router, Service &s) {
  ensureOrders(s.db);
  router.add("GET", u"/api/payments/online-status"_s, members, [&s](const Request &r) { return onlineStatus(s, r); });
  router.add("POST", u"/api/payments/invoices/{}/create-order"_s, members,
             [&s](const Request &r) { return createOrder(s, r); });
  router.add("POST", u"/api/payments/invoices/{}/verify"_s, members, [&s](const Request &r) { return verify(s, r); });
}

} // namespace kavrel::standin
