#pragma once
// The school's classes (in class order) and sections (by name), read once by a report screen;
// a list that cannot be read stays empty.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QStringList>
#include <functional>
#include <optional>

#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel {
class ErpApi;
}

namespace kavrel::attendance {

struct ClassSectionRef {
  std::vector<Json> classes;
  std::vector<Json> sections;

  QCoro::Task<void> load(ErpApi &erp);
  std::vector<Json> sectionsOf(const QString &classId) const;
  // The chosen section, or every section of the class when none is.
  QStringList sectionIds(const QString &classId, const std::optional<QString> &sectionId) const;
  QString className(const QString &id) const;
  QString sectionName(const QString &id) const;
  // The Class picker and, under it, the Section picker of the chosen class with "All sections"
  // (the empty id) first; a choice is handed on.
  QWidget *pickers(QWidget *parent, const std::optional<QString> &classId, const std::optional<QString> &sectionId,
                   std::function<void(QString)> onClass, std::function<void(QString)> onSection) const;
};

// The students of the sections, one read per section, all at once; joined in the order of the
// ids and sorted by name. The first failure is the caller's.
QCoro::Task<std::vector<StudentRecord>> studentsIn(ErpApi &erp, QStringList sectionIds);

// Those students and the students' marks from `from` to `to` (ISO days), read at once; both are
// waited for, and the first failure is the caller's.
struct ClassMarks {
  std::vector<StudentRecord> students;
  std::vector<Json> rows;
};
QCoro::Task<ClassMarks> classMarksBetween(ErpApi &erp, QStringList sectionIds, QString from, QString to);

} // namespace kavrel::attendance
