#pragma once
// Text builders of the staff's online-exam list and results view.
#include "core/json.h"

#include <QHash>
#include <QList>

namespace kavrel::academic {

// "Title", "Subject", "Type", "Scheduled", "Duration (min)", "Total Marks", "Pass Marks",
// "Questions", "Participants", "Status".
QList<QStringList> onlineExamCsvRows(const Json &exams, const QHash<QString, QString> &subjectNames);
QString onlineExamStatusLabel(const Json &status);
// "05 Mar 2025, 14:30" in local time; "Not scheduled" or "—".
QString fmtExamDateTime(const Json &value);
// "Roll", "Student", "Score", "Status", "Result".
QStringList onlineResultRow(const Json &attempt);

struct OnlineResultTally {
  int submitted = 0;
  int passed = 0;
  int failed = 0;
};
OnlineResultTally onlineResultTally(const Json &attempts);

struct StatusMove {
  QString label;
  QString status;
};
QList<StatusMove> onlineExamStatusMoves(const QString &status);

} // namespace kavrel::academic
