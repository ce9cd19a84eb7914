#pragma once
// The month and due date of a period's fee run, and the texts of its confirmation.
#include "core/finance/fee_runs.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace kavrel::fees {

// "April 2025"
QString monthLabel(const QDate &month);
// The confirmation's sentence of a planned run; `money` writes the total.
QString feeRunQuestion(const RunPlan &plan, const QDate &due, bool duePast);
// The snack bar after a run.
QString feeRunOutcome(int invoices, int skipped, int notBilled = 0);
// The students a fee was not raised for though it was meant to, and why: "" when there are none.
QString notBilledText(qint64 notBilled);

class GeneratePeriodDialog : public QDialog {
  Q_OBJECT
public:
  GeneratePeriodDialog(QDate month, QDateTime today, QWidget *parent);
  QDate month() const { return month_; }
  QDate due() const { return due_; }
  void chooseMonth(int option);

private:
  void redraw();
  QDate month_;
  QDate due_;
  QDateTime today_;
  QComboBox *months_;
  QPushButton *dueButton_;
  QLabel *warning_;
};

} // namespace kavrel::fees
