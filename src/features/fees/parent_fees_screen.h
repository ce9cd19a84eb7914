#pragma once
// The family's fees: every invoice of the family, and paying an open one online.
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/fees/razorpay_checkout_io.h"

#include <QDate>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::fees {

// What the family's fee list shows of an invoice: the status text and the figure.
QString familyStatusText(const Invoice &invoice, bool canPay, const QDate &today);
double familyFigure(const Invoice &invoice);
// A title past 18 characters keeps its first 17 and "…", so the pay button stays one line.
QString familyShortTitle(const QString &title);
// The label of the pay button: "Pay " and the outstanding amount, then the short title when
// more than one invoice is open; `wholeTitle` gives the uncut form the button's tooltip and
// accessible name carry.
QString familyPayLabel(const Invoice &invoice, int openCount, bool wholeTitle = false);

class ParentFeesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentFeesScreen(QWidget *parent = nullptr);
  const std::vector<Invoice> &invoices() const { return invoices_; }
  bool canPay() const;
  QCoro::Task<void> pay(int index);
  // Opens the family's view of an invoice, with a pay action while it can be paid online.
  void open(int index);
  std::vector<Invoice> openInvoices() const;
  std::vector<Invoice> shownInvoices() const;
  bool expanded() const { return expanded_; }
  bool openOnly() const { return openOnly_; }
  void showAll();
  void showOpen();
  void toggleMore();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();
  struct Read {
    std::vector<Invoice> invoices;
    std::optional<Json> status;
  };
  std::shared_ptr<Read> fetched_ = std::make_shared<Read>();
  std::vector<Invoice> invoices_;
  std::optional<Json> status_;
  bool readOnce_ = false;
  bool expanded_ = false;
  bool openOnly_ = false;
  QVBoxLayout *list_;
};

// One invoice paid online; `finished(true)` once a payment was recorded and "Done" pressed.
class PayFeesScreen : public QWidget {
  Q_OBJECT
public:
  explicit PayFeesScreen(Invoice invoice, QWidget *parent = nullptr);
  bool busy() const { return busy_; }
  bool failed() const { return failed_; }
  bool simulated() const { return simulated_; }
  const std::optional<Json> &result() const { return result_; }
  QCoro::Task<void> pay();

  static const QString couldNotStart;
  static const QString notConfirmed;

Q_SIGNALS:
  void finished(bool paid);

private:
  void redraw();
  Invoice invoice_;
  bool busy_ = false;
  bool failed_ = false;
  bool simulated_ = false;
  std::optional<QString> error_;
  std::optional<Json> result_;
  QWidget *form_;
  QWidget *problemBox_;
  QLabel *problem_;
  QPushButton *payButton_;
  QWidget *payBusy_;
  QWidget *receipt_;
  QVBoxLayout *receiptBox_;
};

// Pushes the pay screen; true when it closed after a recorded payment.
QCoro::Task<bool> openPayFees(QWidget *context, Invoice invoice);

} // namespace kavrel::fees
