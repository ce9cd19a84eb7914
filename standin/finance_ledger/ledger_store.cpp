/*
 * Keeps a school's double-entry books and turns fee, advance, admission, payroll, loan, settlement
 * and finance records into entries in them. Manual vouchers and automatic postings meet in
 * postEntries, which numbers and inserts them. Automatic ones also leave a row in
 * ledger_fee_postings that ties the source record to its entry; it stops a second posting and lets
 * a later cancellation find what to undo. Undoing adds a mirror entry and marks the original, so
 * nothing is deleted. One posting takes several statements that belong together, so callers should
 * hold a transaction around them, as the ledger routes do.
 */
#include "finance_ledger/ledger_store.h"

#include "fees/fee_store.h"
#include "payroll/salary_heads.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace kavrel::standin::ledger {

using namespace Qt::StringLiterals;

// The debit side alone, which in a balanced entry equals the credit side: debits of 300 and 200
// against a credit of 500 make 500.
qint64 Entry::amount() const {
  qint64 total = 0;
  for (const Line &l : lines) total += l.debit;
  return total;
}

// Can run at each start, since existing tables and indexes are left as they are. For the same
// reason a column added to a statement here does not reach a database that already has the table.
void ensureLedgerTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_accounts (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, acc_type TEXT NOT NULL,
      group_name TEXT DEFAULT '', active INTEGER NOT NULL DEFAULT 1, system INTEGER NOT NULL DEFAULT 0,
      is_cash_bank INTEGER NOT NULL DEFAULT 0, from_finance INTEGER NOT NULL DEFAULT 0,
      opening_debit INTEGER NOT NULL DEFAULT 0, opening_credit INTEGER NOT NULL DEFAULT 0, opening_date TEXT))"_s);
  // Dates are kept as yyyy-MM-dd text, whose alphabetical order is the order of the days; the
  // range filters and sorting below depend on that. A reversal shows on both sides: reverses_id on
  // the mirror, reversed on the original.
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_entries (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, entry_no INTEGER NOT NULL, entry_date TEXT NOT NULL,
      voucher_type TEXT NOT NULL, narration TEXT DEFAULT '', reference TEXT DEFAULT '',
      automatic INTEGER NOT NULL DEFAULT 0, source_label TEXT DEFAULT '', reverses_id TEXT DEFAULT '',
      reversed INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL))"_s);
  // `position` keeps the lines in the order they were given, and an empty cleared_on means not
  // cleared yet.
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_lines (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, entry_id TEXT NOT NULL, position INTEGER NOT NULL,
      account_id TEXT NOT NULL, debit INTEGER NOT NULL DEFAULT 0, credit INTEGER NOT NULL DEFAULT 0,
      memo TEXT DEFAULT '', cleared_on TEXT DEFAULT ''))"_s);
  // the entry each fee payment or refund was posted as
  db.run(u"CREATE TABLE IF NOT EXISTS ledger_fee_postings (school_id TEXT NOT NULL, source_id TEXT NOT NULL, entry_id TEXT NOT NULL, "
         "PRIMARY KEY (school_id, source_id))"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS ledger_entries_by_date ON ledger_entries (school_id, entry_date, entry_no)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS ledger_lines_by_entry ON ledger_lines (entry_id, position)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS ledger_lines_by_account ON ledger_lines (school_id, account_id)"_s);
}

namespace {

// accountRow reads these columns by position, so a change of order here must be made there too.
const QString accountSelect = u"SELECT id, code, name, acc_type, group_name, active, system, is_cash_bank, from_finance, "
                              "opening_debit, opening_credit, COALESCE(opening_date, '') FROM ledger_accounts "_s;

Account accountRow(const QSqlQuery &q) {
  Account a;
  a.id = q.value(0).toString();
  a.code = q.value(1).toString();
  a.name = q.value(2).toString();
  a.type = q.value(3).toString();
  a.group = q.value(4).toString();
  a.active = q.value(5).toInt() != 0;
  a.system = q.value(6).toInt() != 0;
  a.cashBank = q.value(7).toInt() != 0;
  a.fromFinance = q.value(8).toInt() != 0;
  a.openingDebit = q.value(9).toLongLong();
  a.openingCredit = q.value(10).toLongLong();
  a.openingDate = q.value(11).toString();
  return a;
}

// UTC, so stamps written as text sort in the order of time.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }


} // namespace

// Codes are text and sort as text, so "1010" comes before "201". Disabled accounts are included;
// callers that mind must look at `active`.
std::vector<Account> accounts(Db &db, const QString &schoolId) {
  QSqlQuery q = db.run(accountSelect + u"WHERE school_id = ? ORDER BY code, name"_s, {schoolId});
  std::vector<Account> out;
  while (q.next()) out.push_back(accountRow(q));
  return out;
}

