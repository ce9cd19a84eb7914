#pragma once
// Text builders of the staff's online-exam list and results view.
#include "core/values/json.h"

#include <QHash>
#include <QList>

namespace kavrel::academic {

// The list's CSV file ("online-exams.csv"): its columns and one row per exam.
QStringList onlineExamCsvColumns();
QList<QStringList> onlineExamCsvRows(const Json &exams, const QHash<QString, QString> &subjectNames);
QString onlineExamStatusLabel(const Json &status);
// "05 Mar 2025, 14:30" in local time; "Not scheduled" or "—".
QString fmtExamDateTime(const Json &value);
QStringList onlineResultColumns();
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
