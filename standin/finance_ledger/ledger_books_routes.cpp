// The books' reports under /api/erp/ledger: one account's ledger with its running balance,
// the day book, the trial balance, the income and expenditure account and the balance sheet.
// The store's accounts and entries are laid out as indexed lines once per request and the
// arithmetic runs over them (ledger_books.h).
#include "finance_ledger/ledger_books.h"
#include "finance_ledger/ledger_store.h"
#include "service/routes.h"

#include <QDate>
#include <QHash>
#include <climits>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

const QString &school(const Request &r) {
  // Must come before the next line, which dereferences the school id without a test of its own.
  requireStaff(r.who());
  return *r.who().schoolId;
}

BookType typeOf(const QString &t) {
  if (t == u"asset") return BookType::asset;
  if (t == u"liability") return BookType::liability;
  if (t == u"equity") return BookType::equity;
  if (t == u"income") return BookType::income;
  if (t == u"expense") return BookType::expense;
  // An unrecognised type still counts in the trial balance, but the income account and the balance
  // sheet leave it out.
  return BookType::other;
}

// The numbers are shared by convention: they index voucherKeys and byVoucher, and totalsOf tests
// for them literally. A new kind has to be added in all of these places and in bookVoucherKinds.
int voucherOf(const QString &t) {
  if (t == u"receipt") return 0;
  if (t == u"payment") return 1;
  if (t == u"journal") return 2;
  if (t == u"contra") return 3;
  return 4;
}
const char *const voucherKeys[bookVoucherKinds] = {"receipt", "payment", "journal", "contra", "other"};

// The school's books as indexed lines.
struct Books {
  // accounts and plainAccounts run in parallel, as do entries and plainEntries. An index that the
  // arithmetic returns for the plain vector is therefore used directly on the store's one, and
  // neither of a pair may be sorted or filtered alone.
  std::vector<ledger::Account> accounts;
  QHash<QString, int> index;
  QHash<QString, ledger::Account> byId;
  std::vector<ledger::Entry> entries;
  std::vector<BookAccount> plainAccounts;
  std::vector<BookEntry> plainEntries;
  std::vector<BookLine> lines;
  std::vector<const ledger::Line *> lineOf;
};

// Accounts are laid out first, because the lines need the finished id-to-index map. The day order
// that the period search depends on is taken over from ledger::entries; nothing is sorted here.
Books readBooks(Service &s, const QString &schoolId) {
  Books b;
  b.accounts = ledger::accounts(s.db, schoolId);
  const QHash<QString, qint64> carried = ledger::carriedIntoOpenings(s.db, schoolId);
  for (int i = 0; i < int(b.accounts.size()); ++i) {
    const ledger::Account &a = b.accounts[size_t(i)];
    b.index.insert(a.id, i);
    b.byId.insert(a.id, a);
    // The opening becomes one signed number, and the amount in carried is taken out of it. An
    // opening debit of 500 with 200 carried starts at 300; an account absent from the hash has 0
    // taken off.
    b.plainAccounts.push_back({typeOf(a.type), a.cashBank, a.openingDebit - a.openingCredit - carried.value(a.id)});
  }
  b.entries = ledger::entries(s.db, schoolId);
  for (int e = 0; e < int(b.entries.size()); ++e) {
    const ledger::Entry &en = b.entries[size_t(e)];
    const std::string d = str(en.date);
    const int day = bookDay(d.data(), d.size());
    // Pushed for every entry, even one that ends up without lines, so that e stays the right index
    // in both entry vectors.
    b.plainEntries.push_back({day, voucherOf(en.type)});
    for (const ledger::Line &l : en.lines) {
      const auto it = b.index.constFind(l.accountId);
      // Lines whose account is not in the school's list are left out, which keeps every stored
      // account index valid for the unchecked sums.
      if (it == b.index.constEnd()) continue;
      // The line carries its entry's day, so lines follow the order of the entries and can be
      // searched by day themselves.
      b.lines.push_back({e, *it, day, l.debit, l.credit});
      b.lineOf.push_back(&l);
    }
  }
  return b;
}

