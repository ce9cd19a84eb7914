#pragma once
// Fee items, invoices, online payment, receipts and reminders under /api/payments.
#include "core/net/api_client.h"
#include "core/values/models.h"

#include <optional>
#include <vector>

namespace kavrel {

struct ReceiptQuery {
  std::optional<QString> start; // "yyyy-MM-dd"
  std::optional<QString> end;
  std::optional<QString> studentId;
};

class PaymentsApi {
public:
  explicit PaymentsApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<std::vector<Json>> feeItems();
  // Every fee item: `feeItems`, then "&offset=" 100, 200 … until the paging record says there
  // is no next page (without one, after a short page). A failing page fails the whole read.
  QCoro::Task<std::vector<Json>> allFeeItems();
  QCoro::Task<Json> createFeeItem(Json body);
  QCoro::Task<Json> updateFeeItem(QString id, Json body);
  QCoro::Task<Json> deleteFeeItem(QString id);
  QCoro::Task<Json> feeItemUsage(QString id);
  QCoro::Task<Json> assignFeeItem(QString id, std::vector<Json> students);

  QCoro::Task<std::vector<Invoice>> invoices(qint64 offset);
  QCoro::Task<std::vector<Invoice>> allInvoices();
  QCoro::Task<std::vector<Invoice>> invoicesForStudent(QString studentId);
  QCoro::Task<std::vector<Invoice>> myInvoices();
  // Money writes take an optional "Idempotency-Key": the same key on a retry is stored once.
  QCoro::Task<Json> issueInvoice(Json body, QString key = {});
  // `amount` as the caller holds it (a number, or decimal text).
  QCoro::Task<Json> payInvoice(QString id, Json amount, QString method, QString reference, QString key = {});
  QCoro::Task<Json> fineInvoice(QString id, Json body, QString key = {});
  QCoro::Task<Json> discountInvoice(QString id, Json body);
  QCoro::Task<Json> cancelInvoice(QString id);
  QCoro::Task<std::vector<Json>> invoicePayments(QString id);
  QCoro::Task<Json> invoiceDocument(QString id);
  QCoro::Task<Json> createPaymentOrder(QString id);
  QCoro::Task<Json> verifyPayment(QString id, QString orderId, QString paymentId,
                                  std::optional<QString> signature = std::nullopt, QString key = {});
  QCoro::Task<Json> onlinePaymentStatus();
  QCoro::Task<qint64> sendReminders(QStringList invoiceIds);
  QCoro::Task<Json> collectionSummary();

  QCoro::Task<std::vector<Json>> receipts(std::optional<QString> statusFilter = std::nullopt, ReceiptQuery query = {});
  QCoro::Task<Json> revertPayment(QString paymentId);
  QCoro::Task<Json> receiptDocument(QString receiptId);

private:
  QCoro::Task<Json> postMoney(QString path, Json body, QString key);
  ApiClient &client_;
};

} // namespace kavrel
