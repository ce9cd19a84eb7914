// The books under /api/erp/ledger: the chart of accounts and the posted entries (listed,
// posted after a balance check, reversed by a mirror entry). Only school staff reach them.
#include "finance_ledger/ledger_store.h"
#include "service/routes.h"

#include <QDate>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

const QStringList accountTypes{u"asset"_s, u"liability"_s, u"equity"_s, u"income"_s, u"expense"_s};
const QStringList voucherTypes{u"receipt"_s, u"payment"_s, u"journal"_s, u"contra"_s};

// Each handler below calls this first, so the staff check runs before the body is read or the
// books are touched. The school id is dereferenced without a test of its own and relies on
// requireStaff having refused a caller without one.
const QString &schoolLedger(const Request &r) {
  requireStaff(r.who());
  return *r.who().schoolId;
}

// A missing member and a null one both come out empty, so a null name in a PATCH ends as "Enter
// the account name" rather than keeping the old one.
QString bodyText(const Json &body, const char *key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  return valueText(*it).trimmed();
}

Reply listAccounts(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  // The sums stop at today, so an entry dated tomorrow does not show in the listed balance yet.
  const auto sums = ledger::balances(s.db, id, QDate::currentDate().toString(Qt::ISODate));
  Json items = Json::array();
  for (const ledger::Account &a : ledger::accounts(s.db, id)) items.push_back(ledger::accountJson(a, sums.value(a.id)));
  return {200, Json{{"items", items}}};
}

// The body's account fields over `a`; a missing member keeps what `a` has.
ledger::Account readAccount(Service &s, const QString &schoolId, const Json &body, ledger::Account a) {
  if (!body.is_object()) fail(422, u"The account must be a JSON object"_s);
  if (body.contains("code")) a.code = bodyText(body, "code");
  if (body.contains("name")) a.name = bodyText(body, "name");
  if (body.contains("acc_type")) a.type = bodyText(body, "acc_type");
  if (body.contains("group_name")) a.group = bodyText(body, "group_name");
  // A JSON true sets the flag and any other value clears it, the text "true" included. `active`
  // below leans the other way: anything but a JSON false leaves the account in use.
  if (body.contains("is_cash_bank")) a.cashBank = body["is_cash_bank"] == true;
  if (body.contains("active")) a.active = body["active"] != false;
  if (a.code.isEmpty()) fail(422, u"Enter the account code"_s);
  if (a.name.isEmpty()) fail(422, u"Enter the account name"_s);
  if (!accountTypes.contains(a.type)) fail(422, u"acc_type must be asset, liability, equity, income or expense"_s);
  // An account changed from asset to another type loses its cash flag here, which keeps contra
  // vouchers away from it.
  if (a.type != u"asset") a.cashBank = false;
  // For an account that comes from Finance the opening fields of the body are passed over without
  // an error.
  if (!a.fromFinance) {
    for (const char *key : {"opening_debit", "opening_credit"}) {
      if (!body.contains(key)) continue;
      const auto p = ledger::paiseOf(body[key]);
      if (!p || *p < 0) fail(422, u"The opening balance must be an amount of at most two decimals"_s);
      (qstrcmp(key, "opening_debit") == 0 ? a.openingDebit : a.openingCredit) = *p;
    }
    // Tested on the merged account, not on the body: moving an opening of 500 from debit to credit
    // must send opening_debit 0 along with opening_credit 500.
    if (a.openingDebit > 0 && a.openingCredit > 0) fail(422, u"The opening balance is either a debit or a credit"_s);
    if (body.contains("opening_date")) {
      const QString d = bodyText(body, "opening_date");
      if (!d.isEmpty() && !QDate::fromString(d, Qt::ISODate).isValid()) fail(422, u"opening_date must be a date (yyyy-MM-dd)"_s);
      a.openingDate = d;
    }
  }
  // Disabled accounts count too, so their codes stay taken. A new account still has an empty id
  // here and is compared with all of them.
  for (const ledger::Account &other : ledger::accounts(s.db, schoolId))
    if (other.id != a.id && other.code == a.code) fail(409, u"Another account already has the code "_s + a.code);
  return a;
}

// The new id has no lines in the books yet, so the opening balance alone is the balance to show.
Reply createAccount(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  ledger::Account a = readAccount(s, id, r.body, {});
  a = ledger::saveAccount(s.db, id, a);
  return {201, ledger::accountJson(a, a.openingDebit - a.openingCredit)};
}

Reply updateAccount(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  auto a = ledger::account(s.db, id, r.params.value(0));
  if (!a) fail(404, u"Account not found"_s);
  // Starting from the stored account keeps its id and the fields the body leaves out, which
  // matters because saveAccount rewrites the whole row.
  ledger::Account changed = readAccount(s, id, r.body, *a);
  changed = ledger::saveAccount(s.db, id, changed);
  return {200, ledger::accountJson(changed, ledger::balance(s.db, id, changed.id))};
}