// A query date as a day number; `fallback` when absent; 422 when it is not a date.
int dayArg(const Request &r, const char *name, int fallback) {
  const std::optional<QString> v = r.arg(QString::fromLatin1(name));
  // A blank parameter counts as absent, so an empty form field gets the default instead of a 422.
  if (!v || v->trimmed().isEmpty()) return fallback;
  const std::string t = str(v->trimmed());
  const int day = bookDay(t.data(), t.size());
  // Both tests are needed: bookDay checks the layout that gives the number, and QDate rejects days
  // that do not exist, such as 2025-02-30.
  if (!day || !QDate::fromString(v->trimmed(), Qt::ISODate).isValid())
    fail(422, QString::fromLatin1(name) + u" must be a date (yyyy-MM-dd)"_s);
  return day;
}

// Written as yyyyMMdd, the number has the same form as bookDay's result, so the two compare in
// calendar order.
int todayDay() { return QDate::currentDate().toString(u"yyyyMMdd"_s).toInt(); }
int fyStartDay() { return ledger::financialYearStart(QDate::currentDate()).toString(u"yyyyMMdd"_s).toInt(); }
// Takes the number apart again: 20250401 gives 2025, then 202504 % 100 = 4, then 1.
QString isoOf(int day) { return QDate(day / 10000, day / 100 % 100, day % 100).toString(Qt::ISODate); }

// What a ledger row says about its entry: the accounts on the other side.
QString particulars(const Books &b, const ledger::Entry &e, const QString &accountId) {
  QStringList names;
  for (const ledger::Line &l : e.lines)
    if (l.accountId != accountId) {
      const QString name = b.byId.value(l.accountId).name;
      // Each name appears once, in the order of the entry's lines. Seen from Cash, an entry with
      // lines for Cash, Fees, Fees and Bank reads "Fees, Bank".
      if (!name.isEmpty() && !names.contains(name)) names << name;
    }
  // The narration stands in when no other account has a name to show, for instance when all lines
  // are on the account itself.
  return names.isEmpty() ? e.narration : names.join(u", "_s);
}

Reply accountLedger(Service &s, const Request &r) {
  const QString &id = school(r);
  const Books b = readBooks(s, id);
  const auto it = b.index.constFind(r.params.value(0));
  // Checked before the dates are read, so an unknown account gives 404 even if a date is malformed
  // too. The index map holds this school's accounts only, so another school's id ends here as
  // well.
  if (it == b.index.constEnd()) fail(404, u"No such account"_s);
  const int from = dayArg(r, "from", fyStartDay()), to = dayArg(r, "to", todayDay());
  const ledger::Account &a = b.accounts[size_t(*it)];
  // If from is later than to, there are no rows, and opening and closing both show the balance
  // before from.
  const AccountStatement st = accountStatement(b.lines, b.plainAccounts, *it, from, to);
  Json rows = Json::array();
  for (const StatementRow &row : st.rows) {
    // The row leads to its line, and the line to its entry. Both steps use indexes into the
    // vectors that readBooks filled together.
    const ledger::Entry &e = b.entries[size_t(b.lines[size_t(row.line)].entry)];
    rows.push_back({{"entry_id", str(e.id)},
                    {"entry_date", str(e.date)},
                    {"entry_no", e.no},
                    {"voucher_type", str(e.type)},
                    {"particulars", str(particulars(b, e, a.id))},
                    {"narration", str(e.narration)},
                    {"debit", ledger::rupees(b.lines[size_t(row.line)].debit)},
                    {"credit", ledger::rupees(b.lines[size_t(row.line)].credit)},
                    {"balance", ledger::rupees(row.balance)}});
  }
  return {200, Json{{"account", {{"id", str(a.id)}, {"code", str(a.code)}, {"name", str(a.name)}, {"acc_type", str(a.type)}}},
                    {"from", str(isoOf(from))},
                    {"to", str(isoOf(to))},
                    {"opening", ledger::rupees(st.opening)},
                    {"rows", std::move(rows)},
                    {"total_debit", ledger::rupees(st.totalDebit)},
                    {"total_credit", ledger::rupees(st.totalCredit)},
                    {"closing", ledger::rupees(st.closing)}}};
}

