#pragma once
// The staff view of one student, a session at a time: session ranges, what falls in each,
// fee sums, exam groups, standings and the month-by-month attendance.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

struct SessionRange {
  QString label;
  QString from;
  QString to;
  bool current = false;
  QString key() const { return from + u'|' + to; }
  QString text() const;
  bool operator==(const SessionRange &) const = default;
};

struct ProfileSession {
  Json entry;
  SessionRange range;
  QString yearId() const;
  bool isCurrent() const;
};

struct FeeTotals {
  double billed = 0;
  double paid = 0;
  double outstanding = 0;
};

struct ExamGroup {
  QString key;
  QString exam;
  QString examType;
  std::optional<QString> date;
  std::vector<Json> rows;
  double obtained = 0;
  double maxMarks = 0;
  bool unpublished = false;
  std::optional<int> pct() const;
};

struct SubjectStanding {
  int pct = 0;
  QString subject;
};

struct AttendanceTotals {
  qint64 workingDays = 0;
  qint64 present = 0;
  qint64 late = 0;
  qint64 absent = 0;
  AttendanceTotals operator+(const AttendanceTotals &o) const;
  static AttendanceTotals fromJson(const Json &j);
};

struct MonthSlice {
  QString from;
  QString to;
  QString ym;
};

struct MonthResult {
  AttendanceTotals totals;
  QString ym;
};

struct SessionAttendance {
  QString since;
  std::vector<MonthResult> months; // newest first
  AttendanceTotals totals;
  std::optional<MonthResult> thisMonth() const;
  static SessionAttendance of(const QString &since, const std::vector<MonthResult> &inMonthOrder);
};

std::vector<ProfileSession> profileSessions(const std::vector<Json> &enrolments, const std::vector<Json> &years);
std::optional<ProfileSession> pickProfileSession(const std::vector<ProfileSession> &sessions, const QString &yearId);
SessionRange profileRange(const std::optional<ProfileSession> &session, const std::vector<Json> &years);
SessionRange sessionRange(const std::optional<Json> &year, bool current);
QString profileIsoDay(const QDateTime &at);

std::vector<Invoice> invoicesInSession(const std::vector<Invoice> &invoices, const SessionRange &range);
FeeTotals profileFeeTotals(const std::vector<Invoice> &invoices);
QString profileInvoiceStatus(const Invoice &invoice);

bool inSession(const QString &date, const SessionRange &range);
std::vector<Json> resultsInSession(const std::vector<Json> &rows, const SessionRange &range);
std::vector<Json> recordsInSession(const std::vector<Json> &rows, const SessionRange &range);

std::vector<ExamGroup> groupExams(const std::vector<Json> &rows);
std::vector<SubjectStanding> subjectStanding(const std::vector<Json> &rows);
std::optional<int> averageOf(const std::vector<Json> &rows);
// The results a family may see: all but those of an exam not yet published ("published" false).
// Every average of a child's marks, the office's and the family's, is taken over these.
std::vector<Json> publishedResults(const std::vector<Json> &rows);
QString sessionYearOf(const QString &date);

std::vector<MonthSlice> sessionMonths(const SessionRange &range);
std::optional<int> pctOf(double part, double whole);

std::vector<Json> customFieldsShown(const std::vector<Json> &definitions, const Json &values);
QString customFieldDisplay(const Json &definition, const Json &value);

} // namespace kavrel
