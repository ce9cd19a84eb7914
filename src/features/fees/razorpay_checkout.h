#pragma once
// The gateway's hosted checkout in a page of its own, and the call that opens it and waits.
#include "features/fees/razorpay_checkout_io.h"

#include <QWidget>
#include <memory>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class WebPage;
}

namespace kavrel::fees {

class CheckoutPage : public QWidget {
  Q_OBJECT
public:
  CheckoutPage(Json order, std::optional<QString> name, std::optional<QString> email, std::optional<QString> method,
               QWidget *parent = nullptr);
  ~CheckoutPage() override;
  bool answered() const { return answered_; }

Q_SIGNALS:
  // Once: the gateway's result, or none when the parent left it.
  void finished(std::optional<kavrel::fees::CheckoutResult> result);

private:
  void message(const QString &text);
  std::unique_ptr<WebPage> web_;
  bool answered_ = false;
};

// Pushes the checkout page and completes when it has closed.
QCoro::Task<std::optional<CheckoutResult>> openRazorpayCheckout(QWidget *context, std::optional<QString> email,
                                                                std::optional<QString> method,
                                                                std::optional<QString> name, Json order);

} // namespace kavrel::fees