Reply listEntries(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  ledger::EntryFilter f;
  f.from = r.arg(u"from"_s).value_or(QString());
  f.to = r.arg(u"to"_s).value_or(QString());
  f.type = r.arg(u"voucher_type"_s).value_or(QString());
  f.source = r.arg(u"source"_s).value_or(QString());
  f.q = r.arg(u"q"_s).value_or(QString());
  f.accountId = r.arg(u"account_id"_s).value_or(QString());
  bool ok = true;
  // `ok` stays true when no limit is given, and turns false when the text is not a whole number.
  qint64 limit = r.arg(u"limit"_s) ? r.arg(u"limit"_s)->toLongLong(&ok) : 50;
  if (!ok || limit < 1) fail(422, u"limit must be a whole number of at least 1"_s);
  limit = std::min<qint64>(limit, 100000);
  // All matches are fetched, since `total` counts them before the limit: 120 matches with a limit
  // of 50 give 50 items and a total of 120.
  std::vector<ledger::Entry> all = ledger::entries(s.db, id, f);
  const auto byId = ledger::accountsById(s.db, id);
  Json items = Json::array();
  // newest first
  for (auto it = all.rbegin(); it != all.rend() && qint64(items.size()) < limit; ++it) items.push_back(ledger::entryJson(*it, byId));
  return {200, Json{{"items", items}, {"total", qint64(all.size())}}};
}

// Checks the whole voucher before anything is written, so a refused line leaves no trace. The
// store posts what it is given, which makes this the place where a manual voucher is proved to
// balance.
Reply postEntry(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  const Json &body = requiredObject(r.body);
  ledger::Entry e;
  e.type = bodyText(body, "voucher_type");
  if (!voucherTypes.contains(e.type)) fail(422, u"voucher_type must be receipt, payment, journal or contra"_s);
  e.date = bodyText(body, "entry_date");
  if (!QDate::fromString(e.date, Qt::ISODate).isValid()) fail(422, u"entry_date must be a date (yyyy-MM-dd)"_s);
  e.narration = body.contains("narration") && body["narration"].is_string() ? qstr(body["narration"].get<std::string>()) : QString();
  e.reference = bodyText(body, "reference");
  const auto lines = body.find("lines");
  if (lines == body.end() || !lines->is_array() || lines->size() < 2) fail(422, u"A voucher needs at least two lines"_s);
  const auto byId = ledger::accountsById(s.db, id);
  qint64 debits = 0, credits = 0;
  for (const Json &l : *lines) {
    if (!l.is_object()) fail(422, u"Each line must be a JSON object"_s);
    const QString account = bodyText(l, "account_id");
    const auto a = byId.constFind(account);
    if (account.isEmpty() || a == byId.constEnd()) fail(422, u"Each line needs an account of this school's books"_s);
    if (!a->active) fail(422, u"The account "_s + a->code + u" is disabled"_s);
    // A side left out or null counts as 0, so a line may name just its debit or its credit.
    const auto debit = ledger::paiseOf(l.value("debit", Json(0)));
    const auto credit = ledger::paiseOf(l.value("credit", Json(0)));
    if (!debit || !credit || *debit < 0 || *credit < 0) fail(422, u"Amounts must be positive, with at most two decimals"_s);
    // Refuses a line with both sides filled and a line with neither.
    if ((*debit > 0) == (*credit > 0)) fail(422, u"Each line is either a debit or a credit"_s);
    if (e.type == u"contra" && !a->cashBank) fail(422, u"A contra moves money between cash and bank accounts only"_s);
    debits += *debit;
    credits += *credit;
    e.lines.push_back({{}, account, *debit, *credit, bodyText(l, "memo"), {}});
  }
  // Whole paise are compared, so the test is exact and needs no tolerance.
  if (debits != credits) fail(422, u"Debits and credits must be equal"_s);
  // The next entry number is read and then used within one transaction, together with the lines.
  const ledger::Entry posted = s.db.atomically([&] { return ledger::postEntry(s.db, id, e); });
  return {201, ledger::entryJson(posted, byId)};
}

Reply reverseEntry(Service &s, const Request &r) {
  const QString &id = schoolLedger(r);
  const auto e = ledger::entry(s.db, id, r.params.value(0));
  if (!e) fail(404, u"Entry not found"_s);
  // Undoing an automatic entry here would leave the payment or record behind it unchanged, so the
  // books and that module would disagree.
  if (e->automatic) fail(409, u"This entry was posted by another module; cancel it there."_s);
  if (e->reversed) fail(409, u"This entry has already been reversed."_s);
  if (!e->reversesId.isEmpty()) fail(409, u"A reversal cannot be reversed."_s);
  // The mirror and the mark on the original go in together; a mirror without the mark could be
  // followed by a second one.
  const ledger::Entry mirror = s.db.atomically([&] { return ledger::reverseEntry(s.db, id, e->id, QDate::currentDate()); });
  return {201, ledger::entryJson(mirror, ledger::accountsById(s.db, id))};
}

} // namespace

void addLedgerRoutes(Router &router, Service &s) {
  ledger::ensureLedgerTables(s.db);
  // The registered handler holds `s` by reference, so the service must outlive the router. `fn` is
  // copied, as `on` itself ends with this function.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // Several pages need the chart to name accounts, so reading it is open to more of them than
  // changing it.
  on("GET", "/api/erp/ledger/accounts", listAccounts,
     officePages("payments", {"/finance/chart-of-accounts", "/finance/ledger", "/finance/bank-reconciliation",
                              "/finance/vouchers", "/finance/trial-balance", "/finance/income-expenditure",
                              "/finance/balance-sheet"}));
  on("POST", "/api/erp/ledger/accounts", createAccount, office("payments", "/finance/chart-of-accounts"));
  on("PATCH", "/api/erp/ledger/accounts/{}", updateAccount, office("payments", "/finance/chart-of-accounts"));
  on("GET", "/api/erp/ledger/entries", listEntries, office("payments", "/finance/vouchers"));
  on("POST", "/api/erp/ledger/entries", postEntry, office("payments", "/finance/vouchers"));
  on("POST", "/api/erp/ledger/entries/{}/reverse", reverseEntry, office("payments", "/finance/vouchers"));
}

} // namespace kavrel::standin
