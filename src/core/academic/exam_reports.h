#pragma once
// Tables of the two exam reports: an exam's datesheet ("View Exam Schedule") and a section's
// result for one exam ("View All Exam Result").
#include "core/academic/exam_choices.h"
#include "core/values/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <optional>

namespace kavrel::academic {

// Columns, rows, title, note and summary facts, as the report screen shows them.
struct ExamTable {
  QStringList columns;
  QList<QStringList> rows; // a row may be shorter than the columns
  QString title;
  QString note;
  QList<QPair<QString, QString>> facts;
};

// "#", "Subject", "Date", "From", "To", "Room", "Max Marks", "Pass Marks", in paper order.
QList<QStringList> datesheetRows(const Json &papers);
// The schedule table of the chosen exam (nothing: the columns and no rows).
ExamTable examScheduleTable(const std::optional<ExamChoice> &choice, const Json &papers,
                            const QString &section);

ExamTable examResultTable(const Json &results, bool published, const QString &title);
// The result table of the chosen exam (nothing: an empty table).
ExamTable examResultReportTable(const std::optional<ExamChoice> &choice, const Json &results,
                                const QString &section);

// Filter values of both reports: `section` (a "Class · Section" label) and `exam` (a choice label).
using ExamReportFilters = QMap<QString, QString>;
// The labels the `exam` filter offers for a section label, in the server's order.
QCoro::Task<QStringList> examsOf(KavrelApi &api, QString sectionLabel);
// The section's choice labelled exactly as the `exam` value; nothing for no match.
QCoro::Task<std::optional<ExamChoice>> pickExam(KavrelApi &api, ExamReportFilters values);
// The papers or the results are read only once an exam is picked.
QCoro::Task<ExamTable> examScheduleReport(KavrelApi &api, ExamReportFilters values);
QCoro::Task<ExamTable> examResultReport(KavrelApi &api, ExamReportFilters values);

} // namespace kavrel::academic