// The school is part of the condition, so the id of another school's account is simply not found.
std::optional<Account> account(Db &db, const QString &schoolId, const QString &id) {
  QSqlQuery q = db.run(accountSelect + u"WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) return std::nullopt;
  return accountRow(q);
}

QHash<QString, Account> accountsById(Db &db, const QString &schoolId) {
  QHash<QString, Account> out;
  for (Account &a : accounts(db, schoolId)) out.insert(a.id, a);
  return out;
}

// Replaces the whole row, so `a` must be complete: a field left at its default overwrites what was
// stored. An account without an id is new and gets one. An empty opening date is stored as NULL.
Account saveAccount(Db &db, const QString &schoolId, Account a) {
  if (a.id.isEmpty()) a.id = newId();
  db.run(u"INSERT OR REPLACE INTO ledger_accounts (id, school_id, code, name, acc_type, group_name, active, system, is_cash_bank, "
         "from_finance, opening_debit, opening_credit, opening_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
         {a.id, schoolId, a.code, a.name, a.type, a.group, int(a.active), int(a.system), int(a.cashBank), int(a.fromFinance),
          a.openingDebit, a.openingCredit, a.openingDate.isEmpty() ? QVariant() : QVariant(a.openingDate)});
  return a;
}

// Each filter that is set adds a condition and its binds in the same step, because the
// placeholders are filled by order. Empty filters add nothing. The entries are read first and
// their lines are attached from a second query.
std::vector<Entry> entries(Db &db, const QString &schoolId, const EntryFilter &f) {
  QString sql = u"SELECT id, entry_no, entry_date, voucher_type, narration, reference, automatic, source_label, reverses_id, "
                "reversed, created_at FROM ledger_entries e WHERE school_id = ?"_s;
  QVariantList binds{schoolId};
  // Both ends of the range are included.
  if (!f.from.isEmpty()) {
    sql += u" AND entry_date >= ?"_s;
    binds << f.from;
  }
  if (!f.to.isEmpty()) {
    sql += u" AND entry_date <= ?"_s;
    binds << f.to;
  }
  if (!f.type.isEmpty()) {
    sql += u" AND voucher_type = ?"_s;
    binds << f.type;
  }
  // Any other value of `source` filters nothing.
  if (f.source == u"manual") sql += u" AND automatic = 0"_s;
  if (f.source == u"automatic") sql += u" AND automatic = 1"_s;
  // The text may stand anywhere in the narration or reference, but a number must match whole: "12"
  // finds entry 12 and not entry 112, unless the texts of 112 contain it.
  if (!f.q.trimmed().isEmpty()) {
    const QString like = u"%"_s + f.q.trimmed().toLower() + u"%"_s;
    sql += u" AND (LOWER(narration) LIKE ? OR LOWER(reference) LIKE ? OR CAST(entry_no AS TEXT) = ?)"_s;
    binds << like << like << f.q.trimmed();
  }
  // EXISTS rather than a join, so an entry with two lines on the account is still listed once.
  if (!f.accountId.isEmpty()) {
    sql += u" AND EXISTS (SELECT 1 FROM ledger_lines l WHERE l.entry_id = e.id AND l.account_id = ?)"_s;
    binds << f.accountId;
  }
  // Oldest first, and by number within a day; listEntries walks the result backwards to show the
  // newest first.
  sql += u" ORDER BY entry_date, entry_no"_s;
  QSqlQuery q = db.run(sql, binds);
  std::vector<Entry> out;
  // Entry id to its index in `out`. An index stays right while the vector grows, where a pointer
  // would not.
  QHash<QString, qsizetype> at;
  while (q.next()) {
    Entry e;
    e.id = q.value(0).toString();
    e.no = q.value(1).toLongLong();
    e.date = q.value(2).toString();
    e.type = q.value(3).toString();
    e.narration = q.value(4).toString();
    e.reference = q.value(5).toString();
    e.automatic = q.value(6).toInt() != 0;
    e.sourceLabel = q.value(7).toString();
    e.reversesId = q.value(8).toString();
    e.reversed = q.value(9).toInt() != 0;
    e.createdAt = q.value(10).toString();
    at.insert(e.id, qsizetype(out.size()));
    out.push_back(std::move(e));
  }
  if (out.empty()) return out;
  // every line of the school once, placed under its entry
  QSqlQuery l = db.run(u"SELECT entry_id, id, account_id, debit, credit, memo, cleared_on FROM ledger_lines WHERE school_id = ? "
                       "ORDER BY entry_id, position"_s,
                       {schoolId});
  while (l.next()) {
    // Lines of entries the filters left out are read as well and dropped here.
    const auto it = at.constFind(l.value(0).toString());
    if (it == at.constEnd()) continue;
    out[size_t(*it)].lines.push_back(
        {l.value(1).toString(), l.value(2).toString(), l.value(3).toLongLong(), l.value(4).toLongLong(), l.value(5).toString(), l.value(6).toString()});
  }
  return out;
}

std::optional<Entry> entry(Db &db, const QString &schoolId, const QString &id) {
  QSqlQuery q = db.run(u"SELECT entry_no, entry_date, voucher_type, narration, reference, automatic, source_label, reverses_id, "
                       "reversed, created_at FROM ledger_entries WHERE school_id = ? AND id = ?"_s,
                       {schoolId, id});
  if (!q.next()) return std::nullopt;
  Entry e;
  e.id = id;
  e.no = q.value(0).toLongLong();
  e.date = q.value(1).toString();
  e.type = q.value(2).toString();
  e.narration = q.value(3).toString();
  e.reference = q.value(4).toString();
  e.automatic = q.value(5).toInt() != 0;
  e.sourceLabel = q.value(6).toString();
  e.reversesId = q.value(7).toString();
  e.reversed = q.value(8).toInt() != 0;
  e.createdAt = q.value(9).toString();
  // The entry was found under the school above, so its id is enough to pick the lines.
  QSqlQuery l = db.run(u"SELECT id, account_id, debit, credit, memo, cleared_on FROM ledger_lines WHERE entry_id = ? ORDER BY position"_s, {id});
  while (l.next())
    e.lines.push_back({l.value(0).toString(), l.value(1).toString(), l.value(2).toLongLong(), l.value(3).toLongLong(), l.value(4).toString(),
                       l.value(5).toString()});
  return e;
}

Entry postEntry(Db &db, const QString &schoolId, Entry e) { return postEntries(db, schoolId, {std::move(e)}).front(); }

// Numbers the batch on from the school's highest entry: with 41 as the highest, three entries
// become 42, 43 and 44. The number is read before it is used, so this belongs in a transaction.
// Balance is not checked here; callers must pass entries whose debits equal their credits. The
// result keeps the order of the batch, which FeePostings::post relies on to pair entries with
// their records.
std::vector<Entry> postEntries(Db &db, const QString &schoolId, std::vector<Entry> batch) {
  qint64 no = db.scalar(u"SELECT COALESCE(MAX(entry_no), 0) FROM ledger_entries WHERE school_id = ?"_s, {schoolId}).toLongLong();
  QList<QVariantList> entryRows, lineRows;
  for (Entry &e : batch) {
    // The id has to exist before the line rows are built, as each of them carries it.
    if (e.id.isEmpty()) e.id = newId();
    // A time already set is kept: a fee payment brings the moment it was taken.
    if (e.createdAt.isEmpty()) e.createdAt = stamp();
    e.no = ++no;
    entryRows.push_back(QVariantList{e.id, schoolId, e.no, e.date, e.type, e.narration, e.reference, int(e.automatic), e.sourceLabel,
                                     e.reversesId, int(e.reversed), e.createdAt});
    int position = 0;
    for (Line &l : e.lines) {
      if (l.id.isEmpty()) l.id = newId();
      lineRows.push_back(QVariantList{l.id, schoolId, e.id, position++, l.accountId, l.debit, l.credit, l.memo, l.clearedOn});
    }
  }
  db.runMany(u"INSERT INTO ledger_entries (id, school_id, entry_no, entry_date, voucher_type, narration, reference, automatic, "
             "source_label, reverses_id, reversed, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             entryRows);
  db.runMany(u"INSERT INTO ledger_lines (id, school_id, entry_id, position, account_id, debit, credit, memo, cleared_on) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             lineRows);
  return batch;
}

// Posts a second entry with the sides exchanged, so the two add up to zero on each account while
// both stay readable. It does not ask whether the entry was reversed before; the route and
// standingPosting check that first.
Entry reverseEntry(Db &db, const QString &schoolId, const QString &id, const QDate &today) {
  {
    const auto original = entry(db, schoolId, id);
    if (!original) fail(404, u"Entry not found"_s);
    Entry mirror;
    mirror.date = today.toString(Qt::ISODate);
    mirror.type = original->type;
    mirror.narration = u"Reversal of entry "_s + QString::number(original->no) +
                       (original->narration.isEmpty() ? QString() : u": "_s + original->narration);
    mirror.reference = original->reference;
    mirror.reversesId = original->id;
    // Debit and credit change places: a line of debit 500 becomes credit 500 on the same account.
    // The mirror's lines get new ids and start uncleared.
    for (const Line &l : original->lines) mirror.lines.push_back({{}, l.accountId, l.credit, l.debit, l.memo, {}});
    Entry posted = postEntry(db, schoolId, mirror);
    // The original's lines still count in the balances; the mark only records that a mirror stands
    // against them.
    db.run(u"UPDATE ledger_entries SET reversed = 1 WHERE school_id = ? AND id = ?"_s, {schoolId, id});
    return posted;
  }
}

// An empty `clearedOn` makes the line uncleared again, which entryJson shows as null.
void setLineCleared(Db &db, const QString &schoolId, const QString &lineId, const QString &clearedOn) {
  db.run(u"UPDATE ledger_lines SET cleared_on = ? WHERE school_id = ? AND id = ?"_s, {clearedOn, schoolId, lineId});
}

// Sums, per account, the lines dated before its opening date. The opening balance already contains
// them, so balance and balances take them off again. An account without an opening date uses the
// school's earliest one; where no account has a date the comparison is with NULL and nothing is
// carried.
QHash<QString, qint64> carriedIntoOpenings(Db &db, const QString &schoolId) {
  QHash<QString, qint64> out;
  QSqlQuery q = db.run(
      u"SELECT l.account_id, SUM(l.debit - l.credit) FROM ledger_lines l JOIN ledger_entries e ON e.id = l.entry_id "
      "JOIN ledger_accounts a ON a.id = l.account_id WHERE l.school_id = ? AND e.entry_date < COALESCE(NULLIF(a.opening_date, ''), "
      "(SELECT MIN(opening_date) FROM ledger_accounts WHERE school_id = ? AND opening_date <> '')) GROUP BY l.account_id"_s,
      {schoolId, schoolId});
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).toLongLong());
  return out;
}

// Debits less credits, so a negative figure is a credit balance. With an opening debit of 1000 on
// 1 April and a 200 debit dated 20 March, 200 is carried: the balance on 25 March is 1000 - 200 +
// 200 = 1000, and on 10 March, before that entry, 800. An empty `upTo` means no end date, and an
// unknown account gives 0.
qint64 balance(Db &db, const QString &schoolId, const QString &accountId, const QString &upTo) {
  const auto a = account(db, schoolId, accountId);
  if (!a) return 0;
  const qint64 moved =
      db.scalar(u"SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM ledger_lines l JOIN ledger_entries e ON e.id = l.entry_id "
                "WHERE l.school_id = ? AND l.account_id = ? AND (COALESCE(?, '') = '' OR e.entry_date <= ?)"_s,
                {schoolId, accountId, upTo, upTo})
          .toLongLong();
  return a->openingDebit - a->openingCredit - carriedIntoOpenings(db, schoolId).value(accountId) + moved;
}

// The same sum as balance, for the whole chart in two grouped queries instead of some per account.
// Accounts without lines are still present with their openings.
QHash<QString, qint64> balances(Db &db, const QString &schoolId, const QString &upTo) {
  QHash<QString, qint64> out;
  const QHash<QString, qint64> carried = carriedIntoOpenings(db, schoolId);
  for (const Account &a : accounts(db, schoolId)) out.insert(a.id, a.openingDebit - a.openingCredit - carried.value(a.id));
  QSqlQuery q = db.run(u"SELECT l.account_id, SUM(l.debit - l.credit) FROM ledger_lines l JOIN ledger_entries e ON e.id = l.entry_id "
                       "WHERE l.school_id = ? AND (COALESCE(?, '') = '' OR e.entry_date <= ?) GROUP BY l.account_id"_s,
                       {schoolId, upTo, upTo});
  while (q.next()) out[q.value(0).toString()] += q.value(1).toLongLong();
  return out;
}

// Whole rupees go out as an integer and the rest as a decimal: 12500 paise give 125, and 12550
// give 125.5.
Json rupees(qint64 paise) {
  if (paise % 100 == 0) return Json(paise / 100);
  return Json(double(paise) / 100.0);
}

// Reads rupees from a JSON number or a numeric string, with null as 0 and any other type as no
// amount. Negative sums pass, so callers that need a positive one must test for it. 12.34 becomes
// 1234.
std::optional<qint64> paiseOf(const Json &v) {
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    bool ok = false;
    d = qstr(v.get<std::string>()).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else if (v.is_null()) {
    return 0;
  } else {
    return std::nullopt;
  }
  // Text such as "inf" or "nan" can parse as a number and is stopped here. The bound keeps the
  // paise at 1e15 or less, which a double holds exactly and a qint64 holds without overflow.
  if (!std::isfinite(d) || std::fabs(d) > 1e13) return std::nullopt;
  // Decimal fractions are not exact in binary: 0.29 * 100 comes out just under 29, and cutting it
  // off would lose a paisa.
  const double p = std::round(d * 100);
  if (std::fabs(p - d * 100) > 1e-6 * std::max(1.0, std::fabs(d))) return std::nullopt; // finer than a paisa
  return qint64(p);
}

// The balance is handed in, as callers differ in how they get it: from the opening for a new
// account, from the sums for a list.
Json accountJson(const Account &a, qint64 balancePaise) {
  Json j = Json::object();
  j["id"] = str(a.id);
  j["code"] = str(a.code);
  j["name"] = str(a.name);
  j["acc_type"] = str(a.type);
  j["group_name"] = str(a.group);
  j["active"] = a.active;
  j["system"] = a.system;
  j["is_cash_bank"] = a.cashBank;
  j["from_finance"] = a.fromFinance;
  j["opening_debit"] = rupees(a.openingDebit);
  j["opening_credit"] = rupees(a.openingCredit);
  j["opening_date"] = a.openingDate.isEmpty() ? Json() : Json(str(a.openingDate));
  j["balance"] = rupees(balancePaise);
  return j;
}

// `byId` supplies codes and names. A line whose account is not in it is still shown, with both
// left empty.
Json entryJson(const Entry &e, const QHash<QString, Account> &byId) {
  Json j = Json::object();
  j["id"] = str(e.id);
  j["entry_no"] = e.no;
  j["entry_date"] = str(e.date);
  j["voucher_type"] = str(e.type);
  j["narration"] = str(e.narration);
  j["reference"] = str(e.reference);
  j["amount"] = rupees(e.amount());
  j["reversed"] = e.reversed;
  j["automatic"] = e.automatic;
  // This member is present on reversals only, unlike source_label, which is null when there is
  // none.
  if (!e.reversesId.isEmpty()) j["reverses_id"] = str(e.reversesId);
  j["source_label"] = e.sourceLabel.isEmpty() ? Json() : Json(str(e.sourceLabel));
  j["created_at"] = str(e.createdAt);
  Json lines = Json::array();
  for (const Line &l : e.lines) {
    const auto a = byId.constFind(l.accountId);
    Json line = Json::object();
    line["id"] = str(l.id);
    line["account_id"] = str(l.accountId);
    line["account_code"] = a == byId.constEnd() ? "" : str(a->code);
    line["account_name"] = a == byId.constEnd() ? "" : str(a->name);
    line["memo"] = str(l.memo);
    line["debit"] = rupees(l.debit);
    line["credit"] = rupees(l.credit);
    line["cleared_on"] = l.clearedOn.isEmpty() ? Json() : Json(str(l.clearedOn));
    lines.push_back(line);
  }
  j["lines"] = lines;
  return j;
}

// January to March belong to the year begun the April before: 10 February 2027 gives 1 April 2026,
// and 1 April 2026 gives itself.
QDate financialYearStart(const QDate &day) { return {day.month() <= 3 ? day.year() - 1 : day.year(), 4, 1}; }

// ---- the fee desk's postings ----------------------------------------------------------------

namespace {

// The accounts automatic fee postings use, by their codes in the chart.
constexpr auto kCashInHand = "1001";
constexpr auto kFeeCollection = "1011";
// A deposit credits this account, and a charge or refund debits it, so its balance is what the
// students have not used yet.
constexpr auto kFeesInAdvance = "2001";
constexpr auto kTuitionFees = "4001";
constexpr auto kHostelFees = "4006";
constexpr auto kAdmissionFees = "4002";
constexpr auto kTransportFees = "4003";
// Also where income goes when no account fits its head; the next one does the same for expenses.
constexpr auto kMiscIncome = "4030";
constexpr auto kMiscExpenses = "5199";
// Refunds are debited here and not taken off the income account, which keeps showing what was
// received.
constexpr auto kFeeRefunds = "5111";
// and the payroll's
constexpr auto kSalaryAccount = "1010";
// Also takes a payroll deduction whose own account the chart lacks.
constexpr auto kTdsPayable = "2030";
constexpr auto kPfPayable = "2040";
constexpr auto kEsiPayable = "2045";
constexpr auto kPtPayable = "2050";
constexpr auto kOtherDeductionsPayable = "2060";
constexpr auto kTeachingSalaries = "5001";
constexpr auto kOtherSalaries = "5002";
// and a leaving's: what the full and final settlement pays and recovers
constexpr auto kLeaveEncashment = "5003";
constexpr auto kGratuity = "5004";
// A staff loan is debited here and credited again by the loan lines of a settlement.
constexpr auto kStaffAdvances = "1310";

// Cash goes to the counter's cash; cheques, cards, UPI and transfers reach the collection account.
const char *moneyAccount(const QString &method) { return method == u"cash" ? kCashInHand : kFeeCollection; }

// The method alone, or followed by its reference: "cheque" with "104233" gives "cheque 104233".
QString feeMemo(const QString &method, const QString &reference) { return reference.isEmpty() ? method : method + u" "_s + reference; }
QString payerOf(const QString &student, const QString &title) { return student.isEmpty() ? title : student + u": "_s + title; }

// "Tuition Fees" and "Tuition Fee" name one head.
QString headKey(QString name) {
  // Both the filling of the maps and the lookups go through here, so a change to the rule stays
  // consistent on both sides. One final "s" is dropped: "Tuition Fees" becomes "tuition fee".
  name = name.trimmed().toLower();
  if (name.endsWith(u's')) name.chop(1);
  return name;
}

// Records on their way to the books: each becomes a two-line automatic entry linked to it.
class FeePostings {
public:
  // Reads the chart once, and all lookups answer from that copy; an account saved afterwards is
  // not seen by this object.
  FeePostings(Db &db, QString schoolId) : db_(db), school_(std::move(schoolId)) {
    QSqlQuery q = db_.run(u"SELECT code, id, name, acc_type, active, is_cash_bank, from_finance FROM ledger_accounts WHERE school_id = ? "
                          "ORDER BY code"_s,
                          {school_});
    while (q.next()) {
      const QString id = q.value(1).toString(), name = q.value(2).toString(), type = q.value(3).toString();
      // Codes are entered before the test for `active`, so the fixed accounts keep working for
      // automatic postings when disabled. The maps by name below hold active accounts alone. Where
      // two of those share a key, the one with the higher code wins, since a later insert replaces
      // an earlier one.
      byCode_.insert(q.value(0).toString(), id);
      if (q.value(4).toInt() == 0) continue;
      if (type == u"income") incomeByHead_.insert(headKey(name), id);
      if (type == u"expense") expenseByHead_.insert(headKey(name), id);
      if (q.value(5).toInt() == 0) continue;
      cashBankByName_.insert(name.trimmed().toLower(), id);
      // The first such account by code is kept; the counter's cash is left out because moneyOf has
      // its own step for it.
      if (q.value(6).toInt() != 0 && financeBank_.isEmpty() && q.value(0).toString() != QLatin1StringView(kCashInHand)) financeBank_ = id;
    }
  }
  // An empty id stands for a code the chart lacks, and both forms of add drop an entry that
  // contains one.
  QString id(const char *code) const { return byCode_.value(QString::fromLatin1(code)); }
  // The ledger account of a finance account: the cash or bank account of its name, else the
  // counter's cash for a cash account, else the bank account the chart keeps from Finance records.
  QString moneyOf(const QString &name, bool cash) const {
    if (const QString named = cashBankByName_.value(name.trimmed().toLower()); !named.isEmpty()) return named;
    if (cash) return id(kCashInHand);
    return financeBank_.isEmpty() ? id(kFeeCollection) : financeBank_;
  }
  // The income or expense account of a finance head of that name, else the general one.
  QString headOf(const QString &head, bool income) const {
    // The key is looked up among accounts of the matching type, so an expense account named like
    // an income head is not taken for it.
    const QString named = (income ? incomeByHead_ : expenseByHead_).value(headKey(head));
    return named.isEmpty() ? id(income ? kMiscIncome : kMiscExpenses) : named;
  }
  // The income account of an invoice's fee head (its title before " — "): the chart's income
  // account of that name, else by what the title bills; a charge or a fine is no fee, and the
  // rest is tuition's. A chart without a hostel account books hostel bills as it did before it.
  QString incomeOf(const QString &title) const {
    // "Late fine" matches, while "Fine Arts Fee" does not because of the look-ahead. The pattern
    // is static, so it is built once.
    static const QRegularExpression penalty(u"\\bfines?\\b(?!\\s*arts?\\b)|cheque bounce|bounced cheque"_s, QRegularExpression::CaseInsensitiveOption);
    // "Tuition Fees — April 2026" is looked up as "Tuition Fees". The tests further down use the
    // whole title.
    const QString head = title.section(u" — "_s, 0, 0);
    if (const QString named = incomeByHead_.value(headKey(head)); !named.isEmpty()) return named;
    // Ahead of the tests for hostel and transport, so that "Hostel fine" is booked as a charge and
    // not as hostel fees.
    if (penalty.match(title).hasMatch()) return id(kMiscIncome);
    if (title.contains(u"Hostel"_s, Qt::CaseInsensitive) && !id(kHostelFees).isEmpty()) return id(kHostelFees);
    // The space after "Bus" keeps a title such as "Business Studies" from being taken for
    // transport.
    if (title.contains(u"Transport"_s, Qt::CaseInsensitive) || title.contains(u"Bus "_s, Qt::CaseInsensitive)) return id(kTransportFees);
    if (title.contains(u"Admission"_s, Qt::CaseInsensitive)) return id(kAdmissionFees);
    return id(kTuitionFees);
  }
  // Nothing without both accounts: a school without its chart keeps no books.
  void add(const QString &sourceId, Entry e, const QString &debitId, const QString &creditId, qint64 paise, const QString &debitMemo,
           const QString &creditMemo) {
    // A record dropped here gets no link either, so a later run finds it unposted and can book it
    // once the chart has the accounts.
    if (debitId.isEmpty() || creditId.isEmpty() || paise <= 0) return;
    e.automatic = true;
    e.lines = {{{}, debitId, paise, 0, debitMemo, {}}, {{}, creditId, 0, paise, creditMemo, {}}};
    // `sources_` and `entries_` grow together and post pairs them by index; adding to one alone
    // would link records to the wrong entries.
    sources_ << sourceId;
    entries_.push_back(std::move(e));
  }
  // An entry of its own lines, posted as they are when they balance.
  void add(const QString &sourceId, Entry e) {
    // One line without an account drops the whole entry, since the remaining lines would no longer
    // balance.
    qint64 debit = 0, credit = 0;
    for (const Line &l : e.lines) {
      if (l.accountId.isEmpty()) return;
      debit += l.debit, credit += l.credit;
    }
    if (debit <= 0 || debit != credit) return;
    e.automatic = true;
    sources_ << sourceId;
    entries_.push_back(std::move(e));
  }
  // Writes the collected entries as one batch and then a link for each. The links use a plain
  // INSERT against the key of school and record, so callers must leave out records that already
  // have one. The entries are moved out here, so an object is meant for a single post.
  void post() {
    if (entries_.empty()) return;
    const std::vector<Entry> posted = postEntries(db_, school_, std::move(entries_));
    QList<QVariantList> links;
    for (size_t i = 0; i < posted.size(); ++i) links.push_back({school_, sources_[qsizetype(i)], posted[i].id});
    db_.runMany(u"INSERT INTO ledger_fee_postings (school_id, source_id, entry_id) VALUES (?, ?, ?)"_s, links);
  }

private:
  // Held by reference, so the database must outlive the object.
  Db &db_;
  QString school_;
  QHash<QString, QString> byCode_, incomeByHead_, expenseByHead_, cashBankByName_;
  QString financeBank_;
  QStringList sources_;
  std::vector<Entry> entries_;
};

// The entry a record was posted as, while it stands (not reversed).
std::optional<Entry> standingPosting(Db &db, const QString &schoolId, const QString &sourceId) {
  // An empty link, as postFinanceRecord writes for a record that maps to no accounts, counts as
  // nothing standing, as does an entry already reversed.
  const QString entryId =
      db.scalar(u"SELECT entry_id FROM ledger_fee_postings WHERE school_id = ? AND source_id = ?"_s, {schoolId, sourceId}).toString();
  auto original = entryId.isEmpty() ? std::nullopt : entry(db, schoolId, entryId);
  if (!original || original->reversed) return std::nullopt;
  return original;
}

// Undoes a posted entry by an automatic mirror dated `day`, labelled `label`.
void reverseAs(Db &db, const QString &schoolId, const Entry &original, const QString &label, const QDate &day) {
  // The mirror is marked automatic afterwards, so the books list it with the module's own postings
  // and the reverse route sends the user back to that module.
  const Entry mirror = reverseEntry(db, schoolId, original.id, day);
  db.run(u"UPDATE ledger_entries SET automatic = 1, source_label = ? WHERE school_id = ? AND id = ?"_s, {label, schoolId, mirror.id});
}

// Undoes a posted record by a mirror dated `day`, labelled `label` and the reference as the desk's
// own posting too; nothing when it was never posted or is undone already.
void reversePosting(Db &db, const QString &schoolId, const QString &sourceId, const QString &label, const QDate &day) {
  // The link is kept after the reversal. The posting functions that skip linked records therefore
  // do not book an undone one again.
  if (const auto original = standingPosting(db, schoolId, sourceId)) reverseAs(db, schoolId, *original, label + original->reference, day);
}

// A posting's label with what became of its record: "Finance income · Fees" → "Finance income deleted · Fees".
QString undoneLabel(const QString &label, const QString &what) {
  // The label is cut at its first " · "; one without a second part just gets `what` after it.
  const QString rest = label.section(u" · "_s, 1);
  return label.section(u" · "_s, 0, 0) + u' ' + what + (rest.isEmpty() ? QString() : u" · "_s + rest);
}

// An unfinished condition: the caller appends the column with the record's id and the closing
// bracket, and binds the school once more at that place.
const QString kUnposted = u"NOT EXISTS (SELECT 1 FROM ledger_fee_postings f WHERE f.school_id = ? AND f.source_id = "_s;

// A fee payment or refund on its way to the books.
struct FeeRecord {
  QString id, number;
  qint64 paise = 0;
  // `when` may be a full time or a plain date; postFeeRows uses its first ten characters as the
  // entry's date.
  QString method, reference, when, student, title;
};

// One routine for both directions. A payment debits the money account and credits income; a refund
// debits the refunds account and credits the money account. The memos change sides with them, so
// the money line carries the method and reference.
void postFeeRows(Db &db, const QString &schoolId, const std::vector<FeeRecord> &rows, bool refunds) {
  FeePostings books(db, schoolId);
  for (const FeeRecord &r : rows) {
    const QString payer = payerOf(r.student, r.title), memo = feeMemo(r.method, r.reference);
    Entry e;
    e.date = r.when.left(10);
    e.reference = r.number;
    if (refunds) {
      e.type = u"payment"_s;
      e.narration = u"Fee refunded to "_s + payer;
      e.sourceLabel = u"Fee refund · "_s + r.number;
      books.add(r.id, e, books.id(kFeeRefunds), books.id(moneyAccount(r.method)), r.paise, r.title, memo);
    } else {
      e.type = u"receipt"_s;
      e.narration = u"Fee received from "_s + payer;
      e.sourceLabel = u"Fee payment · receipt "_s + r.number;
      // Keeps the moment of payment as the entry's creation time; refunds leave it empty and get
      // the time of posting.
      e.createdAt = r.when;
      books.add(r.id, e, books.id(moneyAccount(r.method)), books.incomeOf(r.title), r.paise, memo, r.title);
    }
  }
  books.post();
}

} // namespace

// Every payment the school's figures count, its desk's and a college's semester ones alike.
void postFeePayments(Db &db, const QString &schoolId, const QString &paymentId) {
  // All links of the school, those to reversed entries included, so a reverted payment does not
  // come back on the next run.
  QSet<QString> posted;
  QSqlQuery done = db.run(u"SELECT source_id FROM ledger_fee_postings WHERE school_id = ?"_s, {schoolId});
  while (done.next())
    posted.insert(done.value(0).toString());
  std::vector<FeeRecord> rows;
  for (const FeePayment &p : feePayments(db, schoolId, {paymentId, {}, {}, {}}))
    if (!posted.contains(p.id))
      rows.push_back(
          {p.id, p.receiptNo, p.amount, p.method, p.reference, p.createdAt, p.studentName, p.title});
  postFeeRows(db, schoolId, rows, false);
}

// The label ends before the number because reversePosting adds the original's reference, which is
// the receipt number.
void reverseFeePayment(Db &db, const QString &schoolId, const QString &paymentId, const QDate &day) {
  reversePosting(db, schoolId, paymentId, u"Fee payment reverted · receipt "_s, day);
}

void postFeeRefunds(Db &db, const QString &schoolId, const QString &refundId) {
  // Takes paid refunds that have no link yet, one of them or, with an empty `refundId`, all. The
  // left join keeps a refund whose invoice is not in this table; its title is then empty and
  // looked up below. The school is bound a second time for kUnposted.
  QSqlQuery q = db.run(
      u"SELECT f.id, COALESCE(f.refund_no, ''), f.amount, f.method, COALESCE(f.reference, ''), f.paid_on, "
      "COALESCE(i.student_name, ''), COALESCE(i.title, ''), f.invoice_id FROM refunds f LEFT JOIN invoices i ON i.id = "
      "f.invoice_id "
      "WHERE f.school_id = ? AND f.status = 'paid' AND (COALESCE(?, '') = '' OR f.id = ?) AND "_s +
          kUnposted + u"f.id) ORDER BY f.paid_on, f.rowid"_s,
      {schoolId, refundId, refundId, schoolId});
  std::vector<FeeRecord> rows;
  while (q.next()) {
    QString payer = q.value(6).toString(), title = q.value(7).toString();
    // a refund on a college's semester invoice names it from the college's records
    if (title.isEmpty())
      if (const auto inv = feeInvoice(db, schoolId, q.value(8).toString())) {
        payer = inv->studentName;
        title = inv->title;
      }
    rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), payer, title});
  }
  postFeeRows(db, schoolId, rows, true);
}

