#pragma once
// The year or semester rows of one class as the class details editor keeps them: texts as
// typed, the save body and the best-of check.
#include "core/values/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kavrel::academics {

struct ClassYearRow {
  QString yearNo;
  QString name;
  QString code;
  QString maxInternalExam;
  QString bestInternalCount;
  QString electiveSubjectCount;
  QString isEnabled = u"true"_s;

  static ClassYearRow fromJson(const Json &j);
  static ClassYearRow blank(int n);
  Json toJson() const;
};

// "Best-of count (4) can't exceed the number of internal exams (3)." for the first row at fault.
std::optional<QString> classDetailsProblem(const QList<ClassYearRow> &rows);
Json classDetailsBody(const QString &classId, const std::optional<QString> &yearId, const QList<ClassYearRow> &rows);
QString classYearRowCount(qsizetype n);

} // namespace kavrel::academics