Reply dayBookReply(Service &s, const Request &r) {
  const QString &id = school(r);
  const Books b = readBooks(s, id);
  // The end defaults to the start, so giving only from shows that single day, and giving neither
  // shows today.
  const int from = dayArg(r, "from", todayDay()), to = dayArg(r, "to", from);
  const DayBookFigures d = dayBook(b.lines, b.plainEntries, b.plainAccounts, from, to);
  Json cash = Json::array();
  for (size_t a = 0; a < b.accounts.size(); ++a) {
    // Inactive cash and bank accounts are hidden from this list only; their lines still count in
    // the voucher totals below.
    if (!b.plainAccounts[a].cashBank || !b.accounts[a].active) continue;
    cash.push_back({{"id", str(b.accounts[a].id)},
                    {"name", str(b.accounts[a].name)},
                    {"opening", ledger::rupees(d.totals.before[a])},
                    {"money_in", ledger::rupees(d.totals.debit[a])},
                    {"money_out", ledger::rupees(d.totals.credit[a])},
                    {"closing", ledger::rupees(d.totals.closing(a))}});
  }
  Json byType = Json::object();
  for (int v = 0; v < bookVoucherKinds; ++v)
    if (d.voucherSeen[size_t(v)]) byType[voucherKeys[v]] = ledger::rupees(d.byVoucher[size_t(v)]);
  Json entries = Json::array();
  for (size_t e = d.firstEntry; e < d.endEntry; ++e) entries.push_back(ledger::entryJson(b.entries[e], b.byId));
  return {200, Json{{"from", str(isoOf(from))},
                    {"to", str(isoOf(to))},
                    {"cash_bank", std::move(cash)},
                    {"by_voucher_type", std::move(byType)},
                    {"entries", std::move(entries)}}};
}

Reply trialBalanceReply(Service &s, const Request &r) {
  const QString &id = school(r);
  const Books b = readBooks(s, id);
  const int asOf = dayArg(r, "as_of", todayDay());
  const TrialFigures t = trialBalance(b.lines, b.plainAccounts, asOf);
  Json rows = Json::array();
  for (size_t a = 0; a < b.accounts.size(); ++a) {
    const qint64 c = t.closing[a];
    // Accounts that close at zero get no row. The rows can add up to less than one of the totals,
    // because the totals also include the opening difference, which is sent as a field of its own.
    if (c == 0) continue;
    const ledger::Account &acc = b.accounts[a];
    rows.push_back({{"id", str(acc.id)},
                    {"code", str(acc.code)},
                    {"name", str(acc.name)},
                    {"acc_type", str(acc.type)},
                    {"closing_debit", ledger::rupees(c > 0 ? c : 0)},
                    {"closing_credit", ledger::rupees(c < 0 ? -c : 0)}});
  }
  return {200, Json{{"as_of", str(isoOf(asOf))},
                    {"balanced", t.balanced},
                    {"total_debit", ledger::rupees(t.totalDebit)},
                    {"total_credit", ledger::rupees(t.totalCredit)},
                    {"opening_difference", ledger::rupees(t.openingDifference)},
                    {"rows", std::move(rows)}}};
}

QString groupOf(const ledger::Account &a) { return a.group.isEmpty() ? u"Other"_s : a.group; }

