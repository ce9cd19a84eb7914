#pragma once
// The details of one invoice: its facts, the payments made on it and what can be done next.
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/fees/billing_rules.h"

#include <functional>

class QVBoxLayout;

namespace kavrel::fees {

struct DetailsActions {
  std::function<void()> receipt;
  std::function<void()> record; // run after the sheet has closed
  std::function<void()> remind;
  std::function<void()> cancel; // run after the sheet has closed
};

class InvoiceDetailsSheet : public BottomSheet {
  Q_OBJECT
public:
  InvoiceDetailsSheet(Invoice invoice, std::vector<Fact> facts, DetailsActions actions, QWidget *parent);
  bool paymentsRead() const { return read_; }

private:
  QCoro::Task<void> loadPayments();
  Invoice invoice_;
  QVBoxLayout *payments_;
  QWidget *progress_;
  bool read_ = false;
};

} // namespace kavrel::fees
