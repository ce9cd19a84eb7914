// Class tests of the demo teacher's own section: two saved sheets, one marked.
#include "service/seed_parts.h"

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Does nothing when no section has the demo teacher as its class teacher. The sections, staff and
// students must already be stored.
void seedClassTests(School &s) {
  const QString teacherUser = s.userOfRole.value(u"teacher"_s);
  QSqlQuery q = s.db.run(u"SELECT se.id, se.class_id FROM sections se JOIN staff st ON st.id = se.class_teacher_id "
                         "WHERE se.school_id = ? AND st.user_id = ? LIMIT 1"_s,
                         {s.id, teacherUser});
  if (!q.next()) return;
  const QString section = q.value(0).toString(), classId = q.value(1).toString();
  // A subject of the class itself sorts before a school-wide one, because class_id IS NULL is 0
  // for the former and 1 for the latter.
  const QVariant maths =
      s.db.scalar(u"SELECT id FROM subjects WHERE school_id = ? AND name = 'Mathematics' AND (class_id = ? OR class_id IS NULL) "
                  "ORDER BY class_id IS NULL LIMIT 1"_s,
                  {s.id, classId});
  // The cast sorts roll 9 before roll 10, which plain text order would not. The order also decides
  // which student gets which draw below.
  QSqlQuery st = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND section_id = ? AND status = 'active' "
                          "ORDER BY CAST(roll_no AS INTEGER), first_name"_s,
                          {s.id, section});
  QStringList students;
  while (st.next()) students << st.value(0).toString();
  // Numbering goes on from the school's highest seq, or from 0 on an empty table, and add raises
  // it before use, so the first new row gets the maximum plus one.
  qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
  // row must carry a string id, since it is also used as the id of the table row.
  auto add = [&](const char *kind, const QString &owner, const Json &row) {
    s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {qstr(row["id"].get<std::string>()), s.id, QString::fromLatin1(kind), owner, jsonText(row), ++seq});
  };
  const Json subject = maths.isValid() ? Json(str(maths.toString())) : Json();
  // The id is made ahead of the sheet because the results below need it twice, as their owner and
  // as their exam_id.
  const QString marked = newId();
  add("class_test", section,
      Json{{"id", str(marked)}, {"title", "Fractions quiz"}, {"subject_id", subject}, {"exam_type", "quiz"},
           {"exam_date", "2026-08-15"}, {"max_marks", 20}, {"section_id", str(section)}, {"class_id", str(classId)}});
  add("class_test", section,
      Json{{"id", str(newId())}, {"title", "Chapter 4 test"}, {"subject_id", subject}, {"exam_type", "unit"},
           {"exam_date", "2026-11-10"}, {"max_marks", 7.5}, {"section_id", str(section)}, {"class_id", str(classId)}});
  const char *const letters[] = {"F", "F", "D", "D", "C", "B", "A", "A+"};
  for (const QString &student : students) {
    // Both draws are made even for an absent student, so absence does not shift the values that
    // later students get.
    const bool absent = s.draw.chance(5);
    const int mark = 6 + s.draw.below(15);
    const double pct = mark * 100.0 / 20;
    // Marks run from 6 to 20, which is 30 to 100 percent. The limits are inclusive: 16 of 20 is 80
    // and gives A, 15 is 75 and gives B, 8 is 40 and gives D, and 7 is 35 and gives F.
    const char *letter = pct >= 90 ? letters[7] : pct >= 80 ? letters[6] : pct >= 70 ? letters[5] : pct >= 60 ? letters[4]
                         : pct >= 40                        ? letters[2]
                                                            : letters[0];
    add("class_test_result", marked,
        Json{{"id", str(newId())}, {"exam_id", str(marked)}, {"student_id", str(student)}, {"is_absent", absent},
             {"marks_obtained", absent ? Json() : Json(mark)}, {"grade_letter", absent ? Json() : Json(letter)}});
  }
}

} // namespace kavrel::standin::seeding
