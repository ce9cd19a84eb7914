#pragma once
// Checks, completions and list values of the finance record modules: accounts, heads,
// transfers, income and expense vouchers, late-fee rules and class fee types. Validations
// return the first problem as a sentence, or nothing; "editing" is the row being edited as
// stored ({id, data}), none when a row is added.
#include "core/finance/kpi_tile.h"

#include <QHash>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

class FinanceBook;

// Finance accounts ("fin-account").
std::optional<QString> financeAccountValidate(const Json &values, const std::vector<Json> &rows,
                                              const std::optional<Json> &editing);
// The name trimmed; the start date kept from the stored row, else today.
Json financeAccountPrepare(const Json &values, const std::optional<Json> &storedData);
// Row id -> {liveBalance}: each account's balance to the rupee.
Json accountBalanceValues(const std::vector<Json> &rows, const FinanceBook &book);
QCoro::Task<Json> financeAccountEnrich(ApiClient &client, std::vector<Json> rows);

// Finance heads ("fin-head"); an income and an expense head may share a name.
std::optional<QString> financeHeadValidate(const Json &values, const std::vector<Json> &rows,
                                           const std::optional<Json> &editing);

// Balance transfers ("fin-transfer"): the checks that need no read, then the ones after the
// from-account's balance is known; the task runs both with the book read past the cache.
std::optional<QString> transferFormProblem(const Json &values);
std::optional<QString> transferFundsProblem(const Json &values, const std::optional<Json> &editing,
                                            const FinanceBook &book);
QCoro::Task<std::optional<QString>> financeTransferValidate(ApiClient &client, Json values,
                                                            std::optional<Json> editing);

// Income and expense vouchers.
std::optional<QString> financeVoucherValidate(const Json &values);

// The finance-heads set-up list: row id -> {actual} of this financial year.
Json headActualValues(const std::vector<Json> &rows, const FinanceBook &book);
QCoro::Task<Json> financeHeadActualEnrich(ApiClient &client, std::vector<Json> rows);
const std::vector<KpiTile> &kFinanceHeadKpis();

// Late-fee rules ("pay-late-fee-rule").
std::optional<QString> lateFeeRuleValidate(const Json &values);
QString lateFeeCharge(const Json &data);
// Row id -> {charge}.
Json lateFeeRuleEnrich(const std::vector<Json> &rows);

// Class fee types: the refusal when class fees still use the type (usage by lower-cased name).
std::optional<QString> classFeeTypeInUse(const Json &storedData, const QHash<QString, int> &usage);
// Reads the fee items (GET "/api/payments/fee-items?limit=100") and counts their class fees.
QCoro::Task<std::optional<QString>> classFeeTypeDeleteGuard(ApiClient &client, Json storedData);

} // namespace kavrel::finance
