#pragma once
// The trial balance, the income and expenditure account and the balance sheet: one screen
// base owns the date card, the request and the page; each statement gives its body and its
// CSV file. The backend works out every figure; these only lay them out.
#include "core/values/export_text.h"
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_common.h"

#include <utility>

class QToolButton;

namespace kavrel::finance_ledger {

}

namespace kavrel::finance_ledger {

// A CSV export planned from a reply.
struct CsvPlan {
  QString name;
  QStringList header;
  ExportRows rows;
};

QString trialVerdictText(const Json &reply);
QString sheetVerdictText(const Json &reply);
CsvPlan trialBalanceCsv(const Json &reply);
CsvPlan incomeExpenditureCsv(const Json &reply, const QString &from, const QString &to);
CsvPlan balanceSheetCsv(const Json &reply);

class StatementScreen : public LedgerLoad {
  Q_OBJECT
public:
  enum class Kind { trial, income, sheet };
  StatementScreen(Kind kind, QWidget *parent = nullptr);

  Kind kind() const { return kind_; }
  const QString &from() const { return from_; }
  const QString &to() const { return to_; }
  // The period or date in force (fixed by the first request, then only by "Show").
  std::pair<QString, QString> shown();
  // "Show": the edited dates take effect and the statement reloads.
  void showEdited();
  void setFrom(const QString &d) { from_ = d; }
  void setTo(const QString &d) { to_ = d; }
  QToolButton *exportAction() const { return export_; }
  // The CSV of the reply on screen, or nothing without one.
  std::optional<CsvPlan> exportPlan() const;
  QCoro::Task<void> exportFile();

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QWidget *dateCard();
  QWidget *statement(const Json &reply);
  QWidget *trial(const Json &reply);
  QWidget *income(const Json &reply);
  QWidget *sheet(const Json &reply);
  void openLedger(const Json &id);
  void redrawDates();

  Kind kind_;
  QString from_, to_;
  std::optional<std::pair<QString, QString>> shown_;
  LedgerPage *page_ = nullptr;
  QWidget *dates_ = nullptr;
  RedrawnSlot *dateSlot_ = nullptr;
  QToolButton *export_ = nullptr;
};

class TrialBalanceScreen : public StatementScreen {
  Q_OBJECT
public:
  explicit TrialBalanceScreen(QWidget *parent = nullptr) : StatementScreen(Kind::trial, parent) {}
};
class IncomeExpenditureScreen : public StatementScreen {
  Q_OBJECT
public:
  explicit IncomeExpenditureScreen(QWidget *parent = nullptr) : StatementScreen(Kind::income, parent) {}
};
class BalanceSheetScreen : public StatementScreen {
  Q_OBJECT
public:
  explicit BalanceSheetScreen(QWidget *parent = nullptr) : StatementScreen(Kind::sheet, parent) {}
};

} // namespace kavrel::finance_ledger
