#pragma once
// The budget and capital expenditure tables of the stand-in, the financial-year arithmetic
// they share, and what they read of the books: the income and expense heads and their actual
// figures month by month. Money is kept in paise.
#include "service/db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <array>
#include <optional>

namespace kavrel::standin {

void ensureLedgerPlanTables(Db &db);

// The first day of a financial year written as "yyyy-04-01"; nothing for any other text.
std::optional<QDate> fyStartOf(const QString &text);
QDate fyStartContaining(const QDate &day);
QString fyLabelOf(const QDate &start); // 2026-27
QStringList fyMonthLabels(const QDate &start); // "Apr 2026" … "Mar 2027"
// Months of the year begun by `today`, the running month included: 0 before, 12 after.
int fyElapsed(const QDate &start, const QDate &today);

struct PlanHead {
  QString id, code, name, type; // type "income" or "expense"
  bool active = true;
};
using MonthPaise = std::array<qint64, 12>;

// The school's income and expense accounts, by code.
QList<PlanHead> planHeads(Db &db, const QString &school);
// Per account, what the books show month by month in the year: credits less debits for
// income, debits less credits for expense. Accounts without entries are absent.
QHash<QString, MonthPaise> monthlyActuals(Db &db, const QString &school, const QDate &fyStart);

// What the capital proposals completed between two days (both included) cost in the end.
qint64 capexCompletedCost(Db &db, const QString &school, const QDate &from, const QDate &to);

// The budget's plan of one year, or nothing when none is stored.
struct StoredBudget {
  QString id, status, approvedAt, notes;
  struct Line {
    QString accountId, note;
    MonthPaise months{};
  };
  QList<Line> lines;
};
std::optional<StoredBudget> storedBudget(Db &db, const QString &school, const QDate &fyStart);
// Replaces the year's plan (creating the budget as a draft); gives its id. Runs in the
// caller's transaction.
QString storeBudgetPlan(Db &db, const QString &school, const QDate &fyStart, const std::optional<QString> &notes,
                        const QList<StoredBudget::Line> &lines);

} // namespace kavrel::standin
