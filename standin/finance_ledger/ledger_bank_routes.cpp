// The books' bank and owner side under /api/erp/ledger: a cash or bank account reconciled
// against the bank's statement, lines ticked off, the exchange with Tally (a dry run, the
// import and the export), and the management dashboard with one class's students.
#include "college/college_store.h"
#include "core/finance/tally_exchange.h"
#include "fees/fee_store.h"
#include "finance_ledger/ledger_bank.h"
#include "finance_ledger/ledger_store.h"
#include "service/routes.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Each handler starts here: requireStaff runs before schoolId is dereferenced, and its school id
// then limits the handler's queries. The result is a reference, not a copy, so it must not be kept
// beyond the request.
const QString &school(const Request &r) {
  requireStaff(r.who());
  return *r.who().schoolId;
}

// ISO text, not a QDate, because dates in these handlers are compared as strings; yyyy-MM-dd sorts
// in calendar order.
QString todayLedgerBank() { return QDate::currentDate().toString(Qt::ISODate); }

// A missing or blank argument gives the fallback, which is not checked itself. Text that is not a
// real date, such as 2024-02-30, ends the request with 422.
QString dateArg(const Request &r, const QString &name, const QString &fallback) {
  const QString v = r.arg(name).value_or(QString()).trimmed();
  if (v.isEmpty()) return fallback;
  if (!QDate::fromString(v, Qt::ISODate).isValid()) fail(422, name + u" must be a date (yyyy-MM-dd)"_s);
  return v;
}


// Used for an opening balance: the balance at the end of the day before a period is what the
// period starts with.
QString dayBefore(const QString &iso) { return QDate::fromString(iso, Qt::ISODate).addDays(-1).toString(Qt::ISODate); }

// Sends JSON null for an empty date, so a client need not treat an empty string as a date.
Json dateOrNull(const QString &iso) { return iso.isEmpty() ? Json() : Json(str(iso)); }

// A rounded percentage, one decimal.
Json percent(qint64 part, qint64 whole) {
  // Null rather than 0, so that a period with nothing billed shows no rate instead of a bad one.
  if (whole <= 0) return Json();
  // Scaling by 1000, rounding and dividing by 10 keeps one decimal: 1 of 3 gives 333.3, then 333,
  // then 33.3.
  return std::round(double(part) * 1000.0 / double(whole)) / 10.0;
}

// ---- reconciliation -------------------------------------------------------------------------

QHash<QString, QString> bankRefs(Db &db, const QString &schoolId) {
  // Read once for the whole school and keyed by line id, which spares the reconciliation a query
  // per line. A line without a reference has no entry here.
  QHash<QString, QString> out;
  QSqlQuery q = db.run(u"SELECT line_id, bank_ref FROM ledger_line_refs WHERE school_id = ?"_s, {schoolId});
  while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
  return out;
}

// Looks the account up within the school, then refuses one that is not cash or bank. clearLine
// calls it for these two checks alone and drops the result.
ledger::Account bankAccount(Db &db, const QString &schoolId, const QString &id) {
  const auto a = ledger::account(db, schoolId, id);
  if (!a) fail(404, u"Account not found"_s);
  if (!a->cashBank) fail(422, u"Only a cash or bank account can be reconciled"_s);
  return *a;
}

// Works back from the books to what the statement should show on the date. One pass over the
// account's entries both sums the pending lines and builds the list; the book balance is read
// separately.
Reply reconciliation(Service &s, const Request &r) {
  const QString &id = school(r);
  const ledger::Account account = bankAccount(s.db, id, r.params.value(0));
  const QString asOf = dateArg(r, u"as_of"_s, todayLedgerBank());
  // No start date is set: a line still pending from years ago must count, or the bank balance
  // worked out below would be off by its amount.
  ledger::EntryFilter f;
  f.to = asOf;
  f.accountId = account.id;
  const auto refs = bankRefs(s.db, id);
  const QString recent = QDate::fromString(asOf, Qt::ISODate).addDays(-90).toString(Qt::ISODate);
  qint64 in = 0, out = 0;
  Json lines = Json::array();
  const std::vector<ledger::Entry> all = ledger::entries(s.db, id, f);
  // newest first; what had not cleared on the date always, the rest for the last 90 days
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    for (const ledger::Line &l : it->lines) {
      // An entry carries its other legs too, so lines on other accounts are skipped.
      if (l.accountId != account.id) continue;
      // A line cleared after the date was still open on it: cleared on 3 April, it is pending as
      // of 31 March. This lets a past reconciliation be shown again as it stood.
      const bool pending = l.clearedOn.isEmpty() || l.clearedOn > asOf;
      if (pending) {
        in += l.debit;
        out += l.credit;
      }
      // The 90 days are counted on the entry's date, not the day it cleared. The sums above are
      // unaffected, since a line skipped here is not pending.
      if (!pending && it->date < recent) continue;
      Json line = Json::object();
      line["id"] = str(l.id);
      line["entry_no"] = it->no;
      line["entry_date"] = str(it->date);
      line["narration"] = str(it->narration);
      line["voucher_type"] = str(it->type);
      line["reference"] = str(it->reference);
      line["debit"] = ledger::rupees(l.debit);
      line["credit"] = ledger::rupees(l.credit);
      line["cleared_on"] = dateOrNull(l.clearedOn);
      line["bank_ref"] = str(refs.value(l.id));
      lines.push_back(line);
    }
  }
  const qint64 books = ledger::balance(s.db, id, account.id, asOf);
  Json reply = Json::object();
  reply["as_of"] = str(asOf);
  reply["account"] = ledger::accountJson(account, books);
  reply["book_balance"] = ledger::rupees(books);
  reply["uncleared_in"] = ledger::rupees(in);
  reply["uncleared_out"] = ledger::rupees(out);
  // Pending receipts are in the books but not yet at the bank, and pending payments the reverse.
  // With books at 1000, 200 pending in and 50 pending out, the bank should show 850.
  reply["bank_balance"] = ledger::rupees(books - in + out);
  reply["lines"] = lines;
  return {200, reply};
}

