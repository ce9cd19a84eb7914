#pragma once
// The budget's plan editor: one row per income or expense head with twelve monthly amounts
// and a yearly figure, filled from last year, saved as a draft, approved and reopened. It
// edits one reply; the budget screen starts a new editor for every new reply.
#include "core/values/json.h"
#include "features/finance_ledger/budget_plan_rules.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
}

namespace kavrel::finance_ledger {

class PlanRowCard;

class BudgetPlan : public QWidget {
  Q_OBJECT
public:
  BudgetPlan(Json reply, std::function<void(QString)> onSaved, QWidget *parent = nullptr);

  QList<PlanRowData> planRows() const;
  QList<PlanRowCard *> rowCards() const { return cards_; }
  bool dirty() const;
  bool locked() const { return locked_; }
  bool busy() const { return busy_; }
  double total(const QString &kind) const;
  QString basis() const { return basis_; }

  QCoro::Task<void> save();
  QCoro::Task<void> approve();
  QCoro::Task<void> reopen();
  QCoro::Task<void> suggest();
  void chooseHead(const QString &accountId);
  void addChosenHead();
  void removeRow(PlanRowCard *card);
  // The reopen sheet's reason, or nothing when it was closed.
  static QCoro::Task<std::optional<QString>> askReason(QWidget *context, QString yearLabel);

private:
  QCoro::Task<void> act(std::function<QCoro::Task<void>()> action, QString fallback);
  void replaceRows(const QList<PlanRowData> &rows);
  void placeRows();
  void refresh();
  QWidget *startCard();
  QString lastYearLabel() const;

  Json reply_;
  std::function<void(QString)> onSaved_;
  QHash<QString, Json> byId_;
  std::optional<QString> budgetId_;
  bool locked_ = false;
  bool busy_ = false;
  QString basis_ = u"actuals"_s;
  std::optional<QString> chosen_;

  QList<PlanRowCard *> cards_;
  QVBoxLayout *rowsBox_;
  QWidget *totals_;
  QWidget *adder_ = nullptr;
  QLineEdit *uplift_ = nullptr;
  QPushButton *fill_ = nullptr;
  QPlainTextEdit *notes_;
  QPushButton *save_ = nullptr;
  QPushButton *approve_ = nullptr;
  QPushButton *reopen_ = nullptr;
  QWidget *saveFirst_ = nullptr;
};

// One head of the plan: its yearly figure and, when shown, its twelve month fields.
class PlanRowCard : public QWidget {
  Q_OBJECT
public:
  PlanRowCard(PlanRowData row, const Json &account, const Json &reply, bool locked, QWidget *parent = nullptr);
  PlanRowData data() const { return row_; }
  double sum() const { return planSum(row_.months); }
  QLineEdit *yearField() const { return year_; }
  // The month fields while they are shown (none otherwise).
  QList<QLineEdit *> monthFields() const { return monthFields_; }
  void setMonthsShown(bool shown);
  bool monthsShown() const { return shown_; }

Q_SIGNALS:
  void changed();
  void removeAsked();

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void yearTyped(const QString &text);
  void monthTyped(int i, const QString &text);

  PlanRowData row_;
  Json reply_;
  bool locked_;
  bool shown_ = false;
  QLineEdit *year_;
  QWidget *grid_ = nullptr;
  QList<QLineEdit *> monthFields_;
  QPushButton *toggle_;
};

} // namespace kavrel::finance_ledger
