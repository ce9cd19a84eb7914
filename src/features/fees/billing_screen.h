/*
 * Declares a LoadingScreen whose overrides of fetch, present and failureText supply its data, its
 * display and its failure wording. Invoices sit in one list model and are seen through a filter
 * model, which also holds the current filter. The billing actions are public coroutines, and those
 * that concern a single invoice take an int row.
 */
#pragma once
// The office's billing screen: every fee invoice of the school with figures, search, filters
// and status chips, and every billing action from here.
#include "core/finance/fee_runs.h"
#include "features/common/loading_screen.h"
#include "features/fees/billing_rules.h"
#include "features/fees/invoice_card_delegate.h"
#include "features/fees/invoice_list_model.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kavrel {
class ApiClient;
class Note;
}

namespace kavrel::fees {

struct BillingData {
  std::vector<Invoice> invoices;
  std::vector<Json> feeItems;
  std::vector<FeeHead> heads;
  std::vector<Json> classes;
  std::vector<Json> sections;
  std::vector<StudentRecord> students;
  // Starts as an empty object, not null, so that a lookup by key with a default works before a
  // reply has filled it.
  Json summary = Json::object();
};

class BillingScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit BillingScreen(QWidget *parent = nullptr);

  const InvoiceListModel &model() const { return model_; }
  const InvoiceFilterModel &visible() const { return proxy_; }
  const BillingLookups &lookups() const { return look_; }
  QListView *list() const { return view_; }
  // Reads the filter from the proxy, the only place this class keeps it, so there is no second
  // copy to hold in step.
  const BillingFilter &filter() const { return proxy_.filter(); }
  void setFilter(const BillingFilter &filter);

  QCoro::Task<void> openDetails(int row);
  QCoro::Task<void> recordPayment(int row);
  QCoro::Task<void> remind(int row);
  QCoro::Task<void> remindAll();
  QCoro::Task<void> cancel(int row);
  QCoro::Task<void> receipt(int row);
  QCoro::Task<void> generateReceipt();
  QCoro::Task<void> exportCollection();
  QCoro::Task<void> collectFee();
  QCoro::Task<void> raiseBill();
  QCoro::Task<void> addFeeItem();
  QCoro::Task<void> generatePeriod();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  ApiClient *client() const;
  void rebuildHeader();
  void refilter();
  QCoro::Task<void> afterSheet(QDialog *sheet);
  // Shared ownership lets a running coroutine hold its own reference, so the buffer can outlive
  // the screen; data_ is a separate object that belongs to the screen.
  std::shared_ptr<BillingData> fetched_ = std::make_shared<BillingData>();
  BillingData data_;
  BillingLookups look_;
  InvoiceListModel model_;
  InvoiceFilterModel proxy_;
  InvoiceCardDelegate *delegate_;
  bool readOnce_ = false;
  QWidget *figures_;
  QLineEdit *search_;
  QComboBox *class_;
  QComboBox *section_;
  QComboBox *feeType_;
  QButtonGroup *chips_;
  QPushButton *remindAll_;
  QPushButton *feeHeads_;
  Note *headsNote_ = nullptr;
  QWidget *headsNoteBox_;
  QStackedWidget *listStack_;
  InvoiceListView *view_;
  QScrollArea *scroll_;
  Note *empty_;
  QPushButton *raise_;
};

} // namespace kavrel::fees
