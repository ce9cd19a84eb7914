#pragma once
// What the signed-in teacher teaches: the school's sections in class order with their short
// labels, the sections the teacher teaches or leads, and the timetable and assignments behind
// them. Built in one call; immutable afterwards, so any number of readers may share it.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ErpApi;
}

namespace kavrel::teacher {

struct TeacherSections {
  std::optional<StaffRecord> staff;
  std::vector<Json> sections; // class order
  QHash<QString, QString> labels; // section id -> short label
  QHash<QString, QString> classNames; // class id -> name
  QSet<QString> taughtIds;
  QSet<QString> classTeacherIds;
  std::vector<Json> timetable;
  std::vector<Json> assignments;

  // The short label of a section id; "" for an id that names no section of the school.
  QString of(const Json &sectionId) const;
  QString of(const QString &sectionId) const { return labels.value(sectionId); }
  // The sections the teacher may pick: the taught ones, or every section when none is known.
  std::vector<Json> pickable() const;
  // The sections whose daily register the teacher keeps (class or assistant teacher).
  std::vector<Json> dailyRegister() const;
};

// Fails only with the error of the class or section read.
QCoro::Task<TeacherSections> loadTeacherSections(ErpApi &erp);

// The students of every taught section, read together, by name; empty without taught sections.
QCoro::Task<std::vector<StudentRecord>> loadMyStudents(ErpApi &erp, const TeacherSections &sections);

// Builds the value from what the reads gave (the rules of loadTeacherSections, without I/O).
TeacherSections buildTeacherSections(std::optional<StaffRecord> staff, const std::vector<Json> &classes,
                                     const std::vector<Json> &sections, std::vector<Json> timetable,
                                     std::vector<Json> assignments);

// Whom an exam is for: its section's short label, else its class's name; "" when neither is known.
// Exams of several sections share one name, so a list of names alone cannot tell them apart.
QString examForLabel(const Json &exam, const TeacherSections &sections);

// The subjects the teacher's assignments and timetable give for an exam's section (all taught
// sections of its class when it names none); empty when nothing says which subjects they take.
QSet<QString> examSubjectsTaught(const Json &exam, const TeacherSections &sections);
// The papers of the subjects the teacher takes; all of them when those subjects are not known.
std::vector<Json> papersTaught(std::vector<Json> papers, const QSet<QString> &subjectIds);

// "Class 5" + "A" -> "5-A"; an empty part is left out.
QString sectionShortLabel(const Json &section, const QHash<QString, QString> &classNames);
// "Roll 12", else the admission number.
QString rollLine(const StudentRecord &student);
// "5 Mar 2025": the date's own fields, no zone change.
QString longDate(const QDateTime &when);
QString longDate(const QDate &day);

// The text form of an id value ("" when missing or null).
QString idText(const Json &map, const char *key);

} // namespace kavrel::teacher
