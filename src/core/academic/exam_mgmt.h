#pragma once
// Text builders and checks of the formal-exam screens: labels, paper order, exam facts and CSV
// rows, date texts and the date checks run before an exam or a datesheet is saved.
#include "core/values/json.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <optional>

namespace kavrel::academic {

using Facts = QList<QPair<QString, QString>>;
using StaffNames = QHash<QString, QString>; // staff id -> full name

// Code -> label; an unknown code shows as itself, a missing one as empty.
QString examTypeLabel(const Json &code);
QString marksStatusLabel(const Json &code);
QString resultStatusLabel(const Json &code);

// Papers by date then start time, undated ones last; the input is not changed.
Json sortPapers(const Json &papers);

// "09:30" -> "9:30 AM"; "—" for anything that is not hour:minute.
QString fmtClock(const QString &value);
QString fmtClock(const Json &value);

QString fmtExamDate(const QString &text);     // "05 Mar 2025", empty when unreadable
QString fmtManageExamDate(const Json &value); // "05 Mar, 2025", "—" when unreadable
QString fmtExamRange(const Json &start, const Json &end);

Facts examDetailFacts(const Json &exam, const StaffNames &staff);

// The exam list's CSV file ("exam-results.csv"): its columns and one row per exam.
QStringList examsCsvColumns();
QList<QStringList> examsCsvRows(const Json &exams, const QString &className, const StaffNames &staff);

// Dates are "yyyy-MM-dd" texts; today is the school's today.
std::optional<QString> examDatesProblem(const QString &start, const QString &end, const QString &today);
std::optional<QString> paperDateProblem(const QString &date, const QString &loadedDate, const QString &today,
                                        const QString &subjectName);

} // namespace kavrel::academic