Reply incomeExpenditureReply(Service &s, const Request &r) {
  const QString &id = school(r);
  const Books b = readBooks(s, id);
  const int from = dayArg(r, "from", fyStartDay()), to = dayArg(r, "to", todayDay());
  const IncomeFigures f = incomeExpenditure(b.lines, b.plainAccounts, from, to);
  Json income = Json::array(), spent = Json::array();
  for (size_t a = 0; a < b.accounts.size(); ++a) {
    // Accounts that are neither income nor expense always have amount 0 and drop out here, so the
    // two-way choice of list below is enough.
    if (f.amount[a] == 0) continue;
    const ledger::Account &acc = b.accounts[a];
    Json row{{"id", str(acc.id)}, {"code", str(acc.code)}, {"name", str(acc.name)}, {"group", str(groupOf(acc))},
             {"amount", ledger::rupees(f.amount[a])}};
    (b.plainAccounts[a].type == BookType::income ? income : spent).push_back(std::move(row));
  }
  return {200, Json{{"from", str(isoOf(from))},
                    {"to", str(isoOf(to))},
                    {"income", std::move(income)},
                    {"expenditure", std::move(spent)},
                    {"total_income", ledger::rupees(f.totalIncome)},
                    {"total_expenditure", ledger::rupees(f.totalExpenditure)},
                    {"surplus", ledger::rupees(f.surplus)}}};
}

Reply balanceSheetReply(Service &s, const Request &r) {
  const QString &id = school(r);
  const Books b = readBooks(s, id);
  const int asOf = dayArg(r, "as_of", todayDay());
  const SheetFigures f = balanceSheet(b.lines, b.plainAccounts, asOf);
  // Groups of one side in the order of their first account, without empty accounts.
  auto side = [&](BookType type) {
    Json groups = Json::array();
    QHash<QString, size_t> at;
    std::vector<qint64> totals;
    // Walks the accounts in chart order, so groups and the accounts within them keep that order.
    // The hash only finds a group's position and does not decide the order.
    for (size_t a = 0; a < b.accounts.size(); ++a) {
      if (b.plainAccounts[a].type != type || f.amount[a] == 0) continue;
      const ledger::Account &acc = b.accounts[a];
      const QString g = groupOf(acc);
      if (!at.contains(g)) {
        // The size is read before the push, so it is the index the new group is about to get.
        // totals grows in the same step, which keeps its indexes equal to those of groups.
        at.insert(g, groups.size());
        groups.push_back({{"group", str(g)}, {"total", 0}, {"accounts", Json::array()}});
        totals.push_back(0);
      }
      const size_t i = at.value(g);
      totals[i] += f.amount[a];
      groups[i]["accounts"].push_back({{"id", str(acc.id)}, {"name", str(acc.name)}, {"amount", ledger::rupees(f.amount[a])}});
    }
    // Group totals are summed in paise and converted once at the end, replacing the placeholder 0,
    // so converted amounts are never added up.
    for (size_t i = 0; i < totals.size(); ++i) groups[i]["total"] = ledger::rupees(totals[i]);
    return groups;
  };
  return {200, Json{{"as_of", str(isoOf(asOf))},
                    {"balanced", f.balanced},
                    {"total_assets", ledger::rupees(f.totalAssets)},
                    {"total_liabilities_equity", ledger::rupees(f.totalLiabilitiesEquity)},
                    {"surplus", ledger::rupees(f.surplus)},
                    {"liabilities", side(BookType::liability)},
                    {"equity", side(BookType::equity)},
                    {"assets", side(BookType::asset)}}};
}

} // namespace

void addLedgerBookRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    // The stored handler copies the function pointer but refers to the service, so the service has
    // to outlive the router.
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // an account's ledger opens from the chart and from each statement's lines too
  on("GET", "/api/erp/ledger/accounts/{}/ledger", accountLedger,
     officePages("payments", {"/finance/ledger", "/finance/chart-of-accounts", "/finance/trial-balance",
                              "/finance/income-expenditure", "/finance/balance-sheet"}));
  on("GET", "/api/erp/ledger/day-book", dayBookReply, office("payments", "/finance/day-book"));
  on("GET", "/api/erp/ledger/trial-balance", trialBalanceReply, office("payments", "/finance/trial-balance"));
  on("GET", "/api/erp/ledger/income-expenditure", incomeExpenditureReply,
     office("payments", "/finance/income-expenditure"));
  on("GET", "/api/erp/ledger/balance-sheet", balanceSheetReply, office("payments", "/finance/balance-sheet"));
}

} // namespace kavrel::standin