// The body gives the line's whole new state: with cleared_on missing or null the line goes back to
// pending and loses its reference.
Reply clearLine(Service &s, const Request &r) {
  const QString &id = school(r);
  const Json &body = requiredObject(r.body);
  const QString lineId = r.params.value(0);
  // The join brings the entry's date, which the clearing date is checked against below.
  QSqlQuery q = s.db.run(u"SELECT l.account_id, e.entry_date FROM ledger_lines l JOIN ledger_entries e ON e.id = l.entry_id "
                         "WHERE l.school_id = ? AND l.id = ?"_s,
                         {id, lineId});
  if (!q.next()) fail(404, u"Line not found"_s);
  // Called for its checks: a line on, say, an expense account cannot be ticked off.
  bankAccount(s.db, id, q.value(0).toString());
  const QString entryDate = q.value(1).toString();
  QString on;
  if (body.contains("cleared_on") && !body["cleared_on"].is_null()) {
    on = valueText(body["cleared_on"]).trimmed();
    if (!QDate::fromString(on, Qt::ISODate).isValid()) fail(422, u"cleared_on must be a date (yyyy-MM-dd)"_s);
    // Both are ISO dates, so comparing text compares days. Clearing on the entry's own day is
    // allowed.
    if (on < entryDate) fail(422, u"A line cannot clear before its entry's date"_s);
  }
  QString ref = body.contains("bank_ref") && !body["bank_ref"].is_null() ? valueText(body["bank_ref"]).trimmed() : QString();
  if (ref.size() > 80) fail(422, u"The statement reference is at most 80 characters"_s);
  // A reference is kept only with a clearing date. The length check comes first, so an overlong
  // one is refused even when it would be dropped here.
  if (on.isEmpty()) ref.clear();
  // The date and the reference change together, so that a reference is not left on a line that is
  // no longer cleared.
  s.db.atomically([&] {
    ledger::setLineCleared(s.db, id, lineId, on);
    // Deleting first lets the insert replace an older reference without meeting the table's
    // primary key, and leaves no row when the new one is empty.
    s.db.run(u"DELETE FROM ledger_line_refs WHERE school_id = ? AND line_id = ?"_s, {id, lineId});
    if (!ref.isEmpty())
      s.db.run(u"INSERT INTO ledger_line_refs (school_id, line_id, bank_ref) VALUES (?, ?, ?)"_s, {id, lineId, ref});
  });
  return {200, Json{{"id", str(lineId)}, {"cleared_on", dateOrNull(on)}, {"bank_ref", ref.isEmpty() ? Json() : Json(str(ref))}}};
}

// ---- Tally ----------------------------------------------------------------------------------

QSet<QString> importedKeys(Db &db, const QString &schoolId) {
  // commitPlan writes these keys, one per imported voucher. The plan gets them so that it can tell
  // which vouchers of a file are in the books already.
  QSet<QString> out;
  QSqlQuery q = db.run(u"SELECT tally_key FROM ledger_tally_keys WHERE school_id = ?"_s, {schoolId});
  while (q.next()) out.insert(q.value(0).toString());
  return out;
}

// The dry run and the import answer in the same shape; the committed flag tells them apart.
Json planJson(const tally::Plan &p, bool committed) {
  Json reply = Json::object();
  reply["committed"] = committed;
  reply["vouchers_to_import"] = qint64(p.post.size());
  reply["total"] = ledger::rupees(p.total);
  reply["from"] = dateOrNull(p.from);
  reply["to"] = dateOrNull(p.to);
  reply["already_imported"] = p.alreadyImported;
  Json byType = Json::object();
  for (const auto &[type, count] : p.byType) byType[str(type)] = count;
  reply["by_type"] = byType;
  Json create = Json::array();
  // acc_type is null while the plan has no type for the account, and guessed passes on the plan's
  // own mark.
  for (const auto &a : p.create)
    create.push_back(Json{{"name", str(a.name)},
                          {"opening", ledger::rupees(a.opening)},
                          {"tally_group", str(a.group)},
                          {"guessed", a.guessed},
                          {"acc_type", a.type.isEmpty() ? Json() : Json(str(a.type))},
                          {"is_cash_bank", a.cashBank}});
  reply["accounts_to_create"] = create;
  Json needs = Json::array();
  for (const QString &n : p.needsType) needs.push_back(str(n));
  reply["needs_type"] = needs;
  Json problems = Json::array();
  for (const QString &t : p.problems) problems.push_back(str(t));
  reply["problems"] = problems;
  // The plan's own figure, not the length of the list above.
  reply["problem_count"] = p.problemCount;
  return reply;
}

