#pragma once
// A datesheet carries each subject of the class once. Subjects are told apart by their
// normalised name, not by id.
#include "core/values/json.h"

#include <QHash>
#include <QList>
#include <optional>

namespace kavrel::academic {

// One datesheet row on which a subject is chosen.
struct DatesheetEntry {
  QString subjectId;
  QString name; // the subject name stored on the paper
};

QString normSubjectName(const QString &name);
QHash<QString, QString> subjectNamesById(const Json &subjects);
int datesheetSubjectCap(const Json &subjects);
QString paperSubjectName(const DatesheetEntry &entry, const QHash<QString, QString> &namesById);
// The subjects the row at `index` may choose (-1 for a new row).
Json freeSubjectsFor(const Json &subjects, const QList<DatesheetEntry> &entries, int index);
std::optional<QString> addPaperProblem(const Json &subjects, const QList<DatesheetEntry> &entries, int cap);
std::optional<QString> datesheetProblem(const QList<DatesheetEntry> &entries, const Json &subjects, int cap);

} // namespace kavrel::academic
