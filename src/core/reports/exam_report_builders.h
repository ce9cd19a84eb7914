#pragma once
// The two examination reports on the report page: the reads around the academic module's
// datesheet and result tables, and the loader of the "exam" filter.
#include "core/academic/exam_reports.h"
#include "core/reports/report_table.h"

namespace kavrel::reports {

ReportTable fromExamTable(academic::ExamTable table);

QCoro::Task<ReportTable> examScheduleReport(KavrelApi &api, FilterValues values);
QCoro::Task<ReportTable> examResultReport(KavrelApi &api, FilterValues values);
// The exam choices offered for a "Class · Section" label; none for a blank label.
QCoro::Task<QStringList> examsOf(KavrelApi &api, QString sectionLabel);

} // namespace kavrel::reports
