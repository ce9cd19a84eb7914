#pragma once
// The student's own fees, read-only: the summary, the invoices and every payment made on them.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <memory>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::fees {

// The payments of the invoices, each tagged with its invoice's title under "_invoice", newest
// first; a failed read of one invoice's payments leaves that invoice's out.
QCoro::Task<std::vector<Json>> paymentsOf(ApiClient &client, std::vector<Invoice> invoices);

// What the student's invoices add up to. Every invoice raised counts in the total and in what
// was paid, a cancelled one too; what is outstanding is owed on the others only, since nobody
// owes a cancelled bill.
struct FeeTotals {
  double billed = 0;
  double paid = 0;
  double outstanding = 0;
  qint64 paidPercent = 0;
  std::optional<QString> nextDue; // the next due date still ahead (nextDueDate)
};
FeeTotals feeTotals(const std::vector<Invoice> &invoices, const QDate &today);
// The printed receipt of one payment: its job name and its facts.
QString studentReceiptJob(const Json &payment);
std::vector<std::pair<QString, QString>> studentReceiptFacts(const Json &payment, const QString &studentName);

class StudentFeesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentFeesScreen(QWidget *parent = nullptr);
  const std::vector<Invoice> &invoices() const { return invoices_; }
  const std::vector<Json> &payments() const { return payments_; }
  bool paymentsLoading() const { return paymentsLoading_; }
  QCoro::Task<void> printReceipt(Json payment);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> loadPayments();
  void redraw();
  std::shared_ptr<std::vector<Invoice>> fetched_ = std::make_shared<std::vector<Invoice>>();
  std::vector<Invoice> invoices_;
  std::vector<Json> payments_;
  bool paymentsLoading_ = false;
  quint64 serial_ = 0;
  bool readOnce_ = false;
  QVBoxLayout *list_;
};

} // namespace kavrel::fees
