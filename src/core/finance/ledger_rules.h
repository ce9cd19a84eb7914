#pragma once
// The school's simple money book: income, expense and transfer records as one ordered list of
// ledger entries, totals by head, and one account's statement with its running balance.
#include "core/values/json.h"

#include <QString>
#include <utility>
#include <vector>

namespace kavrel::finance {

struct LedgerEntry {
  QString id;          // the row's id; ":out"/":in" after it for the two lines of a transfer
  QString date;        // "yyyy-MM-dd" when the stored text is long enough
  QString account;
  QString particulars;
  QString head;        // "Transfer" for transfers; may be empty
  QString type;        // "income", "expense" or "transfer"
  double debit = 0;    // money out of `account`
  double credit = 0;   // money into `account`
};

// Totals by head in order of first appearance, kept in paise.
class HeadTotals {
public:
  void add(const QString &head, qint64 paise);
  qint64 paiseOf(const QString &head) const; // 0 when the head has no entries
  double of(const QString &head) const { return double(paiseOf(head)) / 100.0; }
  const std::vector<std::pair<QString, qint64>> &items() const { return items_; }

private:
  std::vector<std::pair<QString, qint64>> items_;
};

struct ProfitAndLoss {
  HeadTotals income;
  HeadTotals expense;
  // {"income": {head: rupees}, "expense": {head: rupees}}
  Json toJson() const;
};

struct StatementRow {
  LedgerEntry entry;
  qint64 balance = 0; // paise, after this entry
};

// Balances in paise.
struct AccountStatement {
  qint64 closing = 0;
  qint64 opening = 0;
  std::vector<StatementRow> rows;
};

// Rows of "fin-income", "fin-expense" and "fin-transfer" (each {id, data}), by date then id.
std::vector<LedgerEntry> ledgerEntries(const std::vector<Json> &income, const std::vector<Json> &expense,
                                       const std::vector<Json> &transfers);

// Income and expense totals by head between two dates (inclusive; an empty date leaves that side
// open); transfers are left out and an empty head counts as "Unclassified".
ProfitAndLoss profitAndLossByHead(const std::vector<LedgerEntry> &entries, const QString &first,
                                  const QString &last);

AccountStatement accountStatement(const std::vector<LedgerEntry> &entries, const QString &account,
                                  double openingBalance, const QString &first, const QString &last);

} // namespace kavrel::finance
