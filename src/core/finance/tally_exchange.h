#pragma once
// Tally's XML exchange files: reading an export (its groups, its ledgers with their opening
// balances, and its vouchers), planning what an import posts, and writing the masters and
// vouchers files that Tally imports. Qt Core only: the client checks a picked file with it
// and the demo service reads, plans and writes with the same code.
//
// Amounts are paise. Tally's sign is kept where Tally's figures are held: below 0 is a debit.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::tally {

// The largest text read (the client refuses files over 30 MB before decoding them).
inline constexpr qsizetype maxChars = 31457280;
// Tally nests a voucher about eight elements deep; far deeper is not an export.
inline constexpr int maxDepth = 64;

struct Group {
  QString name;
  QString parent;
};

struct Ledger {
  QString name;
  QString group;
  qint64 opening = 0; // Tally's sign: below 0 a debit balance
};

struct Line {
  QString ledger;
  QString amountText; // as written; read by the plan
};

struct Voucher {
  QString guid;
  QString type;      // VOUCHERTYPENAME, else the VCHTYPE attribute
  QString date;      // as written: yyyyMMdd
  QString number;
  QString narration;
  QString reference;
  bool cancelled = false; // cancelled or optional in Tally: never posted
  std::vector<Line> lines;
};

struct Book {
  QString company;
  std::vector<Group> groups;
  std::vector<Ledger> ledgers;
  std::vector<Voucher> vouchers;
};

struct ReadResult {
  Book book;
  std::optional<QString> error; // the sentence for the user; the book is empty then
};

// Reads an export with a real XML reader. Refused with a sentence: text over maxChars, a
// document type or entity declaration (nothing is ever expanded), nesting over maxDepth,
// XML that is not well formed, and a root other than Tally's ENVELOPE.
ReadResult read(const QString &xml);
// The same checks alone: the sentence, or nothing when the file can be sent.
std::optional<QString> check(const QString &xml);

// An amount as Tally writes it ("-5000.00", "1200", "-$ 10 @ ₹ 80/$ = -₹ 800.00"), in paise;
// nothing when it is not a number with at most two decimals.
std::optional<qint64> paiseOf(const QString &text);
// "20250401" → "2025-04-01"; nothing when it is not a real day.
std::optional<QString> isoDate(const QString &tallyDate);

// The type and cash-or-bank flag that Tally's group chain implies, when it reaches one of
// Tally's primary groups.
struct Guess {
  QString type;
  bool cashBank = false;
};
std::optional<Guess> guessType(const QString &group, const std::vector<Group> &groups);

// ---- planning an import: the dry run and the import are the same plan ----

struct Account {
  QString id;
  QString name;
};

struct NewAccount {
  QString name;
  qint64 opening = 0; // Tally's sign
  QString group;
  bool guessed = false;
  QString type;       // the guess, or the type chosen for it; empty while it needs one
  bool cashBank = false;
};

struct PostLine {
  QString account; // the account's name as in the file
  qint64 debit = 0;
  qint64 credit = 0;
};

struct PostVoucher {
  QString key;  // marks it as imported, so a second import leaves it out
  QString type; // receipt, payment, contra or journal
  QString date; // yyyy-MM-dd
  QString number;
  QString narration;
  QString reference;
  std::vector<PostLine> lines;
  qint64 total = 0; // its debits
};

struct Plan {
  std::vector<NewAccount> create;
  QStringList needsType; // names the server could not type; the user chooses
  std::vector<PostVoucher> post;
  int alreadyImported = 0;
  QStringList problems; // at most maxProblems lines
  int problemCount = 0;
  QString from, to;     // the span of the vouchers posted, empty when none
  qint64 total = 0;
  std::vector<std::pair<QString, int>> byType; // receipt, payment, contra, journal
  // Whether the import may be carried out: every new account has a type.
  bool ready() const;
};

inline constexpr int maxProblems = 50;

// The voucher types of the books: receipt, payment, contra and journal.
QString bookType(const QString &tallyType);
// The account types of the books.
bool isAccountType(const QString &type);
// Names are matched ignoring case and runs of blanks.
QString nameKey(const QString &name);

// What importing `book` into books holding `existing` posts. `imported` holds the keys of
// vouchers imported before; `types` the types chosen for new accounts, by name.
Plan plan(const Book &book, const std::vector<Account> &existing, const QSet<QString> &imported,
          const QHash<QString, QString> &types);

// ---- writing Tally's import files ----

struct OutAccount {
  QString name;
  QString type;
  bool cashBank = false;
  qint64 openingDebit = 0;
  qint64 openingCredit = 0;
};

struct OutVoucher {
  QString key; // the GUID written, so Tally and a later import know it again
  QString type;
  QString date; // yyyy-MM-dd
  QString number;
  QString narration;
  QString reference;
  std::vector<PostLine> lines;
};

// Tally's primary group for an account of the books.
QString primaryGroup(const QString &type, bool cashBank);
QString writeMasters(const QString &company, const std::vector<OutAccount> &accounts);
QString writeVouchers(const QString &company, const std::vector<OutVoucher> &vouchers);

} // namespace kavrel::tally
