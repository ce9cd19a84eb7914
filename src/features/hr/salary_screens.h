#pragma once
// The monthly payroll screen in its three uses (process, delete pending, print) and the printed
// payslip.
#include "core/values/models.h"
#include "features/common/failure_as_said.h"

#include <QString>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel::hr {

enum class SalaryMode { process, deletePending, print };

class SalaryScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit SalaryScreen(SalaryMode mode, std::optional<QString> month = std::nullopt,
                        QWidget *parent = nullptr);

  SalaryMode mode() const { return mode_; }
  QString month() const { return month_; }
  void setMonth(const QString &month);
  void selectEmployee(const QString &staffId);
  bool busyAction() const { return acting_; }

  QCoro::Task<void> generate();
  QCoro::Task<void> processPayment();
  QCoro::Task<void> markPaid(Json slip);
  QCoro::Task<void> deleteSlip(Json slip);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  std::vector<Json> shownSlips() const;
  const StaffRecord *staffOf(const QString &id) const;
  void takeSide(const Json &data);
  void drawToolbar();
  void drawList();
  void setActing(bool on);

  SalaryMode mode_;
  QString month_;
  QString selected_;
  bool staffRead_ = false;
  bool acting_ = false;
  std::vector<StaffRecord> staff_;
  std::vector<Json> slips_;
  std::vector<Json> runs_;
  QVBoxLayout *bar_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

// The payslip printed through the shared print path on the letterhead.
QCoro::Task<void> printPayslip(QWidget *context, Json slip, std::optional<StaffRecord> staff);
// The page's parts as text, for the print and its tests: every table row as label and amount.
struct PayslipSheet {
  QString title;
  QString subtitle;
  std::vector<std::pair<QString, QString>> facts;
  std::vector<std::pair<QString, QString>> earnings;
  std::vector<std::pair<QString, QString>> deductions;
  QString netPay;
  bool mismatch = false;
};
PayslipSheet payslipSheet(const Json &slip, const std::optional<StaffRecord> &staff);

} // namespace kavrel::hr
