/*
 * Adapts the academic module's examination tables to the report page: two coroutines await the
 * module's table and pass it through fromExamTable, while the exam choices are forwarded as they
 * come.
 */
#include "core/reports/exam_report_builders.h"

namespace kavrel::reports {

// Takes the table by value so that its strings and rows can be moved out; totalRow is left at its
// default.
ReportTable fromExamTable(academic::ExamTable table) {
  ReportTable t;
  t.columns = std::move(table.columns);
  t.rows = std::move(table.rows);
  t.title = std::move(table.title);
  t.note = std::move(table.note);
  t.facts = std::move(table.facts);
  return t;
}

// The academic module builds both tables; the report page only changes their shape.
QCoro::Task<ReportTable> examScheduleReport(KavrelApi &api, FilterValues values) {
  co_return fromExamTable(co_await academic::examScheduleReport(api, std::move(values)));
}

QCoro::Task<ReportTable> examResultReport(KavrelApi &api, FilterValues values) {
  co_return fromExamTable(co_await academic::examResultReport(api, std::move(values)));
}

QCoro::Task<QStringList> examsOf(KavrelApi &api, QString sectionLabel) {
  co_return co_await academic::examsOf(api, std::move(sectionLabel));
}

} // namespace kavrel::reports
