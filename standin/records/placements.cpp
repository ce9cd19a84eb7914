/*
 * Keeps a student's section history in student_placements, where the row with the highest seq
 * counts as the latest. Both writers copy whatever section the students table holds at that
 * moment, so settle has to run before that section changes and place after it. place edits the
 * latest row or closes it as 'promoted' and adds an 'active' one, while history reads the rows
 * back and looks up names as it goes.
 */
#include "records/placements.h"

#include <QDate>
#include <QSqlQuery>

namespace kavrel::standin::placements {

using namespace Qt::StringLiterals;

namespace {

void ensureTable(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS student_placements (id TEXT PRIMARY KEY, school_id TEXT NOT NULL, student_id TEXT NOT NULL, "
         "academic_year_id TEXT NOT NULL, section_id TEXT NOT NULL, roll_no TEXT, status TEXT NOT NULL, enrolled_on TEXT, "
         "seq INTEGER NOT NULL)"_s);
}

struct Present {
  QString sectionId, roll;
  bool found = false;
};

Present presentOf(Db &db, const QString &school, const QString &studentId) {
  QSqlQuery q = db.run(u"SELECT section_id, roll_no FROM students WHERE school_id = ? AND id = ?"_s, {school, studentId});
  // A missing student, a NULL section and an empty one all give found = false; an empty roll alone
  // does not.
  if (!q.next() || q.value(0).isNull() || q.value(0).toString().isEmpty()) return {};
  return {q.value(0).toString(), q.value(1).toString(), true};
}

QString currentYear(Db &db, const QString &school) {
  return db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND is_current = 1 ORDER BY start_date DESC LIMIT 1"_s, {school})
      .toString();
}

QString startOf(Db &db, const QString &yearId) {
  return db.scalar(u"SELECT start_date FROM academic_years WHERE id = ?"_s, {yearId}).toString();
}

void insert(Db &db, const QString &school, const QString &studentId, const QString &yearId, const Present &p,
            const QString &on) {
  // seq counts per school, not per student: with 7 as the school's highest the next row gets 8,
  // and a first row gets 1. One student's numbers may skip but still rise.
  const qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM student_placements WHERE school_id = ?"_s, {school}).toLongLong();
  // An empty roll or date is bound as a real NULL, because history tests enrolled_on with isNull()
  // and an empty string would not pass as null.
  db.run(u"INSERT INTO student_placements (id, school_id, student_id, academic_year_id, section_id, roll_no, status, enrolled_on, seq) "
         "VALUES (?, ?, ?, ?, ?, ?, 'active', ?, ?)"_s,
         {newId(), school, studentId, yearId, p.sectionId, p.roll.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p.roll),
          on.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(on), seq});
}

} // namespace

void place(Db &db, const QString &school, const QString &studentId, const QString &yearId) {
  ensureTable(db);
  const Present now = presentOf(db, school, studentId);
  if (!now.found) return;
  QSqlQuery latest = db.run(u"SELECT id, academic_year_id FROM student_placements WHERE school_id = ? AND student_id = ? "
                            "ORDER BY seq DESC LIMIT 1"_s,
                            {school, studentId});
  // next() also positions the query on the row whose id and year are used below.
  const bool placed = latest.next();
  // a move that names no year is within the year she is in
  const QString year = !yearId.isEmpty() ? yearId : placed ? latest.value(1).toString() : currentYear(db, school);
  if (year.isEmpty()) return;
  if (!placed) {
    insert(db, school, studentId, year, now, QDate::currentDate().toString(Qt::ISODate));
    return;
  }
  // Status, enrolled_on and seq stay untouched here, so the row remains the latest and keeps its
  // first date.
  if (latest.value(1).toString() == year) {
    db.run(u"UPDATE student_placements SET section_id = ?, roll_no = ? WHERE id = ?"_s,
           {now.sectionId, now.roll.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(now.roll), latest.value(0)});
    return;
  }
  // Only the latest row's year is compared. With rows for Y1 then Y2, placing in Y1 marks Y2
  // 'promoted' and adds a third row.
  db.run(u"UPDATE student_placements SET status = 'promoted' WHERE id = ?"_s, {latest.value(0)});
  const QString start = startOf(db, year);
  insert(db, school, studentId, year, now, start.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : start);
}

void settle(Db &db, const QString &school, const QString &studentId) {
  ensureTable(db);
  // One existing row of any year ends the call, so repeating it adds nothing.
  if (db.scalar(u"SELECT 1 FROM student_placements WHERE school_id = ? AND student_id = ?"_s, {school, studentId}).isValid()) return;
  const Present now = presentOf(db, school, studentId);
  const QString year = currentYear(db, school);
  if (now.found && !year.isEmpty()) insert(db, school, studentId, year, now, startOf(db, year));
}

Json history(Db &db, const QString &school, const QString &studentId) {
  ensureTable(db);
  Json items = Json::array();
  // Names are read at call time, so a renamed section shows its new name on old placements too. A
  // section not found gives null names, a year not found an empty session_name.
  const auto row = [&](const QVariant &yearId, const QVariant &sectionId, const QVariant &roll, const QString &status, bool latest,
                       const QVariant &on) {
    QSqlQuery y = db.run(u"SELECT name, start_date FROM academic_years WHERE id = ?"_s, {yearId});
    const bool year = y.next();
    QSqlQuery se = db.run(u"SELECT c.name, se.name FROM sections se JOIN classes c ON c.id = se.class_id WHERE se.id = ?"_s, {sectionId});
    const bool section = se.next();
    items.push_back(Json{{"academic_year_id", str(yearId.toString())},
                         {"session_name", year ? str(y.value(0).toString()) : ""},
                         {"is_current", latest},
                         {"class_name", section ? Json(str(se.value(0).toString())) : Json()},
                         {"section_name", section ? Json(str(se.value(1).toString())) : Json()},
                         {"roll_no", roll.isNull() || roll.toString().isEmpty() ? Json() : Json(str(roll.toString()))},
                         {"status", str(status)},
                         {"enrolled_on", on.isNull() ? Json(year ? str(y.value(1).toString()) : "") : Json(str(on.toString()))}});
  };
  QSqlQuery q = db.run(u"SELECT academic_year_id, section_id, roll_no, status, enrolled_on FROM student_placements "
                       "WHERE school_id = ? AND student_id = ? ORDER BY seq DESC"_s,
                       {school, studentId});
  // Marks the top row as current; still true after the loop, it means there were no rows.
  bool first = true;
  while (q.next()) {
    row(q.value(0), q.value(1), q.value(2), q.value(3).toString(), first, q.value(4));
    first = false;
  }
  if (first) {
    const Present now = presentOf(db, school, studentId);
    // This entry is built for the reply only and not stored; its null date makes row use the
    // year's start_date.
    if (now.found) row(currentYear(db, school), now.sectionId, now.roll, u"active"_s, true, QVariant());
  }
  return items;
}

} // namespace kavrel::standin::placements
