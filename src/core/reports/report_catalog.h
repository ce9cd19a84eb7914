#pragma once
// The rules of the server's report catalogue screen: the filters each key stands for, the
// filter values sent, the cells and file names of a generated report, and the lines of its
// schedules and activity.
#include "core/values/json.h"

#include <QMap>
#include <QStringList>

namespace kavrel::reports {

enum class CatalogFilterKind { text, select, date };

struct CatalogFilter {
  QString key;
  QString label;
  CatalogFilterKind kind = CatalogFilterKind::text;
  QStringList options; // select only; "" is shown as "All"
};

// The known filter keys; any other key is a text filter labelled with the key itself.
CatalogFilter catalogFilter(const QString &key);

// Every value trimmed, the keys whose trimmed value is empty left out.
QMap<QString, QString> cleanReportFilters(const QMap<QString, QString> &values);
Json filtersJson(const QMap<QString, QString> &values);

// The base of export file names: runs of anything but ASCII letters, digits, "_", "." and "-"
// become one "_", with none at either end; "report" when nothing is left.
QString reportFileBase(const QString &title);

// A generated cell as the service sent it: nothing is empty, a whole number has no decimals,
// anything else (a day, a code, a sentence) is its text unchanged.
QString catalogCell(const Json &value);

// A timestamp's day as the side lists write it: "2026-04-01T06:00:00Z" -> "2026-04-01".
QString shownDate(const QString &timestamp);

// A schedule's second line: report, frequency, next run, last run with its status, status, as
// the schedule names them ("fee_receipts · weekly · next 2026-05-01 · active").
QString scheduleLine(const Json &schedule);
// Whether the schedules card offers to delete a schedule: the principal removes any, everyone
// else the ones it saved.
bool removesSchedule(const Json &schedule, const std::optional<QString> &role, const QString &userId);
// The action of an audit entry without its first "report.".
QString auditBadge(const QString &action);

// The addresses of a comma list, trimmed, empty ones left out, in the order typed.
QStringList recipientsOf(const QString &text);

// "daily" → "Daily".
QString frequencyLabel(const QString &value);

} // namespace kavrel::reports
