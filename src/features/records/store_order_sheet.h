#pragma once
// The student store's sale form: the buyer found by admission number, one store product with
// its price and stock on the shelf, quantity, unit price, amount and status. It writes the order
// record only (no stock movement).
#include "core/records/student_store.h"
#include "features/common/bottom_sheet.h"

#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::records {

// True when saved, false when cancelled, nothing when dismissed.
QCoro::Task<std::optional<bool>> openStoreOrderEditor(QWidget *context, std::optional<Json> row);

class StoreOrderSheet : public BottomSheet {
  Q_OBJECT
public:
  StoreOrderSheet(std::optional<Json> row, QWidget *parent);
  ~StoreOrderSheet() override;

  QCoro::Task<void> loadBook();
  QCoro::Task<void> find();
  QCoro::Task<void> pick(Json student);
  QCoro::Task<void> submit();
  void pickProduct(const QString &name);
  double onShelf() const;
  bool hasBuyer() const { return buyer_.has_value(); }
  const std::optional<Json> &buyer() const { return buyer_; }
  QString finderMessage() const;
  QString problemText() const;

private:
  void redraw();
  std::optional<StoreProduct> known() const;
  QString initialPrice() const;
  ApiClient *client() const;

  std::optional<Json> row_;
  Json initial_;
  std::optional<StoreBook> book_;
  std::optional<QString> loadError_;
  std::optional<Json> buyer_;
  std::vector<Json> results_;
  QString product_;
  QString status_;
  bool finding_ = false;
  bool saving_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QProgressBar *progress_;
  QLabel *loadErrorLabel_;
  QWidget *finder_;
  QLineEdit *admission_;
  QPushButton *findButton_;
  QLabel *finderMessage_;
  QListWidget *results_list_;
  QWidget *buyerCard_;
  QLabel *buyerText_;
  QComboBox *item_;
  QLabel *shelf_;
  QLineEdit *quantity_;
  QLineEdit *price_;
  QLabel *amount_;
  QComboBox *statusBox_;
  QLabel *deliveryNote_;
  QLabel *problem_;
  QPushButton *cancel_;
  QPushButton *save_;
};

} // namespace kavrel::records
