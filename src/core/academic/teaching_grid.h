#pragma once
// Who teaches what: the office's grid of one class, the old subject mappings no teacher
// matched, and a student's own teachers. Readers never fail on missing or mistyped keys.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace kavrel {

QString teachingCellKey(const QString &sectionId, const QString &subjectId);

struct TeachingAssignment {
  QString id;
  QString sectionId;
  QString staffId;
  QString staffName;
  QString role;
  std::optional<qint64> periodsPerWeek;

  bool isPrimary() const { return role == u"primary"; }
  static TeachingAssignment fromJson(const Json &j);
};

struct TeachingGrid {
  struct Section {
    std::optional<QString> classTeacher;
    QString id;
    QString name;
  };
  struct Subject {
    QString id;
    QString name;
    bool taught = true;
  };

  QString className;
  bool schoolWideSubjects = false;
  std::vector<Section> sections;
  std::vector<Subject> subjects;
  std::map<QString, std::vector<TeachingAssignment>> cells;
  qint64 unassigned = 0;

  static TeachingGrid fromJson(const Json &j);

  std::vector<TeachingAssignment> cell(const QString &sectionId, const QString &subjectId) const;
  std::optional<TeachingAssignment> primaryOf(const QString &sectionId, const QString &subjectId) const;
  std::vector<TeachingAssignment> othersOf(const QString &sectionId, const QString &subjectId) const;
  std::vector<Subject> visibleSubjects(bool showAll) const;
  int untaughtCount() const;
};

struct UnmatchedMapping {
  QString className;
  QString employee;
  QString id;
  QStringList problems;
  QString section;
  QStringList subjects;
};
UnmatchedMapping unmatchedFromJson(const Json &j);

struct MyTeacher {
  QString staffId;
  QString name;
  QString role;
  std::optional<QString> userId;

  static MyTeacher fromJson(const Json &j, const QString &role = u"primary"_s);
};

struct MyTeacherSubject {
  QString subjectId;
  QString subject;
  std::optional<qint64> periodsPerWeek;
  std::vector<MyTeacher> teachers;

  std::vector<MyTeacher> rest() const;
};

struct MyTeachers {
  std::optional<QString> classLabel;
  std::optional<MyTeacher> classTeacher;
  std::vector<MyTeacherSubject> subjects;

  static MyTeachers fromJson(const Json &j);
  int unstaffed() const;
};

QString unassignedSummary(qint64 unassigned, qint64 sections);
std::optional<QString> unstaffedNote(int unstaffed);

// The classes of the current academic year (and those of no year), in teaching order.
std::vector<Json> currentSessionClasses(const std::vector<Json> &classes, const std::vector<Json> &years);

struct ActiveTeacher {
  QString id;
  QString name;
};
// Staff rows (`id`, `first_name`, `last_name`, `status`) whose status is exactly "active",
// sorted by name.
std::vector<ActiveTeacher> activeTeachers(const std::vector<Json> &staff);

} // namespace kavrel
