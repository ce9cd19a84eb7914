#pragma once
// The school's books in the stand-in: the chart of accounts and the posted entries with their
// lines, kept in SQLite. Money is kept in paise. Other route files read the books through
// these calls to work out day books, account ledgers, statements and reconciliations.
#include "service/db.h"

#include <QStringList>

#include <QDate>
#include <QHash>
#include <optional>
#include <vector>

namespace kavrel::standin::ledger {

struct Account {
  QString id;
  QString code;
  QString name;
  QString type; // asset, liability, equity, income, expense
  QString group;
  bool active = true;
  bool system = false;
  bool cashBank = false;
  bool fromFinance = false;
  qint64 openingDebit = 0;
  qint64 openingCredit = 0;
  QString openingDate; // empty when none
};

struct Line {
  QString id;
  QString accountId;
  qint64 debit = 0;
  qint64 credit = 0;
  QString memo;
  QString clearedOn; // the bank's date once ticked off; empty while uncleared
};

struct Entry {
  QString id;
  qint64 no = 0;
  QString date; // yyyy-MM-dd
  QString type; // receipt, payment, journal, contra
  QString narration;
  QString reference;
  bool automatic = false;
  QString sourceLabel;
  QString reversesId; // empty unless this entry reverses another
  bool reversed = false;
  QString createdAt;
  std::vector<Line> lines;
  qint64 amount() const; // the debits' total
};

struct EntryFilter {
  QString from; // inclusive, empty for no bound
  QString to;
  QString type;
  QString source; // "manual", "automatic" or empty
  QString q;      // narration, reference or entry number
  QString accountId; // entries with a line on this account
};

void ensureLedgerTables(Db &db);

std::vector<Account> accounts(Db &db, const QString &schoolId);
std::optional<Account> account(Db &db, const QString &schoolId, const QString &id);
QHash<QString, Account> accountsById(Db &db, const QString &schoolId);
// Inserts or replaces an account (a new one gets an id).
Account saveAccount(Db &db, const QString &schoolId, Account a);

// Matching entries with their lines, oldest first (date, then number).
std::vector<Entry> entries(Db &db, const QString &schoolId, const EntryFilter &filter = {});
std::optional<Entry> entry(Db &db, const QString &schoolId, const QString &id);
// Numbers and stores a balanced entry (the caller checks it); returns it as stored.
Entry postEntry(Db &db, const QString &schoolId, Entry e);
// The same for many, numbered in the order given.
std::vector<Entry> postEntries(Db &db, const QString &schoolId, std::vector<Entry> batch);
// Posts the mirror of an entry dated `today` and marks the original reversed (inside the
// caller's transaction).
Entry reverseEntry(Db &db, const QString &schoolId, const QString &id, const QDate &today);
// Sets or clears a line's cleared date.
void setLineCleared(Db &db, const QString &schoolId, const QString &lineId, const QString &clearedOn);

// What each account's opening already holds of the lines dated before it: an opening balance
// is the balance as on its date (an account without one opens with the books, on the earliest
// opening date), so a closed year's lines lead up to it and move nothing after it. Debit minus
// credit by account id; balances before the opening are worked back from it.
QHash<QString, qint64> carriedIntoOpenings(Db &db, const QString &schoolId);
// Debit minus credit of the account's opening and of its lines dated up to `upTo` (all when empty).
qint64 balance(Db &db, const QString &schoolId, const QString &accountId, const QString &upTo = {});
// The same for every account at once.
QHash<QString, qint64> balances(Db &db, const QString &schoolId, const QString &upTo = {});

// Rupees of paise as the replies carry them: whole amounts as integers.
Json rupees(qint64 paise);
// Paise of a JSON amount (a number or numeric text), nothing when it is no amount or has more
// than two decimals.
std::optional<qint64> paiseOf(const Json &v);
Json accountJson(const Account &a, qint64 balancePaise);
Json entryJson(const Entry &e, const QHash<QString, Account> &byId);

// The first day of the financial year holding `day`.
QDate financialYearStart(const QDate &day);
// The chart of accounts the demo's schools keep, with the demo school's opening balances as on the
// first day of the financial year holding `today` when `openings`.
void seedChart(Db &db, const QString &schoolId, const QDate &today, bool openings);
// The demo school's chart of accounts, opening balances and a year of entries up to `today`.
void seedLedger(Db &db, const QString &schoolId, const QDate &today);
// `count` more balanced entries spread over first..last, for measuring long books.
void generateEntries(Db &db, const QString &schoolId, int count, const QDate &first, const QDate &last);

// What the fee desk's money does to the books. Each payment the desk records is posted as a
// receipt (cash into Cash in Hand, every other method into the fee collection account, against
// the income account of the invoice's fee head), each refund it pays out as a payment from Fee Refunds, and
// a payment taken back is undone by a mirror entry: so the books' fee income, cash and bank are
// the fee counter's own figures. A school without a chart of accounts keeps no books and gets none.

// Posts the school's successful payment `paymentId` (with none: every one) not in the books yet,
// each dated the day it was taken.
void postFeePayments(Db &db, const QString &schoolId, const QString &paymentId = {});
// Undoes the payment's entry by a mirror dated `day`; nothing when it was never posted or is undone already.
void reverseFeePayment(Db &db, const QString &schoolId, const QString &paymentId, const QDate &day);
// The same for the school's paid refunds, each dated the day it was paid out.
void postFeeRefunds(Db &db, const QString &schoolId, const QString &refundId = {});
// Advance deposits (imprest): a deposit is owed back to the family until spent, so it is received
// into Fees Received in Advance; a charge spends it as Miscellaneous Income and a refund pays it
// out. Each entry still standing is posted once, dated its day; a cancelled one is undone.
void postAdvanceEntries(Db &db, const QString &schoolId, const QString &entryId = {});
// The admission office's fees taken before admission (form, registration, seat), received as
// Admission Fees; a cancelled one is undone.
void postAdmissionPayments(Db &db, const QString &schoolId, const QString &recordId = {});

// Salaries paid: each payslip of `slipIds` that is paid and not in the books yet is posted once,
// dated `day`, as a journal of its gross to the teaching or the other staff's salaries, each of
// its deductions to what the school owes for it (Provident Fund, ESI, Professional Tax, TDS and
// Other Deductions Payable, as the payroll calculator put them on the slip), and its net out of
// the salary account. The employer's own PF and ESI shares are not booked here. A month the books already hold as one payroll entry (the demo's earlier
// months) is not booked again.
void postPayslips(Db &db, const QString &schoolId, const QStringList &slipIds, const QDate &day);
// A staff loan approved is money lent: posted once, dated the day it was approved, to Advances to
// Staff out of the salary account. Nothing for a loan not approved or already in the books.
void postStaffLoan(Db &db, const QString &schoolId, const QString &loanId);
// A completed leaving's saved full and final settlement, posted once, dated `day`, as one entry:
// each payable line to what it pays (the salary and arrears to the teaching or the other staff's
// salaries, Leave Encashment, Gratuity), each recoverable line against what it recovers (a loan
// to Advances to Staff, salary paid beyond the last working day to the salaries, notice pay and
// the rest to Miscellaneous Income), and the net out of the salary account (into it when more is
// recovered than paid). A chart lacking one of the accounts gets nothing.
void postSettlement(Db &db, const QString &schoolId, const QString &exitId, const QDate &day);

// The school's finance records ("fin-income", "fin-expense", "fin-transfer") written through the
// records: each is one automatic entry linked to it, dated its day. Its money account is the
// chart's cash or bank account of the same name, else Cash in Hand for a cash account, else the
// bank account kept from Finance records; its head the income or expense account of that name,
// else Miscellaneous Income or Expenses. A change that moves other money reverses the entry by a
// mirror dated `day` and posts the new one; a record gone has its entry reversed. The seed's
// records are not posted: their money is in the seeded books already. A record the books cannot
// hold (no amount above 0, no day) is refused with 422. Other kinds are left alone.
void postFinanceRecord(Db &db, const QString &schoolId, const QString &kind, const QString &recordId, bool created, const QDate &day);
// The record `recordId` is gone: the entry it was posted as, if any still stands, is reversed by a
// mirror dated `day`.
void unpostRecord(Db &db, const QString &schoolId, const QString &recordId, const QDate &day);

} // namespace kavrel::standin::ledger
