/*
 * Joins class, section, timetable and assignment rows into one TeacherSections value and answers
 * questions from it. loadTeacherSections does the reading and hands the results to
 * buildTeacherSections, which joins them without I/O; loadMyStudents then needs that value to know
 * which sections to read. Ids are compared as the texts idText gives, where an empty text stands
 * for no id.
 */
#include "features/teacher/teacher_data.h"

#include "core/api/erp_api.h"
#include "core/values/class_order.h"
#include "core/values/month_names.h"
#include "features/common/reads_together.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavrel::teacher {

QString idText(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return textOf(*it);
}

QString TeacherSections::of(const Json &sectionId) const {
  if (sectionId.is_null()) return {};
  return labels.value(textOf(sectionId));
}

// Filtering sections instead of listing taughtIds keeps the class order and drops taught ids that
// name no section of the school.
std::vector<Json> TeacherSections::pickable() const {
  if (taughtIds.isEmpty()) return sections;
  std::vector<Json> out;
  for (const Json &s : sections)
    if (taughtIds.contains(idText(s, "id"))) out.push_back(s);
  return out;
}

// Unlike pickable this has no fallback: a teacher who leads no section gets an empty list.
std::vector<Json> TeacherSections::dailyRegister() const {
  std::vector<Json> out;
  for (const Json &s : sections)
    if (classTeacherIds.contains(idText(s, "id"))) out.push_back(s);
  return out;
}

QString sectionShortLabel(const Json &section, const QHash<QString, QString> &classNames) {
  // White space must follow the word, so "CLASS 5" becomes "5" while a name such as "Classical"
  // stays whole.
  static const QRegularExpression leadingClass(u"^class\\s+"_s, QRegularExpression::CaseInsensitiveOption);
  QString cls = classNames.value(idText(section, "class_id"));
  cls.remove(leadingClass);
  const QString name = idText(section, "name");
  QStringList parts;
  if (!cls.isEmpty()) parts << cls;
  if (!name.isEmpty()) parts << name;
  return parts.join(u'-');
}

QString examForLabel(const Json &exam, const TeacherSections &sections) {
  if (const QString section = sections.of(idText(exam, "section_id")); !section.isEmpty()) return section;
  return sections.classNames.value(idText(exam, "class_id"));
}

QSet<QString> examSubjectsTaught(const Json &exam, const TeacherSections &sections) {
  const QString section = idText(exam, "section_id"), cls = idText(exam, "class_id");
  QSet<QString> inScope;
  // A named section is the whole scope, taught or not. Otherwise, for a class with sections A, B
  // and C of which A and C are taught, the scope is A and C.
  if (!section.isEmpty()) inScope.insert(section);
  else
    for (const Json &s : sections.sections)
      if (!cls.isEmpty() && idText(s, "class_id") == cls && sections.taughtIds.contains(idText(s, "id")))
        inScope.insert(idText(s, "id"));
  QSet<QString> out;
  auto add = [&](const std::vector<Json> &rows) {
    for (const Json &r : rows)
      if (inScope.contains(idText(r, "section_id")))
        if (const QString subject = idText(r, "subject_id"); !subject.isEmpty()) out.insert(subject);
  };
  add(sections.assignments);
  add(sections.timetable);
  return out;
}

std::vector<Json> papersTaught(std::vector<Json> papers, const QSet<QString> &subjectIds) {
  if (subjectIds.isEmpty()) return papers;
  // Once the subjects are known, a paper without a subject_id goes too, since examSubjectsTaught
  // puts no empty id in the set.
  std::erase_if(papers, [&](const Json &p) { return !subjectIds.contains(idText(p, "subject_id")); });
  return papers;
}

QString rollLine(const StudentRecord &student) {
  QString roll = student.rollNo.value_or(QString());
  if (roll.isEmpty()) roll = student.prof("roll_no");
  if (!roll.isEmpty()) return u"Roll "_s + roll;
  return student.admissionNo;
}

QString longDate(const QDate &day) {
  return QString::number(day.day()) + u' ' + shortMonthName(day.month()) + u' ' + QString::number(day.year());
}

QString longDate(const QDateTime &when) { return longDate(when.date()); }

