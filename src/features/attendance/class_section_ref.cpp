/*
 * Reads the class and section lists, looks ids and names up in them, and builds the two pickers a
 * report is chosen with. The lookups and pickers go only by the two stored lists, so load() has to
 * finish before they are of use. A choice becomes section ids through sectionIds(), and such ids
 * are what studentsIn() and classMarksBetween() take; these two keep no state and ask the server
 * on every call.
 */
#include "features/attendance/class_section_ref.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/values/class_order.h"
#include "core/values/field_read.h"
#include "features/common/reads_together.h"
#include "features/common/kv_picker.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kavrel::attendance {

// This object and `erp` must both outlive the task, since they are used again after each wait.
QCoro::Task<void> ClassSectionRef::load(ErpApi &erp) {
  using List = std::vector<Json>;
  // named: GCC 12 destroys a temporary in a co_await twice
  auto classesRead = tryLoad<List>([&erp] { return erp.classes(); });
  const std::optional<List> c = co_await std::move(classesRead);
  // Started only once the class read is over; a class read that failed does not stop it.
  auto sectionsRead = tryLoad<List>([&erp] { return erp.sections(); });
  const std::optional<List> s = co_await std::move(sectionsRead);
  // Each load replaces both lists, so a failed read also drops what an earlier load had stored.
  classes = c ? classesInOrder(*c) : List{};
  sections = s.value_or(List{});
  // Stable, so sections of the same name, such as "A" in two classes, keep the server's order; by
  // case, "B" comes before "a".
  std::stable_sort(sections.begin(), sections.end(), [](const Json &a, const Json &b) {
    return QString::compare(fieldText(a, "name"), fieldText(b, "name"), Qt::CaseSensitive) < 0;
  });
}

std::vector<Json> ClassSectionRef::sectionsOf(const QString &classId) const {
  std::vector<Json> out;
  for (const Json &s : sections)
    if (fieldText(s, "class_id") == classId) out.push_back(s);
  return out;
}

// A section that is set is used unchecked, even an empty id. "All sections" in the picker has the
// id "", so the caller must turn that into nullopt to get the whole class.
QStringList ClassSectionRef::sectionIds(const QString &classId, const std::optional<QString> &sectionId) const {
  if (sectionId) return {*sectionId};
  QStringList ids;
  for (const Json &s : sectionsOf(classId)) ids << fieldText(s, "id");
  return ids;
}

namespace {
// The first match wins; an unknown id gives an empty string, not an error.
QString nameIn(const std::vector<Json> &rows, const QString &id) {
  for (const Json &r : rows)
    if (fieldText(r, "id") == id) return fieldText(r, "name");
  return {};
}
} // namespace

QString ClassSectionRef::className(const QString &id) const { return nameIn(classes, id); }
QString ClassSectionRef::sectionName(const QString &id) const { return nameIn(sections, id); }

QCoro::Task<std::vector<StudentRecord>> studentsIn(ErpApi &erp, QStringList sectionIds) {
  std::vector<QCoro::Task<std::vector<StudentRecord>>> reads;
  for (const QString &id : sectionIds) reads.push_back(erp.allStudents(id));
  std::vector<StudentRecord> out;
  for (auto &part : co_await allOf(std::move(reads))) out.insert(out.end(), part.begin(), part.end());
  // Students of the same name stay in the order of their sections.
  std::stable_sort(out.begin(), out.end(), [](const StudentRecord &a, const StudentRecord &b) {
    return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
  });
  co_return out;
}

// Both reads are started before either is waited for, so they overlap.
QCoro::Task<ClassMarks> classMarksBetween(ErpApi &erp, QStringList sectionIds, QString from, QString to) {
  auto studentsRead = studentsIn(erp, std::move(sectionIds));
  auto rangeRead = erp.attendanceRange(from, to, u"student"_s);
  std::exception_ptr failure;
  ClassMarks out;
  // settle() notes an error in `failure` instead of throwing here, so the second read is still
  // waited for before the rethrow.
  out.students = co_await settle(std::move(studentsRead), failure);
  out.rows = co_await settle(std::move(rangeRead), failure);
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

QWidget *ClassSectionRef::pickers(QWidget *parent, const std::optional<QString> &classId,
                                  const std::optional<QString> &sectionId, std::function<void(QString)> onClass,
                                  std::function<void(QString)> onSection) const {
  auto *box = new QWidget(parent);
  auto *line = new QVBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  std::vector<Choice> classChoices;
  for (const Json &c : classes) classChoices.push_back({fieldText(c, "id"), fieldText(c, "name")});
  auto *cls = new KvPicker({.label = u"Class"_s,
                            .value = classId,
                            .choices = classChoices,
                            .onChanged = std::move(onClass),
                            .hint = u"Select class…"_s},
                           box);
  cls->setObjectName(u"classPicker"_s);
  line->addWidget(cls);
  std::vector<Choice> sectionChoices{{QString(), u"All sections"_s}};
  // With no class chosen, "All sections" is the only choice.
  if (classId)
    for (const Json &s : sectionsOf(*classId)) sectionChoices.push_back({fieldText(s, "id"), fieldText(s, "name")});
  auto *sec = new KvPicker({.label = u"Section"_s,
                            .value = sectionId.value_or(QString()),
                            .choices = sectionChoices,
                            .onChanged = std::move(onSection),
                            .hint = u"Select…"_s},
                           box);
  sec->setObjectName(u"sectionPicker"_s);
  line->addWidget(sec);
  return box;
}

} // namespace kavrel::attendance