// The next free code in the type's thousand (1xxx assets … 5xxx expenses).
QString nextCode(const QString &type, QSet<QString> &used) {
  // The order sets the code range, so it must not be changed: liability is at index 1, which gives
  // (1 + 1) * 1000 = 2000. The type has to be one of these five.
  const QStringList order{u"asset"_s, u"liability"_s, u"equity"_s, u"income"_s, u"expense"_s};
  const int base = (int(order.indexOf(type)) + 1) * 1000;
  // Starts at the 900s of the thousand, so the first expense account created gets 5900 if that is
  // free and the low codes stay open.
  for (int code = base + 900; code < base + 1000; ++code)
    if (!used.contains(QString::number(code))) {
      // Marked as used at once, or the next account of the same import would be given the same
      // code.
      used.insert(QString::number(code));
      return QString::number(code);
    }
  // Reached when all hundred codes of the type are taken. Five digits keep these clear of every
  // type's thousand.
  for (int code = 10000;; ++code)
    if (!used.contains(QString::number(code))) {
      used.insert(QString::number(code));
      return QString::number(code);
    }
}

// Accounts come before vouchers, because a voucher's lines need the ids that saving the accounts
// yields. importTally calls this within its transaction and only for a plan that is ready.
void commitPlan(Db &db, const QString &schoolId, const tally::Plan &p) {
  QHash<QString, QString> idOf; // name key → account id
  QSet<QString> codes;
  for (const ledger::Account &a : ledger::accounts(db, schoolId)) {
    // Tally refers to accounts by name, so the books' names and the voucher lines must go through
    // the same nameKey to meet.
    idOf.insert(tally::nameKey(a.name), a.id);
    codes.insert(a.code);
  }
  // Opening balances of new accounts are dated to the start of the current financial year,
  // whatever dates the vouchers have.
  const QString opening = ledger::financialYearStart(QDate::currentDate()).toString(Qt::ISODate);
  for (const auto &n : p.create) {
    ledger::Account a;
    a.code = nextCode(n.type, codes);
    a.name = n.name;
    a.type = n.type;
    a.group = n.group;
    // The cash or bank mark is kept only on an asset account, even if the plan sets it on one
    // whose type was chosen otherwise.
    a.cashBank = n.cashBank && n.type == u"asset"_s;
    // Tally's sign: below 0 is a debit balance
    a.openingDebit = n.opening < 0 ? -n.opening : 0;
    // An opening of -500 becomes a debit of 500 and one of 500 a credit of 500. At zero both sides
    // stay 0 and no opening date is set.
    a.openingCredit = n.opening > 0 ? n.opening : 0;
    if (n.opening != 0) a.openingDate = opening;
    // The saved copy replaces the local one because its id is needed on the next line.
    a = ledger::saveAccount(db, schoolId, a);
    idOf.insert(tally::nameKey(a.name), a.id);
  }
  for (const auto &v : p.post) {
    ledger::Entry e;
    e.date = v.date;
    e.type = v.type;
    e.narration = v.narration;
    // The voucher's number would otherwise be lost, as the entry gets its own. Number 12 without a
    // reference becomes "Tally No. 12"; a reference of its own wins.
    e.reference = v.reference.isEmpty() && !v.number.isEmpty() ? u"Tally No. "_s + v.number : v.reference;
    // value() gives an empty id for an unknown name, so this relies on each account being in the
    // books already or created above.
    for (const auto &l : v.lines) e.lines.push_back({{}, idOf.value(tally::nameKey(l.account)), l.debit, l.credit, {}, {}});
    const ledger::Entry posted = ledger::postEntry(db, schoolId, e);
    // Links the key to the entry: a later import recognises the voucher by it, and the export uses
    // it to know which entries came from Tally.
    db.run(u"INSERT INTO ledger_tally_keys (school_id, tally_key, entry_id) VALUES (?, ?, ?)"_s, {schoolId, v.key, posted.id});
  }
}