namespace {

// Asks whether a link exists, whatever became of the entry. standingPosting is the stricter
// question: whether an entry still counts.
bool posted(Db &db, const QString &schoolId, const QString &sourceId) {
  return db.scalar(u"SELECT 1 FROM ledger_fee_postings WHERE school_id = ? AND source_id = ?"_s, {schoolId, sourceId}).isValid();
}

} // namespace

// Posts new advance entries and undoes cancelled ones in the same pass. An empty `entryId` covers
// the whole school. Repeating it changes nothing, because posted entries have links and a reversed
// one is no longer standing.
void postAdvanceEntries(Db &db, const QString &schoolId, const QString &entryId) {
  FeePostings books(db, schoolId);
  QSqlQuery q = db.run(u"SELECT e.id, e.kind, e.status, e.amount, e.entry_date, COALESCE(e.method, ''), COALESCE(e.reference, ''), "
                       "COALESCE(e.receipt_no, ''), COALESCE(e.description, ''), TRIM(COALESCE(st.first_name, '') || ' ' || COALESCE(st.last_name, '')) "
                       "FROM imprest_entries e LEFT JOIN students st ON st.id = e.student_id "
                       "WHERE e.school_id = ? AND (COALESCE(?, '') = '' OR e.id = ?) ORDER BY e.entry_date, e.seq"_s,
                       {schoolId, entryId, entryId});
  QStringList cancelled;
  while (q.next()) {
    const QString id = q.value(0).toString(), kind = q.value(1).toString(), method = q.value(5).toString();
    // Tested before the link, since a cancelled entry that was posted is just the one to undo and
    // would otherwise be skipped as done.
    if (q.value(2).toString() == u"cancelled") {
      cancelled << id;
      continue;
    }
    if (posted(db, schoolId, id)) continue;
    const QString student = q.value(9).toString(), about = q.value(8).toString();
    Entry e;
    e.date = q.value(4).toString().left(10);
    e.reference = q.value(7).toString();
    const qint64 paise = q.value(3).toLongLong();
    // The money is not income yet, so it is credited to fees in advance. A deposit of 5000, a
    // charge of 1200 and a refund of 3800 bring that account back to zero.
    if (kind == u"deposit") {
      e.type = u"receipt"_s;
      e.narration = u"Advance deposit from "_s + student;
      e.sourceLabel = u"Advance deposit · receipt "_s + e.reference;
      books.add(id, e, books.id(moneyAccount(method)), books.id(kFeesInAdvance), paise, feeMemo(method, q.value(6).toString()), student);
    } else if (kind == u"charge") {
      // No cash moves here: the sum goes from the advance to income, hence a journal and no money
      // account.
      e.type = u"journal"_s;
      e.narration = u"Spent from the advance of "_s + student + (about.isEmpty() ? QString() : u": "_s + about);
      e.sourceLabel = u"Advance deposit · charge"_s;
      books.add(id, e, books.id(kFeesInAdvance), books.id(kMiscIncome), paise, student, about);
    } else if (kind == u"refund") {
      e.type = u"payment"_s;
      e.narration = u"Advance refunded to "_s + student;
      e.sourceLabel = u"Advance deposit · refund"_s;
      books.add(id, e, books.id(kFeesInAdvance), books.id(moneyAccount(method)), paise, student, feeMemo(method, q.value(6).toString()));
    }
  }
  books.post();
  // undone on the day it is cancelled
  for (const QString &id : cancelled) reversePosting(db, schoolId, id, u"Advance entry cancelled · "_s, QDate::currentDate());
}

