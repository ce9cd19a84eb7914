// A section's pupils wherever the institution keeps them (college_desk.h): the students table
// of a school, the roll of a college's running batch.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "college/desk_lists.h"

namespace kavrel::standin::college {

using namespace Qt::StringLiterals;

// Trimming drops the joining space when either part is empty: "Asha" with no last name gives
// "Asha", not "Asha " with a trailing space.
QString SectionPupil::name() const { return QString(first + u' ' + last).trimmed(); }

std::vector<SectionPupil> sectionPupils(Db &db, const QString &schoolId, const QString &sectionId) {
  std::vector<SectionPupil> out;
  // What picks the source is whether a list came back, not how long it is: a batch with no
  // students returns an empty roll here and the table is not read.
  if (const auto batch = deskBatchStudents(db, schoolId, sectionId)) {
    for (const Json &st : *batch)
      out.push_back({text(st, "id"), text(st, "first_name"), text(st, "last_name"), text(st, "roll_no"),
                     text(st, "admission_no"), sectionId});
    return out;
  }
  // Roll numbers are sorted as numbers, so 2 comes before 10, where text order would put 10 first;
  // pupils with equal numbers go by first name. Only active pupils are listed, and a null last
  // name or roll number reads as empty text.
  QSqlQuery q = db.run(
      u"SELECT id, first_name, COALESCE(last_name, ''), COALESCE(roll_no, ''), admission_no FROM students "
      "WHERE school_id = ? AND section_id = ? AND status = 'active' "
      "ORDER BY CAST(roll_no AS INTEGER), first_name"_s,
      {schoolId, sectionId});
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), sectionId});
  return out;
}

// Looks a pupil up by id within the school. The table lookup does not filter on status, so a pupil
// who is no longer active is still found here though sectionPupils leaves them out. An empty
// section means the pupil has none.
std::optional<SectionPupil> pupilOf(Db &db, const QString &schoolId, const QString &studentId) {
  if (isCollegeSchool(db, schoolId)) {
    // the college's own record, which a student without a login has no row of the table for
    const auto st = deskStudent(db, schoolId, studentId);
    if (!st) return std::nullopt;
    return SectionPupil{text(*st, "id"),      text(*st, "first_name"),   text(*st, "last_name"),
                        text(*st, "roll_no"), text(*st, "admission_no"), text(*st, "section_id")};
  }
  QSqlQuery q = db.run(u"SELECT id, first_name, COALESCE(last_name, ''), COALESCE(roll_no, ''), admission_no, "
                       "COALESCE(section_id, '') FROM students WHERE school_id = ? AND id = ?"_s,
                       {schoolId, studentId});
  if (!q.next()) return std::nullopt;
  return SectionPupil{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

// True means the college student has a row in the students table once this returns. A school that
// is not a college gets false even for a pupil who has a row, so false does not prove the row is
// absent.
bool ensureLoginRow(Db &db, const QString &schoolId, const QString &studentId) {
  if (!isCollegeSchool(db, schoolId)) return false;
  // An existing row is left untouched, which makes repeated calls harmless but also means later
  // changes to the college record are not copied into it.
  if (db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {schoolId, studentId}).isValid()) return true;
  const auto st = deskStudent(db, schoolId, studentId);
  if (!st) return false;
  // Stores a missing optional value as a typed SQL NULL instead of empty text. The table reads in
  // pupilOf and sectionPupils turn a null last name or roll number back into empty text.
  const auto orNull = [&](const char *key) {
    const QString v = text(*st, key);
    return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v);
  };
  // the batch stays the college's own: the row holds the login and the names it signs in with
  db.run(u"INSERT INTO students (id, school_id, admission_no, first_name, last_name, gender, date_of_birth, roll_no, status, "
         "profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
         {studentId, schoolId, text(*st, "admission_no"), text(*st, "first_name"), orNull("last_name"), orNull("gender"),
          orNull("date_of_birth"), orNull("roll_no"), text(*st, "status"),
          QString::fromStdString(st->value("profile", Json::object()).dump())});
  return true;
}

// Empty both for an unknown pupil and for one without a section; a caller that must tell them
// apart needs pupilOf.
QString pupilSection(Db &db, const QString &schoolId, const QString &studentId) {
  const auto p = pupilOf(db, schoolId, studentId);
  return p ? p->section : QString();
}

std::optional<SectionNames> sectionNames(Db &db, const QString &schoolId, const QString &sectionId) {
  if (isCollegeSchool(db, schoolId)) {
    const Json doc = load(db, schoolId);
    const Json *batch = desk::runningBatchOf(doc, sectionId);
    if (!batch) return std::nullopt;
    // The class id stays empty because a batch carries its programme as plain text, which serves
    // as the class name.
    return SectionNames{QString(), text(*batch, "programme"), text(*batch, "name")};
  }
  // The left join keeps a section whose class row is missing; its class name then comes back empty
  // instead of the whole section being lost.
  QSqlQuery q = db.run(u"SELECT se.class_id, COALESCE(c.name, ''), se.name FROM sections se LEFT JOIN "
                       u"classes c ON c.id = se.class_id "
                       "WHERE se.school_id = ? AND se.id = ?"_s,
                       {schoolId, sectionId});
  if (!q.next()) return std::nullopt;
  return SectionNames{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// Tries the college's courses first, then the subjects table. An id found in neither gives an
// empty title, as does an empty id, which returns before any lookup.
QString subjectTitle(Db &db, const QString &schoolId, const QString &subjectId) {
  if (subjectId.isEmpty()) return {};
  if (const auto course = deskSubjectName(db, schoolId, subjectId)) return *course;
  return db.scalar(u"SELECT name FROM subjects WHERE school_id = ? AND id = ?"_s, {schoolId, subjectId})
      .toString();
}

} // namespace kavrel::standin::college
