#pragma once
#include <QHash>
// The small callbacks the document-list consoles name: figures, bars, filter tests, row
// preparation and the subjects CSV. All pure.
#include "core/records/doc_list.h"

namespace kavrel {

std::vector<DocKpi> customFieldKpis(const std::vector<DocRows> &tabs);
std::vector<DocKpi> certificateKpis(const std::vector<DocRows> &tabs);
std::vector<DocKpi> notificationKpis(const std::vector<DocRows> &tabs);
std::vector<DocKpi> subjectKpis(const std::vector<DocRows> &tabs);
std::vector<DocKpi> hrKpis(const std::vector<DocRows> &tabs);
std::vector<DocBar> subjectCategories(const std::vector<DocRows> &tabs);
std::vector<DocBar> hrStaffByDepartment(const std::vector<DocRows> &tabs);

bool activeStatusMatch(const Json &row, const QString &choice);
bool notificationStatusMatch(const Json &row, const QString &choice);
bool subjectInClass(const Json &row, const QString &choice);

Json feeHeadPrepare(const Json &row);
// Fee heads: `mandatory` anything but false counts as mandatory; the four figures of the tab.
bool feeHeadMandatory(const Json &head);
qint64 feeAnnualPerStudent(const DocRows &rows, const Json &document);
// A head's amount a year per student, less its discount (head name -> percent), rounded.
qint64 feeHeadAnnual(const Json &head, const QHash<QString, double> &discounts);
std::vector<DocFigure> feeHeadFigures();
Json feePlanPrepare(const Json &row);
Json dashboardRowPrepare(const Json &row);
Json libraryBookPrepare(const Json &row);
Json leaveTypePrepare(const Json &row);
Json notificationTemplatePrepare(const Json &row);

QStringList subjectCsvRow(const Json &row);
DocRows parseSubjectsCsv(const QString &text, const DocRows &rows);
bool subjectCsvHeader(const QString &line);

namespace doc_callbacks {
// A whole number from a number (its whole part) or trimmed text; `fallback` otherwise.
qint64 wholeOf(const std::optional<Json> &value, qint64 fallback = 0);
} // namespace doc_callbacks

} // namespace kavrel