// These payments live as JSON in the general records table, so status, day and amount are judged
// here and not in the query. Cancelled ones are undone as in postAdvanceEntries.
void postAdmissionPayments(Db &db, const QString &schoolId, const QString &recordId) {
  FeePostings books(db, schoolId);
  QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'admission-payment' AND (COALESCE(?, '') = '' OR id = ?) "
                       "ORDER BY created_at, rowid"_s,
                       {schoolId, recordId, recordId});
  QStringList cancelled;
  // A string is taken as it is and any other value as its JSON text, so a receipt number stored as
  // 17 reads "17". Missing and null give an empty text.
  const auto member = [](const Json &d, const char *key) {
    const auto it = d.find(key);
    return it == d.end() || it->is_null() ? QString() : it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
  };
  while (q.next()) {
    const QString id = q.value(0).toString();
    const Json d = jsonColumn(q.value(1));
    const QString status = member(d, "status");
    const QString day = member(d, "paid_on").left(10);
    if (status == u"cancelled") {
      cancelled << id;
      continue;
    }
    // An unpaid or undated payment is passed over without an error and stays unlinked, so a later
    // run can post it once it is complete.
    if (status != u"paid" || posted(db, schoolId, id) || !QDate::fromString(day, Qt::ISODate).isValid()) continue;
    const auto paise = paiseOf(d.value("amount", Json()));
    if (!paise) continue;
    const QString method = member(d, "method"), who = member(d, "applicant_name"), payer = member(d, "payer_name");
    Entry e;
    e.date = day;
    e.type = u"receipt"_s;
    e.reference = member(d, "receipt_no");
    // Each name is added when known: "Admission fee received from" the payer "for" the applicant,
    // or just the first three words.
    e.narration = u"Admission fee received"_s + (payer.isEmpty() ? QString() : u" from "_s + payer) + (who.isEmpty() ? QString() : u" for "_s + who);
    e.sourceLabel = u"Admission payment · receipt "_s + e.reference;
    books.add(id, e, books.id(moneyAccount(method)), books.id(kAdmissionFees), *paise, feeMemo(method, member(d, "reference")), who);
  }
  books.post();
  for (const QString &id : cancelled) reversePosting(db, schoolId, id, u"Admission payment cancelled · "_s, QDate::currentDate());
}

