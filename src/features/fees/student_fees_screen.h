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

class StudentFeesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentFeesScreen(QWidget *parent = nullptr);
  const std::vector<Invoice> &invoices() const { return invoices_; }
  const std::vector<Json> &payments() const { return payments_; }
  bool paymentsLoading() const { return paymentsLoading_; }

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
