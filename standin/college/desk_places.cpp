// Where a college's students stand in the school-shaped reads (college_desk.h): a running batch
// for the section, its programme for the class, its students who have not left for the roll.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "college/desk_lists.h"

namespace kavrel::standin::college {

using namespace Qt::StringLiterals;

namespace places {

DeskPlace placeOfBatch(const Json &batch) {
  return {text(batch, "id"), text(batch, "programme"), text(batch, "name")};
}

} // namespace places

std::optional<DeskPlace> deskPlaceOfSection(Db &db, const QString &schoolId, const QString &sectionId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *batch = desk::runningBatchOf(doc, sectionId);
  if (!batch) return std::nullopt;
  return places::placeOfBatch(*batch);
}

std::optional<DeskPlace> deskPlaceOfStudent(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  const Json *st = findById(doc["students"], studentId);
  if (!st) return std::nullopt;
  const Json *batch = desk::runningBatchOf(doc, text(*st, "batch_id"));
  // a student of a batch the college no longer runs stands in no section
  if (!batch) return DeskPlace{};
  return places::placeOfBatch(*batch);
}

std::optional<qint64> deskSectionRoll(Db &db, const QString &schoolId, const QString &sectionId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  if (!desk::runningBatchOf(doc, sectionId)) return 0;
  return qint64(studying(doc, sectionId).size());
}

std::optional<QHash<QString, QString>> deskSubjectNames(Db &db, const QString &schoolId) {
  if (!isCollegeSchool(db, schoolId)) return std::nullopt;
  const Json doc = load(db, schoolId);
  QHash<QString, QString> out;
  for (const Json &c : desk::listIn(doc, "courses")) out.insert(text(c, "id"), text(c, "title"));
  return out;
}

} // namespace kavrel::standin::college