// Books each paid slip as its own journal, all dated `day`: the gross is debited to salaries, and
// the deductions and the net are credited. Slips that are unpaid, already linked or unreadable are
// skipped while the rest go on.
void postPayslips(Db &db, const QString &schoolId, const QStringList &slipIds, const QDate &day) {
  FeePostings books(db, schoolId);
  // a chart kept from before each deduction had its own account books it as tax deducted
  const auto payable = [&books](const char *code) { return books.id(code).isEmpty() ? books.id(kTdsPayable) : books.id(code); };
  const QString pfAccount = payable(kPfPayable), esiAccount = payable(kEsiPayable), ptAccount = payable(kPtPayable),
                otherAccount = payable(kOtherDeductionsPayable);
  for (const QString &slipId : slipIds) {
    QSqlQuery q = db.run(u"SELECT d.data, TRIM(s.first_name || ' ' || COALESCE(s.last_name, '')), s.designation, s.employee_no, s.profile "
                         "FROM desk_rows d JOIN staff s ON s.id = d.owner WHERE d.school_id = ? AND d.kind = 'payslip' AND d.id = ?"_s,
                         {schoolId, slipId});
    if (!q.next() || posted(db, schoolId, slipId)) continue;
    const Json slip = jsonColumn(q.value(0));
    if (slip.value("status", Json()) != Json("paid")) continue;
    // The slip's month, such as "2026-05", becomes the first of that month; anything that gives no
    // date skips the slip.
    const QDate first = QDate::fromString(valueText(slip.value("month", Json())) + u"-01"_s, Qt::ISODate);
    if (!first.isValid()) continue;
    const QString month = first.toString(u"MMMM yyyy"_s);
    const QString name = q.value(1).toString(), designation = q.value(2).toString();
    const SalaryHeads h = salaryHeads(slip, jsonColumn(q.value(4)));
    // Rounds to the nearest paisa, as a product such as 0.29 * 100 falls just below the whole
    // number.
    const auto paise = [](double rupees) { return qint64(std::llround(rupees * 100)); };
    // The net is worked out from the rounded paise and not read from the slip, so the credits add
    // up to the gross exactly: 50000 less 1800 provident fund, 200 professional tax and 1000
    // income tax leaves 47000.
    const qint64 gross = paise(h.gross), pf = paise(h.pf), esi = paise(h.esi), pt = paise(h.pt), tds = paise(h.tds),
                 other = paise(h.otherDeductions), net = gross - pf - esi - pt - tds - other;
    // A net of exactly 0 is allowed: deductions may use up the whole pay, and the entry then has
    // no salary account line.
    if (gross <= 0 || net < 0 || other < 0) continue;
    Entry e;
    e.date = day.toString(Qt::ISODate);
    e.type = u"journal"_s;
    e.narration = u"Salary for "_s + month + u" paid to "_s + name;
    e.reference = q.value(3).toString();
    e.sourceLabel = u"Payroll · "_s + month + u" · "_s + name;
    e.lines.push_back({{}, books.id(teachingStaff(designation) ? kTeachingSalaries : kOtherSalaries), gross, 0, name, {}});
    // A deduction of zero gets no line, so an account missing from the chart matters only when
    // something is to be booked on it.
    if (pf > 0) e.lines.push_back({{}, pfAccount, 0, pf, u"Provident fund"_s, {}});
    if (esi > 0) e.lines.push_back({{}, esiAccount, 0, esi, u"ESI"_s, {}});
    if (pt > 0) e.lines.push_back({{}, ptAccount, 0, pt, u"Professional tax"_s, {}});
    if (tds > 0) e.lines.push_back({{}, books.id(kTdsPayable), 0, tds, u"Income tax (TDS)"_s, {}});
    if (other > 0) e.lines.push_back({{}, otherAccount, 0, other, u"Other deductions"_s, {}});
    if (net > 0) e.lines.push_back({{}, books.id(kSalaryAccount), 0, net, name, {}});
    books.add(slipId, std::move(e));
  }
  books.post();
}

