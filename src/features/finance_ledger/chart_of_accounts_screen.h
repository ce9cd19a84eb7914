#pragma once
// Every account in the school's books with its balance today; accounts are created, edited,
// disabled and enabled here, and each opens its ledger.
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_common.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavrel::finance_ledger {

// One type's section: its shown accounts grouped by group name ("Other" for none), groups
// in the order of their first account, accounts in the server's order.
struct AccountGroup {
  QString name;
  std::vector<Json> accounts;
};
struct AccountSection {
  QString type;
  QString label;
  double total = 0; // the sum of the shown balances
  std::vector<AccountGroup> groups;
};
std::vector<AccountSection> accountSections(const std::vector<Json> &accounts, bool showDisabled);
// "Show 3 disabled accounts", "Show 1 disabled account".
QString disabledSwitchText(int count);
// The distinct non-empty group names of all accounts, sorted as text.
QStringList groupNames(const std::vector<Json> &accounts);

// What the form holds, and the body it sends.
struct AccountFormValues {
  QString code, name, group, type = u"expense"_s, opening, side = u"debit"_s;
  bool cash = false;
  std::optional<QString> asOn;
};
AccountFormValues formValuesOf(const Json &account);
Json accountBody(const AccountFormValues &v, bool fromFinance);
// Why the typed opening balance cannot be booked (not an amount, or finer than a paisa), or
// nothing; an empty field is a zero opening.
std::optional<QString> openingProblem(const QString &text);

class ChartOfAccountsScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit ChartOfAccountsScreen(QWidget *parent = nullptr);
  std::vector<Json> accounts() const;
  bool showDisabled() const { return showDisabled_; }
  void setShowDisabled(bool on);
  // The account form in a sheet; the list reloads after a save.
  QCoro::Task<void> edit(std::optional<Json> account);
  QCoro::Task<void> toggle(Json account);
  void openLedger(const Json &account);

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QWidget *listPage(const std::vector<Json> &accounts);
  QWidget *tile(const Json &account);
  LedgerPage *page_ = nullptr;
  QWidget *stateBox_ = nullptr;
  QPushButton *add_ = nullptr;
  bool showDisabled_ = false;
};

// The form of one account (none for a new one) in its sheet.
class AccountForm : public QWidget {
  Q_OBJECT
public:
  AccountForm(std::optional<Json> account, QStringList groups, QWidget *parent = nullptr);
  AccountFormValues values() const;
  QCoro::Task<void> save();
  QLineEdit *codeField() const { return code_; }
  QLineEdit *nameField() const { return name_; }
  QLineEdit *groupField() const { return group_; }
  QLineEdit *openingField() const { return opening_; }
  QComboBox *typeBox() const { return type_; }
  QComboBox *sideBox() const { return side_; }
  QCheckBox *cashBox() const { return cash_; }
  QPushButton *saveButton() const { return save_; }
  ErrorLine *errorLine() const { return error_; }

private:
  void redrawAsOn();
  void typeChanged();
  Json account_;
  bool system_ = false, fromFinance_ = false, saving_ = false;
  std::optional<QString> asOn_;
  QLineEdit *code_, *name_, *group_, *opening_ = nullptr;
  QComboBox *type_, *side_ = nullptr;
  QCheckBox *cash_;
  RedrawnSlot *asOnSlot_ = nullptr;
  ErrorLine *error_;
  QPushButton *save_;
};

} // namespace kavrel::finance_ledger
