#pragma once
// The school's yearly budget in the books: the report of plan against actual figures head by
// head and month by month, and the plan editor, one financial year at a time.
#include "features/finance_ledger/ledger_common.h"

#include <QPointer>

class QToolButton;

namespace kavrel::finance_ledger {

class BudgetPlan;

class LedgerBudgetScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit LedgerBudgetScreen(QWidget *parent = nullptr);

  QString year() const { return year_; }
  bool planMode() const { return plan_; }
  // The year picker's choice: the year's reply is dropped and loaded.
  void chooseYear(const QString &fyStart);
  void setPlanMode(bool plan);
  // The plan editor while Plan mode shows a reply.
  BudgetPlan *planEditor() const;
  QToolButton *excelButton() const { return excel_; }
  QCoro::Task<void> exportSheet();

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  // After a save, approval or reopening: the message, then a reload.
  void saved(const QString &message);
  QWidget *body(const Json &reply);
  QWidget *report(const Json &reply);
  QWidget *unbudgeted(const std::vector<Json> &heads);
  QWidget *head();

  QString year_;
  bool plan_ = false;
  bool loading_ = false;
  int replyEpoch_ = 0; // counts the loads that ended: a new reply starts a new editor
  QPointer<BudgetPlan> editor_;
  int editorEpoch_ = -1;
  LedgerPage *page_;
  QToolButton *excel_;
};

} // namespace kavrel::finance_ledger
