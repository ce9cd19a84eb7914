#pragma once
// The day book's entries and one account's statement as item models: the reply is read once
// into plain rows (amounts in paise, texts ready to draw), so a span of thousands of entries
// costs no widget per row and its figures sit in one contiguous block.
#include "core/values/export_text.h"
#include "core/values/json.h"

#include <QAbstractListModel>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavrel::finance_ledger {

using namespace Qt::StringLiterals;

// One drawn line under an entry's heading: text at the left, amount at the right.
struct BookLineText {
  QString left;
  QString right;
  int indent = 0;
};

// What a tile of the day book or the ledger shows.
struct BookTile {
  QString when;        // date and "No. …"
  QString voucherType; // for the voucher tag
  QString title;       // semi-bold; the ledger's particulars
  QString note;        // small grey (italic in the day book)
  bool noteItalic = false;
  std::vector<BookLineText> lines; // the day book's debit and credit lines
  QStringList right;               // the ledger's amounts, top right
  QString rightBold;               // the ledger's running balance
  QString spoken() const;
};

inline constexpr int bookTileRole = Qt::UserRole + 60;

// Figures of one statement row; plain so a block of them sums like an array of integers.
struct LedgerFigures {
  std::int64_t debit;
  std::int64_t credit;
  std::int64_t balance;
};

class AccountLedgerModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  // Reads the statement reply, which the model keeps; anything but an object gives an empty
  // statement.
  void reset(std::shared_ptr<const Json> reply);
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(figures_.size()); }
  QVariant data(const QModelIndex &index, int role) const override;

  BookTile tile(int row) const;
  const std::vector<LedgerFigures> &figures() const { return figures_; }
  std::int64_t opening() const { return opening_; }
  std::int64_t totalDebit() const { return totalDebit_; }
  std::int64_t totalCredit() const { return totalCredit_; }
  std::int64_t closing() const { return closing_; }
  QString code() const { return code_; }
  QString name() const { return name_; }

  // The CSV: the opening row, then one row per statement row; no totals.
  static QStringList exportHeader();
  ExportRows exportRows() const;

private:
  std::shared_ptr<const Json> reply_;
  std::vector<const Json *> rows_;
  std::vector<LedgerFigures> figures_;
  std::int64_t opening_ = 0, totalDebit_ = 0, totalCredit_ = 0, closing_ = 0;
  QString code_, name_;
};

struct CashBankLine {
  QString name;
  std::int64_t opening, moneyIn, moneyOut, closing;
};

// The day book's entries; the cash and bank block and the voucher totals beside them.
class DayBookModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  void reset(std::shared_ptr<const Json> reply);
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
  QVariant data(const QModelIndex &index, int role) const override;

  BookTile tile(int row) const;
  const std::vector<CashBankLine> &cashBank() const { return cash_; }
  // Voucher type keys with their totals, in the reply's order.
  const std::vector<std::pair<QString, std::int64_t>> &byVoucherType() const { return byType_; }
  // Each entry's lines sit in one block: entry i owns lines [lineStart[i], lineStart[i + 1]).
  const std::vector<std::int64_t> &lineDebits() const { return debits_; }
  const std::vector<std::int64_t> &lineCredits() const { return credits_; }

  static QStringList exportHeader();
  ExportRows exportRows() const;

private:
  std::shared_ptr<const Json> reply_;
  std::vector<const Json *> entries_;
  std::vector<CashBankLine> cash_;
  std::vector<std::pair<QString, std::int64_t>> byType_;
  std::vector<std::int64_t> debits_, credits_;
  std::vector<int> lineStart_{0};
};

// The plain text of a server amount for a CSV cell: a text as sent, a number in plain
// decimals; empty when it counts as 0.
QString plainAmount(const Json &v);

} // namespace kavrel::finance_ledger
Q_DECLARE_METATYPE(kavrel::finance_ledger::BookTile)
