#pragma once
// Tables of the two exam reports: an exam's datesheet ("View Exam Schedule") and a section's
// result for one exam ("View All Exam Result").
#include "core/academic/exam_choices.h"
#include "core/json.h"

#include <QList>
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

} // namespace kavrel::academic
