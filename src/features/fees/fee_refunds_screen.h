#pragma once
// Refunds of fee payments: a form to request one for a student's invoice, and the refunds with
// their filters and decisions (approve, reject, mark paid).
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kavrel {
class CardListView;
class CardModel;
class DateControl;
} // namespace kavrel

namespace kavrel::fees {

class StudentSearchField;

// The first problem of a refund request, or nothing when it may go.
std::optional<QString> refundProblem(const QString &amount, const std::optional<Json> &invoice, const QString &reason,
                                     const std::optional<StudentRecord> &student);
// The request body: invoice, receipt (null for the invoice as a whole), the amount as typed,
// reason, method and reference (null when empty).
Json refundBody(const QString &amount, const QString &invoiceId, const QString &method, const QString &paymentId,
                const QString &reason, const QString &reference);
QString refundInvoiceLabel(const Json &invoice);
// Whether the refund's paid (else approved) day lies within the ISO dates; empty dates are open.
bool refundInRange(const Json &refund, const QString &from, const QString &to);

class FeeRefundsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FeeRefundsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &refunds() const { return refunds_; }
  const std::optional<QString> &listError() const { return listError_; }
  bool deciding() const { return deciding_; }
  const std::optional<StudentRecord> &student() const { return student_; }
  const std::vector<Json> &studentInvoices() const { return invoices_; }
  // The chosen invoice among the refundable ones of the chosen student.
  std::optional<Json> invoice() const;
  // The loaded refunds inside the date filters.
  std::vector<Json> shownRefunds() const;

  void setStatusFilter(const QString &status);
  void setDates(std::optional<QDate> from, std::optional<QDate> to);
  void clearFilters();
  // A day picked in the from or to field ("yyyy-MM-dd", "" when cleared).
  void pickFrom(const QString &iso);
  void pickTo(const QString &iso);
  QCoro::Task<void> pickStudent(std::optional<StudentRecord> student);
  void chooseInvoice(const QString &id);
  QCoro::Task<void> refreshInvoices();
  QCoro::Task<void> decide(Json refund, QString status);
  QCoro::Task<void> request();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadPayments();
  void fillInvoices();
  void fillMethod();
  void redrawList();
  void resetForm();
  void fillReceipts();
  QString invoiceHint() const;

  QString statusFilter_;
  std::optional<QDate> from_, to_;
  std::shared_ptr<std::vector<Json>> fetched_ = std::make_shared<std::vector<Json>>();
  std::vector<Json> refunds_;
  std::optional<QString> listError_;
  bool deciding_ = false;
  bool requesting_ = false;
  bool invoicesLoading_ = false;
  bool invoicesFailed_ = false;
  bool paymentsLoading_ = false;
  std::optional<StudentRecord> student_;
  std::vector<Json> invoices_;
  QString invoiceId_;
  QString method_ = QStringLiteral("bank");
  QString paymentId_;
  std::vector<Json> payments_;
  std::vector<Json> shown_;

  StudentSearchField *studentPick_;
  QComboBox *invoicePick_;
  QLabel *invoiceHint_;
  QLineEdit *amount_;
  QComboBox *methodPick_;
  QLabel *referenceCaption_;
  QLineEdit *reference_;
  QComboBox *receiptPick_;
  QLineEdit *reason_;
  QLabel *problem_;
  QPushButton *submit_;
  QComboBox *status_;
  QLabel *heading_;
  QPushButton *clear_;
  DateControl *fromField_;
  DateControl *toField_;
  QStackedWidget *stack_;
  QLabel *note_;
  QPushButton *retry_;
  CardModel *model_;
  CardListView *list_;
};

} // namespace kavrel::fees