// Reads the file, plans it against the books and, only if asked to commit, writes the plan. The
// file is parsed before the transaction opens, so a bad one fails without touching the database.
Reply importTally(Service &s, const Request &r) {
  const QString &id = school(r);
  const Json &body = requiredObject(r.body);
  const auto xml = body.find("xml");
  // The type is tested before get_ref, which needs the value to be a string.
  if (xml == body.end() || !xml->is_string() || xml->get_ref<const std::string &>().empty())
    fail(422, u"Choose a Tally XML file first"_s);
  const QString text = qstr(xml->get<std::string>());
  const tally::ReadResult read = tally::read(text);
  if (read.error) fail(422, *read.error);
  QHash<QString, QString> types;
  // The caller's choice of types for accounts. Values that are not strings are passed over without
  // an error.
  if (const auto t = body.find("types"); t != body.end() && t->is_object())
    for (auto it = t->begin(); it != t->end(); ++it)
      if (it.value().is_string()) types.insert(qstr(it.key()), qstr(it.value().get<std::string>()));
  // Only the JSON value true commits; the text "true" or a missing field gives a dry run.
  const bool commit = body.value("commit", Json(false)) == true;
  // the dry run and the import are one plan over the books as they stand
  return s.db.atomically([&]() -> Reply {
    // Read inside the transaction, so the accounts and keys the plan is based on are the ones it
    // is written against.
    std::vector<tally::Account> existing;
    for (const ledger::Account &a : ledger::accounts(s.db, id)) existing.push_back({a.id, a.name});
    const tally::Plan plan = tally::plan(read.book, existing, importedKeys(s.db, id), types);
    if (!commit) return {200, planJson(plan, false)};
    // Checked only on commit. A dry run returns an unready plan, so that the caller can see which
    // types to choose.
    if (!plan.ready()) {
      qint64 untyped = 0;
      for (const auto &a : plan.create) untyped += tally::isAccountType(a.type) ? 0 : 1;
      fail(422, u"Choose a type for "_s + QString::number(untyped) + (untyped == 1 ? u" account"_s : u" accounts"_s));
    }
    // New accounts without vouchers are enough for an import; only when both lists are empty is it
    // refused.
    if (plan.post.empty() && plan.create.empty()) fail(422, u"There is nothing to import"_s);
    commitPlan(s.db, id, plan);
    return {201, planJson(plan, true)};
  });
}

// Builds two files, the masters with the accounts and the vouchers that name them. The period
// limits the vouchers only; accounts are taken as they stand now.
Reply exportTally(Service &s, const Request &r) {
  const QString &id = school(r);
  const QString from = dateArg(r, u"from"_s, ledger::financialYearStart(QDate::currentDate()).toString(Qt::ISODate));
  const QString to = dateArg(r, u"to"_s, todayLedgerBank());
  if (to < from) fail(422, u"The period ends before it begins"_s);
  const QString company = r.arg(u"company"_s).value_or(QString()).trimmed();
  // Only the exact text "true" counts; anything else leaves imported vouchers out.
  const bool includeTally = r.arg(u"include_tally"_s).value_or(QString()) == u"true"_s;
  QHash<QString, QString> keyOf; // entry id → its Tally key
  QSqlQuery q = s.db.run(u"SELECT entry_id, tally_key FROM ledger_tally_keys WHERE school_id = ?"_s, {id});
  while (q.next()) keyOf.insert(q.value(0).toString(), q.value(1).toString());

  const auto byId = ledger::accountsById(s.db, id);
  std::vector<tally::OutAccount> accounts;
  for (const ledger::Account &a : ledger::accounts(s.db, id))
    if (a.active) accounts.push_back({a.name, a.type, a.cashBank, a.openingDebit, a.openingCredit});
  ledger::EntryFilter f;
  f.from = from;
  f.to = to;
  std::vector<tally::OutVoucher> vouchers;
  qint64 total = 0;
  for (const ledger::Entry &e : ledger::entries(s.db, id, f)) {
    const bool fromTally = keyOf.contains(e.id);
    // By default Tally is not handed back the vouchers it supplied.
    if (fromTally && !includeTally) continue;
    tally::OutVoucher v;
    // An imported entry goes out under the key it came with, any other under one made from its id,
    // so repeated exports give an entry the same key.
    v.key = fromTally ? keyOf.value(e.id) : u"kavrel-"_s + e.id;
    v.type = e.type;
    v.date = e.date;
    // The ledger's entry number, also for entries that came from Tally.
    v.number = QString::number(e.no);
    v.narration = e.narration;
    v.reference = e.reference;
    for (const ledger::Line &l : e.lines) v.lines.push_back({byId.value(l.accountId).name, l.debit, l.credit});
    // Comes after the skip above, so the total covers just the vouchers in the file.
    total += e.amount();
    vouchers.push_back(std::move(v));
  }
  Json reply = Json::object();
  reply["ledgers"] = qint64(accounts.size());
  reply["vouchers"] = qint64(vouchers.size());
  reply["from"] = str(from);
  reply["to"] = str(to);
  reply["total"] = ledger::rupees(total);
  reply["masters_file"] = str(u"tally-masters-"_s + from + u"-to-"_s + to + u".xml"_s);
  reply["masters_xml"] = str(tally::writeMasters(company, accounts));
  reply["vouchers_file"] = str(u"tally-vouchers-"_s + from + u"-to-"_s + to + u".xml"_s);
  reply["vouchers_xml"] = str(tally::writeVouchers(company, vouchers));
  return {200, reply};
}

