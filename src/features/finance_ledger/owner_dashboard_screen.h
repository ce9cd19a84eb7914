#pragma once
// The management's money picture of a period: cash and bank, fee collection, each class's
// margin after its share of the costs (one class opened to its students), and what
// admissions marketing cost against what a new student is worth.
#include "features/finance_ledger/ledger_common.h"

#include <QWidget>

class QVBoxLayout;

namespace kavrel::finance_ledger {

// The chart's scale: the largest of 1 and every month's money in and out.
double barScale(const std::vector<Json> &months);
// A bar's height in a strip whose bars reach 140 at the scale.
double barHeight(double amount, double scale);
// A month's column: the width shared out, between 44 and 80.
int barColumnWidth(int available, int months);
// The explanation under the monthly cash flow.
QString cashFlowNote(const Json &reply);
// The explanation under the class margins.
QString classCostNote(const Json &reply);
// The explanation under the admissions figures.
QString admissionsNote(const Json &admissions);

class OwnerDashboardScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit OwnerDashboardScreen(QWidget *parent = nullptr);

  QString editedFrom() const { return from_; }
  QString editedTo() const { return to_; }
  std::optional<std::pair<QString, QString>> shownRange() const { return shown_; }
  const std::optional<QString> &openClass() const { return open_; }
  void setFrom(const QString &d);
  void setTo(const QString &d);
  // "Show": the edited range is loaded and the open class closed.
  void showRange();
  void toggleClass(const QString &id);

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QWidget *body(const Json &reply);
  QWidget *classRow(const Json &row);

  QString from_, to_;
  std::optional<std::pair<QString, QString>> shown_;
  std::optional<QString> open_;
  QWidget *panel_ = nullptr; // the open class's students, kept while its key stays
  QString panelKey_;
  LedgerPage *page_;
};

// One class's students under its row, loaded on its own.
class ClassStudents : public LedgerLoad {
  Q_OBJECT
public:
  ClassStudents(QString classId, QString from, QString to, QWidget *parent = nullptr);

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QWidget *body(const Json &reply);
  QString classId_, from_, to_;
  QVBoxLayout *holder_;
  QWidget *shown_ = nullptr;
};

} // namespace kavrel::finance_ledger
