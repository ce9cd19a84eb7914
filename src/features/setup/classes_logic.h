#pragma once
// The class structure as the server holds it and as the principal edits it: a draft held in
// memory that names its unsaved changes, and the run that saves it as single requests in a
// fixed order.
#include "core/values/json.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel::setup {

struct SectionView {
  QString id;
  QString name;
  QString teacherId;
  int capacity = 0;
};

struct ClassGroup {
  QString id;
  QString name;
  int level = 0;
  std::vector<SectionView> sections;
};

bool isTempId(const QString &id);
QString newTempId();

struct DraftSection {
  QString id;
  QString name;
  int capacity = 0;
  QString teacherId;
  bool isNew() const { return isTempId(id); }
};

struct DraftClass {
  QString id;
  QString name;
  int level = 0;
  std::vector<DraftSection> sections;
  bool isNew() const { return isTempId(id); }
  const DraftSection *section(const QString &sectionId) const;
};

std::vector<ClassGroup> groupClasses(const std::vector<Json> &classRows, const std::vector<Json> &sectionRows);
QHash<QString, int> sectionCounts(const std::vector<Json> &rows);
int classRank(const QString &name);
QString classFullLabel(const QString &name);
QString classShortLabel(const QString &name);
std::optional<int> parseCapacity(const QString &text);

class ClassesDraft {
public:
  explicit ClassesDraft(const std::vector<ClassGroup> &groups = {});

  std::optional<QString> addClass(const QString &name, int capacity, int sectionCount, const QString &teacherId);
  bool addSection(const QString &classId);
  void editSection(const QString &classId, const QString &sectionId, int capacity, const QString &teacherId);
  void removeSection(const QString &classId, const QString &sectionId);
  void renameClass(const QString &classId, const QString &name);
  void removeClass(const QString &classId);

  QStringList pending(const QHash<QString, QString> &teacherNames) const;
  const DraftClass *serverClass(const QString &id) const;

  std::vector<DraftClass> loaded;   // what the server is known to hold
  std::vector<DraftClass> classes;  // the working copy
  QStringList removedClassIds;
  QStringList removedSectionIds;
};

struct ApplyFailure {
  QString error;
  QString item;
  bool operator==(const ApplyFailure &) const = default;
};

struct ApplyResult {
  int done = 0;
  std::vector<ApplyFailure> failures;
  // The draft as it stands once the run is over: what completed is part of its loaded state,
  // so applying it again sends only what did not.
  ClassesDraft after;
};

// method ("GET", "POST", "PATCH", "DELETE"), path and, for writes, the body.
using ClassesSend = std::function<QCoro::Task<Json>(QByteArray method, QString path, std::optional<Json> body)>;

QCoro::Task<ApplyResult> applyClassesDraft(ClassesDraft draft, ClassesSend send);

} // namespace kavrel::setup