// ---- the management dashboard ---------------------------------------------------------------

struct Period {
  // ISO dates, both days included; periodOf ensures that from is not after to.
  QString from, to;
};

Period periodOf(const Request &r) {
  Period p{dateArg(r, u"from"_s, ledger::financialYearStart(QDate::currentDate()).toString(Qt::ISODate)), dateArg(r, u"to"_s, todayLedgerBank())};
  // The defaults are checked too: a to before the current financial year, sent without a from, is
  // refused.
  if (p.to < p.from) fail(422, u"The period ends before it begins"_s);
  return p;
}

// What each student's invoices of the period bill and what was paid on them, as the period's
// collection counts them (FeeInvoice::billed): the stored amount already holds the discounts
// taken off and the late fees added, and a cancelled invoice bills only what was paid on it.
struct Billed {
  // In paise. The zero defaults let a student without invoices be read with value() and count as
  // nothing.
  qint64 billed = 0, collected = 0;
};
QHash<QString, Billed> billedByStudent(Db &db, const QString &schoolId, const QString &from, const QString &to) {
  QHash<QString, Billed> out;
  for (const FeeInvoice &i : feeInvoices(db, schoolId)) {
    // An invoice belongs to the period by its own day. When it was paid plays no part, so
    // collected may hold money from outside the period.
    if (i.day() < from || i.day() > to) continue;
    // The first invoice of a student creates a zeroed entry; later ones add to it.
    Billed &b = out[i.studentId];
    b.billed += i.billed();
    b.collected += i.collected();
  }
  return out;
}

