#pragma once
// The income and expense heads ("fin-head" records): the default set, the pasted CSV import,
// the CSV export and the duplicate check of a new head.
#include "core/values/json.h"

#include <QStringList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

// The ten default heads ({type, name, code, description, enabled}), in order.
const std::vector<Json> &defaultFinanceHeads();
// The defaults that no stored head ({id, data}) matches by type and by name (trimmed, any case).
std::vector<Json> defaultHeadsMissing(const std::vector<Json> &rows);
// Reads every stored head past the cache, POSTs the missing defaults one after another and
// returns how many were added.
QCoro::Task<int> seedDefaultHeads(ApiClient &client);
QString seedMessage(int added);

// Lines of "type, name, code, description…"; a header line is dropped.
std::vector<Json> parseFinanceHeadsCsv(const QString &text);
// POSTs every parsed head in order; returns how many.
QCoro::Task<int> importFinanceHeads(ApiClient &client, QString text);
QString importMessage(int count);

struct CsvSheet {
  QStringList header;
  std::vector<QStringList> rows;
};
inline const QString kFinanceHeadsCsvName = u"finance-heads.csv"_s;
// Nothing when there are no rows ("Nothing to export").
std::optional<CsvSheet> financeHeadsExport(const std::vector<Json> &rows);

// The refusal of a new head whose name and type an existing head already has, or nothing.
std::optional<QString> duplicateHeadProblem(const Json &values, const std::vector<Json> &rows);

} // namespace kavrel::finance
