#pragma once
// The plain rules behind the teacher desk's screens: calendar extras, a month of the teacher's
// own attendance, day and month labels, payslip rows and file names, the notices the home
// shows and the attendance hub's tab for an address. No state, no requests, no raising for
// missing keys.
#include "core/academic/json_read.h"
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::teacher {

// The text form of map[key]; "" when the key is missing or null.
using academic::textAt;
// The value's text read as a number (integer or decimal); 0 when it does not read.
double numberOf(const Json &value);
double numberAt(const Json &map, const char *key);
// numberAt rounded halves away from zero.
qint64 amountAt(const Json &map, const char *key);

// ---- calendar ------------------------------------------------------------------------------
QString calendarDayKey(const Json &value);
std::vector<Json> calendarExams(const std::vector<std::vector<Json>> &lists, const QString &firstDay);
std::vector<Json> calendarExtras(const std::vector<Json> &exams, const QHash<QString, std::vector<Json>> &papers,
                                 const std::vector<Json> &meetings);
QString academicYearStart(const QDate &day);

// ---- own attendance ------------------------------------------------------------------------
struct StaffMonth {
  std::vector<Json> days;
  std::vector<Json> lateEarly;
  int present = 0;
  int late = 0;
  int absent = 0;
  int attended = 0;
};
// A reply whose `days` or `late_early` is there but not a list throws.
StaffMonth staffAttendanceMonth(const std::optional<Json> &reply, const QString &monthKey);
QString staffDayLabel(const QString &day);
QString monthKeyLabel(const QString &key);
QString monthKeyOf(const QDate &day);

// ---- payslips ------------------------------------------------------------------------------
struct PayslipItem {
  qint64 amount = 0;
  QString kind;
  QString label;
  bool operator==(const PayslipItem &) const = default;
};
std::vector<PayslipItem> payslipItems(const Json &payslip);
qint64 payslipGross(const Json &payslip);
std::vector<QStringList> payslipSheetRows(const Json &payslip, const QString &employee, const QString &school);
QString payslipFileName(const Json &payslip, const QString &extension);
QStringList payslipHistoryRow(const Json &payslip);
// "Days paid" text: "20 of 22", "20" without working days; nothing without paid days.
std::optional<QString> payslipDaysPaid(const Json &payslip);

// ---- notices -------------------------------------------------------------------------------
QHash<QString, QString> unreadNoticeNotifications(const std::vector<Json> &notifications);
bool noticeShowsToday(const std::optional<QString> &startsOn, const std::optional<QString> &endsOn,
                      const QString &today);
std::vector<Announcement> latestNotices(const std::vector<Announcement> &notices, const QString &today);

// ---- attendance hub ------------------------------------------------------------------------
struct AttendanceTab {
  const char *label;
  const char *href;
  const char *hint;
};
extern const AttendanceTab attendanceTabs[3];
int attendanceTabFor(const QString &href);

// ---- subjects ------------------------------------------------------------------------------
QSet<int> contextClassLevels(const std::optional<Json> &context);
struct SubjectRow {
  std::optional<qint64> chapters;
  QString classId;
  QString className;
  std::optional<QString> offering;
  QStringList sections;
  QString subject;
  QString subjectId;
};
std::vector<SubjectRow> mySubjectRows(const std::vector<Json> &assignments, const std::optional<Json> &context,
                                      const QHash<QString, qint64> &chapterCounts);

} // namespace kavrel::teacher
