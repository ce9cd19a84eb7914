#pragma once
// The four class reports a teacher runs (class list, exam performance, attendance, assignment
// status) as plain tables of text, and the figures of the reports dashboard. The builders are
// pure; loadReport is the only part that reads the server.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ErpApi;
}

namespace kavrel::teacher {

// Built once, never changed; not the office's report table.
struct ReportTable {
  QStringList columns;
  QList<QStringList> rows;
  QString note;
  QString emptyText;
};

struct ReportKind {
  QString key, stem, title, description, icon;
};
// In the order the screen lists them.
const std::vector<ReportKind> &reportKinds();
const ReportKind &reportKind(const QString &key); // the class list for an unknown key

ReportTable rosterReport(const std::vector<StudentRecord> &students);
ReportTable assignmentsReport(const std::vector<Json> &homework);
ReportTable attendanceReport(const std::vector<StudentRecord> &students, const std::vector<Json> &marks,
                             const QString &sectionId, const QString &firstDay);
QList<QStringList> attendanceReportRows(const std::vector<StudentRecord> &students, const std::vector<Json> &marks);
// Throws when a result's `subjects` is present but not a list.
ReportTable performanceReport(const std::optional<Json> &exam, const std::vector<Json> &results);

// "2025-04-01" for any day from April 2025 to March 2026.
QString yearFirstDay(const QDate &today);

// Reads what one kind needs for one section; a failed read fails the call.
QCoro::Task<ReportTable> loadReport(ErpApi &erp, QString key, QString sectionId, QDate today);

// ---- dashboard ----

struct RiskGroup {
  QString personId;
  int pct = 0;
};
struct AttendanceFigures {
  std::optional<int> month;
  std::array<std::optional<int>, 7> week; // Monday first
  std::vector<RiskGroup> risk;            // under 75 % this month, at least 3 marks
};
// `mine` empty counts every section.
AttendanceFigures attendanceFigures(const std::vector<Json> &marks, const QSet<QString> &mine, const QDate &today);
// The first day the attendance read needs: this week's Monday or this month's first, the earlier.
QDate dashboardStart(const QDate &today);

// The latest three started exams of the mine set (or without a section), newest first.
std::vector<Json> latestExams(const std::vector<Json> &exams, const QSet<QString> &mine, const QDate &today);
// The rounded mean of the readable `percentage` values; nothing when none reads.
std::optional<int> averagePercent(const std::vector<Json> &results);
// Items set by the staff record, or every item without one.
int homeworkCount(const std::vector<Json> &homework, const std::optional<QString> &staffId);

// "12 rows", "1 row".
QString rowCountLine(int n);

} // namespace kavrel::teacher
