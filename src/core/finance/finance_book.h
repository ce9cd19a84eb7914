#pragma once
// The finance accounts with the money book built from income, expense and transfer records.
// Every user loads its own copy; none outlives the call that needed it.
#include "core/finance/ledger_rules.h"

#include <QStringList>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

class FinanceBook {
public:
  std::vector<Json> accounts;       // "fin-account" rows
  std::vector<LedgerEntry> entries; // from "fin-income", "fin-expense", "fin-transfer"

  // Reads the four modules together; fails when any read fails.
  static QCoro::Task<FinanceBook> load(ApiClient &client);
  static FinanceBook from(std::vector<Json> accounts, const std::vector<Json> &income,
                          const std::vector<Json> &expense, const std::vector<Json> &transfers);

  // Enabled accounts with a name, each once; a fixed list when there are none.
  QStringList names() const;
  // Paise: the opening balances of every account row of this exact name (disabled ones too).
  qint64 openingOf(const QString &name) const;
  // Paise: opening plus credits minus debits of the entries on this exact account, any date.
  qint64 balanceOf(const QString &name) const;
};

} // namespace kavrel::finance
