/*
 * Maps fee item, invoice, payment and receipt operations to requests under /api/payments. Reads
 * return raw rows, Invoice models or one object; the reads of whole lists build a PagedList and
 * leave the paging to readWholeList. Issuing, paying, fining and verifying go through postMoney,
 * which decides whether an idempotency key is sent. Ids placed in a path pass through idPart, so a
 * missing one throws before a request is made.
 */
#include "core/api/payments_api.h"

#include "core/api/paging.h"
#include "core/api/shapes.h"
#include "core/values/bounded_number.h"

namespace kavrel {

using namespace shapes;

namespace {
const QString kItems = u"/api/payments/fee-items"_s;
QString item(const QString &id) { return kItems + u'/' + idPart(id); }
QString invoice(const QString &id) { return u"/api/payments/invoices/"_s + idPart(id); }
} // namespace

QCoro::Task<std::vector<Json>> PaymentsApi::feeItems() { co_return asList(co_await client_.get(kItems + u"?limit=100"_s)); }

QCoro::Task<std::vector<Json>> PaymentsApi::allFeeItems() {
  // The first page leaves the offset out, so its path is the same as in feeItems; the second ends
  // in "?limit=100&offset=100".
  const std::function<QString(qint64)> pathAt = [](qint64 offset) -> QString {
    QString path = kItems + u"?limit=100"_s;
    if (offset > 0) path += u"&offset="_s + QString::number(offset);
    return path;
  };
  // The defaults apply: pages are read in turn, 100 rows each, which matches the limit in the
  // path. Change one and the other must follow, or rows are skipped or read twice.
  const PagedList list{pathAt};
  co_return co_await readWholeList(client_, list);
}

QCoro::Task<Json> PaymentsApi::createFeeItem(Json body) { co_return asMap(co_await client_.post(kItems, std::move(body))); }

QCoro::Task<Json> PaymentsApi::updateFeeItem(QString id, Json body) {
  co_return co_await client_.patch(item(id), std::move(body));
}

QCoro::Task<Json> PaymentsApi::deleteFeeItem(QString id) { co_return co_await client_.del(item(id)); }

QCoro::Task<Json> PaymentsApi::feeItemUsage(QString id) { co_return asMap(co_await client_.get(item(id) + u"/usage"_s)); }

QCoro::Task<Json> PaymentsApi::assignFeeItem(QString id, std::vector<Json> students) {
  // The vector becomes a JSON array, so an empty one is still sent, as {"students": []}.
  Json body = Json{{"students", Json(students)}};
  co_return asMap(co_await client_.post(item(id) + u"/assign"_s, std::move(body)));
}

QCoro::Task<std::vector<Invoice>> PaymentsApi::invoices(qint64 offset) {
  co_return asModels<Invoice>(co_await client_.get(u"/api/payments/invoices?limit=100&offset="_s + QString::number(offset)));
}

QCoro::Task<std::vector<Invoice>> PaymentsApi::allInvoices() {
  const auto pathAt = [](qint64 offset) -> QString {
    return u"/api/payments/invoices?limit=100&offset="_s + QString::number(offset);
  };
  const PagedList list{pathAt};
  // Models are built only after the last page has arrived, so a failing page gives an exception
  // and no partial list.
  co_return asModels<Invoice>(co_await readWholeList(client_, list));
}

QCoro::Task<std::vector<Invoice>> PaymentsApi::invoicesForStudent(QString studentId) {
  co_return asModels<Invoice>(
      co_await client_.get(u"/api/payments/invoices?limit=100&student_id="_s + encodeComponent(studentId)));
}

QCoro::Task<std::vector<Invoice>> PaymentsApi::myInvoices() {
  co_return asModels<Invoice>(co_await client_.get(u"/api/payments/invoices/me?limit=100"_s));
}

// The single place where a key changes how a write is sent. An empty key means a plain post, with
// no protection against a repeat; otherwise writeOnce carries the key. For a retry to be
// recognised the caller must pass the same key again, since none is made up here. Either way a
// reply that is not an object throws.
QCoro::Task<Json> PaymentsApi::postMoney(QString path, Json body, QString key) {
  if (key.isEmpty()) co_return asMap(co_await client_.post(std::move(path), std::move(body)));
  co_return asMap(co_await client_.writeOnce("POST", std::move(path), std::move(body), std::move(key)));
}

QCoro::Task<Json> PaymentsApi::issueInvoice(Json body, QString key) {
  co_return co_await postMoney(u"/api/payments/invoices"_s, std::move(body), std::move(key));
}

QCoro::Task<Json> PaymentsApi::payInvoice(QString id, Json amount, QString method, QString reference, QString key) {
  // The amount goes into the body as it came, with no conversion or rounding, so decimal text such
  // as "10.50" stays text.
  Json body = {{"amount", amount}, {"method", ss(method)}};
  // An empty reference is left out of the body instead of being sent as an empty string.
  if (!reference.isEmpty()) body["reference"] = ss(reference);
  co_return co_await postMoney(invoice(id) + u"/pay"_s, std::move(body), std::move(key));
}

QCoro::Task<Json> PaymentsApi::fineInvoice(QString id, Json body, QString key) {
  co_return co_await postMoney(invoice(id) + u"/fine"_s, std::move(body), std::move(key));
}

QCoro::Task<Json> PaymentsApi::discountInvoice(QString id, Json body) {
  co_return asMap(co_await client_.post(invoice(id) + u"/discount"_s, std::move(body)));
}

QCoro::Task<Json> PaymentsApi::cancelInvoice(QString id) {
  // The path alone says what to do, so the body is an empty object.
  co_return co_await client_.patch(invoice(id) + u"/cancel"_s, Json::object());
}

QCoro::Task<std::vector<Json>> PaymentsApi::invoicePayments(QString id) {
  co_return asList(co_await client_.get(invoice(id) + u"/payments?limit=100"_s));
}

QCoro::Task<Json> PaymentsApi::invoiceDocument(QString id) {
  co_return asMap(co_await client_.get(invoice(id) + u"/document"_s));
}

QCoro::Task<Json> PaymentsApi::createPaymentOrder(QString id) {
  co_return asMap(co_await client_.post(invoice(id) + u"/create-order"_s, Json::object()));
}

QCoro::Task<Json> PaymentsApi::verifyPayment(QString id, QString orderId, QString paymentId,
                                             std::optional<QString> signature, QString key) {
  Json body = {{"order_id", ss(orderId)}, {"payment_id", ss(paymentId)}};
  // Only an absent signature is left out; one that is present but empty is still sent.
  if (signature) body["signature"] = ss(*signature);
  co_return co_await postMoney(invoice(id) + u"/verify"_s, std::move(body), std::move(key));
}

QCoro::Task<Json> PaymentsApi::onlinePaymentStatus() {
  co_return asMap(co_await client_.get(u"/api/payments/online-status"_s));
}

QCoro::Task<qint64> PaymentsApi::sendReminders(QStringList invoiceIds) {
  Json ids = Json::array();
  for (const QString &id : invoiceIds) ids.push_back(ss(id));
  Json body = Json{{"invoice_ids", ids}};
  const Json reply = co_await client_.post(u"/api/payments/reminders"_s, std::move(body));
  // A reply without a usable count gives 0 and does not throw, so 0 does not prove that nothing
  // was sent. A failed request still throws from the post above.
  if (!reply.is_object()) co_return 0;
  auto it = reply.find("reminders_sent");
  if (it == reply.end()) co_return 0;
  co_return boundedCount(*it).value_or(0);
}

QCoro::Task<Json> PaymentsApi::collectionSummary() { co_return asMap(co_await client_.get(u"/api/payments/summary"_s)); }

QCoro::Task<std::vector<Json>> PaymentsApi::receipts(std::optional<QString> statusFilter, ReceiptQuery q) {
  QString query;
  // Each filter starts with "&" because pathAt already opens the query with "?limit=100". Blank
  // dates are dropped, but a status or student id that is present is sent even when empty.
  if (q.start && !q.start->isEmpty()) query += u"&start="_s + encodeComponent(*q.start);
  if (q.end && !q.end->isEmpty()) query += u"&end="_s + encodeComponent(*q.end);
  if (statusFilter) query += u"&status_filter="_s + encodeComponent(*statusFilter);
  if (q.studentId) query += u"&student_id="_s + encodeComponent(*q.studentId);
  // The filters are captured by value and repeated on every page; without them later offsets would
  // count through a different list. With a start date the second page asks for
  // "limit=100&offset=100&start=2024-01-01".
  const std::function<QString(qint64)> pathAt = [query](qint64 offset) -> QString {
    return u"/api/payments/payments?limit=100&offset="_s + QString::number(offset) + query;
  };
  const PagedList list{pathAt};
  co_return co_await readWholeList(client_, list);
}

QCoro::Task<Json> PaymentsApi::revertPayment(QString paymentId) {
  // Posts with no body: the payment id in the path is the whole request.
  co_return asMap(co_await client_.post(u"/api/payments/payments/"_s + idPart(paymentId) + u"/revert"_s));
}

QCoro::Task<Json> PaymentsApi::receiptDocument(QString receiptId) {
  co_return asMap(co_await client_.get(u"/api/payments/receipts/"_s + idPart(receiptId) + u"/document"_s));
}

} // namespace kavrel
