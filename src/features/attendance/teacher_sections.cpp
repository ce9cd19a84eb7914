/*
 * Gathers the school's sections and works out which of them belong to the signed-in teacher.
 * loadTeacherSections() reads classes, sections and the staff record, then fills own from the
 * timetable, the teaching assignments and the class or assistant teacher posts. The methods of
 * TeacherSections only look things up in that filled result.
 */
#include "features/attendance/teacher_sections.h"

#include "core/api/erp_api.h"
#include "core/values/class_order.h"
#include "core/values/field_read.h"
#include "features/common/reads_together.h"

#include <QRegularExpression>

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

std::vector<Json> TeacherSections::dailyRegister() const {
  std::vector<Json> out;
  // Without a staff record there is no id to compare, and reading *staffId below would be
  // undefined.
  if (!staffId) return out;
  for (const Json &s : sections)
    if (fieldText(s, "class_teacher_id") == *staffId || fieldText(s, "assistant_teacher_id") == *staffId)
      out.push_back(s);
  return out;
}

QString TeacherSections::of(const QString &sectionId) const { return labels.value(sectionId); }

// A teacher with no sections of their own is offered the whole school. Otherwise the result keeps
// the class order of sections, since own is an unordered set.
std::vector<Json> TeacherSections::pickable() const {
  if (own.isEmpty()) return sections;
  std::vector<Json> out;
  for (const Json &s : sections)
    if (own.contains(fieldText(s, "id"))) out.push_back(s);
  return out;
}

// White space must follow "class", so "Classic" stays whole. With no section name, "Class 5" gives
// "5" without a dash.
QString shortSectionLabel(const QString &className, const QString &sectionName) {
  static const QRegularExpression lead(u"^class\\s"_s, QRegularExpression::CaseInsensitiveOption);
  QString cls = className;
  cls.remove(lead);
  QStringList parts;
  if (!cls.isEmpty()) parts << cls;
  if (!sectionName.isEmpty()) parts << sectionName;
  return parts.join(u'-');
}

namespace {
template <typename T> QCoro::Task<std::vector<Json>> orEmpty(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return std::vector<Json>{};
  }
}
} // namespace

QCoro::Task<TeacherSections> loadTeacherSections(ErpApi &erp) {
  // All three reads are started before the first wait, so they overlap. A failure is rethrown only
  // after each has been awaited.
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  auto staffRead = erp.myStaffRecord();
  std::exception_ptr failure;
  const std::vector<Json> classes = co_await settle(std::move(classesRead), failure);
  const std::vector<Json> sections = co_await settle(std::move(sectionsRead), failure);
  const std::optional<StaffRecord> me = co_await settle(std::move(staffRead), failure);
  if (failure) std::rethrow_exception(failure);

  TeacherSections out;
  out.sections = inClassOrder(sections, classes);
  QHash<QString, QString> classNames;
  for (const Json &c : classes) classNames.insert(fieldText(c, "id"), fieldText(c, "name"));
  for (const Json &s : out.sections)
    out.labels.insert(fieldText(s, "id"), shortSectionLabel(classNames.value(fieldText(s, "class_id")), fieldText(s, "name")));
  // Sections and labels are complete here; own stays empty, so pickable() offers every section.
  if (!me) co_return out;
  out.staffId = me->id;
  auto timetableRead = orEmpty(erp.timetable(me->id));
  auto assignmentsRead = orEmpty(erp.myTeachingAssignments());
  const std::vector<Json> timetable = co_await std::move(timetableRead);
  const std::vector<Json> assignments = co_await std::move(assignmentsRead);
  for (const Json &row : timetable)
    if (const QString id = fieldText(row, "section_id"); !id.isEmpty()) out.own.insert(id);
  for (const Json &row : assignments)
    if (const QString id = fieldText(row, "section_id"); !id.isEmpty()) out.own.insert(id);
  // dailyRegister() reads out.sections and out.staffId, so both must be set by now.
  for (const Json &s : out.dailyRegister()) out.own.insert(fieldText(s, "id"));
  out.timetable = timetable;
  out.assignments = assignments;
  co_return out;
}

} // namespace kavrel::attendance
