#pragma once
// One account's statement over a period: the opening balance, every entry with the running
// balance after it, the totals and the closing balance, all as the backend works them out.
#include "features/finance_ledger/ledger_books_model.h"
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_common.h"

#include <QPointer>

class QPushButton;
class QToolButton;

namespace kavrel::finance_ledger {

class BookTileList;


class AccountLedgerScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit AccountLedgerScreen(std::optional<QString> account = std::nullopt, QWidget *parent = nullptr);

  struct Shown {
    QString account, from, to;
  };
  const std::optional<Shown> &shown() const { return shown_; }
  const std::optional<QString> &account() const { return account_; }
  void setAccount(const std::optional<QString> &id);
  void setFrom(const QString &d) { from_ = d; }
  void setTo(const QString &d) { to_ = d; }
  // "Show": the chosen account and period take effect.
  void showChosen();
  const std::vector<Json> &accounts() const { return accounts_; }
  AccountLedgerModel *model() const { return model_; }
  QToolButton *exportAction() const { return export_; }
  QString exportName() const;
  QCoro::Task<void> exportFile();

protected:
  void showEvent(QShowEvent *e) override;
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QCoro::Task<void> readAccounts();
  QWidget *pickerCard();
  QWidget *statement(const Json &reply);
  void redrawDates();

  std::vector<Json> accounts_;
  std::optional<QString> account_;
  QString from_, to_;
  std::optional<Shown> shown_;
  AccountLedgerModel *model_;
  LedgerPage *page_ = nullptr;
  QWidget *card_ = nullptr;
  QPointer<RedrawnSlot> dates_;
  QPushButton *show_ = nullptr;
  QToolButton *export_ = nullptr;
  bool accountsAsked_ = false;
  int pickerFor_ = -1; // the account count the picker was made for
};

} // namespace kavrel::finance_ledger
