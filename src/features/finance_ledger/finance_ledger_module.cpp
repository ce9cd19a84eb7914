/*
 * Turns a role key and an href into a newly built books screen, reached from outside through one
 * exported C-named function. buildModuleScreen() checks the role, then compares the href's path
 * with its table; the account ledger screen alone also receives a value from the query. The
 * screens are created without a parent, so the caller has to take ownership.
 */
#include "features/finance_ledger/finance_ledger_module.h"

#include "features/finance_ledger/chart_of_accounts_screen.h"
#include "features/finance_ledger/day_book_screen.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/finance_ledger/statements_screens.h"
#include "features/finance_ledger/budget_screen.h"
#include "features/finance_ledger/capex_screen.h"
#include "features/finance_ledger/bank_reconciliation_screen.h"
#include "features/finance_ledger/owner_dashboard_screen.h"
#include "features/finance_ledger/tally_screens.h"
#include "features/finance_ledger/vouchers_screen.h"

#include <QUrl>
#include <QUrlQuery>

namespace kavrel::finance_ledger {

using namespace Qt::StringLiterals;

QString modulePath(const QString &href) {
  // Strict parsing rejects malformed text rather than repairing it. "/finance/ledger?account=1001"
  // gives "/finance/ledger"; rejected text is returned whole.
  const QUrl url(href, QUrl::StrictMode);
  return url.isValid() ? url.path() : href;
}

std::optional<QString> accountOf(const QString &href) {
  const QUrl url(href, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  const QUrlQuery query(url);
  // A missing parameter gives nothing, whereas "?account=" gives an empty string.
  if (!query.hasQueryItem(u"account"_s)) return std::nullopt;
  // "+" in a query is a blank, as forms send it
  QString value = query.queryItemValue(u"account"_s, QUrl::PrettyDecoded);
  // Blanks go in before percent-decoding, so an encoded plus survives: "A+B%2BC" becomes "A B%2BC"
  // and then "A B+C".
  value.replace(u'+', u' ');
  return QUrl::fromPercentEncoding(value.toUtf8());
}

// One row per path; screens still being built answer null and the shell says so.
QWidget *buildModuleScreen(const QString &roleKey, const QString &href) {
  if (roleKey != u"principal") return nullptr;
  // Paths must match exactly, so a query is ignored here but a trailing slash finds no screen.
  const QString path = modulePath(href);
  if (path == u"/finance/chart-of-accounts") return new ChartOfAccountsScreen;
  if (path == u"/finance/vouchers") return new VouchersScreen;
  if (path == u"/finance/ledger") return new AccountLedgerScreen(accountOf(href));
  if (path == u"/finance/day-book") return new DayBookScreen;
  if (path == u"/finance/bank-reconciliation") return new BankReconciliationScreen;
  if (path == u"/finance/trial-balance") return new TrialBalanceScreen;
  if (path == u"/finance/income-expenditure") return new IncomeExpenditureScreen;
  if (path == u"/finance/balance-sheet") return new BalanceSheetScreen;
  if (path == u"/finance/tally-import") return new TallyImportScreen;
  if (path == u"/finance/tally-export") return new TallyExportScreen;
  if (path == u"/finance/budget") return new LedgerBudgetScreen;
  if (path == u"/finance/capex") return new CapexScreen;
  if (path == u"/finance/owner-dashboard") return new OwnerDashboardScreen;
  return nullptr;
}

} // namespace kavrel::finance_ledger

// The group's entry: the shell loads this library on first use and asks it for its screens.
extern "C" Q_DECL_EXPORT QWidget *kavrel_group_finance_ledger(const QString &roleKey, const QString &href) {
  return kavrel::finance_ledger::buildModuleScreen(roleKey, href);
}
