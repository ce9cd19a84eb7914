#pragma once
// The billing screen's four sheets: record a payment, raise a bill, add a fee item and
// collect a fee in one step. Each closes with true once it saved something.
#include "core/net/once_key.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/fees/fee_widgets.h"

#include <QDate>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PaymentsApi;
}

namespace kavrel::fees {

// Whole amounts as their digits, others with two decimals.
QString plainOutstanding(double amount);
// An amount as it goes into a body: whole amounts as integers.
Json amountJson(double amount);

class PaySheet : public BottomSheet {
  Q_OBJECT
public:
  PaySheet(Invoice invoice, QWidget *parent);
  bool busy() const { return busy_; }
  QCoro::Task<void> save();

private:
  void setBusy(bool busy);
  Invoice invoice_;
  QLineEdit *amount_;
  QComboBox *mode_;
  QLabel *refCaption_;
  QLineEdit *reference_;
  QLabel *problem_;
  QPushButton *submit_;
  OnceKey once_;
  bool busy_ = false;
};

class RaiseSheet : public BottomSheet {
  Q_OBJECT
public:
  RaiseSheet(std::vector<Json> feeItems, std::vector<StudentRecord> students, QWidget *parent);
  bool ready() const;
  bool busy() const { return busy_; }
  std::vector<const StudentRecord *> matches() const;
  QCoro::Task<void> raise();

private:
  void redraw();
  std::vector<Json> items_;
  std::vector<StudentRecord> students_;
  std::optional<StudentRecord> chosen_;
  std::optional<QDate> due_;
  QLineEdit *search_;
  QListWidget *list_;
  QComboBox *item_ = nullptr;
  QWidget *oneOff_;
  QLineEdit *purpose_;
  QLineEdit *amount_;
  QPushButton *dueButton_;
  QLabel *problem_;
  QPushButton *submit_;
  OnceKey once_;
  bool busy_ = false;
};

class FeeItemSheet : public BottomSheet {
  Q_OBJECT
public:
  FeeItemSheet(QStringList classNames, QWidget *parent);
  bool busy() const { return busy_; }
  QCoro::Task<void> save();

private:
  void redraw();
  QLineEdit *name_;
  QComboBox *class_;
  QLineEdit *amount_;
  QPushButton *dueButton_;
  QLineEdit *description_;
  QLabel *problem_;
  QPushButton *submit_;
  std::optional<QDate> due_;
  OnceKey once_;
  bool busy_ = false;
};

class CollectFeeSheet : public BottomSheet {
  Q_OBJECT
public:
  CollectFeeSheet(std::vector<StudentRecord> students, QStringList feeTypes, QWidget *parent);
  bool busy() const { return busy_; }
  std::vector<const StudentRecord *> matches() const;
  QCoro::Task<void> save();
  // The invoice issued by a save whose payment then failed; the next save pays it.
  const std::optional<QString> &pendingInvoice() const { return issued_; }

private:
  void redraw();
  std::vector<StudentRecord> students_;
  std::optional<StudentRecord> chosen_;
  std::optional<QDate> date_;
  QWidget *searchBox_;
  QLineEdit *search_;
  QListWidget *list_;
  QWidget *chosenRow_;
  QLabel *chosenText_;
  QComboBox *feeType_;
  QLineEdit *amount_;
  QComboBox *mode_;
  QLabel *refCaption_;
  QLineEdit *reference_;
  QPushButton *dateButton_;
  QLabel *problem_;
  QPushButton *submit_;
  OnceKey once_{OnceKey::Span::submission};
  std::optional<QString> issued_;
  Json issuedFor_; // the invoice body the remembered invoice was issued with
  bool busy_ = false;
};

} // namespace kavrel::fees
