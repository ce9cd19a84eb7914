#pragma once
// One section's week as the rows of a CSV file and of a printed grid: plain builders over the
// slots and two name maps. They send nothing and keep nothing.
#include "core/values/export_text.h"
#include "core/values/json.h"
#include "features/print/pdf_element.h"

#include <QHash>
#include <vector>

namespace kavrel::timetable {

using NameMap = QHash<QString, QString>;

struct TableRows {
  QStringList header;
  ExportRows rows;
};

// The rows of a section's week, one rule for the grid, the print and the CSV: periods 1 up to
// the larger of 8 and the highest period number among the slots (at most 1000), and, when some
// slots have no period number (a school-wide break), a row 0 for them, placed by its start time
// among the others so the rows read in time order.
std::vector<int> timetablePeriods(const std::vector<Json> &slots);
// A slot's period number; 0 when it has none.
int timetablePeriodOf(const Json &slot);
// How a row is named: "3" for period 3; for row 0 the break's own label, else "Break", or "—"
// when its slots are no breaks.
QString timetableRowName(int period, const std::vector<Json> &slots);
// Hours and minutes: a time with seconds loses them; empty for none or "null".
QString timetableTime(const Json &value);

TableRows timetableCsv(const std::vector<Json> &slots, const NameMap &subjects, const NameMap &teachers);
TableRows timetablePrintGrid(const std::vector<Json> &slots, const NameMap &subjects, const NameMap &teachers);

// One landscape page per week: its title over its grid, as the shared table print lays it out.
struct PrintedWeek {
  QString title;
  TableRows grid;
};
std::vector<PdfSection> timetablePrintPages(const std::vector<PrintedWeek> &weeks);
// The title of a section's printed week.
QString timetablePrintTitle(const QString &sectionLabel);

} // namespace kavrel::timetable
