#pragma once
// The principal's plan of capital purchases and projects for one financial year: the
// proposals with their status, what is awaiting a decision, approved, committed and spent,
// and the approved spending by category. Proposals change only through the three forms.
#include "features/finance_ledger/ledger_common.h"

class QToolButton;

namespace kavrel::finance_ledger {

class CapexScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit CapexScreen(QWidget *parent = nullptr);

  QString year() const { return year_; }
  QString filter() const { return filter_; }
  void chooseYear(const QString &fyStart);
  void setFilter(const QString &status);
  // The proposals that pass the status filter, in the server's order.
  std::vector<Json> shown() const;
  QToolButton *excelButton() const { return excel_; }
  QCoro::Task<void> exportSheet();
  // The forms, as the buttons open them.
  QCoro::Task<void> propose();
  QCoro::Task<void> edit(Json proposal);
  QCoro::Task<void> decide(Json proposal);
  QCoro::Task<void> progress(Json proposal, QString status);

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  // Shows the form in a sheet; a closing message goes to a snack bar and the list reloads.
  QCoro::Task<void> open(std::function<QWidget *(BottomSheet *)> form);
  QWidget *body(const Json &reply);
  QWidget *item(const Json &proposal);
  QWidget *head();

  QString year_;
  QString filter_;
  LedgerPage *page_;
  QToolButton *excel_;
};

} // namespace kavrel::finance_ledger
