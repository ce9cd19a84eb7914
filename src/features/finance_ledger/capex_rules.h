#pragma once
// What the capital expenditure screen and its three forms share: the category and funding
// tables, the life cycle's tones and actions, month names and keys, the forms' checks and
// bodies, their closing sentences, and the spreadsheet.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kavrel::finance_ledger {

using CapexChoice = QPair<QString, QString>; // key, label
const QList<CapexChoice> &capexCategories();
const QList<CapexChoice> &capexFundings();
const QList<CapexChoice> &capexPriorities();
// The status filter's values, "" (all) first.
const QStringList &capexFilters();
// A key's label; the key itself when it is not in the table.
QString capexCategoryLabel(const QString &key);
QString capexFundingLabel(const QString &key);
// The label, or nothing for a key outside the table.
QString capexLabelOrEmpty(const QList<CapexChoice> &table, const QString &key);

// The first UTF-16 unit in upper case, the rest as it is.
QString capexCap(const QString &text);
// A month key as "Jul 2025"; "—" when it is too short or not a date.
QString capexMonthName(const Json &value);
struct CapexTone {
  Argb text, fill;
};
CapexTone capexStatusTone(const QString &status);
Argb capexPriorityColour(const QString &priority);

// The buttons a proposal's tile offers for its status, by their labels.
QStringList capexActions(const QString &status);
// The twelve month keys of the financial year that begins in the year of `yr`.
QStringList capexMonths(const QString &yr);
// A bar's share of the first row's amount (1 when that is 0), within 0 to 1.
double capexBarShare(const Json &amount, const Json &firstAmount);

// A typed amount read as a number; nothing for an empty or unreadable text.
std::optional<double> capexAmount(const QString &text);
// The proposal form's save condition.
bool capexFormOk(const QString &title, const QString &cost);
struct CapexFormFields {
  QString year, title, category, department, priority, cost, month, funding, justification;
};
Json capexFormBody(const CapexFormFields &f);
// The completion form's save condition (always true when marking as ordered).
bool capexProgressOk(bool done, const QString &actualCost);
Json capexProgressBody(const QString &status, const QString &vendor, bool done, const QString &actualCost, const QString &completedOn);
bool capexNoteEnough(const QString &note); // to reject or defer
Json capexDecideBody(const QString &decision, const QString &note);

QString capexFormDone(const Json &reply, bool created);
QString capexDecideDone(const Json &reply);
QString capexProgressDone(const Json &reply);

QStringList capexExportHeader();
QList<QStringList> capexExportRows(const std::vector<Json> &shown);

} // namespace kavrel::finance_ledger