// ---- staff loans and the full and final settlement ------------------------------------------

void postStaffLoan(Db &db, const QString &schoolId, const QString &loanId) {
  // Posts one approved loan; a loan that is missing, not approved or already linked is left alone.
  QSqlQuery q = db.run(u"SELECT d.data, TRIM(s.first_name || ' ' || COALESCE(s.last_name, '')), s.employee_no FROM desk_rows d "
                       "JOIN staff s ON s.id = d.owner WHERE d.school_id = ? AND d.kind = 'staff_loan' AND d.id = ?"_s,
                       {schoolId, loanId});
  if (!q.next() || posted(db, schoolId, loanId)) return;
  const Json loan = jsonColumn(q.value(0));
  if (loan.value("status", Json()) != Json("approved")) return;
  const auto paise = paiseOf(loan.value("amount", Json()));
  if (!paise) return;
  const QDate approved = QDate::fromString(valueText(loan.value("approved_at", Json())).left(10), Qt::ISODate);
  const QString name = q.value(1).toString();
  FeePostings books(db, schoolId);
  Entry e;
  // Dated by the approval, or today when that date cannot be read.
  e.date = (approved.isValid() ? approved : QDate::currentDate()).toString(Qt::ISODate);
  e.type = u"payment"_s;
  e.narration = u"Loan paid to "_s + name;
  e.reference = q.value(2).toString();
  e.sourceLabel = u"Staff loan · "_s + name;
  const QString reason = valueText(loan.value("reason", Json()));
  // Lending is no expense: the sum moves from the salary account to what staff owe the school.
  books.add(loanId, e, books.id(kStaffAdvances), books.id(kSalaryAccount), *paise, reason.isEmpty() ? name : name + u": "_s + reason, name);
  books.post();
}