qint64 activeStudents(Db &db, const QString &schoolId) {
  // A college's own roll takes precedence. Otherwise a student must have a section, which matches
  // the join by which the dashboard counts students per class.
  if (const auto roll = college::collegeRoll(db, schoolId)) return *roll;
  return db.scalar(u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active' AND section_id IS NOT NULL"_s, {schoolId})
      .toLongLong();
}

// The ledger's expenditure of the period: expense accounts' debits less credits.
qint64 expenditure(Db &db, const QString &schoolId, const Period &p, const QRegularExpression *named = nullptr) {
  // The optional pattern limits the sum to accounts whose name matches; owner uses it for
  // marketing costs.
  const auto byId = ledger::accountsById(db, schoolId);
  ledger::EntryFilter f;
  f.from = p.from;
  f.to = p.to;
  qint64 sum = 0;
  for (const ledger::Entry &e : ledger::entries(db, schoolId, f))
    for (const ledger::Line &l : e.lines) {
      const auto a = byId.constFind(l.accountId);
      if (a == byId.constEnd() || a->type != u"expense"_s) continue;
      if (named && !named->match(a->name).hasMatch()) continue;
      // A credit, such as a refund, lowers the cost: 1000 debited and 200 credited gives 800. The
      // sum can fall below zero.
      sum += l.debit - l.credit;
    }
  return sum;
}

// Costs shared equally over the active students: paise per student, nothing without students.
std::optional<qint64> perStudentCost(qint64 spent, qint64 students) {
  if (students <= 0) return std::nullopt;
  // Rounded to a whole paisa: 10000 over 3 students gives 3333, so the shares need not add up to
  // the exact total.
  return qint64(std::llround(double(spent) / double(students)));
}

// Money in and out is summed from the entries, while opening and closing figures come from the
// ledger's balances.
Json cashFlow(Db &db, const QString &schoolId, const Period &p) {
  const auto byId = ledger::accountsById(db, schoolId);
  QSet<QString> cash;
  for (const auto &a : byId)
    if (a.cashBank) cash.insert(a.id);
  const auto before = ledger::balances(db, schoolId, dayBefore(p.from));
  qint64 opening = 0;
  for (const QString &id : cash) opening += before.value(id);
  ledger::EntryFilter f;
  f.from = p.from;
  f.to = p.to;
  // An ordered map, because the rows are sent in key order and yyyy-MM sorts by time.
  std::map<QString, std::pair<qint64, qint64>> months; // yyyy-MM → in, out
  for (QDate d = QDate::fromString(p.from, Qt::ISODate); d <= QDate::fromString(p.to, Qt::ISODate); d = d.addMonths(1))
    months[d.toString(u"yyyy-MM"_s)];
  qint64 moneyIn = 0, moneyOut = 0;
  for (const ledger::Entry &e : ledger::entries(db, schoolId, f)) {
    // transfers between cash and bank accounts move no money in or out
    const bool transfer = std::all_of(e.lines.begin(), e.lines.end(), [&](const ledger::Line &l) { return cash.contains(l.accountId); });
    if (transfer) continue;
    for (const ledger::Line &l : e.lines) {
      if (!cash.contains(l.accountId)) continue;
      auto &m = months[e.date.left(7)];
      // A debit on a cash or bank account is money received, a credit money paid.
      m.first += l.debit;
      m.second += l.credit;
      moneyIn += l.debit;
      moneyOut += l.credit;
    }
  }
  // closing by the books, transfers included, so each month end matches the balances
  qint64 running = opening;
  Json rows = Json::array();
  bool moved = false;
  for (const auto &[month, io] : months) {
    const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
    // The first of the next month less one day handles any month length: 2024-02-01 gives
    // 2024-03-01, then 2024-02-29.
    QString end = first.addMonths(1).addDays(-1).toString(Qt::ISODate);
    // The last month may be cut short by the period, and its closing must not include later
    // entries.
    if (end > p.to) end = p.to;
    const auto at = ledger::balances(db, schoolId, end);
    // Set anew from the balances each month rather than carried on from the month before.
    running = 0;
    for (const QString &id : cash) running += at.value(id);
    // If no month saw money move, the reply sends an empty list instead of rows of zeros.
    if (io.first || io.second) moved = true;
    rows.push_back(Json{{"month", str(month)},
                        {"money_in", ledger::rupees(io.first)},
                        {"money_out", ledger::rupees(io.second)},
                        {"net", ledger::rupees(io.first - io.second)},
                        {"closing", ledger::rupees(running)}});
  }
  const auto closingAt = ledger::balances(db, schoolId, p.to);
  qint64 closing = 0;
  for (const QString &id : cash) closing += closingAt.value(id);
  return Json{{"closing", ledger::rupees(closing)},   {"accounts", qint64(cash.size())}, {"money_in", ledger::rupees(moneyIn)},
              {"money_out", ledger::rupees(moneyOut)}, {"opening", ledger::rupees(opening)}, {"months", moved ? rows : Json::array()}};
}

Json collections(Db &db, const QString &schoolId, const Period &p) {
  // a college's semester invoices and their payments count as the desk's own
  const QString today = todayLedgerBank();
  const FeePeriodTotals t = feePeriodTotals(db, schoolId, p.from, p.to, today);
  const qint64 billed = t.billed, collected = t.collected, overdue = t.overdue;
  // Payments whose invoice is not among these are left out of the counts below.
  QSet<QString> invoiceIds;
  for (const FeeInvoice &i : feeInvoices(db, schoolId)) invoiceIds.insert(i.id);
  qint64 count = 0, onTime = 0, days = 0, dated = 0;
  for (const FeePayment &pay : feePayments(db, schoolId, {{}, {}, p.from, p.to})) {
    if (!invoiceIds.contains(pay.invoiceId)) continue;
    ++count;
    const QDate paid = QDate::fromString(pay.day(), Qt::ISODate);
    const QDate raised = QDate::fromString(pay.invoiceRaised, Qt::ISODate);
    // An invoice without a due date counts as paid on time, as does payment on the due day itself.
    // left(10) drops a time part, which would disturb the comparison.
    if (pay.invoiceDue.isEmpty() || pay.day() <= pay.invoiceDue.left(10)) ++onTime;
    // a semester invoice keeps no day it was raised
    if (paid.isValid() && raised.isValid()) {
      // A payment dated before its invoice counts as 0 days, so that an advance does not pull the
      // average down.
      days += std::max<qint64>(0, raised.daysTo(paid));
      ++dated;
    }
  }
  Json out = Json::object();
  out["collection_rate"] = percent(collected, billed);
  out["collected"] = ledger::rupees(collected);
  out["billed"] = ledger::rupees(billed);
  out["overdue"] = ledger::rupees(overdue);
  // Divided by the payments that had both dates, not by all counted. Waits of 10 and 15 days give
  // 12.5, rounded to 13.
  out["avg_days_to_pay"] = dated ? Json(qint64(std::llround(double(days) / double(dated)))) : Json();
  out["paid_on_time_pct"] = count ? percent(onTime, count) : Json();
  out["payments_counted"] = count;
  return out;
}

// Spending is shared equally over the active students, and each class's share is set against what
// it paid. Without active students there is no share, and the figures built on it are null or left
// out.
Reply owner(Service &s, const Request &r) {
  const QString &id = school(r);
  const Period p = periodOf(r);
  const qint64 students = activeStudents(s.db, id);
  const qint64 spent = expenditure(s.db, id, p);
  const auto share = perStudentCost(spent, students);

  // each class's active students and what their invoices of the period bill
  const QHash<QString, Billed> byStudent = billedByStudent(s.db, id, p.from, p.to);
  QHash<QString, Billed> byClass;
  QHash<QString, qint64> counted;
  for (QSqlQuery st = s.db.run(u"SELECT st.id, se.class_id FROM students st JOIN sections se ON se.id = st.section_id "
                               u"WHERE st.school_id = ? AND st.status = 'active'"_s,
                               {id});
       st.next();) {
    const QString classId = st.value(1).toString();
    // A student without invoices in the period adds zeros here but is still counted, since the
    // class's cost share depends on heads.
    const Billed b = byStudent.value(st.value(0).toString());
    byClass[classId].billed += b.billed;
    byClass[classId].collected += b.collected;
    ++counted[classId];
  }
  Json classes = Json::array();
  QSqlQuery q = s.db.run(u"SELECT c.id, c.name FROM classes c WHERE c.school_id = ? ORDER BY c.sort_order"_s, {id});
  while (q.next()) {
    const qint64 count = counted.value(q.value(0).toString());
    // A class without active students is left out, which also keeps the division below from
    // dividing by zero.
    if (count == 0) continue;
    const Billed b = byClass.value(q.value(0).toString());
    const qint64 billed = b.billed, collected = b.collected;
    // With a share of 3333 paise, a class of 5 bears 16665.
    const qint64 cost = share.value_or(0) * count;
    Json row = Json::object();
    row["class_id"] = str(q.value(0).toString());
    row["class_name"] = str(q.value(1).toString());
    row["students"] = count;
    row["billed"] = ledger::rupees(billed);
    row["collected"] = ledger::rupees(collected);
    row["fee_per_student"] = ledger::rupees(qint64(std::llround(double(billed) / double(count))));
    row["cost_share"] = ledger::rupees(cost);
    // Measured on money received, not billed, so unpaid fees lower the margin, and it may be
    // negative.
    row["margin"] = ledger::rupees(collected - cost);
    classes.push_back(row);
  }

  // admissions of the period: enquiries made in it, and what they cost
  qint64 enquiries = 0, converted = 0, enrolled = 0;
  QSqlQuery a = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'admission' AND substr(created_at, 1, 10) BETWEEN ? AND ?"_s,
                         {id, p.from, p.to});
  while (a.next()) {
    const Json row = jsonColumn(a.value(0));
    // A record without a stage counts as an enquiry and nothing more. An enrolled one counts both
    // as converted and as enrolled.
    const QString stage = row.is_object() && row.contains("stage") ? valueText(row["stage"]) : QString();
    ++enquiries;
    if (!stage.isEmpty() && stage != u"enquiry"_s) ++converted;
    if (stage == u"enrolled"_s) ++enrolled;
  }
  // Parts of words, matched anywhere in an account's name in either case: "advertis" finds
  // Advertising and Advertisement. Static, so it is compiled once.
  static const QRegularExpression marketing(u"advertis|marketing|admission"_s, QRegularExpression::CaseInsensitiveOption);
  const qint64 spend = expenditure(s.db, id, p, &marketing);
  // The twelve months ending on the last day, both ends included: 2025-03-31 gives 2024-04-01. A
  // short period therefore still yields a full year's value.
  const QString yearAgo = QDate::fromString(p.to, Qt::ISODate).addYears(-1).addDays(1).toString(Qt::ISODate);
  qint64 yearBilled = 0;
  for (const FeeInvoice &i : feeInvoices(s.db, id))
    if (i.day() >= yearAgo && i.day() <= p.to) yearBilled += i.billed();
  // The same division serves as an average here: a year's billing per active student.
  const auto value = perStudentCost(yearBilled, students);
  Json adm = Json::object();
  adm["enquiries"] = enquiries;
  adm["converted"] = converted;
  adm["enrolled"] = enrolled;
  adm["conversion_rate"] = percent(enrolled, enquiries);
  adm["marketing_spend"] = ledger::rupees(spend);
  // Needs both an enrolment and some spending. Whole division drops the remainder: 10000 over 3
  // gives 3333.
  const std::optional<qint64> perAdmission = enrolled > 0 && spend > 0 ? std::optional<qint64>(spend / enrolled) : std::nullopt;
  adm["cost_per_admission"] = perAdmission ? ledger::rupees(*perAdmission) : Json();
  adm["value_per_admission"] = value ? ledger::rupees(*value) : Json();
  // One decimal: a value of 50000 against a cost of 12000 gives 41.67, then 42, then 4.2.
  adm["value_to_cost"] = value && perAdmission && *perAdmission > 0 ? Json(std::round(double(*value) * 10.0 / double(*perAdmission)) / 10.0) : Json();

  Json reply = Json::object();
  reply["from"] = str(p.from);
  reply["to"] = str(p.to);
  reply["cash_flow"] = cashFlow(s.db, id, p);
  reply["collections"] = collections(s.db, id, p);
  reply["classes"] = classes;
  reply["expenditure"] = ledger::rupees(spent);
  reply["active_students"] = students;
  // Without active students the field is absent, not null.
  if (share) reply["per_student_cost"] = ledger::rupees(*share);
  reply["admissions"] = adm;
  return {200, reply};
}

