/*
 * Keeps budgets, their lines and capital proposals in three tables and supplies the calendar and
 * ledger arithmetic around them. A financial year runs from 1 April to 31 March, and month arrays
 * start with April at index 0. planHeads picks the accounts that can be planned, and
 * monthlyActuals sorts ledger entries into those heads and months. storeBudgetPlan writes each
 * line's months as a JSON list of paise, which storedBudget reads back. ensureLedgerPlanTables has
 * to run before the functions that query these tables.
 */
#include "finance_ledger/ledger_plan_store.h"

#include "finance_ledger/ledger_store.h"

#include <QDateTime>
#include <QLocale>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// Can run at every start: existing tables are left as they are, so a column added here does not
// reach them. The UNIQUE rule allows one budget per school and year.
void ensureLedgerPlanTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_budgets (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL, fy_start TEXT NOT NULL, status TEXT NOT NULL,
    approved_at TEXT, notes TEXT, reopen_reason TEXT, updated_at TEXT NOT NULL,
    UNIQUE (school_id, fy_start)))"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_budget_lines (
    budget_id TEXT NOT NULL, position INTEGER NOT NULL, account_id TEXT NOT NULL, months TEXT NOT NULL, note TEXT))"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS ledger_capex (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL, fy_start TEXT NOT NULL, title TEXT NOT NULL, category TEXT NOT NULL,
    department TEXT, priority TEXT NOT NULL, est_cost INTEGER NOT NULL, planned_month TEXT, funding TEXT NOT NULL,
    justification TEXT, status TEXT NOT NULL, decision_note TEXT, vendor TEXT, actual_cost INTEGER, completed_on TEXT,
    created_at TEXT NOT NULL))"_s);
}

std::optional<QDate> fyStartOf(const QString &text) {
  const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
  if (!d.isValid() || d.month() != 4 || d.day() != 1) return std::nullopt;
  return d;
}

// 2027-02-10 belongs to the year from 2026-04-01; 2026-04-01 gives itself.
QDate fyStartContaining(const QDate &day) { return {day.month() >= 4 ? day.year() : day.year() - 1, 4, 1}; }

QString fyLabelOf(const QDate &start) {
  // 2026 gives "2026-27"; the padding keeps 2008 at "2008-09".
  return QString::number(start.year()) + u"-"_s + QString::number((start.year() + 1) % 100).rightJustified(2, u'0');
}

QStringList fyMonthLabels(const QDate &start) {
  // The fixed locale keeps the month names English whatever the machine's language is.
  const QLocale english(QLocale::English);
  QStringList out;
  for (int i = 0; i < 12; ++i) out << english.toString(start.addMonths(i), u"MMM yyyy"_s);
  return out;
}

int fyElapsed(const QDate &start, const QDate &today) {
  if (today < start) return 0;
  // The running month counts as elapsed: for a start of 2026-04-01, 2026-06-15 gives 6 - 4 + 1 = 3
  // and 2027-02-10 gives 12 + 2 - 4 + 1 = 11.
  const int months = (today.year() - start.year()) * 12 + today.month() - start.month() + 1;
  return std::min(months, 12);
}

QList<PlanHead> planHeads(Db &db, const QString &school) {
  QList<PlanHead> out;
  for (const ledger::Account &a : ledger::accounts(db, school))
    if (a.type == u"income"_s || a.type == u"expense"_s) out << PlanHead{a.id, a.code, a.name, a.type, a.active};
  // Codes compare as text, so "1000" comes before "200"; heads with equal codes keep the ledger's
  // order.
  std::stable_sort(out.begin(), out.end(), [](const PlanHead &a, const PlanHead &b) { return a.code < b.code; });
  return out;
}

