// The demo school's books: a chart of accounts in the five types, opening balances as on the
// first day of the financial year, and the year's vouchers up to today (fee collections and
// payroll posted by other modules, bills paid, cash banked, depreciation and adjustments); the
// year before, closed, with the same kinds of vouchers.
#include "finance_ledger/ledger_store.h"

#include <QDateTime>
#include <QSqlQuery>
#include <random>

namespace kavrel::standin::ledger {

using namespace Qt::StringLiterals;

namespace {

struct Seed {
  const char *code;
  const char *name;
  const char *type;
  const char *group;
  bool cashBank;
  bool system;
  bool fromFinance;
  qint64 openingRupees; // above 0 a debit, below 0 a credit
  bool active = true;
};

// Opening debits and credits agree: 83,20,000 each side.
const Seed chart[] = {
    {"1001", "Cash in Hand", "asset", "Cash and bank", true, true, false, 45000},
    {"1002", "Petty Cash", "asset", "Cash and bank", true, false, false, 5000},
    {"1010", "State Bank of India - Current A/c", "asset", "Cash and bank", true, false, false, 1850000},
    {"1011", "HDFC Bank - Fee Collection A/c", "asset", "Cash and bank", true, true, true, 620000},
    {"1100", "Fees Receivable", "asset", "Receivables", false, true, false, 0},
    {"1200", "Furniture and Fixtures", "asset", "Fixed assets", false, false, false, 1200000},
    {"1210", "Computers and IT Equipment", "asset", "Fixed assets", false, false, false, 850000},
    {"1220", "School Buses", "asset", "Fixed assets", false, false, false, 3600000},
    {"1300", "Security Deposits Paid", "asset", "Deposits and advances", false, false, false, 150000},
    {"1310", "Advances to Staff", "asset", "Deposits and advances", false, true, false, 0},
    {"2001", "Fees Received in Advance", "liability", "Current liabilities", false, true, false, 0},
    {"2010", "Caution Money Deposits", "liability", "Current liabilities", false, false, false, -480000},
    {"2020", "Salaries Payable", "liability", "Current liabilities", false, true, false, 0},
    {"2030", "TDS Payable", "liability", "Duties and taxes", false, true, false, 0},
    {"2040", "Provident Fund Payable", "liability", "Duties and taxes", false, true, false, 0},
    {"2045", "ESI Payable", "liability", "Duties and taxes", false, true, false, 0},
    {"2050", "Professional Tax Payable", "liability", "Duties and taxes", false, true, false, 0},
    {"2060", "Other Deductions Payable", "liability", "Duties and taxes", false, true, false, 0},
    {"2100", "Sundry Creditors", "liability", "Current liabilities", false, false, false, -135000},
    {"3001", "Corpus Fund", "equity", "Funds", false, false, false, -6205000},
    {"3010", "Building Fund", "equity", "Funds", false, false, false, -1500000},
    {"4001", "Tuition Fees", "income", "Fee income", false, true, true, 0},
    {"4002", "Admission Fees", "income", "Fee income", false, true, true, 0},
    {"4003", "Transport Fees", "income", "Fee income", false, true, true, 0},
    {"4004", "Examination Fees", "income", "Fee income", false, false, false, 0},
    {"4005", "Annual Fees", "income", "Fee income", false, true, false, 0},
    {"4006", "Hostel Fees", "income", "Fee income", false, true, true, 0},
    {"4010", "Interest Income", "income", "Other income", false, false, false, 0},
    {"4020", "Donations Received", "income", "Other income", false, false, false, 0},
    {"4030", "Miscellaneous Income", "income", "Other income", false, false, false, 0},
    {"5001", "Teaching Staff Salaries", "expense", "Staff costs", false, true, false, 0},
    {"5002", "Non-teaching Staff Salaries", "expense", "Staff costs", false, true, false, 0},
    {"5003", "Leave Encashment", "expense", "Staff costs", false, true, false, 0},
    {"5004", "Gratuity", "expense", "Staff costs", false, true, false, 0},
    {"5101", "Electricity Charges", "expense", "Running costs", false, false, false, 0},
    {"5102", "Water Charges", "expense", "Running costs", false, false, false, 0},
    {"5103", "Telephone and Internet", "expense", "Running costs", false, false, false, 0},
    {"5104", "Stationery and Printing", "expense", "Running costs", false, false, false, 0},
    {"5105", "Repairs and Maintenance", "expense", "Running costs", false, false, false, 0},
    {"5106", "Sports Expenses", "expense", "Activities", false, false, false, 0},
    {"5107", "Laboratory Expenses", "expense", "Activities", false, false, false, 0},
    {"5108", "Bus Fuel", "expense", "Transport", false, false, false, 0},
    {"5109", "Events and Functions", "expense", "Activities", false, false, false, 0},
    {"5110", "Bank Charges", "expense", "Finance costs", false, false, false, 0},
    {"5111", "Fee Refunds", "expense", "Fee income", false, true, false, 0},
    {"5112", "Advertising & Admission Marketing", "expense", "Running costs", false, false, false, 0},
    {"5199", "Miscellaneous Expenses", "expense", "Running costs", false, true, false, 0},
    {"5200", "Depreciation", "expense", "Non-cash", false, false, false, 0},
    {"5190", "Canteen Expenses", "expense", "Running costs", false, false, false, 0, false},
};

class Books {
public:
  Books(Db &db, QString schoolId) : db_(db), school_(std::move(schoolId)) {
    for (const Account &a : accounts(db_, school_)) byCode_.insert(a.code, a.id);
  }
  QString id(const char *code) const { return byCode_.value(QString::fromLatin1(code)); }
  // A two-line entry: `debit` gets the amount, `credit` gives it.
  void post(const QDate &day, const char *type, const char *debit, const char *credit, qint64 rupees, const QString &narration,
            const QString &reference = {}, const QString &source = {}) {
    Entry e;
    e.date = day.toString(Qt::ISODate);
    e.type = QString::fromLatin1(type);
    e.narration = narration;
    e.reference = reference;
    e.automatic = !source.isEmpty();
    e.sourceLabel = source;
    e.createdAt = QDateTime(day, QTime(10, 30), Qt::UTC).toString(Qt::ISODateWithMs);
    e.lines.push_back({{}, id(debit), rupees * 100, 0, {}, {}});
    e.lines.push_back({{}, id(credit), 0, rupees * 100, {}, {}});
    last_ = postEntry(db_, school_, e);
  }
  void post(Entry e) {
    e.createdAt = QDateTime(QDate::fromString(e.date, Qt::ISODate), QTime(11, 0), Qt::UTC).toString(Qt::ISODateWithMs);
    last_ = postEntry(db_, school_, e);
  }
  Line line(const char *code, qint64 debitRupees, qint64 creditRupees, const QString &memo = {}) const {
    return {{}, id(code), debitRupees * 100, creditRupees * 100, memo, {}};
  }
  const Entry &last() const { return last_; }

private:
  Db &db_;
  QString school_;
  QHash<QString, QString> byCode_;
  Entry last_;
};

// A fixed sequence, so every run seeds the same books.
class Dice {
public:
  explicit Dice(std::uint32_t seed = 20260402u) : gen_(seed) {}
  qint64 between(qint64 low, qint64 high) { return low + qint64(gen_() % std::uint32_t(high - low + 1)); }

private:
  std::mt19937 gen_;
};

QString monthName(const QDate &d) { return d.toString(u"MMMM yyyy"_s); }

// The month's payslips when every one of them is paid; none while any waits.
QStringList paidMonthSlips(Db &db, const QString &schoolId, const QDate &month) {
  QSqlQuery q = db.run(u"SELECT id, json_extract(data, '$.status') FROM desk_rows WHERE school_id = ? AND kind = 'payslip' "
                       "AND json_extract(data, '$.month') = ? ORDER BY seq"_s,
                       {schoolId, month.toString(u"yyyy-MM"_s)});
  QStringList out;
  while (q.next()) {
    if (q.value(1).toString() != u"paid") return {};
    out << q.value(0).toString();
  }
  return out;
}

} // namespace

void seedChart(Db &db, const QString &schoolId, const QDate &today, bool openings) {
  ensureLedgerTables(db);
  const QDate start = financialYearStart(today);
  for (const Seed &s : chart) {
    Account a;
    a.code = QString::fromLatin1(s.code);
    a.name = QString::fromLatin1(s.name);
    a.type = QString::fromLatin1(s.type);
    a.group = QString::fromLatin1(s.group);
    a.cashBank = s.cashBank;
    a.system = s.system;
    a.fromFinance = s.fromFinance;
    a.active = s.active;
    if (openings && s.openingRupees > 0) a.openingDebit = s.openingRupees * 100;
    if (openings && s.openingRupees < 0) a.openingCredit = -s.openingRupees * 100;
    if (openings && s.openingRupees != 0) a.openingDate = start.toString(Qt::ISODate);
    saveAccount(db, schoolId, a);
  }
}

void seedLedger(Db &db, const QString &schoolId, const QDate &today) {
  const QDate start = financialYearStart(today);
  seedChart(db, schoolId, today, true);
  Books b(db, schoolId);
  // this year's fee collections and refunds are the fee desk's own, posted as it took them
  postFeePayments(db, schoolId);
  postFeeRefunds(db, schoolId);
  // and so are the advance deposits the desk keeps and the admission office's seat payments
  postAdvanceEntries(db, schoolId);
  postAdmissionPayments(db, schoolId);
  // one month of the school's books, posted up to `upTo`; `yearStart` opens the session. A closed
  // year's fee collections stand for its fee desk's (`deskFees` false); the draws are made either
  // way, so the month's other vouchers keep their amounts.
  const auto postMonth = [&](const QDate &month, const QDate &yearStart, const QDate &upTo, Dice &dice, int &receipt, int &cheque,
                             bool deskFees) {
    const auto on = [&](int day) { return QDate(month.year(), month.month(), std::min(day, month.daysInMonth())); };
    const auto due = [&](int day) { return on(day) <= upTo; };
    // fee collections posted by the fee desk, mostly into the collection account
    for (int i = 0; i < 9; ++i) {
      const int day = 2 + i * 3;
      if (!due(day)) break;
      const qint64 amount = dice.between(90, 210) * 1000;
      if (deskFees) continue;
      const QString no = u"R-"_s + QString::number(receipt++);
      b.post(on(day), "receipt", i % 3 == 2 ? "1001" : "1011", i == 4 ? "4003" : "4001", i % 3 == 2 ? amount / 4 : amount,
             u"Fee collection, "_s + on(day).toString(u"d MMM"_s), no, u"Fee payment · receipt "_s + no);
    }
    if (month == yearStart && due(5)) {
      if (!deskFees)
        b.post(on(5), "receipt", "1011", "4002", 385000, u"Admission fees of the new session"_s, u"R-"_s + QString::number(receipt++),
               u"Fee payment · admissions"_s);
      b.post(on(7), "receipt", "1010", "2010", 96000, u"Caution money of new admissions"_s);
    }
    // payroll on the last working day. This year's is the register's: each paid payslip posted as
    // HR posts one it pays, and a month with a payslip still pending waits in HR, which books it
    // as it pays it. A closed year's stands for its register.
    if (due(28) && deskFees) {
      if (const QStringList slips = paidMonthSlips(db, schoolId, month); !slips.isEmpty()) postPayslips(db, schoolId, slips, on(28));
    } else if (due(28)) {
      Entry pay;
      pay.date = on(28).toString(Qt::ISODate);
      pay.type = u"journal"_s;
      pay.narration = u"Salaries for "_s + monthName(month);
      pay.automatic = true;
      pay.sourceLabel = u"Payroll · "_s + monthName(month);
      pay.lines = {b.line("5001", 982000, 0, u"42 teachers"_s), b.line("5002", 238000, 0, u"18 support staff"_s),
                   b.line("2030", 0, 46500, u"TDS on salaries"_s), b.line("1010", 0, 1173500)};
      b.post(pay);
    }
    // the collection account tops up the main account before payroll
    if (due(25)) b.post(on(25), "contra", "1010", "1011", 1200000, u"Transfer to the current account for salaries"_s, u"NEFT"_s);
    // counter cash banked (the fee desk's, above a float of 50,000), petty cash topped up
    if (due(15)) {
      qint64 banked = dice.between(40, 60) * 1000;
      if (deskFees) banked = std::max<qint64>(0, balance(db, schoolId, b.id("1001"), on(15).toString(Qt::ISODate)) / 100 - 50000);
      if (banked > 0) b.post(on(15), "contra", "1010", "1001", banked, u"Cash deposited in SBI"_s, u"Pay-in slip"_s);
    }
    if (due(3)) b.post(on(3), "contra", "1002", "1001", 5000, u"Petty cash top-up"_s);
    // bills
    if (due(8))
      b.post(on(8), "payment", "5101", "1010", dice.between(52, 78) * 1000, u"Electricity bill, "_s + monthName(month.addMonths(-1)),
             u"CHQ "_s + QString::number(cheque++));
    if (due(9)) b.post(on(9), "payment", "5103", "1010", 6850, u"Broadband and phone lines"_s, u"Auto-debit"_s);
    if (due(12)) b.post(on(12), "payment", "5108", "1010", dice.between(60, 95) * 1000, u"Diesel for the school buses"_s,
                        u"CHQ "_s + QString::number(cheque++));
    if (due(14)) b.post(on(14), "payment", "5104", "1002", dice.between(18, 45) * 100, u"Chalk, registers and printer paper"_s, u"Bill 88"_s);
    if (due(18)) b.post(on(18), "payment", "5102", "1001", 3200, u"Water tanker charges"_s);
    if (month.month() % 2 == 0 && due(20))
      b.post(on(20), "payment", "5105", "1010", dice.between(15, 40) * 1000, u"Plumbing and classroom repairs"_s,
             u"CHQ "_s + QString::number(cheque++));
    if (due(26)) b.post(on(26), "payment", "5110", "1011", 590, u"Bank charges"_s, {}, u"Bank statement · charges"_s);
    // the admissions campaign: press notices before the session and while the register is open
    if ((month.month() == 4 || month.month() == 12 || month.month() == 1) && due(10))
      b.post(on(10), "payment", "5112", "1010", month.month() == 4 ? 36000 : 42500,
             u"Newspaper advertisement: admissions open"_s, u"CHQ "_s + QString::number(cheque++));
    if (month.month() == 11 && due(22)) b.post(on(22), "payment", "5106", "1010", 74000, u"Annual sports day: tracks, medals, refreshments"_s);
    if (month.month() == 8 && due(16)) b.post(on(16), "payment", "5109", "1010", 58500, u"Independence Day programme"_s);
    if (month.month() % 3 == 0 && due(30)) {
      b.post(on(30), "receipt", "1010", "4010", dice.between(18, 26) * 1000, u"Interest on the current account"_s, {}, u"Bank statement · interest"_s);
      Entry dep;
      dep.date = on(30).toString(Qt::ISODate);
      dep.type = u"journal"_s;
      dep.narration = u"Depreciation for the quarter"_s;
      dep.lines = {b.line("5200", 236250, 0), b.line("1200", 0, 30000), b.line("1210", 0, 42500), b.line("1220", 0, 163750)};
      b.post(dep);
    }
    if (month.month() == 7 && due(11)) b.post(on(11), "receipt", "1010", "4020", 250000, u"Donation from the alumni association"_s, u"CHQ 552190"_s);
    if (month.month() == 10 && due(6) && !deskFees)
      b.post(on(6), "payment", "5111", "1011", 12500, u"Fee refund on withdrawal"_s, {}, u"Fee refund · R-5032"_s);
    if (month.month() == 9 && due(19)) {
      // a payment typed twice, cancelled by a reversal
      b.post(on(19), "payment", "5107", "1010", 18400, u"Chemicals for the chemistry lab"_s, u"Bill 231"_s);
      reverseEntry(db, schoolId, b.last().id, on(21));
      b.post(on(21), "payment", "5107", "1010", 14800, u"Chemicals for the chemistry lab"_s, u"Bill 231"_s);
    }
    // a closed year's desk took exam fees with tuition; this year's receipts post to their own head
    if (month.month() == 6 && due(24) && !deskFees) {
      Entry adj;
      adj.date = on(24).toString(Qt::ISODate);
      adj.type = u"journal"_s;
      adj.narration = u"Exam fees collected with tuition, moved to their own head"_s;
      adj.lines = {b.line("4001", 42000, 0), b.line("4004", 0, 42000)};
      b.post(adj);
    }
  };
  Dice dice;
  int receipt = 5001;
  int cheque = 310401;
  for (QDate month = start; month <= today; month = month.addMonths(1)) postMonth(month, start, today, dice, receipt, cheque, true);
  // last year, closed: its lines lead up to this year's openings (which hold them) and are
  // there for what reads a past year, as the budget's start from last year's actual figures
  Dice lastDice(20250402u);
  int lastReceipt = 4001;
  int lastCheque = 290401;
  const QDate lastStart = start.addYears(-1);
  for (QDate month = lastStart; month < start; month = month.addMonths(1))
    postMonth(month, lastStart, start.addDays(-1), lastDice, lastReceipt, lastCheque, false);
  // a closed year is reconciled: its cash and bank lines all cleared when it closed
  db.run(u"UPDATE ledger_lines SET cleared_on = ? WHERE school_id = ? AND account_id IN "
         "(SELECT id FROM ledger_accounts WHERE school_id = ? AND is_cash_bank = 1) AND entry_id IN "
         "(SELECT id FROM ledger_entries WHERE school_id = ? AND entry_date < ?)"_s,
         {start.addDays(-1).toString(Qt::ISODate), schoolId, schoolId, schoolId, start.toString(Qt::ISODate)});
  // something for today too, when today is a school day
  if (today.dayOfWeek() != 7) b.post(today, "payment", "5104", "1001", 1250, u"Photocopies for the unit test"_s);
  // the books number entries in date order
  QSqlQuery q = db.run(u"SELECT id FROM ledger_entries WHERE school_id = ? ORDER BY entry_date, created_at, rowid"_s, {schoolId});
  QList<QVariantList> numbers;
  qint64 no = 0;
  while (q.next()) numbers.push_back(QVariantList{++no, q.value(0).toString()});
  db.runMany(u"UPDATE ledger_entries SET entry_no = ? WHERE id = ?"_s, numbers);
  db.run(u"UPDATE ledger_entries SET narration = 'Reversal of entry ' || "
         "(SELECT o.entry_no || ': ' || o.narration FROM ledger_entries o WHERE o.id = ledger_entries.reverses_id) "
         "WHERE school_id = ? AND reverses_id <> ''"_s,
         {schoolId});
}

void generateEntries(Db &db, const QString &schoolId, int count, const QDate &first, const QDate &last) {
  if (count <= 0) return;
  ensureLedgerTables(db);
  Books b(db, schoolId);
  const std::pair<const char *, const char *> pairs[] = {{"1011", "4001"}, {"5101", "1010"}, {"1010", "1001"}, {"5104", "1002"},
                                                         {"1001", "4003"}, {"5108", "1010"}, {"5105", "1011"}, {"1010", "4030"}};
  const char *types[] = {"receipt", "payment", "contra", "payment", "receipt", "payment", "payment", "receipt"};
  const qint64 span = std::max<qint64>(1, first.daysTo(last) + 1);
  const QString created = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  std::vector<Entry> batch;
  for (int i = 0; i < count; ++i) {
    const auto &[dr, cr] = pairs[i % 8];
    const qint64 paise = 10000 + (qint64(i) * 7919 % 5000000);
    Entry e;
    e.date = first.addDays(qint64(i) * span / count).toString(Qt::ISODate);
    e.type = QString::fromLatin1(types[i % 8]);
    e.narration = u"Generated entry "_s + QString::number(i + 1);
    e.createdAt = created;
    e.lines = {{{}, b.id(dr), paise, 0, {}, {}}, {{}, b.id(cr), 0, paise, {}, {}}};
    batch.push_back(std::move(e));
  }
  db.atomically([&] { postEntries(db, schoolId, std::move(batch)); });
}

} // namespace kavrel::standin::ledger
