#pragma once
// Staff transfers: move an employee to another department, designation or campus from a day,
// and the list of transfers recorded so far. The server applies a transfer to the staff record
// when it records it; transfers are only ever added.
#include "core/values/models.h"
#include "features/common/failure_as_said.h"

#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class DateControl;
}

namespace kavrel::payroll_hr {


// The names a transfer may move the employee to: every name but the current one.
QStringList transferChoices(const QStringList &names, const QString &current);
// "Department", or "Department (now Science)", "(now none)" for an empty current value.
QString transferLabel(const QString &what, const std::optional<QString> &current, const QString &none = QStringLiteral("none"));

class StaffTransfersScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit StaffTransfersScreen(QWidget *parent = nullptr);

  const std::vector<StaffRecord> &staff() const { return staff_; }
  const std::vector<Json> &transfers() const { return transfers_; }
  void choose(const QString &staffId);
  void setDepartment(const QString &name);
  void setDesignation(const QString &name);
  void setFrom(const QString &day);
  QLineEdit *campus() const { return campus_; }
  QLineEdit *orderNo() const { return order_; }
  QLineEdit *reason() const { return reason_; }
  QPushButton *recordButton() const { return record_; }
  bool canRecord() const;
  Json body() const;
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  std::optional<StaffRecord> person() const;
  void drawPickers();
  void drawList();
  void refresh();

  std::vector<StaffRecord> staff_;
  std::vector<Json> transfers_;
  QStringList departments_, designations_;
  std::optional<QString> chosen_;
  QString from_;
  QString department_, designation_;
  bool saving_ = false;
  QVBoxLayout *employeeBox_;
  QVBoxLayout *departmentBox_;
  QVBoxLayout *designationBox_;
  DateControl *fromField_;
  QLabel *campusLabel_;
  QLineEdit *campus_;
  QLineEdit *order_;
  QLineEdit *reason_;
  QPushButton *record_;
  QVBoxLayout *list_;
};

} // namespace kavrel::payroll_hr
