#pragma once
// Budgets of the school's income and expense heads for one financial session, beside what the
// ledger shows as received or spent.
#include "core/finance/ledger_rules.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KavrelApi;
class KvCard;
}

namespace kavrel::fees {

class FinanceBudgetScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FinanceBudgetScreen(QWidget *parent = nullptr);

  const QString &session() const { return session_; }
  const std::vector<Json> &heads() const { return heads_; }
  const Json &stored() const { return stored_; }
  bool unsaved() const { return unsaved_; }
  bool saving() const { return saving_; }
  // Every field whose text reads as a number above 0, by budget key.
  Json entered() const;
  // The amount field of a budget key ("Expense::Electricity"); null when none was made.
  QLineEdit *field(const QString &key) const { return fields_.value(key); }

  void chooseSession(const QString &session);
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void fill();
  void redraw();
  void redrawSummary();
  // Each head's actual amount and its verdict against the budget typed now.
  void updateFacts();

  struct Fetched {
    std::vector<Json> heads;
    std::vector<finance::LedgerEntry> entries;
    Json stored;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  QString session_;
  std::vector<Json> heads_;
  std::vector<finance::LedgerEntry> entries_;
  Json stored_ = Json::object();
  QHash<QString, QLineEdit *> fields_;
  QHash<QString, QLabel *> facts_;
  bool saving_ = false;
  bool unsaved_ = false;
  bool filling_ = false;

  QComboBox *sessionPick_;
  KvCard *summaryCard_;
  QHash<QString, QLabel *> summaryFigures_;
  QHash<QString, QProgressBar *> bars_;
  QVBoxLayout *rows_;
  QLabel *problem_;
  QPushButton *saveButton_;
};

// The record tool of the income and expense heads: pushes the budget screen as a full page.
QCoro::Task<void> openFinanceBudgets(QWidget *context, KavrelApi &api, Json rows);

} // namespace kavrel::fees