// Books a completed exit as a single entry with one line for each settlement line, plus one for
// the net that changes hands. An exit that is not completed, has no settlement or is already
// linked posts nothing.
void postSettlement(Db &db, const QString &schoolId, const QString &exitId, const QDate &day) {
  // The staff member is found through staff_id inside the JSON, not the row's owner, and has to
  // belong to the same school.
  QSqlQuery q = db.run(u"SELECT d.data, TRIM(s.first_name || ' ' || COALESCE(s.last_name, '')), s.designation, s.employee_no FROM desk_rows d "
                       "JOIN staff s ON s.id = json_extract(d.data, '$.staff_id') AND s.school_id = d.school_id "
                       "WHERE d.school_id = ? AND d.kind = 'staff_exit' AND d.id = ?"_s,
                       {schoolId, exitId});
  if (!q.next() || posted(db, schoolId, exitId)) return;
  const Json exit = jsonColumn(q.value(0));
  const Json settlement = exit.value("settlement", Json());
  if (exit.value("status", Json()) != Json("completed") || !settlement.is_object()) return;
  const QString name = q.value(1).toString();
  FeePostings books(db, schoolId);
  const QString salaries = books.id(teachingStaff(q.value(2).toString()) ? kTeachingSalaries : kOtherSalaries);
  // each line against the head it pays or recovers: pay and arrears as salary, the loans as the
  // advance they repay, notice pay and anything else recovered as income
  const auto headOf = [&](const QString &key, bool payable) {
    // The keys are tested before the side, so leave, gratuity and loan lines keep their accounts
    // whichever way they go. "salary-beyond" is a recovery that lowers salaries; other recoveries
    // fall through to income.
    if (key == u"leave") return books.id(kLeaveEncashment);
    if (key == u"gratuity") return books.id(kGratuity);
    if (key.startsWith(u"loan-"_s)) return books.id(kStaffAdvances);
    if (payable || key == u"salary-beyond") return salaries;
    return books.id(kMiscIncome);
  };
  Entry e;
  e.date = day.toString(Qt::ISODate);
  e.reference = q.value(3).toString();
  qint64 net = 0;
  for (const Json &line : settlement.value("lines", Json::array())) {
    const auto paise = paiseOf(line.value("amount", Json()));
    // `kind` decides the side, so amounts are expected above zero; others are left out.
    if (!paise || *paise <= 0) continue;
    const bool payable = line.value("kind", Json()) == Json("payable");
    const QString label = valueText(line.value("label", Json()));
    e.lines.push_back({{}, headOf(valueText(line.value("key", Json())), payable), payable ? *paise : 0, payable ? 0 : *paise, label, {}});
    // Payables of 40000 and 15000 less a loan of 10000 give a net of 45000, credited to the salary
    // account: debits of 55000 meet credits of 10000 and 45000.
    net += payable ? *paise : -*paise;
  }
  // the net is paid out of the salary account, or, where more is recovered than paid, paid into it
  if (net != 0) e.lines.push_back({{}, books.id(kSalaryAccount), net < 0 ? -net : 0, net > 0 ? net : 0, name, {}});
  // A net of 0 moves no money, so the entry is a journal and has no salary account line.
  e.type = net > 0 ? u"payment"_s : net < 0 ? u"receipt"_s : u"journal"_s;
  e.narration = (net >= 0 ? u"Full and final settlement paid to "_s : u"Full and final settlement recovered from "_s) + name;
  e.sourceLabel = u"Staff exit · full and final settlement · "_s + name;
  books.add(exitId, std::move(e));
  books.post();
}

// ---- the finance records' postings -----------------------------------------------------------

