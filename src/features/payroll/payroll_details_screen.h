#pragma once
// Each employee's statutory and bank details for payroll (UAN, ESIC, PAN, tax regime, the
// deductions that apply, the salary account), searched in place and edited on a form page.
#include "features/common/failure_as_said.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::payroll_hr {

class Callout;

// Whether the row has a salary account: both its number and IFSC.
bool hasBank(const Json &row);
// The rows a search keeps, in the server's order.
std::vector<Json> matchingRows(const std::vector<Json> &rows, const QString &search);

class PayrollDetailsScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit PayrollDetailsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &rows() const { return rows_; }
  void setSearch(const QString &text);
  QCoro::Task<void> openRow(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();

  std::vector<Json> rows_;
  QString search_;
  QVBoxLayout *list_ = nullptr;
};

// The form page of one employee; `saved` becomes true once the details are stored.
class PayrollDetailsForm : public QWidget {
  Q_OBJECT
public:
  PayrollDetailsForm(Json row, std::shared_ptr<bool> saved, QWidget *parent = nullptr);

  // The first missing required detail, or a declared amount that is no amount.
  std::optional<QString> problem() const;
  QCoro::Task<void> save();
  bool saving() const { return saving_; }
  std::optional<QString> error() const { return error_; }
  // The body the next save sends.
  Json body() const;

private:
  bool applies(const char *key) const;
  void relabel();
  void showError();

  Json row_, statutory_, bank_;
  QString regime_;
  std::shared_ptr<bool> saved_;
  bool saving_ = false;
  std::optional<QString> error_;
  QLineEdit *uan_, *esic_, *pan_, *c80_, *other_, *holder_, *bankName_, *acct_, *ifsc_;
  QLabel *uanLabel_, *uanHelp_, *esicLabel_, *esicHelp_;
  QWidget *declared_;
  QVBoxLayout *errorBox_;
  QPushButton *saveButton_;
};

} // namespace kavrel::payroll_hr
