#pragma once
// The plan editor's arithmetic, apart from its fields: month texts and their sum, a yearly
// figure spread over twelve months, unsaved changes against the loaded reply, the bodies and
// queries it sends and what it makes of the suggestions.
#include "core/values/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kavrel::finance_ledger {

// "" for 0, a whole number's digits, else the number's usual decimal text.
QString planFmt(double v);
// A month's text read as a number (trimmed); 0 when it is not one.
double planMonthValue(const QString &text);
double planSum(const QStringList &months);
// The twelve months as numbers; whole ones stay whole.
Json planValues(const QStringList &months);
// The twelve month texts a row starts with, from a line's amounts (extra ones are ignored).
QStringList planMonthTexts(const Json &amounts);
// A yearly figure divided into twelve whole months that add up to it (month 12 takes the
// remainder); each given as its month text.
QStringList planSpread(const QString &yearText);

struct PlanRowData {
  QString accountId;
  QStringList months; // twelve texts
  QString note;
};
// One row per loaded line, in reply order.
QList<PlanRowData> planRowsFromLines(const Json &reply);
// Whether the plan differs from the reply it was loaded from.
bool planDirty(const QString &notes, const QList<PlanRowData> &rows, const Json &reply);
// The body of the save.
Json planSaveBody(const Json &reply, const QString &notes, const QList<PlanRowData> &rows);
// The increase field's value as the query carries it; 0 when it is not a number.
Json planUplift(const QString &text);

// Rows built from the suggestions of accounts the editor knows; `count` gets the number of
// suggestions the reply held.
QList<PlanRowData> planRowsFromSuggestions(const Json &reply, const QStringList &knownAccounts, int &count);

// Month fields of an open row: 6 a line above 520 wide, else 3, 8 apart.
struct MonthGrid {
  int perLine;
  int fieldWidth;
};
MonthGrid planMonthGrid(int width);
// Month i's label: the first three characters of the reply's label, else its number.
QString planMonthLabel(const Json &reply, int i);

} // namespace kavrel::finance_ledger
