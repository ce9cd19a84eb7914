#pragma once
// Money taken from families before admission (form, registration and seat fees) over a period,
// with its totals by kind and a CSV of the list; each payment opens its receipt, which prints on
// the school's letterhead.
#include "core/values/json.h"
#include "features/admissions/period_report.h"
#include "features/common/failure_as_said.h"

#include <QStringList>
#include <utility>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel::admissions_records {

// The label of a kind or method; an unknown value is shown as sent, a missing one empty.
QString paymentKindLabel(const QString &key);
QString paymentMethodLabel(const QString &key);
// "1 receipt", "0 receipts", "12 receipts".
QString receiptCount(int n);
// The mode with its reference: "UPI (UTR1234)".
QString paymentMode(const Json &row);
// What the receipt states, in order, without the empty ones.
std::vector<std::pair<QString, QString>> receiptFacts(const Json &receipt);
QString paymentsExportName(const QString &from, const QString &to);
QStringList paymentsExportHeader();
QList<QStringList> paymentsExportRows(const std::vector<Json> &rows);

class AdmissionPaymentsScreen : public OfficePeriodScreen {
  Q_OBJECT
public:
  explicit AdmissionPaymentsScreen(QWidget *parent = nullptr);
  void setKind(const QString &kind);
  const std::vector<Json> &rows() const { return rows_; }
  QPushButton *exportButton() const { return export_; }
  // The file the list goes to: named after the period that was read.
  QString exportFileName() const;
  QCoro::Task<void> exportRows();
  QCoro::Task<void> openReceipt(QString id);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void redrawBar() override;

private:
  QWidget *row(const Json &payment);
  QString kind_;
  QString readFrom_, readTo_;
  std::vector<Json> rows_;
  QPushButton *export_ = nullptr;
};

// One payment's receipt, read when shown.
class AdmissionReceipt : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit AdmissionReceipt(QString id, QWidget *parent = nullptr);
  const Json &receipt() const { return receipt_; }
  QCoro::Task<void> print();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QString id_;
  Json receipt_;
  QWidget *page_ = nullptr;
};

} // namespace kavrel::admissions_records