TeacherSections buildTeacherSections(std::optional<StaffRecord> staff, const std::vector<Json> &classes,
                                     const std::vector<Json> &sections, std::vector<Json> timetable,
                                     std::vector<Json> assignments) {
  TeacherSections out;
  out.staff = std::move(staff);
  out.sections = inClassOrder(sections, classes);
  // The names are filled before the labels because sectionShortLabel looks the class up in
  // classNames.
  for (const Json &c : classes) out.classNames.insert(idText(c, "id"), idText(c, "name"));
  for (const Json &s : out.sections) out.labels.insert(idText(s, "id"), sectionShortLabel(s, out.classNames));
  if (out.staff) {
    const QString me = out.staff->id;
    for (const Json &s : out.sections) {
      const QString lead = idText(s, "class_teacher_id"), assistant = idText(s, "assistant_teacher_id");
      // The emptiness checks keep a section without a class teacher from matching a staff record
      // whose id is empty.
      if ((!lead.isEmpty() && lead == me) || (!assistant.isEmpty() && assistant == me))
        out.classTeacherIds.insert(idText(s, "id"));
    }
  }
  for (const Json &a : assignments)
    if (const QString id = idText(a, "section_id"); !id.isEmpty()) out.taughtIds.insert(id);
  for (const Json &t : timetable)
    if (const QString id = idText(t, "section_id"); !id.isEmpty()) out.taughtIds.insert(id);
  // Leading a section counts as teaching it, even with no period or assignment there.
  out.taughtIds.unite(out.classTeacherIds);
  // Moved only here, after the loops above have read both lists.
  out.timetable = std::move(timetable);
  out.assignments = std::move(assignments);
  return out;
}

QCoro::Task<TeacherSections> loadTeacherSections(ErpApi &erp) {
  // the three reads go out together; the staff read never fails
  QCoro::Task<std::vector<Json>> classesRead = erp.classes();
  QCoro::Task<std::vector<Json>> sectionsRead = erp.sections();
  QCoro::Task<std::optional<StaffRecord>> staffRead = erp.myStaffRecord();
  std::exception_ptr failure;
  std::vector<Json> classes = co_await settle(std::move(classesRead), failure);
  std::vector<Json> sections = co_await settle(std::move(sectionsRead), failure);
  std::optional<StaffRecord> staff = co_await std::move(staffRead);
  // Thrown only once all three reads have been awaited, so none is left unfinished behind the
  // error.
  if (failure) std::rethrow_exception(failure);

  std::vector<Json> timetable, assignments;
  // Without a staff record both lists stay empty; buildTeacherSections then finds nothing taught,
  // and pickable offers every section.
  if (staff) {
    try {
      timetable = co_await erp.timetableByTeacher(staff->id);
    } catch (...) {
      // A failed timetable read costs only the timetable; the assignments are still read.
      timetable.clear();
    }
    try {
      assignments = co_await erp.myTeachingAssignments();
    } catch (...) {
      assignments.clear();
    }
  }
  co_return buildTeacherSections(std::move(staff), classes, sections, std::move(timetable), std::move(assignments));
}

QCoro::Task<std::vector<StudentRecord>> loadMyStudents(ErpApi &erp, const TeacherSections &sections) {
  std::vector<QString> ids;
  for (const Json &s : sections.sections)
    if (const QString id = idText(s, "id"); sections.taughtIds.contains(id)) ids.push_back(id);
  std::vector<StudentRecord> out;
  if (ids.empty()) co_return out;
  std::vector<QCoro::Task<std::vector<StudentRecord>>> reads;
  // Starts the read of each section before awaiting the first, so that they overlap.
  for (const QString &id : ids) reads.push_back(erp.allStudents(id));
  std::exception_ptr failure;
  for (auto &read : reads) {
    try {
      std::vector<StudentRecord> part = co_await std::move(read);
      out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    } catch (...) {
      // Keeps the first error and goes on awaiting the rest. One failed section fails the whole
      // call, so a partial student list is never returned.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  // Stable, so students of the same name stay in section order.
  std::stable_sort(out.begin(), out.end(),
                   [](const StudentRecord &a, const StudentRecord &b) { return a.name() < b.name(); });
  co_return out;
}

} // namespace kavrel::teacher
