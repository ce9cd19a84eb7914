// The demo school's subject details (order, marks, elective) and one name-based mapping from
// the old mapping form that matched no staff member.
#include "records/desk_rows.h"
#include "service/seed_parts.h"

#include <QSqlQuery>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Reads the subjects into a list before inserting anything, then gives each a subject_extra row
// whose sort_order follows the name, counting from 1: Art, Biology and Chemistry would get 1, 2
// and 3. The subjects must already be in the database, or no such rows are made.
void seedAcademics(School &s) {
  QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? ORDER BY name"_s, {s.id});
  QList<QPair<QString, QString>> subjects;
  while (q.next()) subjects.append({q.value(0).toString(), q.value(1).toString()});
  int order = 0;
  for (const auto &[id, name] : subjects) {
    ++order;
    // Matches part of a name and minds case, so "Computer Science" is an elective and "computer
    // science" is not.
    const bool elective = name.contains(u"Computer"_s) || name.contains(u"Sanskrit"_s);
    insertDeskRow(s.db, s.id, "subject_extra", id,
                  Json{{"id", id.toStdString()}, {"academic_year_id", s.yearId.toStdString()}, {"sort_order", order},
                       {"total_marks", 100}, {"passing_marks", 33}, {"is_elective", elective}, {"is_enabled", true}});
  }
  // OFFSET 6 picks the seventh class in sort order; with fewer than seven the name is empty.
  const QString klass = s.db.scalar(u"SELECT name FROM classes WHERE school_id = ? ORDER BY sort_order LIMIT 1 OFFSET 6"_s, {s.id}).toString();
  insertDeskRow(s.db, s.id, "unmatched_mapping", QString(),
                Json{{"id", newId().toStdString()},
                     {"employee", "R. Sharma"},
                     {"class_name", klass.toStdString()},
                     {"section", nullptr},
                     {"subjects", Json::array({"Sanskrit"})},
                     {"problems", Json::array({"No staff member is named R. Sharma"})}});
}

} // namespace kavrel::standin::seeding
