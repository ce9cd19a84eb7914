#pragma once
// A cash or bank account's entries ticked off against the bank's statement: the server's four
// figures for the statement date, the entries still to clear (or all), each entry's cleared
// day and statement reference set or removed.
#include "features/common/date_pick.h"
#include "features/finance_ledger/ledger_common.h"

#include <QSet>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kavrel::finance_ledger {

// The active cash and bank accounts, in the order received.
std::vector<Json> bankAccounts(const std::vector<Json> &accounts);
// The first account whose name does not hold "cash", else the first; nothing for none.
std::optional<QString> defaultBankAccount(const std::vector<Json> &accounts);
// The lines shown: all, or those not cleared on the reply's statement date.
std::vector<Json> shownLines(const Json &reply, bool pendingOnly);
bool isCleared(const Json &line);
// The PATCH body: both keys always, null when absent.
Json clearBody(const std::optional<QString> &on, const std::optional<QString> &ref);
// The picker a tick opens: from the entry's day, on the statement date (or that first day).
DatePickArgs tickPicker(const Json &line, const QString &statementDate);

class BankReconciliationScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit BankReconciliationScreen(QWidget *parent = nullptr);

  const std::vector<Json> &accounts() const { return accounts_; }
  const std::optional<QString> &chosenAccount() const { return account_; }
  QString statementDate() const { return date_; }
  bool pendingOnly() const { return pendingOnly_; }
  bool isSaving(const QString &lineId) const { return saving_.contains(lineId); }

  void chooseAccount(std::optional<QString> id);
  void setStatementDate(const QString &date);
  // "Show": fixes the query and loads it.
  void showStatement();
  void setPendingOnly(bool on);
  QCoro::Task<void> tick(Json line);
  QCoro::Task<void> details(Json line);
  QCoro::Task<void> clear(Json line, std::optional<QString> on, std::optional<QString> ref);

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadAccountsQuietly();
  QWidget *choiceCard();
  QWidget *body(const Json &reply);
  QWidget *lineCard(const Json &line);

  bool accountsAsked_ = false;
  std::vector<Json> accounts_;
  std::optional<QString> account_;
  QString date_;
  std::optional<std::pair<QString, QString>> query_;
  bool pendingOnly_ = true;
  QSet<QString> saving_;
  LedgerPage *page_;
  QWidget *intro_;
};

// The sheet of one entry's cleared day and statement reference. It closes with a QVariantMap
// {on, ref} (each a text or an invalid value), or with nothing when dismissed.
class ClearSheet : public QWidget {
  Q_OBJECT
public:
  explicit ClearSheet(Json line, QWidget *parent = nullptr);
  std::optional<QString> on() const { return on_; }
  void setOn(std::optional<QString> on);
  QLineEdit *referenceField() const { return ref_; }
  QPushButton *saveButton() const { return save_; }
  // What "Save" / "Mark not cleared" closes with.
  QVariantMap result() const;

private:
  void redraw();
  Json line_;
  std::optional<QString> on_;
  QLineEdit *ref_;
  QPushButton *save_;
  class QVBoxLayout *dateBox_;
};

} // namespace kavrel::finance_ledger
