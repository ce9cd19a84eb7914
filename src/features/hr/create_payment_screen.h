#pragma once
// Creating a month's salary: for all employees or one, with how and from where it is paid; the
// month's payslips listed below.
#include "core/net/generation.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace kavrel::hr {

// The first missing choice, in the form's order; "__all__" counts as a chosen employee.
std::optional<QString>
createSalaryError(const std::optional<QString> &account, const std::optional<QString> &employee,
                  const std::optional<QString> &financeHead, const std::optional<QString> &mode,
                  const std::optional<QString> &month, const std::optional<QString> &releaseDate);

// What a submit writes into the month's payment record, merged over what the record holds now:
// a submit for everyone sets the month's particulars; one for a single employee sets that
// employee's entry under `employees` and leaves the rest as it was.
Json mergedPaymentData(const Json &stored, const QString &month, const QString &staffId,
                       const Json &particulars);

class CreateSalaryPaymentScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit CreateSalaryPaymentScreen(QWidget *parent = nullptr);

  void chooseEmployee(const QString &id);
  void chooseMonth(const QString &month);
  void choose(const char *what, const QString &value);
  void setReleaseDate(const QDate &d);
  QCoro::Task<void> submit(bool replace);
  QCoro::Task<void> loadMonth();
  std::optional<QString> conflict() const { return conflict_; }
  bool busyAction() const { return busy_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QString scopeId() const;
  QString nameOf(const QString &id) const;
  QCoro::Task<bool> saveMeta();
  void drawForm();
  void drawMonth();

  std::vector<StaffRecord> staff_;
  std::optional<QString> employee_, month_, mode_, account_, head_;
  std::optional<QDate> release_;
  std::optional<QString> conflict_;
  bool busy_ = false;
  std::vector<Json> slips_;
  std::vector<Json> records_;
  Generation monthRead_;
  QPlainTextEdit *remarks_ = nullptr;
  QVBoxLayout *form_ = nullptr;
  QVBoxLayout *month_box_ = nullptr;
  QWidget *monthCard_ = nullptr;
};

} // namespace kavrel::hr
