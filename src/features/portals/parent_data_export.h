#pragma once
// A copy of what the portal holds about a guardian: the account, the school's record, the
// linked children and the stored preferences, as one three-column table saved as CSV or printed.
#include "core/values/json.h"
#include "features/portals/parent_data.h"

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::portals {

using MyDataRow = QStringList; // section, field, value

// `children` are pairs of (line, name).
std::vector<MyDataRow> myDataRows(const std::optional<Json> &account, const std::vector<std::pair<QString, QString>> &children,
                                  const std::optional<Json> &guardian, const Json &settings);
// Byte-order mark, CR LF between lines, a field quoted only for a quote, a comma or a line feed.
QString myDataCsv(const std::vector<MyDataRow> &rows);
// A value fit to print: control characters become blanks.
QString printableValue(const QString &text);
// "kavrel-my-data-2025-03-05.csv", cleaned of anything a folder would not keep.
QString myDataFileName(const QString &date);

// Gathers the data and saves it (spreadsheet) or prints it; reports to the user itself.
QCoro::Task<void> exportParentData(QWidget *screen, bool spreadsheet, std::vector<ChildInfo> children);

} // namespace kavrel::portals