QHash<QString, MonthPaise> monthlyActuals(Db &db, const QString &school, const QDate &fyStart) {
  QHash<QString, QString> typeOf;
  for (const PlanHead &h : planHeads(db, school)) typeOf.insert(h.id, h.type);
  ledger::EntryFilter span;
  span.from = fyStart.toString(Qt::ISODate);
  span.to = fyStart.addYears(1).addDays(-1).toString(Qt::ISODate);
  QHash<QString, MonthPaise> out;
  for (const ledger::Entry &e : ledger::entries(db, school, span)) {
    const QDate day = QDate::fromString(e.date, Qt::ISODate);
    if (!day.isValid()) continue;
    // 2027-01-20 in the year from 2026-04-01 gives 12 + 1 - 4 = 9, the tenth month.
    const int month = (day.year() - fyStart.year()) * 12 + day.month() - fyStart.month();
    if (month < 0 || month > 11) continue;
    for (const ledger::Line &l : e.lines) {
      const auto type = typeOf.find(l.accountId);
      if (type == typeOf.end()) continue;
      auto &months = out[l.accountId];
      // Income grows by credits and expense by debits, so both normally come out positive. A
      // refund of 500 debited to an income head lowers that month by 500.
      months[month] += *type == u"income"_s ? l.credit - l.debit : l.debit - l.credit;
    }
  }
  return out;
}

std::optional<StoredBudget> storedBudget(Db &db, const QString &school, const QDate &fyStart) {
  QSqlQuery q = db.run(u"SELECT id, status, approved_at, notes FROM ledger_budgets WHERE school_id = ? AND fy_start = ?"_s,
                       {school, fyStart.toString(Qt::ISODate)});
  if (!q.next()) return std::nullopt;
  StoredBudget b;
  b.id = q.value(0).toString();
  b.status = q.value(1).toString();
  b.approvedAt = q.value(2).toString();
  b.notes = q.value(3).toString();
  QSqlQuery l = db.run(u"SELECT account_id, months, note FROM ledger_budget_lines WHERE budget_id = ? ORDER BY position"_s, {b.id});
  while (l.next()) {
    StoredBudget::Line line;
    line.accountId = l.value(0).toString();
    line.note = l.value(2).toString();
    // The last argument turns exceptions off: unreadable text gives a value that is no array, and
    // the loop below does not run.
    const Json months = Json::parse(l.value(1).toString().toStdString(), nullptr, false);
    for (size_t i = 0; months.is_array() && i < months.size() && i < 12; ++i)
      if (months[i].is_number_integer()) line.months[i] = months[i].get<qint64>();
    b.lines << line;
  }
  return b;
}

// Must run inside a transaction, as saveBudget does it, because the old lines are deleted before
// the new ones go in. It does not look at the status; the caller has to refuse approved budgets.
QString storeBudgetPlan(Db &db, const QString &school, const QDate &fyStart, const std::optional<QString> &notes,
                        const QList<StoredBudget::Line> &lines) {
  {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QVariant noteValue = notes ? QVariant(*notes) : QVariant(QMetaType::fromType<QString>());
    QString id = db.scalar(u"SELECT id FROM ledger_budgets WHERE school_id = ? AND fy_start = ?"_s,
                           {school, fyStart.toString(Qt::ISODate)})
                     .toString();
    if (id.isEmpty()) {
      id = newId();
      db.run(u"INSERT INTO ledger_budgets (id, school_id, fy_start, status, notes, updated_at) VALUES (?, ?, ?, 'draft', ?, ?)"_s,
             {id, school, fyStart.toString(Qt::ISODate), noteValue, stamp});
    } else {
      db.run(u"UPDATE ledger_budgets SET notes = ?, updated_at = ? WHERE id = ?"_s, {noteValue, stamp, id});
      db.run(u"DELETE FROM ledger_budget_lines WHERE budget_id = ?"_s, {id});
    }
    QList<QVariantList> rows;
    for (int i = 0; i < lines.size(); ++i) {
      Json months = Json::array();
      for (qint64 m : lines[i].months) months.push_back(m);
      rows << QVariantList{id, i, lines[i].accountId, jsonText(months),
                           lines[i].note.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(lines[i].note)};
    }
    db.runMany(u"INSERT INTO ledger_budget_lines (budget_id, position, account_id, months, note) VALUES (?, ?, ?, ?, ?)"_s, rows);
    return id;
  }
}

qint64 capexCompletedCost(Db &db, const QString &school, const QDate &from, const QDate &to) {
  // Counts by completion date, not by the proposal's year, with both end days included. ISO dates
  // compare correctly as text.
  return db.scalar(u"SELECT COALESCE(SUM(actual_cost), 0) FROM ledger_capex WHERE school_id = ? AND status = 'completed' "
                   "AND completed_on >= ? AND completed_on <= ?"_s,
                   {school, from.toString(Qt::ISODate), to.toString(Qt::ISODate)})
      .toLongLong();
}

} // namespace kavrel::standin