namespace {

// Records of other kinds are ignored by postFinanceRecord.
const QStringList kFinanceKinds{u"fin-income"_s, u"fin-expense"_s, u"fin-transfer"_s};

// Whether the finance account of that name keeps cash: its record's type, else its name.
bool cashAccount(Db &db, const QString &schoolId, const QString &name) {
  // Names are compared without regard to ASCII case or outer spaces, and where several records
  // share one the oldest is used.
  const QVariant type = db.scalar(u"SELECT json_extract(data, '$.type') FROM records WHERE school_id = ? AND kind = 'fin-account' "
                                  "AND lower(trim(json_extract(data, '$.name'))) = lower(trim(?)) ORDER BY created_at, rowid LIMIT 1"_s,
                                  {schoolId, name});
  // A stored type settles it, even against the name: an account called "Cash Reserve" with the
  // type "Bank" is not cash. Without a type, a name such as "Petty Cash" is enough.
  if (type.isValid() && !type.isNull()) return type.toString().trimmed().compare(u"cash"_s, Qt::CaseInsensitive) == 0;
  return name.contains(u"cash"_s, Qt::CaseInsensitive);
}

// The entry a finance record stands for in the books; nothing when the chart lacks its accounts
// or a transfer's two accounts are one. Refuses (422) a record without an amount or a day.
std::optional<Entry> financeEntry(Db &db, const QString &schoolId, const QString &kind, const Json &d) {
  const auto text = [&d](const char *key) { return d.is_object() ? valueText(d.value(key, Json())).trimmed() : QString(); };
  const auto paise = paiseOf(d.is_object() ? d.value("amount", Json()) : Json());
  // Fails instead of skipping, so whoever is saving the record hears that the books cannot take
  // it.
  if (!paise || *paise <= 0) fail(422, u"The amount must be a sum above 0 with at most two decimals, for the books to hold it."_s);
  const bool transfer = kind == u"fin-transfer";
  // A transfer counts from its value date when it has one, else from its creation date.
  const QString day = (transfer && !text("valueDate").isEmpty() ? text("valueDate") : text(transfer ? "createDate" : "date")).left(10);
  if (!QDate::fromString(day, Qt::ISODate).isValid())
    fail(422, transfer ? u"The transfer needs its date (yyyy-MM-dd), for the books to hold it."_s
                       : u"The record needs its date (yyyy-MM-dd), for the books to hold it."_s);
  FeePostings books(db, schoolId);
  const QString remarks = text("remarks"), said = remarks.isEmpty() ? QString() : u" — "_s + remarks;
  Entry e;
  e.date = day;
  // Set here because this entry goes straight to postEntry and not through FeePostings::add, which
  // marks the others.
  e.automatic = true;
  QString debit, credit, debitMemo, creditMemo;
  if (transfer) {
    const QString from = text("from"), to = text("to");
    e.type = u"contra"_s;
    e.narration = u"Transfer from "_s + from + u" to "_s + to + said;
    e.sourceLabel = u"Finance transfer · "_s + from + u" to "_s + to;
    // The receiving account is debited and the sending one credited.
    debit = books.moneyOf(to, cashAccount(db, schoolId, to)), debitMemo = to;
    credit = books.moneyOf(from, cashAccount(db, schoolId, from)), creditMemo = from;
  } else {
    const bool income = kind == u"fin-income";
    const QString head = text("head"), account = text("account");
    // as the finance book names them: who paid or what was paid for, else the head
    const char *who = income ? "from" : "for";
    const QString particulars = d.is_object() && d.contains(who) ? text(who) : head.isEmpty() ? (income ? u"Income"_s : u"Expense"_s) : head;
    // Both lookups have fallbacks, so a record with an unknown account or head is still booked, on
    // the general accounts.
    const QString money = books.moneyOf(account, cashAccount(db, schoolId, account)), booked = books.headOf(head, income);
    e.type = income ? u"receipt"_s : u"payment"_s;
    e.narration = (income ? u"Income received: "_s : u"Expense paid: "_s) + particulars + said;
    e.reference = text("voucherNo");
    e.sourceLabel = (income ? u"Finance income · "_s : u"Finance expense · "_s) + (head.isEmpty() ? particulars : head);
    if (income) debit = money, debitMemo = account, credit = booked, creditMemo = head;
    else debit = booked, debitMemo = head, credit = money, creditMemo = account;
  }
  // Two finance names may fall back to one ledger account; a transfer between them moves nothing
  // in the books.
  if (debit.isEmpty() || credit.isEmpty() || debit == credit) return std::nullopt;
  e.lines = {{{}, debit, *paise, 0, debitMemo, {}}, {{}, credit, 0, *paise, creditMemo, {}}};
  return e;
}

// Whether two entries move the same money on the same day.
bool sameMoney(const Entry &a, const Entry &b) {
  // Narration, reference and memos are not compared, so a change of remarks alone leaves the
  // posted entry as it is. Lines are matched by position, which works as financeEntry puts the
  // debit first.
  if (a.date != b.date || a.type != b.type || a.lines.size() != b.lines.size()) return false;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (a.lines[i].accountId != b.lines[i].accountId || a.lines[i].debit != b.lines[i].debit || a.lines[i].credit != b.lines[i].credit)
      return false;
  return true;
}

} // namespace

// Brings the books in line with the record as now stored: a new one is posted, a changed one
// reversed and posted afresh, and a deleted one undone. Without `created`, a record that has no
// link is left out of the books.
void postFinanceRecord(Db &db, const QString &schoolId, const QString &kind, const QString &recordId, bool created, const QDate &day) {
  if (!kFinanceKinds.contains(kind)) return;
  const QVariant stored =
      db.scalar(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {schoolId, kind, recordId});
  if (!stored.isValid()) return unpostRecord(db, schoolId, recordId, day);
  if (kind == u"fin-transfer") {
    const Json d = jsonColumn(stored);
    const auto named = [&d](const char *key) { return d.is_object() ? valueText(d.value(key, Json())).trimmed() : QString(); };
    // the finance accounts are matched by name whatever its case, as the records find them
    if (!named("from").isEmpty() && named("from").compare(named("to"), Qt::CaseInsensitive) == 0)
      fail(422, u"From and To Account cannot be the same"_s);
  }
  // a record written through the records keeps a link, an empty one while it posts nothing
  if (!created && !db.scalar(u"SELECT 1 FROM ledger_fee_postings WHERE school_id = ? AND source_id = ?"_s, {schoolId, recordId}).isValid())
    return;
  // Worked out before anything is undone, so a record refused for its amount or date leaves the
  // standing entry untouched.
  const std::optional<Entry> planned = financeEntry(db, schoolId, kind, jsonColumn(stored));
  const std::optional<Entry> standing = standingPosting(db, schoolId, recordId);
  // Saving a record again without a change to its money adds no pair of entries.
  if (standing && planned && sameMoney(*standing, *planned)) return;
  // When an amount goes from 500 to 700, the 500 is mirrored and 700 posted, which leaves 700. If
  // the record no longer maps to accounts, the mirror stands alone.
  if (standing) reverseAs(db, schoolId, *standing, undoneLabel(standing->sourceLabel, u"changed"_s), day);
  // an empty link, not a null one, while the chart holds no account the record maps to
  const QString entryId = planned ? postEntry(db, schoolId, *planned).id : u""_s;
  // Replaces the old link, where FeePostings::post would fail on it. The link now names the newest
  // entry; the earlier one and its mirror stay in the books.
  db.run(u"INSERT OR REPLACE INTO ledger_fee_postings (school_id, source_id, entry_id) VALUES (?, ?, ?)"_s, {schoolId, recordId, entryId});
}

// Does nothing when no entry stands, so a second call is harmless. The mirror is dated `day`, not
// the day of the original.
void unpostRecord(Db &db, const QString &schoolId, const QString &recordId, const QDate &day) {
  if (const auto standing = standingPosting(db, schoolId, recordId))
    reverseAs(db, schoolId, *standing, undoneLabel(standing->sourceLabel, u"deleted"_s), day);
}

} // namespace kavrel::standin::ledger
