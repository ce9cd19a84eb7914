#pragma once
// What a report produces and how a built-in report is defined: its filters, its builder and
// the options of its page.
#include "core/values/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class KavrelApi;
}

namespace kavrel::reports {

using Row = QStringList;
using Rows = QList<QStringList>;

// Filter key to value; a filter never set has no entry.
using FilterValues = QMap<QString, QString>;

// The value of a filter, the empty text when it was never set.
inline QString valueOf(const FilterValues &values, const QString &key) { return values.value(key); }

struct ReportTable {
  QStringList columns;
  Rows rows;                           // a row may be shorter than the columns
  std::optional<QStringList> totalRow; // shown after the rows, not counted among them
  QString title;                       // empty: the page shows the report's title
  QString note;
  QList<QPair<QString, QString>> facts;
};

struct ReportFilter {
  QString key;
  QString label;
  // "text", "date", "month", "check", "fixed", or an option source of the forms engine.
  QString source;
  QString hint;
  QStringList options;
  bool required = false;
  std::optional<QString> dependsOn;
  std::function<QCoro::Task<QStringList>(KavrelApi &, QString)> loader;
  std::optional<QString> initial;
};

using RowBuilder = std::function<QCoro::Task<Rows>(KavrelApi &, FilterValues)>;
using TableBuilder = std::function<QCoro::Task<ReportTable>(KavrelApi &, FilterValues)>;

struct ReportSpec {
  QString href;
  QString title;
  QString blurb;
  QString fileSlug;
  QString emptyText;
  QList<ReportFilter> filters;
  QStringList columns; // of the row builder's rows; empty with a table builder
  RowBuilder rowBuilder;
  TableBuilder tableBuilder;
  QString sheetName = u"Report"_s;
  std::function<QStringList(const Row &)> printRecord;
  std::function<std::optional<QString>(const FilterValues &)> check;
  bool runOnOpen = false;

  // The table builder's table unchanged, else the row builder's rows under the report's columns.
  QCoro::Task<ReportTable> produce(KavrelApi &api, FilterValues values) const;
};

} // namespace kavrel::reports