Reply ownerClass(Service &s, const Request &r) {
  const QString &id = school(r);
  const Period p = periodOf(r);
  const QString classId = r.params.value(0);
  // The query yields no row for a class of another school, and the invalid value becomes a 404.
  if (!s.db.scalar(u"SELECT 1 FROM classes WHERE school_id = ? AND id = ?"_s, {id, classId}).isValid()) fail(404, u"Class not found"_s);
  // The share is taken over the whole school, not this class, so that the figure agrees with the
  // one on the dashboard.
  const auto share = perStudentCost(expenditure(s.db, id, p), activeStudents(s.db, id));
  const qint64 cost = share.value_or(0);
  const QHash<QString, Billed> byStudent = billedByStudent(s.db, id, p.from, p.to);
  QSqlQuery q = s.db.run(u"SELECT st.first_name, COALESCE(st.last_name, ''), st.admission_no, st.id "
                         u"FROM students st JOIN sections se ON se.id = st.section_id WHERE st.school_id = ? AND se.class_id = ? "
                         u"AND st.status = 'active' ORDER BY st.first_name, st.last_name"_s,
                         {id, classId});
  Json students = Json::array();
  while (q.next()) {
    const Billed b = byStudent.value(q.value(3).toString());
    const qint64 billed = b.billed, paid = b.collected;
    students.push_back(Json{{"name", str(QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed())},
                            {"admission_no", str(q.value(2).toString())},
                            {"billed", ledger::rupees(billed)},
                            {"paid", ledger::rupees(paid)},
                            {"outstanding", ledger::rupees(billed - paid)},
                            {"margin", ledger::rupees(paid - cost)}});
  }
  return {200, Json{{"cost_per_student", ledger::rupees(cost)}, {"students", students}}};
}

} // namespace

