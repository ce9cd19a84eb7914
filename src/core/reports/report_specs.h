#pragma once
// The 21 built-in reports, keyed by the module href that opens them, and the names of their
// export files.
#include "core/reports/report_table.h"

#include <vector>

namespace kavrel::reports {

// In the order of the report table.
const std::vector<ReportSpec> &reportSpecs();
// The report opened by an href; nothing when the href is not a built-in report.
const ReportSpec *reportSpecFor(const QString &href);

// "<school slug>-<file slug>-<from>_<to>": the school slug and each date only when set.
QString reportFileStem(const QString &schoolSlug, const ReportSpec &spec, const FilterValues &values);
// The stem and ".<extension>", cleaned of path separators and control characters (the slug
// comes from the server).
QString reportFileName(const QString &schoolSlug, const ReportSpec &spec, const FilterValues &values,
                       const QString &extension);

} // namespace kavrel::reports
