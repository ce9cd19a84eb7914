#pragma once
// The school's sections as a teacher's attendance screens see them: in class order, with short
// labels, and the signed-in teacher's own ones.
#include "core/values/json.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ErpApi;
}

namespace kavrel::attendance {

struct TeacherSections {
  std::vector<Json> sections;    // class order
  QHash<QString, QString> labels; // section id -> "5-A"
  QSet<QString> own;             // taught, or led as class or assistant teacher
  std::optional<QString> staffId;
  // what the teaching sets were read from (empty without a staff record)
  std::vector<Json> timetable;
  std::vector<Json> assignments;

  // The sections whose register the signed-in teacher keeps (class or assistant teacher).
  std::vector<Json> dailyRegister() const;
  QString of(const QString &sectionId) const;
  std::vector<Json> pickable() const;
};

// "Class 5", "A" -> "5-A": a leading "class " dropped (any case), empty parts left out.
QString shortSectionLabel(const QString &className, const QString &sectionName);

// Classes, sections and the staff record together; then, with a staff record, the timetable
// and teaching assignments (each failure of these two is an empty list).
QCoro::Task<TeacherSections> loadTeacherSections(ErpApi &erp);

} // namespace kavrel::attendance