namespace ledger {

// May be called repeatedly, as the route setup and the seeding both do; tables that exist are left
// as they are.
void ensureBankTables(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS ledger_line_refs (school_id TEXT NOT NULL, line_id TEXT NOT NULL, bank_ref TEXT NOT NULL, "
         "PRIMARY KEY (school_id, line_id))"_s);
  // The primary key admits a Tally key once per school, so the same voucher cannot be recorded
  // twice.
  db.run(u"CREATE TABLE IF NOT EXISTS ledger_tally_keys (school_id TEXT NOT NULL, tally_key TEXT NOT NULL, entry_id TEXT NOT NULL, "
         "PRIMARY KEY (school_id, tally_key))"_s);
}

// The day comes from the caller; the parameter hides the helper function of the same name.
void seedBankClearing(Db &db, const QString &schoolId, const QDate &todayLedgerBank) {
  ensureBankTables(db);
  // Entries of the last seven days stay pending. Clearing takes three days at most, so no seeded
  // date falls later than four days before the given day.
  const QString lastCleared = todayLedgerBank.addDays(-7).toString(Qt::ISODate);
  QSqlQuery q = db.run(u"SELECT l.id, e.entry_date, e.entry_no FROM ledger_lines l JOIN ledger_entries e ON e.id = l.entry_id "
                       "JOIN ledger_accounts a ON a.id = l.account_id WHERE l.school_id = ? AND a.is_cash_bank = 1 "
                       "AND a.name NOT LIKE '%Cash%' AND e.entry_date <= ?"_s,
                       {schoolId, lastCleared});
  QList<QVariantList> cleared, refs;
  while (q.next()) {
    // One to three days after the entry, fixed by its number so that the data is repeatable:
    // number 7 gives 1 + 1, so an entry of 2024-04-01 clears on 2024-04-03.
    const QDate day = QDate::fromString(q.value(1).toString(), Qt::ISODate).addDays(1 + q.value(2).toInt() % 3);
    cleared.push_back({day.toString(Qt::ISODate), q.value(0).toString()});
    // Every fourth entry number gets a reference made from the clearing month: number 8 cleared in
    // April 2024 gives STMT-2404.
    if (q.value(2).toInt() % 4 == 0) refs.push_back({schoolId, q.value(0).toString(), QString(u"STMT-"_s + day.toString(u"yyMM"_s))});
  }
  // Written after the query has been read through, so the rows are not changed while they are
  // being walked.
  db.runMany(u"UPDATE ledger_lines SET cleared_on = ? WHERE id = ?"_s, cleared);
  db.runMany(u"INSERT INTO ledger_line_refs (school_id, line_id, bank_ref) VALUES (?, ?, ?)"_s, refs);
}

} // namespace ledger

void addLedgerBankRoutes(Router &router, Service &s) {
  // Tables are made before any route is added, so that no handler meets a missing one.
  ledger::ensureLedgerTables(s.db);
  ledger::ensureBankTables(s.db);
  // The stored handler copies fn but holds the service by reference, so the service must outlive
  // the router. The {} in a path is what handlers read as params.value(0).
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/ledger/accounts/{}/reconciliation", reconciliation,
     office("payments", "/finance/bank-reconciliation"));
  on("PATCH", "/api/erp/ledger/lines/{}/clear", clearLine,
     office("payments", "/finance/bank-reconciliation"));
  on("POST", "/api/erp/ledger/import/tally", importTally, office("payments", "/finance/tally-import"));
  on("GET", "/api/erp/ledger/export/tally", exportTally, office("payments", "/finance/tally-export"));
  on("GET", "/api/erp/ledger/owner", owner, office("payments", "/finance/owner-dashboard"));
  on("GET", "/api/erp/ledger/owner/class/{}", ownerClass, office("payments", "/finance/owner-dashboard"));
}

} // namespace kavrel::standin
