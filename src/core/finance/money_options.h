#pragma once
// Option lists for the form fields of the money and stock record modules.
#include "core/values/json.h"

#include <QStringList>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

class FinanceBook;

// "feeTypes", "incomeHeads", "expenseHeads", "taxRules", "invCategories", "invParentCategories",
// "invProducts" and "live:finAccountBalances"; any other name gives an empty list without a read.
QCoro::Task<QStringList> moneyOptions(ApiClient &client, QString source);

// Enabled "fin-head" names of the kind, then that kind's fixed defaults not yet listed.
QStringList headOptions(const std::vector<Json> &rows, bool income);
// "<name> (<rate>%)" per tax rule that is not "Inactive".
QStringList taxRuleOptions(const std::vector<Json> &rows);
QString taxRuleOption(const QString &name, double rate);
// Enabled category names, each once.
QStringList categoryOptions(const std::vector<Json> &rows);
QStringList parentCategoryOptions(const QStringList &categories);
// Enabled product names, repeats kept.
QStringList productOptions(const std::vector<Json> &rows);
// "<account> · <balance to the rupee>" per account name of the book.
QStringList accountBalanceOptions(const FinanceBook &book);

} // namespace kavrel::finance
